#include "rvl_broadcast/Broadcast.h"

#include "logging/EventLog.h"
#include "platform/DatagramIo.h"
#include "platform/InterfaceTable.h"
#include "platform/SocketHandle.h"
#include "platform/XmlSafeText.h"
#include "state/StateIdentifiers.h"

#include <memory>
#include <string>
#include <vector>

namespace RVL
{
namespace
{
const char discoveryText[] = "Ciao Mac ist hier";
const char* const endLogFolder = "Zentravox";

// The broadcast address of every row that belongs to an adapter, in table order,
// duplicates included. Empty when the table cannot be read.
std::vector<uint32_t> broadcastAddresses()
{
    std::vector<uint32_t> addresses;

    if (const auto rows = InterfaceTable::read())
        for (const auto& row : *rows)
            if (row.onNamedAdapter)
                addresses.push_back ((row.address & row.mask) | (row.canBroadcast ? ~row.mask : 0u));

    return addresses;
}

// Dotted decimal read field by field: up to four fields, the low 8 bits of each, the first
// one most significant.
uint32_t addressFromText (const juce::String& text)
{
    const auto fields = juce::StringArray::fromTokens (text, ".", "");
    uint32_t address = 0;

    for (int i = 0; i < juce::jmin (4, fields.size()); ++i)
        address |= (uint32_t) (fields[i].getIntValue() & 0xff) << (24 - 8 * i);

    return address;
}

// Answers are 8-bit text: every byte is one character.
juce::String latin1Text (const char* zeroTerminated)
{
    juce::String text;

    for (auto* c = zeroTerminated; *c != 0; ++c)
        text += (juce::juce_wchar) (unsigned char) *c;

    return text;
}

// Letters and digits of ASCII: the answer's encoding is unknown beyond that, and the check
// must not depend on the process's locale.
bool isWordCharacter (const juce::String& text, int index)
{
    if (index < 0 || index >= text.length())
        return false;

    const auto c = text[index];
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool containsWholeWord (const juce::String& text, const juce::String& word)
{
    if (word.isEmpty())
        return false;

    for (auto start = text.indexOf (word); start >= 0; start = text.indexOf (start + 1, word))
        if (! isWordCharacter (text, start - 1) && ! isWordCharacter (text, start + word.length()))
            return true;

    return false;
}

bool currentJobShouldExit()
{
    auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();
    return job != nullptr && job->shouldExit();
}
} // namespace

Broadcast::Broadcast (const juce::String& typeName, Publish publishToUse)
    : unitTypeName (typeName), publish (std::move (publishToUse))
{
}

Broadcast::~Broadcast()
{
    cancelAll();
    pool.removeAllJobs (true, 3000);
}

int Broadcast::broadcastToAllInterfaces (const juce::String& serialStored)
{
    if (openSockets.isShut())
        return -1;

    logMessage (1, "Start Broadcast To All Interfaces", __FILE__, __LINE__, unitTypeName.toStdString());
    abortRequested = false;
    publishProperty (Ids::BROADCAST, true);

    {
        const juce::ScopedLock sl (listLock);
        unitCount = 0;
        candidateSerial.clear();
        storedSerial = serialStored;
    }

    publishProperty (Ids::DEVICE_COUNT, 0);

    const auto addresses = broadcastAddresses();

    if (addresses.empty())
    {
        publishList();
        publishProperty (Ids::BROADCAST, false);
        return -1;
    }

    // Shared with the jobs' callbacks, which may report after an aborted sweep has returned.
    // The last job to report publishes what the sweep found, and only then lets the sweep
    // return: a caller that pumps the message thread after the sweep finds the list there.
    auto pendingJobs = std::make_shared<std::atomic<int>> ((int) addresses.size());
    auto unreportedJobs = std::make_shared<std::atomic<int>> ((int) addresses.size());
    auto answeredJobs = std::make_shared<std::atomic<int>> (0);

    const BroadcastJob::Callback callback = [this, pendingJobs, unreportedJobs, answeredJobs] (bool ok, const juce::String&, const juce::String&)
    {
        // An answer alone chooses no unit, so it says nothing about CONNECTION: that is
        // the processor's, once it has made a unit the current one.
        if (ok)
            ++*answeredJobs;

        if (--*unreportedJobs == 0)
        {
            if (*answeredJobs > 0)
                publishList();

            publishProperty (Ids::BROADCAST, false);
        }

        --*pendingJobs;
    };

    for (const auto address : addresses)
        addJob ((int) address, callback);

    waitForJobs (*pendingJobs);

    if (! abortRequested && *answeredJobs == 0 && fallbackAddress.isNotEmpty())
    {
        if (const auto address = addressFromText (fallbackAddress); address != 0)
        {
            *unreportedJobs = 1;
            *pendingJobs = 1;
            addJob ((int) address, callback);
            waitForJobs (*pendingJobs);
        }
    }

    logMessage (1, "Ended Broadcast To All Interfaces", __FILE__, __LINE__, endLogFolder);
    return 1;
}

void Broadcast::cancelAll()
{
    abortRequested = true;
    openSockets.shutAll();
}

void Broadcast::addJob (int address, const BroadcastJob::Callback& callback)
{
    pool.addJob (new BroadcastJob (*this, address, callback), true);
}

void Broadcast::waitForJobs (const std::atomic<int>& pendingJobs) const
{
    while (pendingJobs > 0 && ! abortRequested && ! openSockets.isShut() && ! currentJobShouldExit())
        juce::Thread::sleep (sweepPollMs);
}

int Broadcast::sendAndReceive (int address)
{
    const int socketHandle = DatagramIo::openBroadcast (sourcePort);

    const auto finish = [this, socketHandle] (int result)
    {
        if (socketHandle >= 0)
        {
            openSockets.remove (socketHandle);
            SocketHandle::close (socketHandle);
        }

        publishProperty (Ids::BROADCAST, false);
        return result;
    };

    // Once taken, cancelAll wakes every wait on the socket.
    if (! openSockets.add (socketHandle))
        return finish (probeNoSocket);

    DatagramIo::sendTo (socketHandle, (uint32_t) address, unitPort, discoveryText, sizeof (discoveryText) - 1);

    if (! openSockets.waitUntilReadable (socketHandle, firstAnswerWaitMs) || openSockets.isShut())
        return finish (probeNoAnswer);

    const auto listeningSince = juce::Time::getMillisecondCounter();

    while (openSockets.waitUntilReadable (socketHandle, nextAnswerWaitMs))
    {
        char buffer[maxAnswerBytes + 1] = {};
        std::string sender;

        if (DatagramIo::receiveOne (socketHandle, buffer, sizeof (buffer) - 1, sender) < 0)
            return finish (probeReceiveFailed);

        takeAnswer (buffer, sender);

        if (openSockets.isShut() || currentJobShouldExit()
            || juce::Time::getMillisecondCounter() - listeningSince > (juce::uint32) maxAnswerListeningMs)
            break;
    }

    return finish (openSockets.isShut() ? probeNoAnswer : probeAnswered);
}

void Broadcast::takeAnswer (const char* zeroTerminated, const juce::String& sender)
{
    const auto answer = readAnswer (zeroTerminated);

    if (answer.accepted)
        recordAnswer (sender, answer.serial);
}

Broadcast::Answer Broadcast::readAnswer (const char* zeroTerminated) const
{
    const auto text = XmlSafeText::clean (latin1Text (zeroTerminated), maxAnswerBytes);

    if (! containsWholeWord (text, unitTypeName))
        return {};

    // The serial: ten characters starting three after the first colon (index -1 without one).
    const auto colon = text.indexOfChar (':');
    return { text.substring (colon + 3, colon + 13), true };
}

void Broadcast::recordAnswer (const juce::String& address, const juce::String& serial)
{
    const juce::ScopedLock sl (listLock);
    lastSerial = serial;

    for (int j = 0; j < unitCount; ++j)
        if (unitIps[j] == address && unitSerials[j] == serial)
            return;

    if (unitCount >= maxUnits)
        return;

    // With no serial stored, the first unit of the sweep is the one to take; its serial is
    // the caller's to publish.
    if (candidateSerial.isEmpty() && storedSerial.isEmpty())
    {
        candidateSerial = serial;
        candidateIp = address;
    }

    unitIps.set (unitCount, address);
    unitSerials.set (unitCount, serial);
    ++unitCount;
    publishProperty (Ids::DEVICE_COUNT, unitCount);
}

void Broadcast::publishProperty (const juce::Identifier& property, const juce::var& value) const
{
    StateChanges changes;
    changes.setProperty (property, value);
    publish (std::move (changes));
}

void Broadcast::publishList() const
{
    juce::ValueTree list (Ids::DEVICE_IP_LIST);

    {
        const juce::ScopedLock sl (listLock);

        for (int i = 0; i < unitCount; ++i)
        {
            juce::ValueTree item (Ids::DEVICE_IP);
            item.setProperty (Ids::DEVICE_IP, unitIps[i], nullptr);
            item.setProperty (Ids::SERIAL, unitSerials[i], nullptr);
            list.appendChild (item, nullptr);
        }
    }

    StateChanges changes;
    changes.replaceChildrenOf (list);
    publish (std::move (changes));
}

Broadcast::BroadcastJob::BroadcastJob (Broadcast& ownerToUse, int addressToProbe, Callback callbackToUse)
    : juce::ThreadPoolJob ("Broadcast Task"), owner (ownerToUse), address (addressToProbe), callback (std::move (callbackToUse))
{
}

Broadcast::BroadcastJob::~BroadcastJob() = default;

juce::ThreadPoolJob::JobStatus Broadcast::BroadcastJob::runJob()
{
    {
        const juce::ScopedLock sl (owner.listLock);
        owner.lastSerial.clear();
    }

    if (owner.sendAndReceive (address) != probeAnswered)
    {
        callback (false, {}, {});
        return jobHasFinished;
    }

    juce::String ip, serial;

    {
        const juce::ScopedLock sl (owner.listLock);
        ip = owner.candidateIp;
        serial = owner.lastSerial;
    }

    callback (true, ip, serial);
    return jobHasFinished;
}
} // namespace RVL
