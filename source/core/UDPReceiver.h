#pragma once

#include "core/ReportPort.h"
#include "core/UnitStateOwner.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace RVL
{
// Receives the unit's report datagrams on the report port, on a thread of its own. The port
// itself is shared with every other instance in the process (ReportPort); only datagrams
// from this instance's current unit count; each is split into its knobs part and its meter
// part and handed to the unit's state owner. It also watches the flow of reports and hands
// the owner whether they are arriving. The thread follows DEVICE_IP and
// DEVICE_PORT by itself.
class UDPReceiver : public juce::Thread,
                    public juce::ValueTree::Listener
{
public:
    UDPReceiver (juce::AudioProcessorValueTreeState& parameterState, UnitStateOwner& owner);
    ~UDPReceiver() override;

    void run() override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    static constexpr int readinessWaitMs = 100;
    static constexpr juce::uint32 heartbeatTimeoutMs = 3000;

    // A report datagram's bytes as the text that is split and stored in the state tree:
    // characters a saved project could not hold are replaced (XmlSafeText).
    static juce::String reportText (const char* bytes, size_t size);

    // A report is one datagram.
    static constexpr int maxReportCharacters = 65536;

    static constexpr int restartTimeoutMs = 1000;
    static constexpr int destructionTimeoutMs = 5000;

    static constexpr const char* receivingReason = "Receiving data";
    static constexpr const char* heartbeatReason = "Heartbeat timeout";
    static constexpr const char* bindFailedReason = "Invalid IP or Port / bind failed";

private:
    bool bindSocket();
    void setConnectionStatus (bool isConnected, const juce::String& reason);
    void processIncomingData (const juce::String& text, const juce::String& sender);

    void bindValues();
    void takeTargetFromState();
    juce::String getTargetAddress() const;
    void stopReceiving (int timeoutMs);

    juce::AudioProcessorValueTreeState& apvts;
    UnitStateOwner& unitState;
    juce::Value devicePortValue;

    // Only the receiver thread joins and leaves the port; the message thread only wakes the
    // thread through the inbox.
    ReportPort::Inbox inbox;
    std::shared_ptr<ReportPort> reportPort;
    juce::Value deviceIpValue;
    juce::String senderAddress;
    std::atomic<bool> connected { false };
    std::atomic<int> boundPort { 0 };

    // The thread never reads the state tree: the message thread copies the unit's address
    // and report port here whenever they change.
    mutable juce::SpinLock targetLock;
    juce::String targetAddress;
    std::atomic<int> targetPort { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UDPReceiver)
};
} // namespace RVL
