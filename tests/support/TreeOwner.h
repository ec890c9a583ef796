#pragma once

#include "rvl_broadcast/Broadcast.h"
#include "state/MessageThreadGate.h"
#include "state/StateChanges.h"
#include "state/StateIdentifiers.h"

#include <memory>

// Stands in for the processor where a device object is tested alone: it gives the tree the
// found-units node, and writes what the object publishes into the tree on the message thread
// through a gate of its own, as the processor does through its messageCalls gate, until
// close() (the owner's teardown).
class TreeOwner
{
public:
    explicit TreeOwner (juce::ValueTree treeToOwn)
        : tree (std::move (treeToOwn))
    {
        tree.appendChild (juce::ValueTree (Ids::DEVICE_IP_LIST), nullptr);
    }

    RVL::Broadcast::Publish publisher() const
    {
        return [tree = tree, gate = gate] (RVL::StateChanges changes)
        { gate->post ([tree, changes = std::move (changes)]() mutable { changes.writeTo (tree); }); };
    }

    void close() { gate->close(); }

private:
    juce::ValueTree tree;
    const std::shared_ptr<RVL::MessageThreadGate> gate = std::make_shared<RVL::MessageThreadGate>();
};
