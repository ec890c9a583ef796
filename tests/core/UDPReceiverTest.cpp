#include "state/StateIdentifiers.h"
#include "core/UDPReceiver.h"

#include "../support/DatagramSender.h"
#include "../support/MessagePump.h"
#include "../support/StateHost.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of the bytes it has handed out and not had back.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
const juce::String unitAddress { "127.0.0.1" };

// Records the changes of the status and text properties in the order they reach the tree.
struct ChangeLog : juce::ValueTree::Listener
{
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
    {
        changes.push_back ({ property, tree[property] });
    }

    int count (const juce::Identifier& property) const
    {
        return (int) std::count_if (changes.begin(), changes.end(), [&] (const auto& change) { return change.first == property; });
    }

    std::vector<std::pair<juce::Identifier, juce::var>> changes;
};

class UDPReceiverTest : public ::testing::Test
{
protected:
    UDPReceiverTest()
    {
        state().setProperty (Ids::DEVICE_IP, juce::String(), nullptr);
        state().setProperty (Ids::DEVICE_PORT, 0, nullptr);
        receiver = std::make_unique<RVL::UDPReceiver> (host.apvts, owner);
        state().addListener (&log);
    }

    ~UDPReceiverTest() override
    {
        state().removeListener (&log);
        receiver.reset();
    }

    juce::ValueTree& state() { return host.apvts.state; }

    void listenTo (const juce::String& address, uint16_t port)
    {
        state().setProperty (Ids::DEVICE_IP, address, nullptr);
        state().setProperty (Ids::DEVICE_PORT, (int) port, nullptr);
    }

    // Sends the payload until the receiver has stored it: the receiver may still be
    // binding when the first copies go out.
    bool deliver (const DatagramSender& sender, uint16_t port, const std::string& payload)
    {
        return pumpUntil ([&]
                          {
                              sender.send (port, payload);
                              return state()[Ids::UDP_CONNECTED] == juce::var (true)
                                     && log.count (Ids::UDP_JSON_DATA_KNOBS) > storedBefore;
                          });
    }

    bool isReceiving() const { return (bool) host.apvts.state[Ids::UDP_CONNECTED]; }

    StateHost host;
    RVL::UnitStateOwner owner { host.apvts.state, {} };
    std::unique_ptr<RVL::UDPReceiver> receiver;
    ChangeLog log;
    int storedBefore = 0;
    const uint16_t port = DatagramSender::freePort();
    DatagramSender unit { unitAddress.toStdString() };
    DatagramSender stranger { "127.0.0.2" };
};

struct SplitCase
{
    const char* payload;
    const char* knobs;
    const char* comp;
};

