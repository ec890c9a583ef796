#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <initializer_list>

namespace RVL
{
// A copy of some root properties of the state tree, for code that runs off the message
// thread and so may not read the tree itself. The copy is refreshed on the message thread
// whenever one of the properties changes or the tree is replaced, and read under a lock.
class StateSnapshot : private juce::ValueTree::Listener
{
public:
    // Must be made on the message thread; it copies the current values at once.
    StateSnapshot (juce::ValueTree& stateTree, std::initializer_list<juce::Identifier> properties);
    ~StateSnapshot() override;

    // The last value seen on the message thread; void when the property is absent.
    juce::var operator[] (const juce::Identifier& property) const;

    // A handle to the tree that is current on the message thread. Other threads must not
    // copy the state tree object itself, which the message thread may redirect meanwhile.
    juce::ValueTree currentTree() const;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;
    void copyAll();

    juce::ValueTree& state;
    const juce::Array<juce::Identifier> watched;

    mutable juce::CriticalSection lock;
    juce::NamedValueSet values;
    juce::ValueTree tree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StateSnapshot)
};
} // namespace RVL
