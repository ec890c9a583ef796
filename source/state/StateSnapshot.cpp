/*
 * Mirrors chosen root properties of a tree into a locked copy, which tree listener callbacks
 * refresh on the message thread and any thread can read.
 */
#include "state/StateSnapshot.h"

namespace RVL
{
StateSnapshot::StateSnapshot (juce::ValueTree& stateTree, std::initializer_list<juce::Identifier> properties)
    : state (stateTree), watched (properties)
{
    // Filled before listening starts, so readers see the current values before any change arrives.
    copyAll();
    state.addListener (this);
}

StateSnapshot::~StateSnapshot()
{
    state.removeListener (this);
}

juce::var StateSnapshot::operator[] (const juce::Identifier& property) const
{
    const juce::ScopedLock sl (lock);
    return values[property];
}

juce::ValueTree StateSnapshot::currentTree() const
{
    const juce::ScopedLock sl (lock);
    return tree;
}

void StateSnapshot::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != state || ! watched.contains (property))
        return;

    // Read outside the lock; the lock is held only while the copy is updated.
    const auto value = state[property];
    const juce::ScopedLock sl (lock);
    values.set (property, value);
}

void StateSnapshot::valueTreeRedirected (juce::ValueTree&)
{
    // A redirect replaces the whole node, so every value and the tree handle are taken again.
    copyAll();
}

void StateSnapshot::copyAll()
{
    juce::NamedValueSet copy;

    // Absent properties are skipped, so operator[] returns void for them.
    for (const auto& property : watched)
        if (state.hasProperty (property))
            copy.set (property, state[property]);

    // Values and tree are replaced under one lock, so a reader never pairs new values with an old
    // tree.
    const juce::ScopedLock sl (lock);
    values = std::move (copy);
    tree = state;
}
} // namespace RVL
