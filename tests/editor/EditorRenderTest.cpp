// Renders the whole plug-in window, connected and reporting, into PNG files under the build
// tree (renders/editor/), in single and Dual Mono, and checks a few landmarks of the picture.

#include "EditorFixture.h"

#include "support/MessagePump.h"

namespace
{
class EditorRenderTest : public EditorFixture
{
protected:
    void setUpPanel (bool dualMono)
    {
        setParameter ("22", dualMono ? 1.0f : 0.0f);
        setReady();

        for (auto* info : processor.knobInfos)
            setParameter (info->parameterID.getParamID(), info->maxValue * 0.6f);

        setParameter ("10", 4.0f);
        setParameter ("5", 1.0f);
    }

    // The unit's meter values: -4 dB and -12 dB of gain reduction.
    void reportMeters()
    {
        state().setProperty (Ids::COMP, -3200, nullptr);
        state().setProperty ("COMP_R", -9600, nullptr);
    }

    juce::Image render()
    {
        // Let the needles settle on their targets.
        for (auto* needle : { surface().needle1.get(), surface().needle2.get() })
            needle->currentValue = needle->targetValue;

        return window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
    }

    // The window of a connected unit reporting its meters, saved under the name.
    juce::Image renderConnected (bool dualMono, const juce::String& name)
    {
        setUpPanel (dualMono);
        openEditor();
        reportMeters();
        const auto picture = render();
        save (picture, name);
        return picture;
    }

    static void save (const juce::Image& picture, const juce::String& name)
    {
        auto folder = juce::File (ZVX_RENDER_DIR).getChildFile ("editor");
        folder.createDirectory();
        auto file = folder.getChildFile (name);
        file.deleteFile();

        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
    }

    static void expectStrip (const juce::Image& picture, int top, juce::Colour colour)
    {
        EXPECT_EQ (picture.getPixelAt (648, top + 3), colour) << "strip at " << top;
        EXPECT_EQ (picture.getPixelAt (951, top + 26), colour) << "strip at " << top;
    }

    static bool isBlack (juce::Colour colour) { return colour.getBrightness() < 0.02f; }
};
} // namespace

TEST_F (EditorRenderTest, SingleChannel)
{
    const auto picture = renderConnected (false, "editor.png");

    ASSERT_EQ (picture.getBounds(), juce::Rectangle<int> (0, 0, 1600, 487));
    expectStrip (picture, 256, juce::Colours::white);
    EXPECT_TRUE (isBlack (picture.getPixelAt (2, 2))) << "the bare strip beside the preset bar";
    EXPECT_FALSE (isBlack (picture.getPixelAt (800, 470))) << "the panel";
}

TEST_F (EditorRenderTest, DualMono)
{
    const auto picture = renderConnected (true, "editor-dual-mono.png");

    ASSERT_EQ (picture.getBounds(), juce::Rectangle<int> (0, 0, 1600, 924));
    expectStrip (picture, 256, juce::Colours::white);
    expectStrip (picture, 693, juce::Colours::white);
    EXPECT_FALSE (isBlack (picture.getPixelAt (800, 900))) << "the second panel";
}

TEST_F (EditorRenderTest, SearchingAtThreeQuarterScale)
{
    setConnectionState ("", true, false, false);
    openEditor();
    window->setSize (1200, 365);
    const auto picture = render();
    save (picture, "editor-searching-0.75.png");

    ASSERT_EQ (picture.getBounds(), juce::Rectangle<int> (0, 0, 1200, 365));
    EXPECT_EQ (picture.getPixelAt ((int) (648 * 0.75f), (int) (259 * 0.75f)), juce::Colour (0xffffd54f));
}

// The connected window at the sizes a user picks, single and Dual Mono, saved as
// editor-SCALE.png and editor-dual-mono-SCALE.png to be looked at.
TEST_F (EditorRenderTest, AtScales)
{
    for (const auto dualMono : { false, true })
    {
        setUpPanel (dualMono);
        openEditor();
        state().setProperty (Ids::COMP, 0, nullptr); // so that the report below is news
        state().setProperty ("COMP_R", 0, nullptr);
        reportMeters();

        for (const auto scale : { 0.5f, 0.75f, 1.0f })
        {
            SCOPED_TRACE (juce::String (scale) + (dualMono ? " dual mono" : ""));
            const auto width = juce::roundToInt (1600 * scale);
            window->setSize (width, juce::roundToInt (width * (dualMono ? 924 : 487) / 1600.0));
            const auto picture = render();
            save (picture, juce::String (dualMono ? "editor-dual-mono-" : "editor-") + juce::String (scale) + ".png");

            ASSERT_EQ (picture.getWidth(), width);
            EXPECT_EQ (picture.getPixelAt ((int) (648 * scale), (int) (259 * scale)), juce::Colours::white)
                << "the status strip";
        }

        closeEditor();
    }
}
