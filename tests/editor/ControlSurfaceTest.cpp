// The front panel: its controls laid out from the processor's tables, its stacking, the
// meter faces, the settings page it fills, and when its controls are enabled.

#include "EditorFixture.h"

#include "editor/LabeledComboBox.h"
#include "editor/LabeledSlider.h"
#include "editor/ZVXMeterMenuItem.h"

#include "support/MessagePump.h"

#include <EmbeddedResources.h>

namespace
{
using Bounds = juce::Rectangle<int>;

// Compares exact pixel values. Images of different sizes count as different at once, without
// reading any pixel.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

// Builds a synthetic event on the component with its mouse-down at the same point and time, one
// click, no modifier keys, and marked as dragged.
juce::MouseEvent mouseEventOn (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             juce::ModifierKeys(),
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             position,
             now,
             1,
             true };
}

// Each test opens the editor itself through the EditorFixture helpers, after setting any
// parameters or connection state it needs.
class ControlSurfaceTest : public EditorFixture
{
protected:
    // A meter showing the face with this index, as a reference picture.
    juce::Image referenceFace (int index)
    {
        // Draws a lone meter at the editor's meter size, 310 × 183, with the face taken from the
        // image manager, so a face can be checked by comparing pixels.
        VUMeterComponent meter;
        meter.setBounds (0, 0, 310, 183);
        meter.setImage (*surface().imageManager->getMeterImage (index));
        return meter.createComponentSnapshot (meter.getLocalBounds(), false);
    }

    static juce::Image snapshot (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), false);
    }

    LabeledComboBox& meterImageBox()
    {
        // Takes the first combo box among the settings page's children. The page test shows it
        // sits second, after the brightness slider.
        for (auto* child : surface().deviceSettings->getChildren())
            if (auto* box = dynamic_cast<LabeledComboBox*> (child))
                return *box;

        // The thrown exception makes gtest fail the test instead of letting it use a missing box.
        throw std::logic_error ("no meter image box on the settings page");
    }
};
} // namespace

TEST_F (ControlSurfaceTest, ControlsSitWhereTheTablesPutThem)
{
    openEditor();
    auto& editor = surface();

    // There is one knob and one attachment per knob row, and one button and one attachment per
    // button row, in table order, which the loops below rely on.
    ASSERT_EQ (editor.knobs.size(), processor.knobInfos.size());
    ASSERT_EQ (editor.sliderAttachments.size(), processor.knobInfos.size());
    ASSERT_EQ (editor.buttons.size(), processor.buttonInfos.size());
    ASSERT_EQ (editor.buttonAttachments.size(), processor.buttonInfos.size());

    for (int row = 0; row < processor.knobInfos.size(); ++row)
    {
        const auto& info = *processor.knobInfos[row];
        EXPECT_EQ (editor.knobs[row]->getBounds(), Bounds (info.x, info.y, info.width, info.height)) << info.name;
        EXPECT_EQ (editor.knobs[row]->slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        EXPECT_EQ (editor.knobs[row]->slider.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ (&editor.knobs[row]->slider.getLookAndFeel(), &editor.knobLookAndFeel);
        // The slider's maximum equals the table's maxValue only once the attachment has bound it
        // to its parameter.
        EXPECT_EQ (editor.knobs[row]->slider.getMaximum(), (double) info.maxValue) << "bound to its parameter";
    }

    for (int row = 0; row < processor.buttonInfos.size(); ++row)
    {
        const auto& info = *processor.buttonInfos[row];
        EXPECT_EQ (editor.buttons[row]->getBounds(), Bounds (info.x, info.y, info.width, info.height)) << info.name;
    }

    // While only the first channel shows, the background is 437 tall and sits below the 50-pixel
    // preset bar.
    EXPECT_EQ (editor.background->getBounds(), Bounds (0, 50, 1600, 437));
    EXPECT_EQ (editor.presetPanel->getBounds(), Bounds (80, 0, 1510, 50));
    EXPECT_EQ (editor.menuButton->getBounds(), Bounds (15, 8, 52, 37));
    EXPECT_EQ (editor.menuButton->getName(), "MenuButton");
    EXPECT_EQ (editor.dualMonoLabel.getBounds(), Bounds (4, 303, 90, 18));
    EXPECT_EQ (editor.autoGainLabel.getBounds(), Bounds (1505, 303, 90, 18));
    EXPECT_EQ (editor.vuMeter1->getBounds(), Bounds (645, 103, 310, 183));
    EXPECT_EQ (editor.needle1->getBounds(), Bounds (645, 103, 310, 183));
    EXPECT_EQ (editor.vuMeter2->getBounds(), Bounds (645, 540, 310, 183));
    EXPECT_EQ (editor.needle2->getBounds(), Bounds (645, 540, 310, 183));
    // The status strip covers the bottom 30 pixels of the first meter: 103 + 183 = 286 = 256 + 30.
    // The second pair repeats this at 540 and 693.
    EXPECT_EQ (editor.statusStrip1->getBounds(), Bounds (645, 256, 310, 30));
    EXPECT_EQ (editor.statusStrip2->getBounds(), Bounds (645, 693, 310, 30));
    // The settings window is built at opening but kept hidden on the desktop.
    EXPECT_EQ (editor.settingsWindow->getBounds(), Bounds (100, 100, 400, 300));
    EXPECT_FALSE (editor.settingsWindow->isVisible());
    EXPECT_TRUE (editor.settingsWindow->isOnDesktop());

    EXPECT_FALSE (editor.vuMeter2->isVisible());
    EXPECT_FALSE (editor.needle2->isVisible());
    EXPECT_FALSE (editor.statusStrip2->isVisible());
    EXPECT_FALSE (editor.background->dualMono.load());

    EXPECT_EQ (editor.dualMonoLabel.getText(), "Dual Mono");
    EXPECT_EQ (editor.autoGainLabel.getText(), "Auto-Gain");

    // The label fonts are checked by typeface name against the font embedded in the resources.
    const auto embeddedFont = juce::Typeface::createSystemTypefaceFor (
        EmbeddedResources::BeatriceRegular_ttf, (size_t) EmbeddedResources::BeatriceRegular_ttfSize);

    for (auto* label : { &editor.dualMonoLabel, &editor.autoGainLabel })
    {
        EXPECT_EQ (label->getFont().getTypefaceName(), embeddedFont->getName());
        EXPECT_EQ (label->getFont().getHeight(), 12.0f);
        EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xffc0c0c0));
        EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centred));
    }
}

