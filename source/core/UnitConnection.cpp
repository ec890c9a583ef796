#include "core/UnitConnection.h"

#include "state/StateIdentifiers.h"
#include "platform/DatagramIo.h"

#include <utility>

namespace RVL
{
UnitConnection::UnitConnection (juce::ValueTree& stateToKeep, DeviceLink deviceObjects, juce::ThreadPool& jobPool,
                                std::shared_ptr<MessageThreadGate> gate, LockedText& unitSerial, LockedText& unitIp,
                                juce::String& currentIp, Handlers handlersToCall)
    : state (stateToKeep),
      devices (deviceObjects),
      pool (jobPool),
      messageCalls (std::move (gate)),
      savedSerial (unitSerial),
      savedIp (unitIp),
      currentDeviceIp (currentIp),
      handlers (std::move (handlersToCall))
{
}

void UnitConnection::supervise()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! messageCalls->isOpen())
        return;

    // Connected means that a unit is the current one; without one the search goes on.
    const auto connected = (bool) state[Ids::CONNECTION] && state[Ids::DEVICE_IP].toString().isNotEmpty();
    const auto now = juce::Time::currentTimeMillis();

    if (reconnectInFlight || sweepInFlight)
        return;

    if (connected)
    {
        if (now - lastSweep < sweepJitter + sweepIntervalMs)
            return;

        // The jitter lengthens the next interval, not this one.
        lastSweep = now;
        sweepJitter = juce::Random::getSystemRandom().nextInt (sweepJitterMs);
        runDiscoverySweep();
        return;
    }

    if (now - lastReconnectKick < reconnectIntervalMs)
        return;

    lastReconnectKick = now;
    kickReconnect();
}

// A sweep's first probe has ended: the current unit's report port is asked for again.
void UnitConnection::reactToBroadcastEnd (const juce::ValueTree& tree)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if ((bool) tree[Ids::BROADCAST])
        return;

    const auto ip = state[Ids::DEVICE_IP].toString();

    if (ip.isEmpty())
        return;

    auto published = std::make_shared<StateChanges>();

    queueNetworkCheck ([link = devices, ip, published] { return link.finder.GetPortFromDevice (ip, *published); },
                       [this, ip, published] (int)
                       {
                           // A port of a unit that is no longer the current one is not taken.
                           if (state[Ids::DEVICE_IP].toString() == ip)
                               published->writeTo (state);
                       });
}

void UnitConnection::reactToNewAddress (const juce::ValueTree& tree)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // A reconnect result makes its own choice; an entry of the list of units found is not
    // the current unit.
    if (applyingReconnect || tree.getParent().hasType (Ids::DEVICE_IP_LIST))
        return;

    const auto ip = tree[Ids::DEVICE_IP].toString();

    if (ip.isEmpty())
        return;

    handlers.releaseSessionValues();
    devices.tcpIp.setConnectedIp (ip);
    kickReconnect();
}

// The reports started or stopped: whether the unit still takes connections decides whether
// it is forgotten.
void UnitConnection::reactToReportFlowChange()
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto probedIp = devices.tcpIp.getConnectedIp();

    queueNetworkCheck ([link = devices, probedIp] { return link.finder.isAnsweringAt (probedIp); },
                       [this, probedIp] (int answering)
                       {
                           // The verdict is about the unit that was probed; another one may
                           // have been chosen while the probe ran.
                           if (answering >= 0 || devices.tcpIp.getConnectedIp() != probedIp)
                               return;

                           connectToDevice ({});
                           state.setProperty (Ids::CONNECTION, false, nullptr);
                           state.setProperty (Ids::DEVICE_FINDER_SEARCHING, true, nullptr);
                           lastReconnectKick = 0;
                           kickReconnect();
                       });
}

// The message thread never waits on the network: a check runs on the pool, and its answer
// comes back to the message thread. Checks run one at a time, in the order they were asked
// for, and each answer is applied before the next check starts, so the answers land in the
// order the requests were made. Without a check, apply only waits for its turn. Nothing is
// applied once teardown has begun.
void UnitConnection::queueNetworkCheck (std::function<int()> check, std::function<void (int)> apply)
{
    pendingChecks.push_back ({ std::move (check), std::move (apply) });
    startNextNetworkCheck();
}

