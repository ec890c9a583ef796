#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace RVL
{
// Writes to the state tree from any thread. On the message thread (and on the thread that
// is building the tree, see ScopedBuilder) the write happens at once; elsewhere it is posted
// to the message thread together with a copy of the tree, so it lands even when its writer
// has gone by then. Without a message manager nothing happens. No undo manager is involved. Callers off the message thread pass a handle taken
// under a lock (StateSnapshot::currentTree), never a copy of a tree object that the message
// thread may redirect at the same time.
struct StateWrite
{
    static void setProperty (const juce::ValueTree& tree, const juce::Identifier& property, const juce::var& value);
    static void appendChild (const juce::ValueTree& tree, const juce::ValueTree& child);

    // The owner of a tree that is still being built, possibly on a host thread while the
    // message thread runs, is the tree's only user until it is done. While one of these
    // lives, writes to that tree made on the thread that made it land at once, in order,
    // as on the message thread: nothing is posted that the message thread could apply while
    // the builder is still adding properties and listeners.
    class ScopedBuilder
    {
    public:
        explicit ScopedBuilder (const juce::ValueTree& tree);
        ~ScopedBuilder();

    private:
        const juce::ValueTree* const outerTree;

        JUCE_DECLARE_NON_COPYABLE (ScopedBuilder)
    };
};
} // namespace RVL
