#pragma once

#include "editor/OverrideLED.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace RVL
{
// A knob with its override LED. It follows the MANUAL_OVERRIDE child of the knob's PARAM
// child in the state tree: while the flag there is true the LED is lit and the knob cannot
// be turned in the window.
//
// A preset load gives the state tree object a whole new tree; the knob then moves over to
// the PARAM child with the same "id" in the new tree, so it keeps showing the flags that
// the unit's reports store there.
class SliderWithOverrideLED : public juce::Component, private juce::ValueTree::Listener
{
public:
    // `state` is the state tree object itself (it must outlive the knob); `paramTree` is the
    // knob's PARAM child of it, or an invalid tree when there is none.
    SliderWithOverrideLED (juce::ValueTree paramTree, juce::ValueTree& state);
    ~SliderWithOverrideLED() override;

    void resized() override;

    juce::Slider slider;

private:
    // Listens to the whole state tree for the two ways a new PARAM child for this knob can
    // appear: the tree being replaced, and the child being added to the new tree.
    class StateFollower : public juce::ValueTree::Listener
    {
    public:
        StateFollower (SliderWithOverrideLED& owner, juce::ValueTree& state);
        ~StateFollower() override;

        void valueTreeRedirected (juce::ValueTree& tree) override;
        void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;

    private:
        SliderWithOverrideLED& owner;
        juce::ValueTree& state;
    };

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;

    void followParamTree (juce::ValueTree newParamTree);
    void takeOverrideFlagFrom (const juce::ValueTree& overrideTree);

    OverrideLED led;
    juce::ValueTree paramTree;
    const juce::var parameterID;
    StateFollower stateFollower;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderWithOverrideLED)
};
} // namespace RVL
