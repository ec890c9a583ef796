#pragma once

#include "state/MessageThreadGate.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace RVL
{
// Takes what other threads learn of the unit and hands it to the message thread, where the
// unit's state is decided and written. Any thread posts facts into a bounded inbox: the
// unit's newest report (a report not yet taken is replaced by a newer one, so a flood of
// reports costs the memory of one), the latest state of the report flow, and the host's
// activation of the plug-in. The message thread is woken once for everything posted until
// it takes the inbox, and takes all of it at once.
//
// On the message thread the owner publishes the report flow and the report texts in the
// state tree, and hands every report to weigh, whether or not its text differs from the one
// before: a steady unit is heard on each of its reports.
class UnitStateOwner
{
public:
    struct Report
    {
        juce::String knobsText, compText, sender;
    };

    struct Handlers
    {
        // A report text (its knobs part, then its meter part) and its sender.
        std::function<void (const juce::String& text, const juce::String& sender)> weigh;
        std::function<void()> activated;
    };

    // state is the tree itself, followed when it is replaced.
    UnitStateOwner (juce::ValueTree& state, Handlers handlers);
    ~UnitStateOwner();

    // Any thread.
    void postReport (Report report);
    void postReportFlow (bool arriving, const juce::String& reason);
    void postActivation();

    // Any thread, for a receiver that goes: runs leave while nothing is published (after a
    // publication under way has ended), then drops the reports and flow changes not taken.
    void leaveReceiving (const std::function<void()>& leave);

    // Any thread, once: from its return on nothing posted is handled.
    void close();

    // Message thread: the knobs and meter texts of the report weighed last, as published in
    // the tree. A text in the tree that differs was written there by someone else.
    const Report& lastWeighedReport() const noexcept { return lastWeighed; }

    static constexpr std::size_t maxFlowChanges = 8;

private:
    struct Flow
    {
        bool arriving;
        juce::String reason;
    };

    struct Inbox
    {
        std::optional<Report> report;
        std::vector<Flow> flowChanges;
        bool activation = false;
    };

    void wake();
    void handleInbox();

    juce::ValueTree& state;
    const Handlers handlers;
    Report lastWeighed;

    juce::CriticalSection publishing; // held while the message thread takes and publishes
    std::mutex inboxLock;
    Inbox inbox; // guarded by inboxLock
    bool woken = false; // guarded by inboxLock
    MessageThreadGate messageCalls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UnitStateOwner)
};
} // namespace RVL
