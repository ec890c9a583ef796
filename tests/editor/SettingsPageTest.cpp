/*
 * Checks the device settings page, its labelled slider and combo box controls, and the settings
 * window, all against a real processor's state. The fixture gives each test a fresh processor; its
 * helpers fetch a parameter by id and read the BALANCE property from the root of the state tree.
 * Most tests change a value on one side, then pump the message loop until the other side follows.
 * Fixed-time pumps are used where nothing is meant to change.
 */
#include "core/PluginProcessor.h"
#include "state/StateIdentifiers.h"
#include "editor/DeviceSettingsComponent.h"
#include "editor/LabeledComboBox.h"
#include "editor/LabeledSlider.h"
#include "editor/SettingsWindow.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
class SettingsPageTest : public ::testing::Test
{
protected:
    // Dereferences the lookup without a check, so it may only be given ids the processor defines,
    // such as "6" and "7" here.
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }

    // Reads only the root of the tree. It returns a void var when the property is absent, so child
    // trees holding BALANCE do not count.
    juce::var balance() const { return processor.apvts.state[Ids::BALANCE]; }

    RVL::PluginProcessor processor;
};
} // namespace

TEST_F (SettingsPageTest, ThreeControlsStackFromTheTopCentredAcrossThePage)
{
    DeviceSettingsComponent page (processor.apvts);
    // The constructor adds the brightness slider itself. The two controls added below follow it in
    // insertion order.
    ASSERT_EQ (page.getNumChildComponents(), 1) << "the brightness slider";

    page.addSettingComponent (std::make_unique<LabeledComboBox> ("Change VU Meter Image", parameter ("6")));
    // This overload binds the slider to a state property named by the identifier, not to a
    // parameter.
    page.addSettingComponent (std::make_unique<LabeledSlider> (Ids::BALANCE, processor.apvts));
    page.setBounds (0, 0, 400, 300);

    ASSERT_EQ (page.getNumChildComponents(), 3);
    // Rows start at y 10 and step by 90: each control is 80 tall with a 10-pixel gap below it.
    EXPECT_EQ (page.getChildComponent (0)->getBounds(), juce::Rectangle<int> (95, 10, 220, 80));
    EXPECT_EQ (page.getChildComponent (1)->getBounds(), juce::Rectangle<int> (95, 100, 220, 80));
    EXPECT_EQ (page.getChildComponent (2)->getBounds(), juce::Rectangle<int> (95, 190, 220, 80));

    auto* brightness = dynamic_cast<LabeledSlider*> (page.getChildComponent (0));
    ASSERT_NE (brightness, nullptr);
    EXPECT_EQ (brightness->getText(), "Brightness Screen & LED");
    EXPECT_EQ (brightness->getTextLabelPosition(), juce::Justification (juce::Justification::centredTop));
    EXPECT_EQ (brightness->slider.getMaximum(), 15.0);
    EXPECT_EQ (brightness->slider.getValue(), 8.0) << "the parameter's default";
    // The slider sits 10 pixels inside its 220 by 80 control, leaving 200 by 60.
    EXPECT_EQ (brightness->slider.getBounds(), juce::Rectangle<int> (10, 10, 200, 60));

    const auto picture = page.createComponentSnapshot ({ 0, 0, 400, 300 }, true, 1.0f);
    // The pixel at (5, 295) lies below the last row, which ends at y 270, so it shows the page's
    // own background.
    EXPECT_EQ (picture.getPixelAt (5, 295), juce::Colour (0xff2f4f4f));
}

TEST_F (SettingsPageTest, BrightnessSliderDrivesItsParameter)
{
    DeviceSettingsComponent page (processor.apvts);
    auto& slider = dynamic_cast<LabeledSlider&> (*page.getChildComponent (0)).slider;

    slider.setValue (3.0);
    // Parameter "7" is the brightness parameter, so the slider's value reaches it as the same
    // plain number.
    EXPECT_TRUE (pumpUntil ([&] { return processor.apvts.getRawParameterValue ("7")->load() == 3.0f; }));

    // The other direction: a host-side change must move the slider.
    parameter ("7").setValueNotifyingHost (parameter ("7").convertTo0to1 (12.0f));
    EXPECT_TRUE (pumpUntil ([&] { return slider.getValue() == 12.0; }));
}

TEST_F (SettingsPageTest, BalanceSliderAndStatePropertyFollowEachOther)
{
    LabeledSlider slider (Ids::BALANCE, processor.apvts);
    EXPECT_EQ (slider.getText(), "BALANCE");
    EXPECT_EQ (slider.slider.getMinimum(), 0.0);
    EXPECT_EQ (slider.slider.getMaximum(), 10.0);

    slider.slider.setValue (7.5);
    ASSERT_TRUE (pumpUntil ([&] { return balance() == juce::var (7.5); }));

    // The property is written as an int; the slider still reads it as 2.0.
    processor.apvts.state.setProperty (Ids::BALANCE, 2, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return slider.slider.getValue() == 2.0; }));
    pumpFor (50);
    // After the slider moves to 2, its own write-back must leave the property at exactly 2.0.
    EXPECT_EQ ((double)balance(), 2.0) << "the value written back changes nothing";

    // The text is rounded to whole numbers, so 7.5 is shown as "8".
    EXPECT_EQ (slider.slider.getTextFromValue (7.5), "8") << "whole numbers";
}