TEST_F (ControlSurfaceTest, ChildrenAreStackedWithTheStatusStripsOnTop)
{
    openEditor();
    auto& editor = surface();

    // Child order is paint order, so this lists the expected stacking from the back. The status
    // strips come last, so they draw over the meters and needles they overlap.
    juce::Array<juce::Component*> expected { editor.presetPanel.get(), editor.background.get() };

    for (auto* knob : editor.knobs)
        expected.add (knob);

    for (auto* button : editor.buttons)
        expected.add (button);

    expected.addArray (juce::Array<juce::Component*> { editor.vuMeter1.get(), editor.vuMeter2.get(),
                                                       editor.needle1.get(), editor.needle2.get(),
                                                       &editor.dualMonoLabel, &editor.autoGainLabel,
                                                       editor.menuButton.get(), editor.statusStrip1.get(),
                                                       editor.statusStrip2.get() });

    EXPECT_EQ (editor.getChildren(), expected);
}

TEST_F (ControlSurfaceTest, DualMonoAtOpeningShowsTheSecondChannel)
{
    // With parameter "22" at 1 before opening, the editor opens in its taller two-channel form.
    setParameter ("22", 1.0f);
    openEditor();
    auto& editor = surface();

    EXPECT_EQ (editor.getBounds(), Bounds (0, 0, 1600, 924));
    EXPECT_TRUE (editor.vuMeter2->isVisible());
    EXPECT_TRUE (editor.needle2->isVisible());
    EXPECT_TRUE (editor.statusStrip2->isVisible());
    EXPECT_TRUE (editor.background->dualMono.load());
    // The background height doubles from 437 to 874, and 50 + 874 = 924 matches the editor's
    // height.
    EXPECT_EQ (editor.background->getBounds(), Bounds (0, 50, 1600, 874));
}

TEST_F (ControlSurfaceTest, SwitchesShowTheirLitFaceAccordingToTheirMeaning)
{
    openEditor();
    auto& editor = surface();

    for (int row = 0; row < processor.buttonInfos.size(); ++row)
    {
        const auto id = processor.buttonInfos[row]->parameterID.getParamID();
        auto& button = *editor.buttons[row];
        SCOPED_TRACE (id.toStdString());

        // Autogain and Dual Mono are lit while on, Bypass while off.
        const auto litWhenOn = id == "5" || id == "22";
        // A switch lit while on shows the off picture at rest and the on picture when down. The
        // others are the other way round.
        EXPECT_TRUE (button.getNormalImage() == (litWhenOn ? *editor.knobOffImage : *editor.knobOnImage));
        EXPECT_TRUE (button.getDownImage() == (litWhenOn ? *editor.knobOnImage : *editor.knobOffImage));
        EXPECT_TRUE (button.getClickingTogglesState());
    }

    // Controls are enabled only once the unit is ready, so setReady comes before the click.
    setReady();
    auto& bypass = *editor.buttons[0];
    bypass.triggerClick();
    // Row 0 is bypass on parameter "14", and the test pumps messages until that parameter reads 1.
    ASSERT_TRUE (pumpUntil ([this] { return processor.apvts.getRawParameterValue ("14")->load() == 1.0f; }));
    EXPECT_TRUE (bypass.getToggleState());
}

