// The plug-in window: its size from the remembered scale, the Dual Mono height, and the
// panel drawn scaled to the window.

#include "EditorFixture.h"

#include "support/MessagePump.h"

#include <optional>

namespace
{
class WrappedZVXEditorTest : public EditorFixture
{
protected:
    void writeScale (double scale)
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Zentravox";
        options.filenameSuffix = "settings";
        options.storageFormat = juce::PropertiesFile::storeAsXML;

        juce::PropertiesFile file (settingsFile(), options);
        file.setValue ("scaleFactor", scale);
        ASSERT_TRUE (file.save());
    }

    double storedScale()
    {
        return juce::PropertiesFile (settingsFile(), {}).getDoubleValue ("scaleFactor", -1.0);
    }

    void switchDualMono (bool on)
    {
        setParameter ("22", on ? 1.0f : 0.0f);
        ASSERT_EQ ((bool) state()[Ids::DUAL_MONO], on);
    }
};

struct SizeCase
{
    std::optional<double> storedScale;
    bool dualMono;
    int width;
    int height;
};
} // namespace

TEST_F (WrappedZVXEditorTest, OpensAtTheRememberedScaleOfTheDesignSize)
{
    const SizeCase cases[] = {
        { {}, false, 1600, 487 },
        { {}, true, 1600, 924 },
        { 0.75, false, 1200, 365 },
        { 0.75, true, 1200, 693 },
        { 0.7712500095367432, false, 1234, 375 },
        // A hand-edited file cannot make the window vanish or grow without bound.
        { 0.0, false, 400, 121 },
        { -2.0, false, 400, 121 },
        { 1000.0, false, 6400, 1948 },
    };

    for (const auto& sizeCase : cases)
    {
        SCOPED_TRACE (juce::String (sizeCase.storedScale.value_or (-1.0)) + (sizeCase.dualMono ? " dual mono" : ""));
        settingsFile().deleteFile();

        if (sizeCase.storedScale)
            writeScale (*sizeCase.storedScale);

        switchDualMono (sizeCase.dualMono);
        openEditor();

        EXPECT_EQ (window->getWidth(), sizeCase.width);
        EXPECT_EQ (window->getHeight(), sizeCase.height);
        EXPECT_DOUBLE_EQ (window->getConstrainer()->getFixedAspectRatio(), 1600.0 / (sizeCase.dualMono ? 924.0 : 487.0));
        EXPECT_TRUE (window->isResizable());

        // The panel keeps its design size and is drawn scaled to the window.
        auto& panel = surface();
        EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 1600, sizeCase.dualMono ? 924 : 487));
        const auto scale = (float) sizeCase.width * 0.000625f;
        EXPECT_EQ (panel.getTransform().mat00, scale);
        EXPECT_EQ (panel.getTransform().mat11, scale);
        EXPECT_EQ (panel.getTransform().mat01, 0.0f);

        closeEditor();
    }
}

TEST_F (WrappedZVXEditorTest, TheWidthIsRememberedForTheNextWindow)
{
    openEditor();
    EXPECT_TRUE (settingsFile().isAChildOf (juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {}))));

    window->setSize (1234, 375);
    closeEditor();

    ASSERT_TRUE (settingsFile().existsAsFile());
    EXPECT_EQ (storedScale(), 0.7712500095367432) << "the single-precision scale, widened";

    openEditor();
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (0, 0, 1234, 375));
}

TEST_F (WrappedZVXEditorTest, TheSettingsAreWrittenSoonAfterAChangeWhileTheWindowStaysOpen)
{
    openEditor();
    window->setSize (800, 243);

    EXPECT_TRUE (pumpUntil ([this] { return storedScale() == 0.5; }, 15000));
}

TEST_F (WrappedZVXEditorTest, DualMonoChangesTheHeightAndKeepsTheWidth)
{
    writeScale (0.75);
    openEditor();
    ASSERT_EQ (window->getBounds(), juce::Rectangle<int> (0, 0, 1200, 365));

    switchDualMono (true);
    EXPECT_EQ (window->getHeight(), 365) << "the resize waits until the tree notification is over";
    ASSERT_TRUE (pumpUntil ([this] { return window->getHeight() == 693; }));
    EXPECT_EQ (window->getWidth(), 1200);
    EXPECT_EQ (surface().getBounds(), juce::Rectangle<int> (0, 0, 1600, 924));
    EXPECT_DOUBLE_EQ (window->getConstrainer()->getFixedAspectRatio(), 1600.0 / 924.0);

    switchDualMono (false);
    ASSERT_TRUE (pumpUntil ([this] { return window->getHeight() == 365; }));
    EXPECT_EQ (window->getWidth(), 1200);
    EXPECT_EQ (surface().getBounds(), juce::Rectangle<int> (0, 0, 1600, 487));
}

TEST_F (WrappedZVXEditorTest, AHostDragKeepsTheAspectRatio)
{
    openEditor();
    auto* constrainer = window->getConstrainer();

    for (const auto dualMono : { false, true })
    {
        switchDualMono (dualMono);
        ASSERT_TRUE (pumpUntil ([&] { return window->getHeight() == (dualMono ? 924 : 487); }));

        auto bounds = juce::Rectangle<int> (0, 0, 1000, 100);
        constrainer->checkBounds (bounds, window->getBounds(), { 0, 0, 10000, 10000 }, false, false, false, true);
        EXPECT_EQ (bounds.getWidth(), 1000);
        EXPECT_NEAR (bounds.getHeight(), 1000.0 * (dualMono ? 924.0 : 487.0) / 1600.0, 1.0);
    }
}

TEST_F (WrappedZVXEditorTest, AWindowClosedBeforeItsResizeRunsIsLeftAlone)
{
    openEditor();
    switchDualMono (true);
    closeEditor();

    // The posted resize finds no window and does nothing; the next window opens at the
    // Dual Mono height of its own accord.
    pumpFor (100);
    openEditor();
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (0, 0, 1600, 924));
}
