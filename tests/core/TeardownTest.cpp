// Deleting the processor while its search is held up by hostile hosts on a private virtual
// network: units whose pages trickle in for as long as a request may last, answering the
// discovery with many serials or announcing themselves from many addresses.

#include "core/PluginProcessor.h"

#include "support/DiscoveryAnswerer.h"
#include "support/MessagePump.h"
#include "support/VirtualLan.h"

#include "SimulatedUnit.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
constexpr int httpPort = 8080;

// Far above what a prompt teardown takes, far below the tens of seconds that a search held
// up by slow pages takes to end.
constexpr juce::uint32 teardownLimitMs = 6000;

struct HostileCase
{
    const char* name;
    int discoverySerials; // serials one slow host gives in its discovery answers
    int announcers;       // slow hosts heard only through their announcements
};

class TeardownTest : public ::testing::TestWithParam<HostileCase>
{
protected:
    void TearDown() override
    {
        processor.reset();
        units.clear();
        answerer.reset();
    }

    static std::string addressOf (int last) { return "10.61.1." + std::to_string (last); }

    // A unit whose every page comes in 64-byte pieces 100 ms apart and never ends.
    SimUnit::SimulatedUnit* addSlowUnit (int last, bool announces)
    {
        const auto address = addressOf (last);
        const auto host = lan.addHost (0, address + "/24");

        SimUnit::UnitConfig config;
        config.bindAddress = address;
        config.httpPort = httpPort;
        config.reportTarget = "10.61.1.1";
        config.announcePort = announces ? RVL::UnitConnection::announcementPort : 0;
        config.announceInterval = std::chrono::milliseconds (100);
        config.faults = { SimUnit::Fault::slowReply, SimUnit::Fault::endlessReply };

        auto unit = std::make_unique<SimUnit::SimulatedUnit> (config);
        bool started = false;
        lan.inside (host, [&]
                    {
                        started = unit->start();

                        if (! announces && GetParam().discoverySerials > 0)
                            answerer = std::make_unique<DiscoveryAnswerer> (address, "10.61.1.255", discoveryAnswers());
                    });

        EXPECT_TRUE (started) << unit->getError();
        units.push_back (std::move (unit));
        return units.back().get();
    }

    static std::vector<std::string> discoveryAnswers()
    {
        std::vector<std::string> answers;

        for (int i = 0; i < GetParam().discoverySerials; ++i)
            answers.push_back ("ZENTRA: \"ZX260000" + juce::String (i).paddedLeft ('0', 2).toStdString() + "\"");

        return answers;
    }

    void makeProcessor()
    {
        setenv ("RVL_DEVICE_HTTP_PORT", juce::String (httpPort).toRawUTF8(), 1);
        processor = std::make_unique<RVL::PluginProcessor>();
        unsetenv ("RVL_DEVICE_HTTP_PORT");
    }

    bool someUnitIsAsked()
    {
        for (auto& unit : units)
            if (unit->getRequests().count() > 0)
                return true;

        return false;
    }

    VirtualLan lan;
    std::vector<std::unique_ptr<SimUnit::SimulatedUnit>> units;
    std::unique_ptr<DiscoveryAnswerer> answerer;
    std::unique_ptr<RVL::PluginProcessor> processor;
};

TEST_P (TeardownTest, DeletingTheProcessorWhileHostileHostsHoldItsSearchEndsPromptly)
{
    lan.addSubnet ("10.61.1.1/24");
    ASSERT_TRUE (lan.ok()) << lan.error();

    addSlowUnit (10, false);

    for (int i = 0; i < GetParam().announcers; ++i)
        addSlowUnit (20 + i, true);

    ASSERT_TRUE (lan.ok()) << lan.error();
    ASSERT_TRUE (GetParam().discoverySerials == 0 || (answerer != nullptr && answerer->ok()));

    makeProcessor();

    // The search is now waiting on the first slow page.
    ASSERT_TRUE (pumpUntil ([this] { return someUnitIsAsked(); }, 30000));
    pumpFor (300);

    const auto start = juce::Time::getMillisecondCounter();
    processor.reset();
    const auto elapsed = juce::Time::getMillisecondCounter() - start;

    EXPECT_LT (elapsed, teardownLimitMs);
}

INSTANTIATE_TEST_SUITE_P (HostileHosts, TeardownTest,
                          ::testing::Values (HostileCase { "SixSerials", 6, 0 }, HostileCase { "FourAnnouncers", 0, 4 }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