const SplitCase splitCases[] = {
    // The unit's own framing: knobs, marker, one space, meters.
    { R"({"knobs":[[1,0,0,0,0],[2,0,0,0,1]], "comp":[12,34]})", R"({"knobs":[[1,0,0,0,0],[2,0,0,0,1]]}")", R"({"comp":[12,34]})" },
    // No separator after the comma: the second member loses its opening quote.
    { R"({"knobs":[[3,0,0,0,0]],"comp":[5]})", R"({"knobs":[[3,0,0,0,0]]}")", R"({comp":[5]})" },
    // The marker at the very start and at the very end.
    { "]],x", "]]}\"", "{" },
    { "abc]],", "abc]]}\"", "{" },
    // Only the first marker splits.
    { "a]], b]], c", "a]]}\"", "{b]], c" },
};

TEST_F (UDPReceiverTest, SplitsEachReportIntoItsKnobsAndMeterTexts)
{
    listenTo (unitAddress, port);

    for (const auto& split : splitCases)
    {
        storedBefore = log.count (Ids::UDP_JSON_DATA_KNOBS);
        ASSERT_TRUE (deliver (unit, port, split.payload)) << split.payload;
        EXPECT_EQ (state()[Ids::UDP_JSON_DATA_KNOBS].toString(), split.knobs) << split.payload;
        EXPECT_EQ (state()[Ids::UDP_JSON_DATA_COMP].toString(), split.comp) << split.payload;
    }
}

TEST_F (UDPReceiverTest, BytesThatAreNotUTF8AreReadOneCharacterPerByte)
{
    listenTo (unitAddress, port);
    ASSERT_TRUE (deliver (unit, port, "\xff\xc3]], \xe9\xf8\x80"));

    EXPECT_EQ (state()[Ids::UDP_JSON_DATA_KNOBS].toString(), juce::String::fromUTF8 ("\xc3\xbf\xc3\x83]]}\""));
    EXPECT_EQ (state()[Ids::UDP_JSON_DATA_COMP].toString(), juce::String::fromUTF8 ("{\xc3\xa9\xc3\xb8\xc2\x80"));

    storedBefore = log.count (Ids::UDP_JSON_DATA_KNOBS);
    ASSERT_TRUE (deliver (unit, port, "\xc3\xa9]], x"));
    EXPECT_EQ (state()[Ids::UDP_JSON_DATA_KNOBS].toString(), juce::String::fromUTF8 ("\xc3\xa9]]}\""));
}

TEST_F (UDPReceiverTest, ReportsTheStartAndTheEndOfTheFlowWithTheirReasons)
{
    listenTo (unitAddress, port);
    ASSERT_TRUE (deliver (unit, port, R"({"knobs":[[1]], "comp":1})"));

    // Further reports post no status.
    for (int i = 0; i < 5; ++i)
        unit.send (port, R"({"knobs":[[1]], "comp":1})");

    const auto lastData = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (pumpUntil ([&] { return ! isReceiving(); }, 8000));
    const auto silence = juce::Time::getMillisecondCounter() - lastData;

    EXPECT_GE (silence, 2900u);
    EXPECT_LT (silence, 4500u);
    EXPECT_EQ (state()[Ids::UDP_CONNECTION_REASON].toString(), "Heartbeat timeout");

    storedBefore = log.count (Ids::UDP_JSON_DATA_KNOBS);
    ASSERT_TRUE (deliver (unit, port, R"({"knobs":[[2]], "comp":1})"));
    EXPECT_EQ (state()[Ids::UDP_CONNECTION_REASON].toString(), "Receiving data");

    // Each status change is one write of the flag followed by one of its reason.
    std::vector<std::pair<juce::Identifier, juce::var>> statusChanges;

    for (const auto& change : log.changes)
        if (change.first == Ids::UDP_CONNECTED || change.first == Ids::UDP_CONNECTION_REASON)
            statusChanges.push_back (change);

    const std::vector<std::pair<juce::Identifier, juce::var>> expected {
        { Ids::UDP_CONNECTED, true },   { Ids::UDP_CONNECTION_REASON, "Receiving data" },
        { Ids::UDP_CONNECTED, false },  { Ids::UDP_CONNECTION_REASON, "Heartbeat timeout" },
        { Ids::UDP_CONNECTED, true },   { Ids::UDP_CONNECTION_REASON, "Receiving data" },
    };
    EXPECT_EQ (statusChanges, expected);
}

TEST_F (UDPReceiverTest, DatagramsFromAnotherAddressAreNeitherStoredNorCountedAsData)
{
    listenTo (unitAddress, port);
    ASSERT_TRUE (deliver (unit, port, R"({"knobs":[[1]], "comp":1})"));
    const auto knobsStored = log.count (Ids::UDP_JSON_DATA_KNOBS);

    // A steady stream from elsewhere does not keep the link alive.
    ASSERT_TRUE (pumpUntil ([&]
                            {
                                stranger.send (port, R"({"knobs":[[9]], "comp":9})");
                                return ! isReceiving();
                            },
                            8000));

    EXPECT_EQ (log.count (Ids::UDP_JSON_DATA_KNOBS), knobsStored);
    EXPECT_EQ (state()[Ids::UDP_JSON_DATA_KNOBS].toString(), R"({"knobs":[[1]]}")");
}

TEST_F (UDPReceiverTest, AReportWithoutTheMarkerIsNotStoredButKeepsTheLinkAlive)
{
    listenTo (unitAddress, port);
    ASSERT_TRUE (pumpUntil ([&]
                            {
                                unit.send (port, R"({"knobs":[]})");
                                return isReceiving();
                            }));

    // Four seconds of marker-less reports: longer than the heartbeat limit.
    const auto start = juce::Time::getMillisecondCounter();
    pumpUntil ([&]
               {
                   unit.send (port, R"({"knobs":[]})");
                   return juce::Time::getMillisecondCounter() - start > 4000;
               },
               6000);

    EXPECT_TRUE (isReceiving());
    EXPECT_EQ (log.count (Ids::UDP_JSON_DATA_KNOBS), 0);
    EXPECT_FALSE (state().hasProperty (Ids::UDP_JSON_DATA_KNOBS));
}

TEST_F (UDPReceiverTest, TwoIdenticalReportsChangeTheTextsOnce)
{
    listenTo (unitAddress, port);
    ASSERT_TRUE (deliver (unit, port, R"({"knobs":[[7]], "comp":[1,2]})"));

    unit.send (port, R"({"knobs":[[7]], "comp":[1,2]})");
    unit.send (port, R"({"knobs":[[8]], "comp":[1,2]})");
    ASSERT_TRUE (pumpUntil ([&] { return state()[Ids::UDP_JSON_DATA_KNOBS].toString() == R"({"knobs":[[8]]}")"; }));

    EXPECT_EQ (log.count (Ids::UDP_JSON_DATA_KNOBS), 2);
    EXPECT_EQ (log.count (Ids::UDP_JSON_DATA_COMP), 1);
}

TEST_F (UDPReceiverTest, FollowsThePortAndStopsWithoutAnAddress)
{
    listenTo (unitAddress, port);
    ASSERT_TRUE (deliver (unit, port, R"({"knobs":[[1]], "comp":1})"));

    // The same port again changes nothing; another one moves the receiver there.
    state().setProperty (Ids::DEVICE_PORT, (int) port, nullptr);
    const auto otherPort = DatagramSender::freePort();
    state().setProperty (Ids::DEVICE_PORT, (int) otherPort, nullptr);

    storedBefore = log.count (Ids::UDP_JSON_DATA_KNOBS);
    ASSERT_TRUE (pumpUntil ([&]
                            {
                                unit.send (otherPort, R"({"knobs":[[2]], "comp":1})");
                                return state()[Ids::UDP_JSON_DATA_KNOBS].toString() == R"({"knobs":[[2]]}")";
                            }));

    unit.send (port, R"({"knobs":[[3]], "comp":1})");
    pumpFor (300);
    EXPECT_EQ (state()[Ids::UDP_JSON_DATA_KNOBS].toString(), R"({"knobs":[[2]]}")");

    // Without an address the thread stops; the status stays as it was.
    state().setProperty (Ids::DEVICE_IP, juce::String(), nullptr);
    EXPECT_FALSE (receiver->isThreadRunning());
    pumpFor (3500);
    EXPECT_TRUE (isReceiving());
    EXPECT_EQ (state()[Ids::UDP_CONNECTION_REASON].toString(), "Receiving data");
}

TEST_F (UDPReceiverTest, AFailedBindEndsTheThreadAndIsReportedOnlyWhenTheLinkWasUp)
{
    // A socket bound without address reuse keeps the receiver off its port.
    auto occupier = SimUnit::Socket::udp();
    sockaddr_in anyAddress {};
    SimUnit::Socket::makeAddress ("0.0.0.0", 0, anyAddress);
    ASSERT_EQ (::bind (occupier.descriptor(), reinterpret_cast<const sockaddr*> (&anyAddress), sizeof (anyAddress)), 0);
    const auto occupiedPort = occupier.localPort();

    listenTo (unitAddress, occupiedPort);
    ASSERT_TRUE (pumpUntil ([&] { return ! receiver->isThreadRunning(); }));
    pumpFor (200);
    EXPECT_FALSE (state().hasProperty (Ids::UDP_CONNECTED));

    state().setProperty (Ids::DEVICE_PORT, (int) port, nullptr);
    ASSERT_TRUE (deliver (unit, port, R"({"knobs":[[1]], "comp":1})"));

    state().setProperty (Ids::DEVICE_PORT, (int) occupiedPort, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return ! isReceiving(); }));
    EXPECT_EQ (state()[Ids::UDP_CONNECTION_REASON].toString(), "Invalid IP or Port / bind failed");
    EXPECT_TRUE (pumpUntil ([&] { return ! receiver->isThreadRunning(); }));
}

