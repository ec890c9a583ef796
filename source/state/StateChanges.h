#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <initializer_list>
#include <vector>

namespace RVL
{
// What a computation off the message thread found for the state tree, kept in order as
// property writes and new children of the root, and written by the tree's owner on the
// message thread, or never when the owner no longer wants the computation's result. The
// children are made by the computation and shared with nobody until they are written.
class StateChanges
{
public:
    void setProperty (const juce::Identifier& property, const juce::var& value);
    void appendChild (const juce::ValueTree& child);

    // Message thread: writes everything in order, leaving out the properties named.
    void writeTo (juce::ValueTree& state, std::initializer_list<juce::Identifier> leftOut = {}) const;

private:
    struct Change
    {
        juce::Identifier property; // null for a child
        juce::var value;
        juce::ValueTree child;
    };

    std::vector<Change> changes;
};
} // namespace RVL
