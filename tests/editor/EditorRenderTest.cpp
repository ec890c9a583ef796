// Renders the whole plug-in window, connected and reporting, into PNG files under the build
// tree (renders/editor/), in single and Dual Mono, and checks a few landmarks of the picture.

#include "EditorFixture.h"

#include "editor/AboutUsContent.h"
#include "editor/DeviceSettingsComponent.h"
#include "editor/LabeledComboBox.h"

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

// The settings window as the menu shows it, saved as settings-SCALE.png: the meter-face list
// names the face in use, and the last frame ends clear of the window's lower edge.
TEST_F (EditorRenderTest, SettingsWindowAtScales)
{
    setParameter ("6", 4.0f);
    openEditor();
    ZVXEditorTestAccess::handleMenuResult (surface(), ZVXEditor::settingsItemId);
    auto& settings = *surface().settingsWindow;
    ASSERT_TRUE (settings.isVisible());
    auto* content = settings.getContentComponent();
    ASSERT_NE (content, nullptr);

    for (const auto scale : { 0.5f, 0.75f, 1.0f })
        save (content->createComponentSnapshot (content->getLocalBounds(), true, scale),
              "settings-" + juce::String (scale) + ".png");

    auto& page = *surface().deviceSettings;
    const auto* faces = dynamic_cast<const LabeledComboBox*> (page.getChildComponent (1));
    ASSERT_NE (faces, nullptr);
    EXPECT_EQ (faces->comboBox.getText(), "Face 5");

    const auto* lastFrame = page.getChildComponent (page.getNumChildComponents() - 1);
    const auto lastFrameBottom = content->getLocalArea (&page, lastFrame->getBounds()).getBottom();
    EXPECT_GE (content->getHeight() - lastFrameBottom, 8) << "room under the last frame";
}

// The About window's inside, saved as about-SCALE.png: the logo keeps the proportions of its
// picture (1200 x 300) in its 200 pixels wide place.
TEST_F (EditorRenderTest, AboutWindowAtScales)
{
    AboutUsContent about ("ZX26000001", "2.6.0", "Device Serial: ");
    about.setSize (300, 300);

    for (const auto scale : { 0.5f, 0.75f, 1.0f })
    {
        SCOPED_TRACE (scale);
        const auto picture = about.createComponentSnapshot (about.getLocalBounds(), true, scale);
        save (picture, "about-" + juce::String (scale) + ".png");

        // The logo is every pixel above the version line that is not the window's colour.
        const auto background = juce::Colour (0xff30514c);
        juce::Rectangle<int> logo;

        for (int y = 0; y < juce::roundToInt (95 * scale); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                if (std::abs (picture.getPixelAt (x, y).getBrightness() - background.getBrightness()) > 0.05f)
                    logo = logo.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : logo.getUnion ({ x, y, 1, 1 });

        ASSERT_FALSE (logo.isEmpty());
        EXPECT_NEAR ((float) logo.getWidth() / (float) logo.getHeight(), 4.0f, 0.2f) << logo.toString();
        EXPECT_NEAR ((float) logo.getWidth(), 200.0f * scale, 1.0f) << logo.toString();
    }
}