TEST_F (ControlSurfaceTest, BothMetersShowTheFaceThatParameterSixNames)
{
    // Parameter "6" holds the face index that both meters show, and a face set before opening is
    // shown right away.
    setParameter ("6", 20.0f);
    setReady();
    openEditor();
    auto& editor = surface();

    EXPECT_TRUE (samePixels (snapshot (*editor.vuMeter1), referenceFace (20)));
    EXPECT_TRUE (samePixels (snapshot (*editor.vuMeter2), referenceFace (20)));

    setParameter ("6", 7.0f);
    // A later change shows on the meters only after messages are pumped.
    ASSERT_TRUE (pumpUntil ([&] { return samePixels (snapshot (*editor.vuMeter1), referenceFace (7)); }));
    EXPECT_TRUE (samePixels (snapshot (*editor.vuMeter2), referenceFace (7)));

    auto& box = meterImageBox().comboBox;
    // Box IDs run one above the face indices, so ID 13 picks face 12 and writes 12 back to
    // parameter "6".
    box.setSelectedId (13);
    ASSERT_TRUE (pumpUntil ([&] { return samePixels (snapshot (*editor.vuMeter1), referenceFace (12)); }));
    EXPECT_EQ (processor.apvts.getRawParameterValue ("6")->load(), 12.0f);
}

TEST_F (ControlSurfaceTest, TheFaceListHoldsTwentyOnePreviewsInThreeColumns)
{
    openEditor();
    auto& box = meterImageBox();
    EXPECT_EQ (box.getText(), "Change VU Meter Image");

    int expectedId = 1;

    // Items must appear with IDs counting up from 1. Each has a preview component, with a column
    // break after items 7 and 14, giving three columns of seven.
    for (juce::PopupMenu::MenuItemIterator items (*box.comboBox.getRootMenu()); items.next();)
    {
        const auto& item = items.getItem();
        EXPECT_EQ (item.itemID, expectedId);
        EXPECT_EQ (item.text, "Face " + juce::String (expectedId)) << "the name the closed box shows";
        EXPECT_NE (dynamic_cast<ZVXMeterMenuItem*> (item.customComponent.get()), nullptr);
        EXPECT_EQ (item.shouldBreakAfter, expectedId == 7 || expectedId == 14) << expectedId;
        ++expectedId;
    }

    // After the loop expectedId is one past the last ID, so 21 items were seen.
    EXPECT_EQ (expectedId - 1, 21);
}

TEST_F (ControlSurfaceTest, TheSettingsWindowShowsTheSettingsPage)
{
    openEditor();
    auto& editor = surface();
    auto& tabs = *editor.settingsWindow->tabs;

    ASSERT_EQ (tabs.getNumTabs(), 1);
    EXPECT_EQ (tabs.getTabNames()[0], "Device Settings");
    EXPECT_EQ (tabs.getTabBackgroundColour (0), juce::Colour (0xff555555));
    EXPECT_EQ (tabs.getTabContentComponent (0), editor.deviceSettings.get());
    // The editor's own pointers are empty because the page now owns these controls.
    EXPECT_EQ (editor.meterImageBox, nullptr) << "handed to the page";
    EXPECT_EQ (editor.balanceSlider, nullptr) << "handed to the page";

    auto& page = *editor.deviceSettings;
    // The page holds exactly three controls, in this order.
    ASSERT_EQ (page.getNumChildComponents(), 3);
    EXPECT_NE (dynamic_cast<LabeledSlider*> (page.getChildComponent (0)), nullptr) << "brightness";
    EXPECT_NE (dynamic_cast<LabeledComboBox*> (page.getChildComponent (1)), nullptr) << "meter faces";
    auto* balance = dynamic_cast<LabeledSlider*> (page.getChildComponent (2));
    ASSERT_NE (balance, nullptr);
    EXPECT_EQ (balance->getText(), "BALANCE");
    EXPECT_EQ (balance->slider.getValue(), 5.0);
    // The balance value of 5 reaches the tree's BALANCE property only after messages are pumped.
    EXPECT_TRUE (pumpUntil ([this] { return (double) state()[Ids::BALANCE] == 5.0; }));
}

