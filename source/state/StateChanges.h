#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <initializer_list>
#include <vector>

namespace RVL
{
// What a computation off the message thread found for the state tree, kept in order as
// property writes, new children of the root and new contents of a child of the root, and
// written by the tree's owner on the message thread, or never when the owner no longer wants
// the computation's result. The children are made by the computation and shared with nobody
// until they are written.
class StateChanges
{
public:
    void setProperty (const juce::Identifier& property, const juce::var& value);
    void appendChild (const juce::ValueTree& child);

    // The root's child of the same type as this one keeps its node (whoever holds it reaches
    // the new contents) and takes copies of this one's children in place of its own; nothing
    // happens when the root has no such child.
    void replaceChildrenOf (const juce::ValueTree& child);

    // Message thread: writes everything in order, leaving out the properties named.
    void writeTo (juce::ValueTree& state, std::initializer_list<juce::Identifier> leftOut = {}) const;

private:
    struct Change
    {
        juce::Identifier property; // null for a child
        juce::var value;
        juce::ValueTree child;
        bool replacesChildren = false;
    };

    std::vector<Change> changes;
};
} // namespace RVL
