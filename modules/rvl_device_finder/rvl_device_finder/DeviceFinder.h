#pragma once

#include "state/StateChanges.h"
#include "state/StateIdentifiers.h"
#include "rvl_broadcast/Broadcast.h"
#include "rvl_tcp_ip/TcpIp.h"

namespace RVL
{
// Decides which unit the system talks to: reads a unit's serial ("/dinfo") and report port
// ("/info"), checks whether the unit at the stored DEVICE_IP answers and is the right one,
// and otherwise searches by broadcast and picks a unit. It neither reads nor writes the state
// tree: what it goes by, its caller takes from the tree on the message thread and passes in
// (Stored); what it finds for the tree it adds to the caller's StateChanges, which the tree's
// owner writes on the message thread if it still wants them. It leaves the HTTP client's
// target alone, which follows the DEVICE_IP written. Everything here blocks; the searches
// run on worker threads.
class DeviceFinder
{
public:
    // What the state tree holds for the search when it is asked for.
    struct Stored
    {
        juce::String deviceIp, serial, deviceName;
        bool server = false;
        int pluginCount = 0;

        // Message thread: the tree's values now (DEVICE_IP, SERIAL, DEVICE_NAME, SERVER,
        // PLUGIN_COUNT).
        static Stored fromTree (const juce::ValueTree& state);
    };

    // Neither tcpIp nor broadcast is owned; both must outlive this object. The empty name
    // list (DNAME_ARRAY) is added to the tree.
    DeviceFinder (TcpIp& tcpIp, Broadcast& broadcast, juce::ValueTree& stateTree);

    // The serial between the quotes after "SNR: " on the unit's "/dinfo" page, or "Error".
    juce::String GetSerialFromDevice (const juce::String& ip);

    // The report port named on "/info" (also published as DEVICE_PORT), 0 when the number
    // after "port" is missing, -1 when the request (DEVICE_PORT -1) or the page failed.
    int GetPortFromDevice (const juce::String& ip, StateChanges& published);

    // 1 when one of up to three connect probes to the HTTP client's target succeeds, else -1.
    int IsDeviceAnswering();

    // The same probes to the given address; the HTTP client's target stays as it is.
    int isAnsweringAt (const juce::String& ip);

    // For the unit at the stored DEVICE_IP: 1 the right unit, 2 right type but not the stored
    // serial, -1 a bad page or the wrong type, -2 the request failed.
    int CheckRightDevice (const Stored& stored);

    // 1 when the unit at the stored DEVICE_IP answers and is the right one, else -1.
    int CheckLoadedIp (const Stored& stored, StateChanges& published);

    // Broadcast search: 1 a unit was chosen, -1 the sweep failed or the unit gave no serial,
    // -2 the one unit found takes no connection, -10 none found, 10 / 12 several found and
    // none chosen (no serial stored / a serial stored).
    int FindDeviceWithBroadcast (const Stored& stored, StateChanges& published);

    // The whole search (stored address, then broadcast), with its results to publish.
    // 1 found (or several found and none chosen), -1 not found.
    int FindDevice (const Stored& stored, StateChanges& published);

    static constexpr int minimumPageLength = 200;
    static constexpr int connectAttempts = 3;

private:
    int requestWithReply (const juce::String& path, const juce::String& ip, juce::String& reply);
    int findDeviceWithBroadcast (const juce::String& storedSerial, juce::String& chosenIp, StateChanges& published);
    void publishUnitFound (const juce::String& ip, bool atStoredAddress, StateChanges& published);
    void logEvent (int code, const juce::String& message, int line) const;

    TcpIp& tcpIp;
    Broadcast& broadcast;
    juce::ValueTree nameList { Ids::DNAME_ARRAY };
    juce::CriticalSection lock; // one HTTP exchange at a time, with the copy of its reply

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceFinder)
};
} // namespace RVL
