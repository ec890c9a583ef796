/*
 * Checks the knob that pairs a slider with an override lamp. The lamp shows and the slider is
 * disabled while the PARAM child for the knob's id holds a true MANUAL_OVERRIDE flag. Each knob is
 * built from its PARAM child and the root state. The tests then write flags with
 * storeOverrideFlag, change unrelated parts of the tree, or replace the whole state the way a
 * preset load does. The lamp's visibility and the slider's enabled state are read immediately
 * afterwards, with no message pumping.
 */
#include "editor/SliderWithOverrideLED.h"
#include "core/PluginProcessor.h"
#include "state/StateIdentifiers.h"

#include <gtest/gtest.h>

namespace
{
// PARAM children carry their parameter id in this property, which is how param() finds them.
const juce::Identifier idProperty { "id" };

// Stores an override flag the way the unit's reports do: set before a new child is
// appended, in place afterwards.
void storeOverrideFlag (juce::ValueTree param, bool flag)
{
    // Only the first MANUAL_OVERRIDE child is used, so repeated calls update it and never append a
    // second one.
    auto child = param.getChildWithName (Ids::MANUAL_OVERRIDE);

    if (child.isValid())
    {
        child.setProperty (Ids::MANUAL_OVERRIDE, flag, nullptr);
        return;
    }

    juce::ValueTree fresh (Ids::MANUAL_OVERRIDE);
    fresh.setProperty (Ids::MANUAL_OVERRIDE, flag, nullptr);
    param.appendChild (fresh, nullptr);
}

class SliderWithOverrideLEDTest : public ::testing::Test
{
protected:
    juce::ValueTree param (const juce::String& id)
    {
        // Returns an invalid tree when no child has that id, as happens for "4".
        return processor.apvts.state.getChildWithProperty (idProperty, id);
    }

    // The slider is child 0 and the lamp child 1.
    static juce::Component& ledOf (RVL::SliderWithOverrideLED& knob) { return *knob.getChildComponent (1); }

    // lit and dark each demand both conditions, so a knob that is only half updated fails both
    // checks.
    static bool lit (RVL::SliderWithOverrideLED& knob) { return ledOf (knob).isVisible() && !knob.slider.isEnabled(); }

    static bool dark (RVL::SliderWithOverrideLED& knob) { return !ledOf (knob).isVisible() && knob.slider.isEnabled(); }

    // A preset load: a copy of the state, with its flags removed, becomes the new tree.
    void loadPreset (bool keepParamChildren = true)
    {
        auto preset = processor.apvts.copyState();

        // The loop runs backwards so that removing a child never shifts an index still to be
        // visited.
        for (int index = preset.getNumChildren(); --index >= 0;)
        {
            auto child = preset.getChild (index);

            if (child.hasType ("PARAM") && !keepParamChildren)
                preset.removeChild (index, nullptr);
            else
                child.removeChild (child.getChildWithName (Ids::MANUAL_OVERRIDE), nullptr);
        }

        // replaceState puts a different tree in place, so the knob must follow the new PARAM
        // children instead of the old ones.
        processor.apvts.replaceState (preset);
    }

    RVL::PluginProcessor processor;
};
} // namespace

TEST_F (SliderWithOverrideLEDTest, LedIsARedTenPixelLampAtTheLowerRightCorner)
{
    RVL::SliderWithOverrideLED knob (param ("0"), processor.apvts.state);
    knob.setBounds (0, 0, 60, 60);

    auto& led = ledOf (knob);
    EXPECT_NE (dynamic_cast<RVL::OverrideLED*> (&led), nullptr);
    EXPECT_EQ (led.findColour (RVL::OverrideLED::ledColourId), juce::Colour (0xffff0000));
    EXPECT_EQ (knob.getIndexOfChildComponent (&knob.slider), 0) << "the LED lies above the slider";
    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (0, 0, 60, 60));

    storeOverrideFlag (param ("0"), true);
    // In a 60 by 60 knob, the 10-pixel lamp ends 2 pixels short of the right and bottom edges.
    EXPECT_EQ (led.getBounds(), juce::Rectangle<int> (48, 48, 10, 10));

    const auto picture = knob.createComponentSnapshot (knob.getLocalBounds(), true, 1.0f);
    // (53, 53) is the centre of the lamp's 48-to-58 square.
    EXPECT_EQ (picture.getPixelAt (53, 53), juce::Colour (0xffff0000));
}