TEST_F (UDPReceiverTest, AnInvalidReportPortEndsTheLinkWhileAnEmptyAddressLeavesItAlone)
{
    listenTo (unitAddress, port);
    ASSERT_TRUE (deliver (unit, port, R"({"knobs":[[1]], "comp":1})"));

    state().setProperty (Ids::DEVICE_PORT, -1, nullptr);
    EXPECT_FALSE (receiver->isThreadRunning());
    ASSERT_TRUE (pumpUntil ([&] { return ! isReceiving(); }));
    EXPECT_EQ (state()[Ids::UDP_CONNECTION_REASON].toString(), "Invalid IP or Port / bind failed");

    // Back on a valid port the link comes up again with the next report.
    state().setProperty (Ids::DEVICE_PORT, (int) port, nullptr);
    ASSERT_TRUE (pumpUntil ([&]
                            {
                                unit.send (port, R"({"knobs":[[2]], "comp":1})");
                                return isReceiving();
                            }));
}

TEST_F (UDPReceiverTest, ReportsThatArriveAfterTheAddressChangedAreDropped)
{
    listenTo (unitAddress, port);
    ASSERT_TRUE (deliver (unit, port, R"({"knobs":[[1]], "comp":1})"));

    // The thread accepts and posts this report while the message loop is held; by the
    // time the post runs, the unit has another address.
    unit.send (port, R"({"knobs":[[5]], "comp":5})");
    juce::Thread::sleep (300);
    state().setProperty (Ids::DEVICE_IP, "127.0.0.3", nullptr);
    pumpFor (300);

    EXPECT_EQ (state()[Ids::UDP_JSON_DATA_KNOBS].toString(), R"({"knobs":[[1]]}")");
}

