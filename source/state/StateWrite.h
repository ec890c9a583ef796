#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace RVL
{
// Writes to the state tree from any thread. On the message thread the write happens at
// once; elsewhere it is posted to the message thread together with a copy of the tree, so
// it lands even when its writer has gone by then. Without a message manager nothing
// happens. No undo manager is involved. Callers off the message thread pass a handle taken
// under a lock (StateSnapshot::currentTree), never a copy of a tree object that the message
// thread may redirect at the same time.
struct StateWrite
{
    static void setProperty (const juce::ValueTree& tree, const juce::Identifier& property, const juce::var& value);
    static void appendChild (const juce::ValueTree& tree, const juce::ValueTree& child);
};
} // namespace RVL
