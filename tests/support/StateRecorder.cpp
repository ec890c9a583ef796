/*
 * Listens to one ValueTree and keeps each change as text. A property of the root becomes
 * "name=value", and a child added to or removed from the root or a direct child of it becomes
 * "+Type" or "-Type". valuesOf and containsInOrder search that list, and note counts changes that
 * arrive off the message thread.
 */
#include "support/StateRecorder.h"

#include <algorithm>

StateRecorder::StateRecorder (juce::ValueTree& tree) : root (tree)
{
    root.addListener (this);
}

StateRecorder::~StateRecorder()
{
    root.removeListener (this);
}

std::vector<std::string> StateRecorder::valuesOf (const juce::Identifier& property) const
{
    const auto prefix = property.toString().toStdString() + "=";
    std::vector<std::string> values;

    // With gain=0.5, +Preset and gain=0.7 recorded, the values of gain are 0.5 and 0.7.
    for (const auto& event : recorded)
        if (event.rfind (prefix, 0) == 0)
            values.push_back (event.substr (prefix.size()));

    return values;
}

bool StateRecorder::containsInOrder (const std::vector<std::string>& expected) const
{
    auto next = recorded.begin();

    for (const auto& event : expected)
    {
        // Each search starts after the last match, so {a, c} is found in a, b, c but {c, a} is
        // not; an empty list always matches.
        next = std::find (next, recorded.end(), event);

        if (next == recorded.end())
            return false;

        ++next;
    }

    return true;
}

void StateRecorder::note (const std::string& event)
{
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
        ++offMessageThread;

    recorded.push_back (event);
}

void StateRecorder::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == root)
        note (property.toString().toStdString() + "=" + tree[property].toString().toStdString());
}

void StateRecorder::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent == root || parent.getParent() == root)
        note ("+" + child.getType().toString().toStdString());
}

void StateRecorder::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (parent == root || parent.getParent() == root)
        note ("-" + child.getType().toString().toStdString());
}