TEST_F (UDPReceiverTest, CallsStillQueuedWhenTheReceiverIsDeletedDoNothing)
{
    listenTo (unitAddress, port);
    ASSERT_TRUE (deliver (unit, port, R"({"knobs":[[1]], "comp":1})"));

    unit.send (port, R"({"knobs":[[5]], "comp":5})");
    juce::Thread::sleep (300);
    receiver.reset();
    pumpFor (300);

    EXPECT_EQ (state()[Ids::UDP_JSON_DATA_KNOBS].toString(), R"({"knobs":[[1]]}")");
}

// Inside a host the receiver goes with the processor, which the host may delete on a thread
// of its own while reports keep arriving and the message thread runs the calls they posted.
// Once the deletion has begun none of them may run; the ThreadSanitizer run of this test
// checks that none runs alongside it.
TEST_F (UDPReceiverTest, AReceiverDeletedOnAHostThreadWhileReportsArriveStoresNothingFromThen)
{
    for (int cycle = 0; cycle < 10; ++cycle)
    {
        SCOPED_TRACE (cycle);
        receiver = std::make_unique<RVL::UDPReceiver> (host.apvts, owner);
        listenTo (juce::String(), 0);
        listenTo (unitAddress, port);
        storedBefore = log.count (Ids::UDP_JSON_DATA_KNOBS);
        ASSERT_TRUE (deliver (unit, port, R"({"knobs":[[0]], "comp":0})"));

        std::atomic<bool> deleted { false };
        std::thread hostThread ([&]
                                {
                                    for (int report = 1; report <= 20; ++report)
                                    {
                                        unit.send (port, "{\"knobs\":[[" + std::to_string (report) + "]], \"comp\":1}");
                                        juce::Thread::sleep (1);
                                    }

                                    receiver.reset();
                                    deleted = true;
                                });

        ASSERT_TRUE (pumpUntil ([&] { return deleted.load(); }));
        hostThread.join();

        const auto storedWhenDeleted = log.count (Ids::UDP_JSON_DATA_KNOBS);
        unit.send (port, R"({"knobs":[[99]], "comp":1})");
        pumpFor (100);
        EXPECT_EQ (log.count (Ids::UDP_JSON_DATA_KNOBS), storedWhenDeleted);
    }
}