void UnitConnection::startNextNetworkCheck()
{
    // An entry without a check is a result that arrived while checks asked for before it
    // were pending; it is applied in its turn.
    while (! checkRunning && ! pendingChecks.empty() && messageCalls->isOpen() && pendingChecks.front().check == nullptr)
    {
        const auto apply = std::move (pendingChecks.front().apply);
        pendingChecks.pop_front();
        apply (0);
    }

    if (checkRunning || pendingChecks.empty() || ! messageCalls->isOpen())
        return;

    checkRunning = true;

    // The job touches nothing of this object or the processor: the answer reaches them only
    // while the processor is there.
    pool.addJob ([this, check = pendingChecks.front().check, answers = messageCalls]
                 {
                     const auto answer = answers->isOpen() ? check() : -1;
                     answers->post ([this, answer] { applyNetworkCheck (answer); });
                 });
}

void UnitConnection::applyNetworkCheck (int answer)
{
    const auto apply = std::move (pendingChecks.front().apply);
    pendingChecks.pop_front();
    checkRunning = false;

    apply (answer);
    startNextNetworkCheck();
}

//==============================================================================
// Reconnect and unit choice

// The attempt's inputs are taken here, on the message thread; it hands back its result with
// the count of units chosen in the menu so far, which tells whether it is still wanted.
void UnitConnection::kickReconnect()
{
    if (! messageCalls->isOpen() || std::exchange (reconnectInFlight, true))
        return;

    const auto savedAddress = savedIp.get();
    const auto savedUnitSerial = savedSerial.get();
    const ReconnectInputs inputs { savedAddress.isNotEmpty() ? savedAddress : state[Ids::DEVICE_IP].toString(),
                                   savedUnitSerial.isNotEmpty() ? savedUnitSerial : state[Ids::SERIAL].toString(),
                                   savedUnitSerial, DeviceFinder::Stored::fromTree (state) };

    pool.addJob ([this, inputs, link = devices, answers = messageCalls, choice = unitChoices]
                 {
                     auto result = std::make_shared<const ReconnectResult> (attemptReconnect (inputs, link, *answers));

                     // After the answers of the checks asked for before it, so that a
                     // unit chosen in the menu before is counted.
                     answers->post ([this, result, choice]
                                    { queueNetworkCheck (nullptr, [this, result, choice] (int) { applyReconnectResult (*result, choice); }); });
                 });
}

// Queues an attempt even while one runs: for a rescan and for a unit chosen in the menu.
void UnitConnection::queueReconnect()
{
    reconnectInFlight = false;
    kickReconnect();
}

void UnitConnection::runDiscoverySweep()
{
    if (! messageCalls->isOpen() || std::exchange (sweepInFlight, true))
        return;

    pool.addJob ([this, link = devices, answers = messageCalls, serial = state[Ids::SERIAL].toString()]
                 {
                     link.broadcast.broadcastToAllInterfaces (serial);
                     answers->post ([this] { sweepInFlight = false; });
                 });
}

// Runs on a pool thread: the saved unit, then the device link's search, then the units'
// announcements. It touches nothing of this object or the processor: the state tree is
// written only when the result is applied.
UnitConnection::ReconnectResult UnitConnection::attemptReconnect (const ReconnectInputs& inputs, const DeviceLink& link,
                                                                  const MessageThreadGate& wanted)
{
    const auto& targetIp = inputs.targetIp;
    const auto& targetSerial = inputs.targetSerial;

    ReconnectResult result;
    auto& chosen = result.chosen;

    // A unit chosen by its address alone (typed in the menu) is taken with whatever serial
    // it tells; otherwise the serial must be the saved one.
    if (targetIp.isNotEmpty())
    {
        const auto serial = link.finder.GetSerialFromDevice (targetIp);

        if (serial != "Error" && serial.isNotEmpty() && (targetSerial.isEmpty() || serial == targetSerial))
            chosen = { targetIp, serial };
    }

    if (chosen.address.isEmpty() && wanted.isOpen() && link.finder.FindDevice (inputs.stored, result.published) != -1)
    {
        const auto candidates = candidatesFromLastSweep (link);

        if (! candidates.empty())
        {
            const auto address = chooseUnit (candidates, inputs.wantedSerial).address;
            const auto serial = link.finder.GetSerialFromDevice (address);

            // A unit that cannot tell its serial is not taken; the announcements may still
            // name one that can.
            if (serial != "Error")
                chosen = { address, serial };
        }
    }

    if (chosen.address.isEmpty())
    {
        const auto announced = listenForDeviceAnnouncements (link, wanted);

        if (! announced.empty())
            chosen = chooseUnit (announced, inputs.wantedSerial);
    }

    if (chosen.address.isNotEmpty())
    {
        result.port = link.finder.GetPortFromDevice (chosen.address, result.published);

        // The probe that makes the unit the current one is made here, off the message thread.
        result.probeAnswer = link.tcpIp.checkConnectionTo (chosen.address);
    }

    return result;
}

