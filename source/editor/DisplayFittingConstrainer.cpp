/*
 * Limits a window to what fits the display under the mouse. The base constrainer applies the
 * aspect ratio and size limits first, then any width beyond the widest fitting one is cut back to
 * it at the same ratio. The display is looked up again on every check.
 */
#include "editor/DisplayFittingConstrainer.h"

namespace
{
// Room that a host's window frame and title bar take around the editor.
constexpr int frameWidth = 16;
constexpr int frameHeight = 32;
} // namespace

DisplayFittingConstrainer::DisplayFittingConstrainer() = default;

DisplayFittingConstrainer::~DisplayFittingConstrainer() = default;

int DisplayFittingConstrainer::widestFittingWidth() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // The display under the mouse is used first; when there is none, the primary display is used;
    // with neither, the maximum width.
    const auto* display = displays.getDisplayForPoint (juce::Desktop::getMousePosition());

    if (display == nullptr)
        display = displays.getPrimaryDisplay();

    if (display == nullptr)
        return getMaximumWidth();

    // Example: a 1920 x 1080 user area reduces to 1888 x 1016; at ratio 2.0 the height allows
    // 2032, so 1888 is the widest.
    const auto area = display->userArea.reduced (frameWidth, frameHeight);
    const auto ratio = getFixedAspectRatio();
    const auto widthFromHeight = ratio > 0.0 ? (int) ((double) area.getHeight() * ratio) : area.getWidth();
    return juce::jmin (area.getWidth(), widthFromHeight);
}

void DisplayFittingConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                             const juce::Rectangle<int>& limits, bool isStretchingTop,
                                             bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight)
{
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                                                   isStretchingBottom, isStretchingRight);

    // Never narrower than the minimum width, even on a display too small for it.
    const auto widest = juce::jmax (getMinimumWidth(), widestFittingWidth());
    const auto ratio = getFixedAspectRatio();

    if (bounds.getWidth() <= widest || ratio <= 0.0)
        return;

    // Shrunk towards the edges that stay where they were.
    const auto width = widest;
    // The height comes from the width, so the ratio holds exactly after shrinking.
    const auto height = juce::roundToInt ((double) width / ratio);
    const auto x = isStretchingLeft ? previousBounds.getRight() - width : bounds.getX();
    const auto y = isStretchingTop ? previousBounds.getBottom() - height : bounds.getY();
    bounds = { x, y, width, height };
}