TEST_F (UDPReceiverTest, TheLargestDatagramIsSplitWhole)
{
    listenTo (unitAddress, port);

    // The largest UDP payload over IPv4, with the marker just before its end.
    std::string payload (65507 - 5, 'k');
    payload += "]], }";
    ASSERT_TRUE (deliver (unit, port, payload));

    EXPECT_EQ (state()[Ids::UDP_JSON_DATA_KNOBS].toString().length(), 65507 - 3 + 2);
    EXPECT_EQ (state()[Ids::UDP_JSON_DATA_COMP].toString(), "{}");
}

// The memory the process holds, from the kernel's own count. AddressSanitizer keeps freed
// blocks back in its quarantine, where the kernel still counts them: under it, the bytes it
// has handed out and not had back are the count.
std::size_t residentBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    std::ifstream statm ("/proc/self/statm");
    std::size_t totalPages = 0, residentPages = 0;
    statm >> totalPages >> residentPages;
    return residentPages * (std::size_t) sysconf (_SC_PAGESIZE);
#endif
}

// A flood of the largest reports while the message thread is held up costs the memory of a
// few of them, not of every one; the newest one is still published once the thread runs.
TEST_F (UDPReceiverTest, AFloodOfReportsWhileTheMessageThreadIsHeldTakesBoundedMemory)
{
    listenTo (unitAddress, port);
    ASSERT_TRUE (deliver (unit, port, R"({"knobs":[[1]], "comp":1})"));

    const std::string padding (64000, ' ');
    const auto before = residentBytes();

    for (int report = 0; report < 3000; ++report)
    {
        unit.send (port, "{\"knobs\":[[" + std::to_string (report % 200) + "]], \"comp\":1" + padding + "}");

        // Room for the receiver's thread to keep up, so that the datagrams reach it.
        if (report % 8 == 0)
            juce::Thread::sleep (1);
    }

    juce::Thread::sleep (500);
    const auto grownBytes = residentBytes() - std::min (before, residentBytes());
    EXPECT_LT (grownBytes, (std::size_t) 48 * 1024 * 1024);

    unit.send (port, R"({"knobs":[[201]], "comp":1})");
    EXPECT_TRUE (pumpUntil ([&] { return state()[Ids::UDP_JSON_DATA_KNOBS].toString() == R"({"knobs":[[201]]}")"; }));
}

TEST_F (UDPReceiverTest, AfterARedirectedTreeTheReceiverFollowsTheNewOne)
{
    listenTo (unitAddress, port);
    ASSERT_TRUE (deliver (unit, port, R"({"knobs":[[1]], "comp":1})"));

    auto copy = state().createCopy();
    host.apvts.replaceState (copy);
    ASSERT_TRUE (receiver->isThreadRunning());

    ASSERT_TRUE (pumpUntil ([&]
                            {
                                unit.send (port, R"({"knobs":[[4]], "comp":1})");
                                return state()[Ids::UDP_JSON_DATA_KNOBS].toString() == R"({"knobs":[[4]]}")";
                            }));
}
} // namespace
