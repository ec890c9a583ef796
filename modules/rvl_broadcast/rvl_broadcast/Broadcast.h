#pragma once

#include "platform/OpenSockets.h"
#include "state/StateChanges.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace RVL
{
// Finds the units on the local network. One call of broadcastToAllInterfaces is a sweep:
// the discovery datagram goes from UDP port 4028 to port 4029 of every broadcast address
// of the computer's adapters, one probe after another on the object's own pool thread;
// answers that name the unit type are recorded once per address and serial; the unit to
// take (candidateIp, candidateSerial) is left to the caller. When no probe got an answer, one
// more probe goes to fallbackAddress.
//
// It writes nothing into the state tree: its progress (BROADCAST, DEVICE_COUNT) and the list
// of units found (the DEVICE_IP children of DEVICE_IP_LIST) are handed, as they happen, to
// the owner's publish function, which writes them on the message thread or drops them.
class Broadcast
{
public:
    // Called on the thread where the sweep is (its caller's or the pool's), each time with
    // the changes of one moment, in the order they happened. It must not block.
    using Publish = std::function<void (StateChanges)>;

    Broadcast (const juce::String& unitTypeName, Publish publish);
    ~Broadcast();

    // Blocks the calling worker thread until the sweep has ended (about one second per
    // broadcast address when nothing answers). 1 when at least one address was probed,
    // -1 when the interface table cannot be read or lists no adapter address. The wait ends
    // early when abortRequested is set or the calling pool job is asked to stop; probes
    // still queued then run on without anyone waiting for them. With no storedSerial (the
    // unit's serial the caller knows), the sweep's first unit becomes the candidate. When a
    // probe got an answer, the list of units found is handed to publish before a sweep that
    // was not cut short returns; with no adapter address, an empty list.
    int broadcastToAllInterfaces (const juce::String& storedSerial);

    // Ends the sweep and every probe at once, wherever they wait, and makes every later
    // sweep return -1 at once. For the owner's teardown, from any thread, after the owner
    // has stopped taking what is published. It cannot be undone.
    void cancelAll();

    // What a probe does with each datagram it receives (its first maxAnswerBytes, up to the
    // first zero byte): an answer that names the unit type is recorded, once per address and
    // serial, and the new count published. On the pool thread.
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
    void publishProperty (const juce::Identifier& property, const juce::var& value) const;
    void publishList() const;
    void waitForJobs (const std::atomic<int>& pendingJobs) const;
    void addJob (int address, const BroadcastJob::Callback& callback);

    const juce::String unitTypeName;
    const Publish publish;
    juce::String storedSerial; // the sweep's, under listLock
    juce::String lastSerial;
    OpenSockets openSockets;

    // Last, so that it goes first: no job may outlive anything it uses.
    juce::ThreadPool pool { 1 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Broadcast)
};
} // namespace RVL
