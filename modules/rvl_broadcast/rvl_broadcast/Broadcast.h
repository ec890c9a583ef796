#pragma once

#include "platform/OpenSockets.h"
#include "state/MessageThreadGate.h"
#include "state/StateIdentifiers.h"
#include "state/StateSnapshot.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace RVL
{
// Finds the units on the local network. One call of broadcastToAllInterfaces is a sweep:
// the discovery datagram goes from UDP port 4028 to port 4029 of every broadcast address
// of the computer's adapters, one probe after another on the object's own pool thread;
// answers that name the unit type are recorded once per address and serial, and progress
// and the list of units are published into the state tree on the message thread; the unit
// to take (candidateIp, candidateSerial) is left to the caller. When no probe got
// an answer, one more probe goes to fallbackAddress.
class Broadcast : public juce::ValueTree::Listener
{
public:
    // Made on the message thread; appends the DEVICE_IP_LIST node to the tree at once.
    Broadcast (const juce::String& unitTypeName, juce::ValueTree& stateTree);
    ~Broadcast() override;

    // Blocks the calling worker thread until the sweep has ended (about one second per
    // broadcast address when nothing answers). 1 when at least one address was probed,
    // -1 when the interface table cannot be read or lists no adapter address. The wait ends
    // early when abortRequested is set or the calling pool job is asked to stop; probes
    // still queued then run on without anyone waiting for them.
    int broadcastToAllInterfaces();

    // Ends the sweep and every probe at once, wherever they wait, and makes every later
    // sweep return -1 at once; nothing posted to the message thread lands from then on (a
    // write running there is waited for). For the owner's teardown, from any thread. It
    // cannot be undone.
    void cancelAll();

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    // What a probe does with each datagram it receives (its first maxAnswerBytes, up to the
    // first zero byte): an answer that names the unit type is recorded, once per address and
    // serial. On the pool thread; the tree hears of it on the message thread.
    void takeAnswer (const char* zeroTerminated, const juce::String& sender);

    // One probe to one address on the pool thread, reported through the callback exactly
    // once: whether the probe got an answer, and then the candidate address and the serial
    // of the last accepted answer.
    class BroadcastJob : public juce::ThreadPoolJob
    {
    public:
        using Callback = std::function<void (bool ok, const juce::String& address, const juce::String& serial)>;

        BroadcastJob (Broadcast& owner, int address, Callback callback);
        ~BroadcastJob() override;

        JobStatus runJob() override;

    private:
        Broadcast& owner;
        const int address; // IPv4, host byte order
        const Callback callback;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BroadcastJob)
    };

    // Results of a probe.
    static constexpr int probeAnswered = 1;
    static constexpr int probeNoSocket = 10;
    static constexpr int probeNoAnswer = -6;
    static constexpr int probeReceiveFailed = -5;

    static constexpr int sourcePort = 4028;
    static constexpr int unitPort = 4029;
    static constexpr int firstAnswerWaitMs = 1000;
    static constexpr int nextAnswerWaitMs = 500;
    static constexpr int sweepPollMs = 5;

    // A network that keeps sending must not hold a probe or fill the lists for ever: a probe
    // stops listening this long after its first answer, and a sweep records at most this
    // many units.
    static constexpr int maxAnswerListeningMs = 5000;
    static constexpr int maxUnits = 64;
    static constexpr int maxAnswerBytes = 511;

    juce::String fallbackAddress;
    juce::String candidateIp;
    juce::String candidateSerial; // of the sweep's candidate; empty when it recorded none

    int unitCount = 0;
    std::atomic<bool> abortRequested { false };
    juce::StringArray unitIps;
    juce::StringArray unitSerials;
    juce::CriticalSection listLock;

private:
    struct Answer
    {
        juce::String serial;
        bool accepted = false;
    };

    Answer readAnswer (const char* text) const;
    int sendAndReceive (int address);
    void recordAnswer (const juce::String& address, const juce::String& serial);
    void publishPropertyAsync (const juce::Identifier& property, const juce::var& value);
    void publishListSnapshotAsync();
    void waitForJobs (const std::atomic<int>& pendingJobs) const;
    void addJob (int address, const BroadcastJob::Callback& callback);

    juce::ValueTree& state;
    const juce::String unitTypeName;
    StateSnapshot snapshot { state, { Ids::SERIAL } };
    juce::ValueTree deviceIpList;
    juce::String lastSerial;
    OpenSockets openSockets;
    MessageThreadGate messageCalls;

    // Last, so that it goes first: no job may outlive anything it uses.
    juce::ThreadPool pool { 1 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Broadcast)
};
} // namespace RVL
