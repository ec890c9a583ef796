/*
 * Tests the image manager and the background component. The manager is expected to hand out 21
 * large meter faces (800×480) and 21 small ones (200×120) by zero-based index, and null for any
 * other index. It also holds knob, switch and background pictures of fixed sizes. Two managers
 * must give equal images, which in JUCE means shared pixel data. The background component is
 * checked by snapshotting it and sampling its pixels against the picture: once at single height,
 * and twice stacked when dualMono is set.
 */
#include "editor/BackgroundImage.h"
#include "editor/ZVXImageManager.h"

#include <EmbeddedResources.h>

#include <gtest/gtest.h>

namespace
{
juce::Image cached (const char* data, int numBytes)
{
    // ImageCache keys an image loaded from memory on its data pointer. If the manager loaded from
    // the same embedded bytes, it gets the same image, and juce::Image equality compares the
    // shared pixel data.
    return juce::ImageCache::getFromMemory (data, numBytes);
}

// Compares the part of a inside areaOfA with an equally sized part of b that starts at originOfB.
// For example, areaOfA {0, 437, 1600, 437} with origin {0, 0} pairs a's pixel (x, 437 + k) with
// b's pixel (x, k).
bool samePixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> areaOfA, juce::Point<int> originOfB)
{
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);

    // Samples every seventh pixel in each direction, about one in 49, and stops at the first
    // mismatch.
    for (int y = areaOfA.getY(); y < areaOfA.getBottom(); y += 7)
        for (int x = areaOfA.getX(); x < areaOfA.getRight(); x += 7)
            if (pa.getPixelColour (x, y)
                != pb.getPixelColour (x - areaOfA.getX() + originOfB.x, y - areaOfA.getY() + originOfB.y))
                return false;

    return true;
}
} // namespace

TEST (ImageManagerTest, MeterFacesByIndexAndNoneOutsideTheRange)
{
    ZVXImageManager manager;

    EXPECT_EQ (manager.getNumMeterImages(), 21);
    EXPECT_EQ (manager.getMeterImage (-1), nullptr);
    EXPECT_EQ (manager.getMeterImage (21), nullptr);
    EXPECT_EQ (manager.getSmallMeterImage (-1), nullptr);
    EXPECT_EQ (manager.getSmallMeterImage (21), nullptr);
    // The lowest int must also give null, so the range check cannot depend on arithmetic with the
    // index.
    EXPECT_EQ (manager.getMeterImage (std::numeric_limits<int>::min()), nullptr);

    ASSERT_NE (manager.getMeterImage (0), nullptr);
    ASSERT_NE (manager.getMeterImage (20), nullptr);
    // Resource numbers are the index plus one: index 0 is Meter1, index 9 is Meter10 and index 20
    // is Meter21.
    EXPECT_EQ (*manager.getMeterImage (0), cached (EmbeddedResources::Meter1_png, EmbeddedResources::Meter1_pngSize));
    EXPECT_EQ (*manager.getMeterImage (9), cached (EmbeddedResources::Meter10_png, EmbeddedResources::Meter10_pngSize));
    EXPECT_EQ (
        *manager.getMeterImage (20), cached (EmbeddedResources::Meter21_png, EmbeddedResources::Meter21_pngSize));
    EXPECT_EQ (
        *manager.getSmallMeterImage (0), cached (EmbeddedResources::sMeter1_png, EmbeddedResources::sMeter1_pngSize));
    EXPECT_EQ (*manager.getSmallMeterImage (20),
        cached (EmbeddedResources::sMeter21_png, EmbeddedResources::sMeter21_pngSize));

    // Every index in 0..20 must give both sizes, not just the ends checked above.
    for (int index = 0; index < manager.getNumMeterImages(); ++index)
    {
        SCOPED_TRACE (index);
        ASSERT_NE (manager.getMeterImage (index), nullptr);
        ASSERT_NE (manager.getSmallMeterImage (index), nullptr);
        EXPECT_EQ (manager.getMeterImage (index)->getBounds(), juce::Rectangle<int> (800, 480));
        EXPECT_EQ (manager.getSmallMeterImage (index)->getBounds(), juce::Rectangle<int> (200, 120));
    }
}

TEST (ImageManagerTest, HoldsTheKnobSwitchAndBackgroundPictures)
{
    ZVXImageManager manager;

    // 45000 / 250 gives a strip of 180 frames, each 250×250.
    EXPECT_EQ (manager.knobFilmstrip->getBounds(), juce::Rectangle<int> (250, 45000));
    EXPECT_EQ (manager.knobOnImage->getBounds(), juce::Rectangle<int> (236, 236));
    EXPECT_EQ (manager.knobOffImage->getBounds(), juce::Rectangle<int> (236, 236));
    EXPECT_EQ (manager.onKnobImage->getBounds(), juce::Rectangle<int> (150, 150));
    EXPECT_EQ (manager.offKnobImage->getBounds(), juce::Rectangle<int> (150, 150));
    ASSERT_NE (manager.getBackgroundImage(), nullptr);
    EXPECT_EQ (manager.getBackgroundImage()->getBounds(), juce::Rectangle<int> (1600, 437));
    EXPECT_TRUE (manager.knobFilmstrip->hasAlphaChannel());
}

TEST (ImageManagerTest, ASecondManagerReusesTheDecodedPictures)
{
    ZVXImageManager first;
    ZVXImageManager second;

    // Equal images share their pixel data: nothing was decoded a second time.
    EXPECT_EQ (*first.knobFilmstrip, *second.knobFilmstrip);
    EXPECT_EQ (*first.getBackgroundImage(), *second.getBackgroundImage());
    EXPECT_EQ (*first.getMeterImage (5), *second.getMeterImage (5));
}

TEST (BackgroundImageTest, PaintsOnceOrTwiceForDualMono)
{
    ZVXImageManager manager;
    const auto& picture = *manager.getBackgroundImage();
    // The component is built straight from the manager's picture, so the snapshots below can be
    // compared with that same image.
    RVL::BackgroundImage background (picture);

    EXPECT_FALSE (background.dualMono.load());
    // A non-null cached component image means the component paints into a buffer.
    EXPECT_NE (background.getCachedComponentImage(), nullptr) << "buffered to an image";

    background.setBounds (0, 0, 1600, 437);
    const auto single = background.createComponentSnapshot (background.getLocalBounds(), true, 1.0f);
    // At the picture's own size the snapshot must match the picture at the same coordinates.
    EXPECT_TRUE (samePixels (single, picture, { 0, 0, 1600, 437 }, { 0, 0 }));

    background.dualMono = true;
    background.setBounds (0, 0, 1600, 874);
    // Assigning the atomic flag calls nothing on the component, so repaint() invalidates the
    // buffered image before the next snapshot.
    background.repaint();
    const auto twice = background.createComponentSnapshot (background.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (samePixels (twice, picture, { 0, 0, 1600, 437 }, { 0, 0 }));
    // At double height the lower half, rows 437 to 873, must repeat the picture from its top row.
    EXPECT_TRUE (samePixels (twice, picture, { 0, 437, 1600, 437 }, { 0, 0 }));
}

TEST (BackgroundImageTest, ANullPictureDrawsNothing)
{
    // A default-constructed juce::Image is a null image.
    RVL::BackgroundImage background { juce::Image() };
    background.setBounds (0, 0, 40, 30);
    const auto snapshot = background.createComponentSnapshot (background.getLocalBounds(), true, 1.0f);
    // The snapshot starts transparent, so alpha 0 at the centre shows that nothing was drawn.
    EXPECT_EQ (snapshot.getPixelAt (20, 15).getAlpha(), 0);
}
