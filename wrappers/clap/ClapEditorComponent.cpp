/*
 * Holds the plug-in editor as a child and converts sizes between the host's physical pixels and
 * JUCE's logical ones. Physical sizes are the component size times getPhysicalScale. Logical
 * bounds pass through the editor's own transform with getLocalArea, so an editor that scales
 * itself still fits. Host resizes run through adjustPhysicalSize and setPhysicalSize into resized,
 * which fits the editor. Resizes the editor makes itself run through childBoundsChanged, which
 * resizes this component and asks the host to follow; fittingEditor and followingEditor keep each
 * path from setting off the other.
 */
#include "ClapEditorComponent.h"

#include <cmath>

ClapEditorComponent::ClapEditorComponent (std::unique_ptr<juce::AudioProcessorEditor> editorIn,
                                          const clap_host_t& hostIn,
                                          const clap_host_gui_t* hostGuiIn)
    : editor (std::move (editorIn)), host (hostIn), hostGui (hostGuiIn)
{
    addAndMakeVisible (*editor);
    setBounds (getSizeToContainEditor().withPosition (0, 0));
    // The starting ratio is recorded so that childBoundsChanged tells the host about new hints
    // only when the ratio changes.
    reportedAspectRatio = getFixedAspectRatio();
}

juce::Rectangle<int> ClapEditorComponent::getSizeToContainEditor() const
{
    return getLocalArea (editor.get(), editor->getLocalBounds());
}

// Global scale times the window's platform scale; before a window exists, the primary display's
// scale is used. For example, global 1.0 on a 2.0 display makes a 400 by 300 component 800 by 600
// physical pixels.
double ClapEditorComponent::getPhysicalScale() const
{
    const auto global = (double) juce::Desktop::getInstance().getGlobalScaleFactor();

    if (auto* peer = getPeer())
        return global * peer->getPlatformScaleFactor();

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return global * display->scale;

    return global;
}

double ClapEditorComponent::getFixedAspectRatio() const
{
    auto* constrainer = editor->getConstrainer();
    return constrainer != nullptr ? constrainer->getFixedAspectRatio() : 0.0;
}

void ClapEditorComponent::getPhysicalSize (uint32_t& width, uint32_t& height) const
{
    const auto scale = getPhysicalScale();
    width = (uint32_t) juce::roundToInt (getWidth() * scale);
    height = (uint32_t) juce::roundToInt (getHeight() * scale);
}

bool ClapEditorComponent::canResize() const
{
    return editor->isResizable();
}

void ClapEditorComponent::getResizeHints (clap_gui_resize_hints_t& hints) const
{
    // A ratio of 1.5 gives 15000 by 10000; a ratio of 0 means no fixed ratio and leaves both at 0.
    const auto ratio = getFixedAspectRatio();
    hints.can_resize_horizontally = canResize();
    hints.can_resize_vertically = canResize();
    hints.preserve_aspect_ratio = ratio > 0.0;

    // The ratio as a fraction of whole numbers, exact to four decimal places.
    hints.aspect_ratio_width = ratio > 0.0 ? (uint32_t) std::lround (ratio * 10000.0) : 0;
    hints.aspect_ratio_height = ratio > 0.0 ? 10000 : 0;
}

juce::Rectangle<float> ClapEditorComponent::constrainEditorBounds (juce::Rectangle<float> bounds) const
{
    auto* constrainer = editor->getConstrainer();

    if (constrainer == nullptr)
        return bounds;

    const auto minW = (float) constrainer->getMinimumWidth(), maxW = (float) constrainer->getMaximumWidth();
    const auto minH = (float) constrainer->getMinimumHeight(), maxH = (float) constrainer->getMaximumHeight();
    auto width = juce::jlimit (minW, maxW, bounds.getWidth());
    auto height = juce::jlimit (minH, maxH, bounds.getHeight());

    // With ratio 2 and a request of 500 by 200, 500/200 = 2.5 exceeds the ratio, so width becomes
    // 400. The limits are then applied to width and then to height, so height's limits win when
    // both cannot hold.
    if (const auto ratio = (float) constrainer->getFixedAspectRatio(); ratio > 0.0f)
    {
        // Keep the dimension that asks for the smaller window, then respect the limits.
        if (width / height > ratio)
            width = height * ratio;
        else
            height = width / ratio;

        if (width > maxW || width < minW)
        {
            width = juce::jlimit (minW, maxW, width);
            height = width / ratio;
        }

        if (height > maxH || height < minH)
        {
            height = juce::jlimit (minH, maxH, height);
            width = height * ratio;
        }
    }

    return bounds.withSize (width, height);
}

void ClapEditorComponent::adjustPhysicalSize (uint32_t& width, uint32_t& height) const
{
    const auto scale = getPhysicalScale();

    // A fixed-size editor answers every request with its current size.
    if (! canResize())
    {
        getPhysicalSize (width, height);
        return;
    }

    // The request goes from physical to logical, then into the editor's coordinates so the
    // constrainer's limits apply in the editor's units, and is mapped back out afterwards.
    const auto requested = juce::Rectangle<float> ((float) (width / scale), (float) (height / scale));
    const auto editorBounds = constrainEditorBounds (editor->getLocalArea (this, requested));
    const auto adjusted = getLocalArea (editor.get(), editorBounds);

    width = (uint32_t) juce::roundToInt (adjusted.getWidth() * scale);
    height = (uint32_t) juce::roundToInt (adjusted.getHeight() * scale);
}

void ClapEditorComponent::setPhysicalSize (uint32_t width, uint32_t height)
{
    const auto scale = getPhysicalScale();
    setSize (juce::roundToInt (width / scale), juce::roundToInt (height / scale));
}

void ClapEditorComponent::attachToHostWindow (void* nativeWindow)
{
    // Style flags 0, with the host's handle as the parent, make the component a child of the host
    // window.
    addToDesktop (0, nativeWindow);
}

void ClapEditorComponent::resized()
{
    // Set while this component follows the editor, so the editor is not refitted to the size it
    // just asked for.
    if (followingEditor)
        return;

    // fittingEditor makes the editor's resulting bounds change skip childBoundsChanged, which
    // would otherwise ask the host to resize again.
    const juce::ScopedValueSetter<bool> fitting (fittingEditor, true);
    editor->setBounds (editor->getLocalArea (this, getLocalBounds()).withPosition (0, 0));
}

void ClapEditorComponent::childBoundsChanged (juce::Component*)
{
    if (fittingEditor)
        return;

    const auto wanted = getSizeToContainEditor();

    if (wanted.getWidth() == getWidth() && wanted.getHeight() == getHeight())
        return;

    {
        const juce::ScopedValueSetter<bool> following (followingEditor, true);
        setSize (wanted.getWidth(), wanted.getHeight());
    }

    if (hostGui == nullptr)
        return;

    // New resize hints are announced before the resize request, and only when the ratio has
    // changed since it was last reported.
    if (const auto ratio = getFixedAspectRatio(); ! juce::approximatelyEqual (ratio, reportedAspectRatio))
    {
        reportedAspectRatio = ratio;
        hostGui->resize_hints_changed (&host);
    }

    uint32_t width = 0, height = 0;
    getPhysicalSize (width, height);
    hostGui->request_resize (&host, width, height);
}