// The units of the last sweep, in the order they were found. Without any, the one address
// the search itself settled on, with whatever that unit says its serial is.
UnitConnection::CandidateList UnitConnection::candidatesFromLastSweep (const DeviceLink& link)
{
    CandidateList candidates;
    juce::String fallbackAddress;

    {
        const auto& broadcast = link.broadcast;
        const juce::ScopedLock lock (broadcast.listLock);

        for (int i = 0; i < broadcast.unitCount; ++i)
        {
            const auto address = broadcast.unitIps[i];
            const auto serial = broadcast.unitSerials[i];

            if (address.isNotEmpty() && serial.isNotEmpty())
                candidates.push_back ({ address, serial });
        }

        fallbackAddress = broadcast.candidateIp;
    }

    if (! candidates.empty())
        return candidates;

    if (fallbackAddress.isEmpty())
        fallbackAddress = link.tcpIp.getConnectedIp();

    if (fallbackAddress.isNotEmpty())
        candidates.push_back ({ fallbackAddress, link.finder.GetSerialFromDevice (fallbackAddress) });

    return candidates;
}

// Listens on the announcement port for a short while; every distinct sender that tells its
// serial is a candidate, in the order of its first datagram, up to maxAnnouncers of them.
UnitConnection::CandidateList UnitConnection::listenForDeviceAnnouncements (const DeviceLink& link, const MessageThreadGate& wanted)
{
    juce::StringArray senders;

    {
        juce::DatagramSocket socket (false); // made with address reuse

        if (socket.getRawSocketHandle() < 0 || ! socket.bindToPort (announcementPort))
            return {};

        char buffer[1500];
        const auto start = juce::Time::getMillisecondCounter();

        while (juce::Time::getMillisecondCounter() - start < (juce::uint32) announcementListenMs && wanted.isOpen())
        {
            if (socket.waitUntilReady (true, announcementWaitMs) != 1)
                continue;

            std::string sender;

            if (DatagramIo::receiveOne (socket.getRawSocketHandle(), buffer, sizeof (buffer), sender) < 1)
                continue;

            // A network full of announcers must not hold the attempt for ever.
            if (senders.size() < maxAnnouncers)
                senders.addIfNotAlreadyThere (juce::String (sender));
        }
    }

    CandidateList candidates;

    for (const auto& sender : senders)
    {
        if (! wanted.isOpen())
            break;

        const auto serial = link.finder.GetSerialFromDevice (sender);

        if (serial.isNotEmpty() && serial != "Error")
            candidates.push_back ({ sender, serial });
    }

    return candidates;
}

// The unit this instance belongs to when it is among the candidates, else the first one.
UnitConnection::Candidate UnitConnection::chooseUnit (const CandidateList& candidates, const juce::String& wantedSerial)
{
    if (wantedSerial.isNotEmpty())
        for (const auto& candidate : candidates)
            if (candidate.serial == wantedSerial)
                return candidate;

    return candidates.front();
}

