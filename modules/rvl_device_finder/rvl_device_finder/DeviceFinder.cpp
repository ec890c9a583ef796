/*
 * Locates the unit the plug-in should talk to: first at the stored address, then through a
 * Broadcast sweep, reading each candidate's /dinfo page for its serial and /info for its port
 * through the shared TcpIp client. Nothing is written into the state tree except the name list
 * added at construction; every finding is appended to the caller's StateChanges instead. Stored is
 * a snapshot of the tree taken on the message thread, so the search reads no live tree state. HTTP
 * calls that read a page go under one lock, so a reply is never taken from another request.
 */
#include "rvl_device_finder/DeviceFinder.h"

#include "logging/EventLog.h"

namespace RVL
{
namespace
{
// Both the reply text the client gives on failure (compared against at 915) and the value
// GetSerialFromDevice returns for every failure, so callers compare with it.
const juce::String errorText { "Error" };
// The serial is the text between this marker and the next double quote.
const juce::String serialMarker { "SNR: \"" };

// A serial goes into the state tree and every project: a page naming a longer one gives its
// beginning.
constexpr int maxSerialCharacters = 64;

// Whether the text contains the part somewhere after its first character.
bool containsAfterFirst (const juce::String& text, const juce::String& part)
{
    // indexOf gives -1 when the part is absent, and a match at index 0 does not count.
    return text.indexOf (part) > 0;
}
} // namespace

DeviceFinder::Stored DeviceFinder::Stored::fromTree (const juce::ValueTree& state)
{
    JUCE_ASSERT_MESSAGE_THREAD

    return { state[Ids::DEVICE_IP].toString(), state[Ids::SERIAL].toString(), state[Ids::DEVICE_NAME].toString(),
             (bool) state[Ids::SERVER], (int) state[Ids::PLUGIN_COUNT] };
}

DeviceFinder::DeviceFinder (TcpIp& client, Broadcast& discovery, juce::ValueTree& stateTree)
    : tcpIp (client), broadcast (discovery)
{
    stateTree.appendChild (nameList, nullptr);
}

juce::String DeviceFinder::GetSerialFromDevice (const juce::String& ip)
{
    juce::String reply;

    {
        // Shares the lock with requestWithReply, so the two kinds of request never overlap on the
        // client.
        const juce::ScopedLock sl (lock);
        reply = tcpIp.getRequest ("/dinfo", ip);
    }

    if (reply == errorText)
        return errorText;

    const auto notFound = containsAfterFirst (reply, "Error 404");
    const auto tooShort = reply.length() < minimumPageLength;

    if (notFound || tooShort)
    {
        // The probe's result only goes into the log; the answer is errorText either way.
        const auto probe = tcpIp.checkConnectionTo (ip);

        if (notFound)
            logEvent (101, "Error in GetSerialFromDevice, find 404 " + juce::String (probe), __LINE__);

        if (tooShort)
            logEvent (101, "Error in GetSerialFromDevice, length is " + juce::String (reply.length()) + " returned = " + reply + " "
                               + juce::String (probe),
                      __LINE__);

        return errorText;
    }

    const auto marker = reply.indexOf (serialMarker);

    if (marker < 0)
        return errorText;

    const auto start = marker + serialMarker.length();
    const auto end = reply.indexOfChar (start, '"');

    if (end < 0)
        return errorText;

    // Example: a reply containing SNR: "ZX26001000" gives start just past the opening quote, end
    // at the closing one, and the serial ZX26001000. A serial longer than 64 characters is cut to
    // its first 64.
    return reply.substring (start, juce::jmin (end, start + maxSerialCharacters));
}

int DeviceFinder::GetPortFromDevice (const juce::String& ip, StateChanges& published)
{
    juce::String reply;

    if (requestWithReply ("/info", ip, reply) < 0)
    {
        // DEVICE_PORT is set to -1 only when the request fails. A 500 reply or a missing "port"
        // returns -1 without setting anything.
        published.setProperty (Ids::DEVICE_PORT, -1);
        return -1;
    }

    if (reply.isNotEmpty() && reply.contains ("HTTP/1.1 500"))
        return -1;

    // The number starts seven characters after the start of "port" ("port": 50505).
    const auto word = reply.indexOf ("port");

    // "port" at index 0 is also rejected.
    if (word <= 0)
        return -1;

    // Example: in "port": 50505, the five characters from word + 7 are 50505. getIntValue reads
    // only leading digits, so a shorter port followed by a comma still parses. A reply that ends
    // before word + 7 gives 0.
    const auto window = reply.substring (word + 7, word + 12);

    if (window.isEmpty())
        return 0;

    const auto port = window.getIntValue();
    published.setProperty (Ids::DEVICE_PORT, port);
    return port;
}

// The request and the copy of its reply under one lock, so the reply is this request's.
int DeviceFinder::requestWithReply (const juce::String& path, const juce::String& ip, juce::String& reply)
{
    const juce::ScopedLock sl (lock);
    const auto status = tcpIp.getRequestStatus (path, ip);
    reply = tcpIp.getLastResponse();
    return status;
}

int DeviceFinder::IsDeviceAnswering()
{
    return isAnsweringAt (tcpIp.getConnectedIp());
}

int DeviceFinder::isAnsweringAt (const juce::String& ip)
{
    // Stops early once the client is cancelled, and then answers -1.
    for (int attempt = 0; attempt < connectAttempts && ! tcpIp.isCancelled(); ++attempt)
        if (tcpIp.checkConnectionTo (ip) == 1)
            return 1;

    return -1;
}

// Results: -2 when the request fails; -1 for a 404, a short page or a wrong name; 1 when the name
// and serial fit or are empty; 2 when the name fits but the serial does not.
int DeviceFinder::CheckRightDevice (const Stored& stored)
{
    const auto& ip = stored.deviceIp;
    juce::String reply;

    if (requestWithReply ("/dinfo", ip, reply) < 0)
        return -2;

    // Broader than GetSerialFromDevice's check: any "404" after the first character counts.
    const auto notFound = containsAfterFirst (reply, "404");
    const auto tooShort = reply.length() < minimumPageLength;

    if (notFound || tooShort)
    {
        const auto probe = tcpIp.checkConnectionTo (ip);

        if (notFound)
            logEvent (101, "Error in CheckRightDevice, find 404", __LINE__);

        if (tooShort)
            logEvent (101, "Error in CheckRightDevice, length is " + juce::String (reply.length()) + " returned = " + reply + " "
                               + juce::String (probe),
                      __LINE__);

        return -1;
    }

    const auto& name = stored.deviceName;
    const auto& serial = stored.serial;
    const auto wrongName = name.isNotEmpty() && ! reply.contains (name);

    if (wrongName)
        return -1;

    // A plain substring test, so an empty stored serial accepts any page.
    return serial.isEmpty() || reply.contains (serial) ? 1 : 2;
}

int DeviceFinder::CheckLoadedIp (const Stored& stored, StateChanges& published)
{
    const auto& ip = stored.deviceIp;

    if (ip.isEmpty())
        return -1;

    if (isAnsweringAt (ip) < 1)
        return -1;

    const auto check = CheckRightDevice (stored);

    if (check == 1)
        return 1;

    // A serial mismatch fails without clearing the stored address, unlike a wrong name below.
    if (check == 2)
        return -1;

    logEvent (121, "Could load a ip and a device is answering but has not the right device name or serial number", __LINE__);

    // A unit that gives no serial at all is no unit of ours: forget its address.
    if (GetSerialFromDevice (ip) == errorText)
        published.setProperty (Ids::DEVICE_IP, juce::String());

    return -1;
}

int DeviceFinder::FindDeviceWithBroadcast (const Stored& stored, StateChanges& published)
{
    juce::String chosenIp;
    // The chosen address is dropped here; only published carries it.
    return findDeviceWithBroadcast (stored.serial, chosenIp, published);
}

int DeviceFinder::findDeviceWithBroadcast (const juce::String& storedSerial, juce::String& chosenIp, StateChanges& published)
{
    // Blocks for the whole sweep. A sweep that could not probe any address ends the search with
    // -1.
    if (broadcast.broadcastToAllInterfaces (storedSerial) < 1)
        return -1;

    int found = 0;
    juce::StringArray ips;
    auto stored = storedSerial;

    {
        // The pool thread writes these lists, so the count and addresses are copied under its
        // lock.
        const juce::ScopedLock sl (broadcast.listLock);
        found = broadcast.unitCount;
        ips = broadcast.unitIps;

        // With no serial stored, the sweep's first unit names the one to look for.
        if (stored.isEmpty() && broadcast.candidateSerial.isNotEmpty())
        {
            stored = broadcast.candidateSerial;
            published.setProperty (Ids::SERIAL, stored);
        }
    }

    const auto choose = [&chosenIp, &published] (const juce::String& ip)
    {
        chosenIp = ip;
        published.setProperty (Ids::DEVICE_IP, ip);
    };

    // A single unit is taken whatever the stored serial, and its page's serial replaces the stored
    // one.
    if (found == 1)
    {
        choose (ips[0]);

        if (isAnsweringAt (chosenIp) < 1)
            return -2;

        const auto serial = GetSerialFromDevice (chosenIp);

        if (serial == errorText)
            return -1;

        published.setProperty (Ids::SERIAL, serial);
        return 1;
    }

    // -10 means the sweep recorded no unit.
    if (found < 1)
        return -10;

    // Each unit may cost a slow page; once the HTTP client is cancelled the search is over.
    for (int i = 0; i < found && ! tcpIp.isCancelled(); ++i)
    {
        const auto ip = ips[i];

        if (ip.isEmpty())
            continue;

        const auto serial = GetSerialFromDevice (ip);

        if (serial == errorText)
            continue;

        if (stored.isEmpty() || serial == stored)
        {
            choose (ip);
            published.setProperty (Ids::SERIAL, serial);
            return 1;
        }

        // Each unit with a readable, different serial adds its own SERIAL_ARRAY child holding one
        // item.
        juce::ValueTree item (Ids::SERIAL_ARRAY_ITEM);
        item.setProperty (Ids::SERIAL, serial, nullptr);
        juce::ValueTree serials (Ids::SERIAL_ARRAY);
        serials.appendChild (item, nullptr);
        published.appendChild (serials);
    }

    // With no serial stored, the first readable serial returns at once, so 10 comes only when
    // every page failed or the client was cancelled.
    return stored.isNotEmpty() ? 12 : 10;
}

int DeviceFinder::FindDevice (const Stored& stored, StateChanges& published)
{
    published.setProperty (Ids::SEARCHING_DEVICE_NUMBER, 1);

    // The stored address is tried first; the sweep runs only when it fails.
    if (CheckLoadedIp (stored, published) >= 1)
    {
        logEvent (35, "Device gefunden ", __LINE__);
        publishUnitFound (stored.deviceIp, true, published);
        return 1;
    }

    // A client cancelled during that check skips the sweep.
    if (tcpIp.isCancelled())
        return -1;

    juce::String chosenIp;
    const auto outcome = findDeviceWithBroadcast (stored.serial, chosenIp, published);

    if (outcome == 1)
    {
        logEvent (35, " Mit Broadcast Device gefunden ", __LINE__);
        publishUnitFound (chosenIp, false, published);
        return 1;
    }

    // Units answered, but none with the stored serial: reported as a finished search with the
    // wrong-serial alert raised.
    if (outcome == 10 || outcome == 12)
    {
        published.setProperty (Ids::SERIAL_ALERT_WRONG_SERIAL, true);
        published.setProperty (Ids::DEVICE_FINDER_RESULT, 1);
        published.setProperty (Ids::DEVICE_FINDER_SEARCHING, false);
        return 1;
    }

    if (outcome == -10)
    {
        published.setProperty (Ids::DEVICE_FINDER, false);
        published.setProperty (Ids::DEVICE_FINDER_RESULT, -1);
        published.setProperty (Ids::DEVICE_FINDER_SEARCHING, false);
        return -1;
    }

    // Another instance of the plug-in may be serving the unit: one more look.
    if (stored.server && stored.pluginCount > 1)
        findDeviceWithBroadcast (stored.serial, chosenIp, published);

    // Whatever the extra sweep published stays in published, but its outcome is not used and the
    // search reports -1.
    published.setProperty (Ids::DEVICE_FINDER_SEARCHING, false);
    return -1;
}

void DeviceFinder::publishUnitFound (const juce::String& ip, bool atStoredAddress, StateChanges& published)
{
    published.setProperty (Ids::SERIAL, GetSerialFromDevice (ip));
    // GetPortFromDevice returns -1 on failure and 0 when the reply ends too early.
    published.setProperty (Ids::DEVICE_PORT, GetPortFromDevice (ip, published));
    published.setProperty (Ids::DEVICE_FINDER, false);

    // DEVICE_CHECKER is cleared only when the unit answered at its stored address.
    if (atStoredAddress)
        published.setProperty (Ids::DEVICE_CHECKER, false);

    published.setProperty (Ids::DEVICE_FINDER_RESULT, 1);
    published.setProperty (Ids::DEVICE_FINDER_SEARCHING, false);
}

void DeviceFinder::logEvent (int code, const juce::String& message, int line) const
{
    logMessage (code, message, __FILE__, line, tcpIp.getLogFolder());
}
} // namespace RVL
