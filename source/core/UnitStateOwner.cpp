#include "core/UnitStateOwner.h"

#include "state/StateIdentifiers.h"

namespace RVL
{
UnitStateOwner::UnitStateOwner (juce::ValueTree& stateToWrite, Handlers handlersToCall)
    : state (stateToWrite),
      handlers (std::move (handlersToCall))
{
}

UnitStateOwner::~UnitStateOwner()
{
    close();
}

void UnitStateOwner::close()
{
    messageCalls.close();
}

void UnitStateOwner::postReport (Report report)
{
    const std::lock_guard<std::mutex> lock (inboxLock);
    inbox.report = std::move (report);
    wake();
}

// The flow changes only on its edges, a few times a second at most; should the message
// thread fall behind, the oldest changes make room, the latest state always stays.
void UnitStateOwner::postReportFlow (bool arriving, const juce::String& reason)
{
    const std::lock_guard<std::mutex> lock (inboxLock);

    if (inbox.flowChanges.size() >= maxFlowChanges)
        inbox.flowChanges.erase (inbox.flowChanges.begin());

    inbox.flowChanges.push_back ({ arriving, reason });
    wake();
}

void UnitStateOwner::postActivation()
{
    const std::lock_guard<std::mutex> lock (inboxLock);
    inbox.activation = true;
    wake();
}

void UnitStateOwner::leaveReceiving (const std::function<void()>& leave)
{
    const juce::ScopedLock paused (publishing);
    leave();

    const std::lock_guard<std::mutex> lock (inboxLock);
    inbox.report.reset();
    inbox.flowChanges.clear();
}

// Called with inboxLock held: at most one call is posted until the message thread takes the
// inbox.
void UnitStateOwner::wake()
{
    if (std::exchange (woken, true))
        return;

    messageCalls.post ([this] { handleInbox(); });
}

void UnitStateOwner::handleInbox()
{
    JUCE_ASSERT_MESSAGE_THREAD

    const juce::ScopedLock held (publishing);
    Inbox taken;

    {
        const std::lock_guard<std::mutex> lock (inboxLock);
        std::swap (taken, inbox);
        woken = false;
    }

    // A report from an address that stopped being the unit's while it waited is dropped.
    if (taken.report.has_value() && taken.report->sender == state[Ids::DEVICE_IP].toString())
    {
        lastWeighed = std::move (*taken.report);

        state.setProperty (Ids::UDP_JSON_DATA_KNOBS, lastWeighed.knobsText, nullptr);

        if (handlers.weigh != nullptr)
            handlers.weigh (lastWeighed.knobsText, lastWeighed.sender);

        state.setProperty (Ids::UDP_JSON_DATA_COMP, lastWeighed.compText, nullptr);

        if (handlers.weigh != nullptr)
            handlers.weigh (lastWeighed.compText, lastWeighed.sender);
    }

    for (const auto& flow : taken.flowChanges)
    {
        state.setProperty (Ids::UDP_CONNECTED, flow.arriving, nullptr);
        state.setProperty (Ids::UDP_CONNECTION_REASON, flow.reason, nullptr);
    }

    if (taken.activation && handlers.activated != nullptr)
        handlers.activated();
}
} // namespace RVL
