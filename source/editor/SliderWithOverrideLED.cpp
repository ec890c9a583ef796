#include "editor/SliderWithOverrideLED.h"

#include "state/StateIdentifiers.h"

namespace RVL
{
namespace
{
const juce::Identifier paramType { "PARAM" };
const juce::Identifier idProperty { "id" };
} // namespace

SliderWithOverrideLED::SliderWithOverrideLED (juce::ValueTree paramTreeToShow, juce::ValueTree& state) :
    paramTree (paramTreeToShow), parameterID (paramTreeToShow[idProperty]), stateFollower (*this, state)
{
    addAndMakeVisible (slider);
    addAndMakeVisible (led);
    led.setVisible (false);

    paramTree.addListener (this);

    if (const auto overrideTree = paramTree.getChildWithName (Ids::MANUAL_OVERRIDE); overrideTree.isValid())
        takeOverrideFlagFrom (overrideTree);
}

SliderWithOverrideLED::~SliderWithOverrideLED()
{
    paramTree.removeListener (this);
}

void SliderWithOverrideLED::resized()
{
    const juce::MessageManagerLock lock;
    slider.setBounds (getLocalBounds());

    if (led.isVisible())
        led.setBounds (getWidth() - 12, getHeight() - 12, 10, 10);
}

void SliderWithOverrideLED::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property == Ids::MANUAL_OVERRIDE)
        takeOverrideFlagFrom (tree);
}

void SliderWithOverrideLED::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    // The unit's first report on a knob sets the flag before it appends the new child.
    if (child.hasType (Ids::MANUAL_OVERRIDE))
        takeOverrideFlagFrom (child);
}

void SliderWithOverrideLED::takeOverrideFlagFrom (const juce::ValueTree& overrideTree)
{
    const bool overridden = overrideTree[Ids::MANUAL_OVERRIDE];

    {
        const juce::MessageManagerLock lock;
        led.setVisible (overridden);
        led.repaint();
    }

    {
        const juce::MessageManagerLock lock;
        slider.setEnabled (!overridden);
    }

    resized();
}

void SliderWithOverrideLED::followParamTree (juce::ValueTree newParamTree)
{
    if (newParamTree == paramTree)
        return;

    paramTree.removeListener (this);
    paramTree = newParamTree;
    paramTree.addListener (this);

    // A PARAM child without a flag yet stands for a knob the unit has not reported on.
    takeOverrideFlagFrom (paramTree.getChildWithName (Ids::MANUAL_OVERRIDE));
}

SliderWithOverrideLED::StateFollower::StateFollower (
    SliderWithOverrideLED& ownerToTell, juce::ValueTree& stateToFollow) :
    owner (ownerToTell),
    state (stateToFollow)
{
    state.addListener (this);
}

SliderWithOverrideLED::StateFollower::~StateFollower()
{
    state.removeListener (this);
}

void SliderWithOverrideLED::StateFollower::valueTreeRedirected (juce::ValueTree& tree)
{
    if (tree == state && !owner.parameterID.isVoid())
        if (const auto child = state.getChildWithProperty (idProperty, owner.parameterID); child.isValid())
            owner.followParamTree (child);
}

void SliderWithOverrideLED::StateFollower::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    // The parameter state adds the PARAM children that a new tree lacks after the tree
    // has been replaced, which may be after this knob heard of the replacement.
    if (parent == state && child.hasType (paramType) && !owner.parameterID.isVoid()
        && child[idProperty] == owner.parameterID)
        owner.followParamTree (child);
}
} // namespace RVL