TEST_F (ControlSurfaceTest, ControlsAreDimmedUntilTheUnitIsConnectedAndReporting)
{
    struct Case
    {
        const char* address;
        bool searching, reachable, receiving, ready;
    };

    // Only the first case counts as ready: a real address, not searching, reachable and receiving.
    // An empty or blank address, a search in progress, no reach or no reports each dims the
    // controls.
    const Case cases[] = {
        { unitAddress, false, true, true, true },   { "", false, true, true, false },
        { "   ", false, true, true, false },       { unitAddress, true, true, true, false },
        { unitAddress, false, false, true, false }, { unitAddress, false, true, false, false },
    };

    for (const auto& connection : cases)
    {
        SCOPED_TRACE (juce::String ("'") + connection.address + "' searching " + juce::String ((int) connection.searching)
                      + " reachable " + juce::String ((int) connection.reachable) + " receiving "
                      + juce::String ((int) connection.receiving));

        setConnectionState (connection.address, connection.searching, connection.reachable, connection.receiving);
        openEditor();
        auto& editor = surface();
        // Dimmed knobs and meter parts are drawn at half alpha.
        const auto alpha = connection.ready ? 1.0f : 0.5f;

        for (auto* knob : editor.knobs)
        {
            EXPECT_EQ (knob->isEnabled(), connection.ready);
            EXPECT_NEAR (knob->getAlpha(), alpha, 0.01f);
        }

        for (auto* button : editor.buttons)
        {
            // Buttons are disabled like the knobs but keep full alpha.
            EXPECT_EQ (button->isEnabled(), connection.ready);
            EXPECT_EQ (button->getAlpha(), 1.0f);
        }

        for (auto* meterPart : { (juce::Component*) editor.vuMeter1.get(), (juce::Component*) editor.vuMeter2.get(),
                                 (juce::Component*) editor.needle1.get(), (juce::Component*) editor.needle2.get() })
        {
            EXPECT_EQ (meterPart->isEnabled(), connection.ready);
            EXPECT_NEAR (meterPart->getAlpha(), alpha, 0.01f);
        }

        EXPECT_EQ (editor.presetPanel->isEnabled(), connection.ready);
        EXPECT_EQ (editor.background->isEnabled(), connection.ready);
        // The background is disabled but not faded.
        EXPECT_EQ (editor.background->getAlpha(), 1.0f);

        // The menu button, the labels and the status strips stay usable and opaque whatever the
        // connection.
        for (auto* alwaysOn : { (juce::Component*) editor.menuButton.get(), (juce::Component*) &editor.dualMonoLabel,
                                (juce::Component*) &editor.autoGainLabel, (juce::Component*) editor.statusStrip1.get(),
                                (juce::Component*) editor.statusStrip2.get() })
        {
            EXPECT_TRUE (alwaysOn->isEnabled());
            EXPECT_EQ (alwaysOn->getAlpha(), 1.0f);
        }

        // Closing ends each round, so the next case opens a fresh editor on its own connection
        // state.
        closeEditor();
    }
}

TEST_F (ControlSurfaceTest, OpeningAddsTheMeterImageNumberOnlyWhenItIsMissing)
{
    const juce::Identifier meterImageNumber ("meterImageNumber");

    // The fixture's state starts without the property, so the first opening must add it.
    ASSERT_FALSE (state().hasProperty (meterImageNumber));
    openEditor();
    EXPECT_EQ (state()[meterImageNumber], juce::var (0));
    closeEditor();

    // An existing value, here 5, is kept on the next opening rather than reset to 0.
    state().setProperty (meterImageNumber, 5, nullptr);
    openEditor();
    EXPECT_EQ (state()[meterImageNumber], juce::var (5));
}

TEST_F (ControlSurfaceTest, ADragOnTheBarePanelIsPublishedUntilTheMouseIsReleased)
{
    openEditor();
    auto& editor = surface();
    // x 4 lies left of the preset bar, which starts at 80, and y 25 lies above the background,
    // which starts at 50, so the point hits the editor itself.
    const juce::Point<float> bareStrip (4.0f, 25.0f);
    ASSERT_EQ (editor.getComponentAt (bareStrip.toInt()), &editor) << "left of the preset bar";

    // The handlers are called directly: a drag sets MOUSE_DRAG in the tree and the release clears
    // it.
    editor.mouseDrag (mouseEventOn (editor, bareStrip));
    EXPECT_TRUE ((bool) state()[Ids::MOUSE_DRAG]);

    editor.mouseUp (mouseEventOn (editor, bareStrip));
    EXPECT_FALSE ((bool) state()[Ids::MOUSE_DRAG]);
}