// The attempt's findings are written here or nowhere: an attempt that is no longer wanted
// leaves no trace in the state.
void UnitConnection::applyReconnectResult (const ReconnectResult& result, juce::uint32 choiceAtKick)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // A unit was chosen in the menu since this attempt was kicked: the attempt looked for
    // the unit before it. The choice queued an attempt of its own.
    if (choiceAtKick != unitChoices)
        return;

    if (result.chosen.address.isEmpty())
    {
        result.published.writeTo (state);
        reconnectInFlight = false;
        return;
    }

    const auto& ip = result.chosen.address;
    const auto& serial = result.chosen.serial;
    const auto port = result.port;

    // A unit chosen by its address alone is known by its serial from now on.
    if (savedSerial.get().isEmpty() && ip == savedIp.get())
        savedSerial.set (serial);

    applyingReconnect = true;

    // The unit's address and serial are the attempt's choice, not the search's; its port
    // is the one asked for last.
    result.published.writeTo (state, { Ids::DEVICE_IP, Ids::SERIAL });
    state.setProperty (Ids::DEVICE_IP, ip, nullptr);
    state.setProperty (Ids::SERIAL, serial, nullptr);
    state.setProperty (Ids::CONNECTION, port > 0, nullptr);
    state.setProperty (Ids::DEVICE_FINDER_SEARCHING, false, nullptr);

    currentDeviceIp = ip;
    devices.tcpIp.setConnectedIp (ip);
    applyConnection (ip, result.probeAnswer);

    if (port > 0)
        handlers.reconnected (serial);

    applyingReconnect = false;
    reconnectInFlight = false;
}

void UnitConnection::connectToDevice (const juce::String& ip, std::function<void()> whenAnswered)
{
    JUCE_ASSERT_MESSAGE_THREAD

    currentDeviceIp = ip;

    if (ip.isEmpty())
    {
        if (whenAnswered != nullptr)
            whenAnswered();

        return;
    }

    devices.tcpIp.setConnectedIp (ip);

    queueNetworkCheck ([link = devices, ip] { return link.tcpIp.checkConnectionTo (ip); },
                       [this, ip, whenAnswered = std::move (whenAnswered)] (int probeAnswer)
                       {
                           applyConnection (ip, probeAnswer);

                           if (whenAnswered != nullptr)
                               whenAnswered();
                       });
}

// What the probe's answer makes of the address (message thread).
void UnitConnection::applyConnection (const juce::String& ip, int probeAnswer)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (probeAnswer < 1)
    {
        state.setProperty (Ids::DEVICE_IP, juce::String(), nullptr);
        currentDeviceIp = {};
        state.setProperty (Ids::PLUGIN_INIT, true, nullptr);

        // Without an address there is no connection either; otherwise the supervision
        // would go on sweeping for a unit it no longer has and never look for it again.
        state.setProperty (Ids::CONNECTION, false, nullptr);
        return;
    }

    const auto knownUnit = state.getChildWithName (Ids::DEVICE_IP_LIST).getChildWithProperty (Ids::DEVICE_IP, ip);
    const auto knownSerial = knownUnit[Ids::SERIAL].toString();
    const auto chosenInMenu = ! applyingReconnect;

    // The unit this instance belongs to changes only by a choice in the menu: a unit found
    // at the saved address by a reconnect may be another one than the project's.
    if (knownSerial.isNotEmpty())
    {
        state.setProperty (Ids::SERIAL, knownSerial, nullptr);

        if (chosenInMenu)
            savedSerial.set (knownSerial);
    }
    else if (chosenInMenu && ip != savedIp.get())
    {
        // A unit that no sweep has found: its serial is learnt by the next attempt, which
        // takes the unit at this address. Until then no other unit's serial stands for it.
        state.setProperty (Ids::SERIAL, juce::String(), nullptr);
        savedSerial.set ({});
    }

    currentDeviceIp = ip;
    savedIp.set (ip);

    // Counted once the chosen unit is saved, so that an attempt that sees the new count
    // also sees the new unit. That attempt confirms the unit and learns its report port.
    if (chosenInMenu)
    {
        ++unitChoices;
        queueReconnect();
    }

    state.setProperty (Ids::UDP_JSON_DATA_KNOBS, juce::String(), nullptr);
    state.setProperty (Ids::UDP_JSON_DATA_COMP, juce::String(), nullptr);
    state.setProperty (Ids::PLUGIN_INIT, true, nullptr);
    state.setProperty (Ids::DEVICE_IP, ip, nullptr);
}

void UnitConnection::rescanDevices()
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto serial = state[Ids::SERIAL].toString();

    if (serial.isNotEmpty())
        savedSerial.set (serial);

    handlers.releaseSessionValues();
    lastReconnectKick = 0;

    state.setProperty (Ids::DEVICE_FINDER_SEARCHING, true, nullptr);
    state.setProperty (Ids::DEVICE_IP, juce::String(), nullptr);
    state.setProperty (Ids::DEVICE_PORT, 0, nullptr);
    state.setProperty (Ids::CONNECTION, false, nullptr);

    queueReconnect();
}
} // namespace RVL
