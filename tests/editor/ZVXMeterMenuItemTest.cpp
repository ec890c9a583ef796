/*
 * Checks a menu item that shows a meter preview image. The item sizes itself around the preview
 * and draws it offset by a ten-pixel margin. It fills that margin only while the mouse is over it,
 * and it asks for no space when the image is empty. Each snapshot, taken before hover, during it
 * and after it, is read back pixel by pixel.
 */
#include "editor/ZVXMeterMenuItem.h"
#include "editor/ZVXImageManager.h"

#include <gtest/gtest.h>

namespace
{
// Builds a mouse event on the main mouse source with the component as both target and origin, with
// every position, pressure and time left at zero or default; no real pointer moves.
juce::MouseEvent mouseOver (juce::Component& component)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
        &component, &component, juce::Time(), {}, juce::Time(), 0, false);
}
} // namespace

TEST (ZVXMeterMenuItemTest, ShowsThePreviewInsideAMarginThatLightsOnHover)
{
    ZVXImageManager images;
    auto* preview = images.getSmallMeterImage (3);
    ZVXMeterMenuItem item (preview);

    int width = 0, height = 0;
    item.getIdealSize (width, height);
    EXPECT_EQ (width, 220);
    EXPECT_EQ (height, 140);
    item.setSize (width, height);

    auto picture = item.createComponentSnapshot (item.getLocalBounds(), true, 1.0f);
    // Corner (3,3) lies in the margin, outside the preview that starts at (10,10).
    EXPECT_EQ (picture.getPixelAt (3, 3).getAlpha(), 0) << "no fill without the mouse";
    EXPECT_EQ (picture.getPixelAt (10 + 100, 10 + 60), preview->getPixelAt (100, 60));
    EXPECT_EQ (picture.getPixelAt (10 + 199, 10 + 119), preview->getPixelAt (199, 119)) << "the whole preview shows";

    item.mouseEnter (mouseOver (item));
    picture = item.createComponentSnapshot (item.getLocalBounds(), true, 1.0f);
    const auto fill = picture.getPixelAt (3, 3);
    const juce::Colour blue (0x96133ba4); // read back from premultiplied pixels, so within one step
    EXPECT_EQ (fill.getAlpha(), blue.getAlpha());
    EXPECT_NEAR (fill.getRed(), blue.getRed(), 1);
    EXPECT_NEAR (fill.getGreen(), blue.getGreen(), 1);
    EXPECT_NEAR (fill.getBlue(), blue.getBlue(), 1);

    item.mouseExit (mouseOver (item));
    picture = item.createComponentSnapshot (item.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (picture.getPixelAt (3, 3).getAlpha(), 0);
}

TEST (ZVXMeterMenuItemTest, ANullPreviewAsksForNoSpace)
{
    juce::Image none;
    ZVXMeterMenuItem item (&none);

    // Starting at -1 shows that getIdealSize writes both values as zero rather than leaving them
    // untouched.
    int width = -1, height = -1;
    item.getIdealSize (width, height);
    EXPECT_EQ (width, 0);
    EXPECT_EQ (height, 0);
}
