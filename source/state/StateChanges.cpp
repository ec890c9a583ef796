/*
 * Records edits to a state tree as an ordered list and later replays them onto the tree, in the
 * same order.
 */
#include "state/StateChanges.h"

#include <algorithm>

namespace RVL
{
namespace
{
void replaceChildren (juce::ValueTree target, const juce::ValueTree& source)
{
    if (! target.isValid())
        return;

    // Clears the node and then appends copies, so the node keeps its identity; an empty source
    // leaves it without children.
    target.removeAllChildren (nullptr);

    for (const auto& item : source)
        target.appendChild (item.createCopy(), nullptr);
}
} // namespace

void StateChanges::setProperty (const juce::Identifier& property, const juce::var& value)
{
    changes.push_back ({ property, value, {} });
}

void StateChanges::appendChild (const juce::ValueTree& child)
{
    changes.push_back ({ {}, {}, child });
}

void StateChanges::replaceChildrenOf (const juce::ValueTree& child)
{
    changes.push_back ({ {}, {}, child, true });
}

void StateChanges::writeTo (juce::ValueTree& state, std::initializer_list<juce::Identifier> leftOut) const
{
    JUCE_ASSERT_MESSAGE_THREAD

    for (const auto& change : changes)
    {
        // A replace is tested first because its property is null too; among the other changes, a
        // null property marks an appended child.
        if (change.replacesChildren)
            replaceChildren (state.getChildWithName (change.child.getType()), change.child);
        else if (change.property.isNull())
            state.appendChild (change.child, nullptr);
        else if (std::find (leftOut.begin(), leftOut.end(), change.property) == leftOut.end())
            state.setProperty (change.property, change.value, nullptr);
    }
}
} // namespace RVL