TEST_F (SliderWithOverrideLEDTest, FollowsTheOverrideChildAsItIsCreatedAndChanged)
{
    RVL::SliderWithOverrideLED knob (param ("8"), processor.apvts.state);
    EXPECT_TRUE (dark (knob));

    storeOverrideFlag (param ("8"), true); // created
    EXPECT_TRUE (lit (knob));

    storeOverrideFlag (param ("8"), false); // changed
    EXPECT_TRUE (dark (knob));

    storeOverrideFlag (param ("8"), true);
    EXPECT_TRUE (lit (knob));
    // The flag was toggled three times, yet the PARAM still has only the one flag child.
    EXPECT_EQ (param ("8").getNumChildren(), 1);
}

TEST_F (SliderWithOverrideLEDTest, TakesAFlagPresentAtConstruction)
{
    storeOverrideFlag (param ("12"), true);
    RVL::SliderWithOverrideLED lit12 (param ("12"), processor.apvts.state);
    EXPECT_TRUE (lit (lit12));

    storeOverrideFlag (param ("11"), false);
    RVL::SliderWithOverrideLED dark11 (param ("11"), processor.apvts.state);
    EXPECT_TRUE (dark (dark11));
}

TEST_F (SliderWithOverrideLEDTest, IgnoresOtherKnobsAndOtherProperties)
{
    RVL::SliderWithOverrideLED knob (param ("1"), processor.apvts.state);

    storeOverrideFlag (param ("2"), true);
    EXPECT_TRUE (dark (knob));

    storeOverrideFlag (param ("1"), true);
    param ("1").getChildWithName (Ids::MANUAL_OVERRIDE).setProperty ("other", 5, nullptr);
    param ("1").setProperty ("value", 17.0f, nullptr);
    EXPECT_TRUE (lit (knob));
}

TEST_F (SliderWithOverrideLEDTest, AKnobWithoutParamChildNeverLights)
{
    RVL::SliderWithOverrideLED knob (param ("4"), processor.apvts.state);
    // The state has no PARAM child for id 4, so this knob is built from an invalid tree.
    EXPECT_FALSE (param ("4").isValid());
    EXPECT_TRUE (dark (knob));

    loadPreset();
    for (const auto* id : { "0", "1", "2" })
        storeOverrideFlag (param (id), true);

    EXPECT_TRUE (dark (knob));
}

TEST_F (SliderWithOverrideLEDTest, KeepsShowingTheUnitsFlagAfterAPresetLoad)
{
    RVL::SliderWithOverrideLED knob (param ("3"), processor.apvts.state);
    storeOverrideFlag (param ("3"), true);
    ASSERT_TRUE (lit (knob));

    loadPreset();
    // loadPreset strips the flags from the copied tree, so the new tree starts without one.
    EXPECT_TRUE (dark (knob)) << "the new tree holds no flag for the knob yet";

    storeOverrideFlag (param ("3"), true); // the next report, into the new tree
    EXPECT_TRUE (lit (knob));

    storeOverrideFlag (param ("3"), false);
    EXPECT_TRUE (dark (knob));
}

TEST_F (SliderWithOverrideLEDTest, FollowsAParamChildAddedAfterTheReplacement)
{
    RVL::SliderWithOverrideLED knob (param ("10"), processor.apvts.state);

    // A preset without PARAM children: the parameter state adds fresh ones.
    loadPreset (false);
    // After a state without PARAM children replaces the old one, a valid PARAM for "10" exists
    // again.
    ASSERT_TRUE (param ("10").isValid());

    storeOverrideFlag (param ("10"), true);
    EXPECT_TRUE (lit (knob));
}