TEST_F (SettingsPageTest, BalanceSliderTakesTheRootValueWhenAChildTreeChanges)
{
    LabeledSlider slider (Ids::BALANCE, processor.apvts);
    slider.slider.setValue (4.0);
    ASSERT_TRUE (pumpUntil ([&] { return balance() == juce::var (4.0); }));

    auto child = processor.apvts.state.getOrCreateChildWithName ("SOMETHING", nullptr);
    // A BALANCE property in a child tree does not move the slider, because it only takes the
    // root's value.
    child.setProperty (Ids::BALANCE, 9.0, nullptr);
    pumpFor (50);
    EXPECT_EQ (slider.slider.getValue(), 4.0) << "the root still holds 4";

    processor.apvts.state.removeProperty (Ids::BALANCE, nullptr);
    child.setProperty (Ids::BALANCE, 6.0, nullptr);
    // With the root property removed, a change in the child makes the slider read the root again.
    // The root has no value, so the slider falls to 0.
    EXPECT_TRUE (pumpUntil ([&] { return slider.slider.getValue() == 0.0; })) << "the root has none";
}

TEST_F (SettingsPageTest, AParameterSliderIgnoresStateProperties)
{
    // The parameter overload takes its label text but does not listen to state properties. Setting
    // BALANCE by identifier or by plain string leaves the slider at 5.
    LabeledSlider slider (parameter ("7"), processor.apvts, "BALANCE");
    slider.slider.setValue (5.0);

    processor.apvts.state.setProperty (Ids::BALANCE, 1.0, nullptr);
    processor.apvts.state.setProperty ("BALANCE", 2.0, nullptr);
    pumpFor (50);
    EXPECT_EQ (slider.slider.getValue(), 5.0);
}

TEST_F (SettingsPageTest, ComboBoxFollowsItsParameterOverTheItemsPresent)
{
    LabeledComboBox box ("Change VU Meter Image", parameter ("6"));
    EXPECT_EQ (box.comboBox.getName(), "Change VU Meter Image");
    EXPECT_EQ (box.getText(), "Change VU Meter Image");

    // Items are given ids 1 to 21. The selected id is the parameter value plus one, so 7 selects
    // id 8 and id 21 writes 20.
    for (int id = 1; id <= 21; ++id)
        box.comboBox.addItem (" ", id);

    parameter ("6").setValueNotifyingHost (parameter ("6").convertTo0to1 (7.0f));
    ASSERT_TRUE (pumpUntil ([&] { return box.comboBox.getSelectedId() == 8; }));

    box.comboBox.setSelectedId (21);
    EXPECT_TRUE (pumpUntil ([&] { return processor.apvts.getRawParameterValue ("6")->load() == 20.0f; }));

    box.setBounds (0, 0, 220, 80);
    // The combo box sits 20 pixels inside on every side: 220 - 40 = 180 wide and 80 - 40 = 40
    // tall.
    EXPECT_EQ (box.comboBox.getBounds(), juce::Rectangle<int> (20, 20, 180, 40));
}

TEST (SettingsWindowTest, ClosingHidesTheWindowAndKeepsItsPage)
{
    SettingsWindow window;
    EXPECT_EQ (window.getName(), "Settings");
    // The window is put on the desktop when it is constructed, but it starts hidden.
    EXPECT_TRUE (window.isOnDesktop());
    EXPECT_FALSE (window.isVisible());
    EXPECT_TRUE (window.isUsingNativeTitleBar());
    EXPECT_TRUE (window.isResizable());
    EXPECT_EQ (window.getContentComponent(), window.tabs.get());
    EXPECT_EQ (window.tabs->getOrientation(), juce::TabbedButtonBar::TabsAtTop);

    juce::Label page;
    // The tab does not own the page, which stays a local of the test.
    window.tabs->addTab ("Device Settings", juce::Colour (0xff555555), &page, false);
    window.setBounds (100, 100, 400, 300);
    window.setVisible (true);
    EXPECT_EQ (window.tabs->getBounds().getWidth(), window.getWidth() - window.getBorderThickness().getLeftAndRight());

    // Closing only hides the window. The same window and its tab content are shown again
    // afterwards.
    window.closeButtonPressed();
    EXPECT_FALSE (window.isVisible());

    window.setVisible (true);
    EXPECT_EQ (window.tabs->getNumTabs(), 1);
    EXPECT_EQ (window.tabs->getTabContentComponent (0), &page);
    // Locals are destroyed in reverse order, so page goes before window. The tabs must drop their
    // pointer to it first.
    window.tabs->clearTabs();
}
