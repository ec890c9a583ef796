#pragma once

#include "core/LockedText.h"
#include "state/MessageThreadGate.h"
#include "state/StateChanges.h"
#include "rvl_broadcast/Broadcast.h"
#include "rvl_device_finder/DeviceFinder.h"
#include "rvl_tcp_ip/TcpIp.h"

#include <juce_data_structures/juce_data_structures.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace RVL
{
// Finds the unit and keeps it the current one, on the message thread: reconnect attempts
// while there is none, sweeps for units while there is one, the unit chosen in the menu, and
// the checks of the network that follow the state tree's changes. The network waits run on
// the processor's pool; their results come back through the processor's gate (messageCalls)
// and are written into the state tree here, in order. What a unit's connection means for the
// plug-in's parameters stays the processor's (Handlers).
class UnitConnection
{
public:
    // The device objects a pool job uses. Teardown leaves them, with the pool, to a job that
    // still runs at its limit.
    struct DeviceLink
    {
        DeviceFinder& finder;
        TcpIp& tcpIp;
        Broadcast& broadcast;
    };

    // What the processor does, on the message thread, when the unit changes.
    struct Handlers
    {
        // Another unit is looked for or was made the current one: its reports set the
        // parameters again, which a restore had kept from them.
        std::function<void()> releaseSessionValues;

        // A reconnect made the unit with this serial the current one and learnt its report port.
        std::function<void (const juce::String& serial)> reconnected;
    };

    // state is the processor's tree itself, followed when it is replaced. savedSerial and
    // savedIp name the unit this instance belongs to; currentDeviceIp is the processor's
    // record of the current unit, which this keeps.
    UnitConnection (juce::ValueTree& state, DeviceLink devices, juce::ThreadPool& pool,
                    std::shared_ptr<MessageThreadGate> messageCalls, LockedText& savedSerial, LockedText& savedIp,
                    juce::String& currentDeviceIp, Handlers handlers);

    // Message thread, from the processor's timer: a sweep now and then while a unit is the
    // current one, a reconnect attempt now and then while there is none.
    void supervise();

    // Message thread: the processor's reactions to the state tree's BROADCAST, DEVICE_IP and
    // UDP_CONNECTED.
    void reactToBroadcastEnd (const juce::ValueTree& tree);
    void reactToNewAddress (const juce::ValueTree& tree);
    void reactToReportFlowChange();

    // Makes the unit at ip the current one when it accepts a connection within the probe
    // time (message thread). The probe runs on the pool; its answer is applied on the message
    // thread, and whenAnswered is called after it, never once teardown has begun. An empty ip
    // forgets the unit at once. currentDeviceIp then tells the caller the outcome: empty when
    // the unit did not answer. A unit that answered stays the current one: the results of
    // reconnect attempts kicked before are dropped, and a fresh attempt confirms the unit.
    void connectToDevice (const juce::String& ip, std::function<void()> whenAnswered = nullptr);

    // Forgets the current unit and starts looking for one at once (message thread).
    void rescanDevices();

    static constexpr int announcementPort = 50001;
    static constexpr int announcementListenMs = 1500;
    static constexpr int announcementWaitMs = 200;
    static constexpr int reconnectIntervalMs = 5000;
    static constexpr int sweepIntervalMs = 15000;
    static constexpr int sweepJitterMs = 5000;

    // A reconnect attempt asks at most this many announcing senders for their serials.
    static constexpr int maxAnnouncers = 16;

private:
    struct Candidate
    {
        juce::String address, serial;
    };

    using CandidateList = std::vector<Candidate>;

    // What a reconnect attempt hands back: the unit it chose (none when its address is
    // empty), that unit's report port and probe answer, and what its search found for the
    // state tree.
    struct ReconnectResult
    {
        Candidate chosen;
        int port = 0;
        int probeAnswer = 0;
        StateChanges published;
    };

    // What a reconnect attempt looks for: the unit at targetIp when it tells targetSerial (any
    // serial when that is empty), else the unit with wantedSerial among those found; the
    // device link's search goes by what the tree held (stored).
    struct ReconnectInputs
    {
        juce::String targetIp, targetSerial, wantedSerial;
        DeviceFinder::Stored stored;
    };

    void kickReconnect();
    void queueReconnect();
    void runDiscoverySweep();

    // Pool jobs: they see from the gate whether their answer is still wanted.
    static ReconnectResult attemptReconnect (const ReconnectInputs& inputs, const DeviceLink& link, const MessageThreadGate& wanted);
    static CandidateList candidatesFromLastSweep (const DeviceLink& link);
    static CandidateList listenForDeviceAnnouncements (const DeviceLink& link, const MessageThreadGate& wanted);
    static Candidate chooseUnit (const CandidateList& candidates, const juce::String& wantedSerial);
    void applyReconnectResult (const ReconnectResult& result, juce::uint32 choiceAtKick);
    void applyConnection (const juce::String& ip, int probeAnswer);
    void queueNetworkCheck (std::function<int()> check, std::function<void (int)> apply);
    void startNextNetworkCheck();
    void applyNetworkCheck (int answer);

    juce::ValueTree& state;
    const DeviceLink devices;
    juce::ThreadPool& pool;

    // The processor's gate for everything posted to the message thread, which also tells the
    // jobs and the timer whether the processor is going.
    const std::shared_ptr<MessageThreadGate> messageCalls;
    LockedText& savedSerial;
    LockedText& savedIp;
    juce::String& currentDeviceIp;
    const Handlers handlers;

    // Message thread only, as everything below.
    bool reconnectInFlight = false;
    bool applyingReconnect = false;

    // Counts the units chosen in the menu (connectToDevice outside a reconnect result), once
    // the chosen unit has answered its probe. An attempt kicked before the latest choice
    // looked for the unit chosen before it; its result is dropped.
    juce::uint32 unitChoices = 0;
    juce::int64 lastReconnectKick = 0;
    bool sweepInFlight = false;
    juce::int64 lastSweep = 0;
    juce::int64 sweepJitter = 0;

    struct NetworkCheck
    {
        std::function<int()> check;       // runs on the pool
        std::function<void (int)> apply;  // runs on the message thread with the check's answer
    };

    // The checks not yet applied, the first one running when checkRunning.
    std::deque<NetworkCheck> pendingChecks;
    bool checkRunning = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UnitConnection)
};
} // namespace RVL
