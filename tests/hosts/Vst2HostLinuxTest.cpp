#include "Vst2HostTest.h"
#include "HostileInputs.h"
#include "UnitOnALan.h"
#include "X11ParentWindow.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <thread>

namespace
{
bool waitFor (const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds (30))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    return true;
}

// The plug-in on a private network with a simulated unit, made first.
class Vst2HostOnALanTest : public Vst2HostTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (lan.ok()) << lan.error();
        setenv ("RVL_DEVICE_HTTP_PORT", std::to_string (UnitOnALan::httpPort).c_str(), 1);
        Vst2HostTest::SetUp();
        unsetenv ("RVL_DEVICE_HTTP_PORT");
        // A host has the plug-ins of a running session active.
        dispatch (effect, vst2::effMainsChanged, 0, 1);
    }

    float attack() const { return effect->getParameter (effect, 0) * 255.0f; }

    UnitOnALan lan;
};
} // namespace

// Reports built to break the parser, from the unit's own address, one at a time: the
// plug-in stays up and still follows the unit's next good report.
TEST_F (Vst2HostOnALanTest, HostileReportsFromTheUnitBreakNothing)
{
    ASSERT_TRUE (waitFor ([this] { return std::abs (attack() - 100.0f) < 0.01f; })) << attack();

    for (const auto& payload : hostileReports())
    {
        ASSERT_TRUE (lan.sendReport (payload));
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        EXPECT_NEAR (attack(), 100.0f, 0.01f);
    }

    ASSERT_TRUE (lan.sendReport (R"({"knobs":[[55,0,0,0,0]], "comp":[7,8]})"));
    EXPECT_TRUE (waitFor ([this] { return std::abs (attack() - 55.0f) < 0.01f; })) << attack();
}
TEST_F (Vst2HostTest, EditorOpensInTheHostWindowAndCloses)
{
    const X11ParentWindow parent;
    ASSERT_TRUE (parent.isOpen()) << "needs an X display";

    vst2::ERect* rect = nullptr;
    ASSERT_NE (dispatch (effect, vst2::effEditGetRect, 0, 0, &rect), 0);
    ASSERT_NE (rect, nullptr);
    EXPECT_GT (rect->right - rect->left, 0);
    EXPECT_GT (rect->bottom - rect->top, 0);

    // The host's idle calls run the plug-in's message loop.
    const auto idleUntil = [&] (auto condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);

        while (! condition() && std::chrono::steady_clock::now() < deadline)
            dispatch (effect, vst2::effEditIdle);

        return condition();
    };

    ASSERT_EQ (dispatch (effect, vst2::effEditOpen, 0, 0, reinterpret_cast<void*> (parent.getWindow())), 1);
    EXPECT_TRUE (idleUntil ([&] { return parent.getNumChildren() == 1; }));

    dispatch (effect, vst2::effEditClose);
    EXPECT_TRUE (idleUntil ([&] { return parent.getNumChildren() == 0; }));
}
TEST_F (Vst2HostTest, InstancesComeAndGoWhileTheHostAutomatesThem)
{
    // A Linux host opens and closes plug-ins on its own main thread (here, this one) while
    // JUCE runs the plug-in's messages on a thread of its own, and plays the audio with the
    // automation on a third. Dual Mono makes the plug-in change Attack2 (index 9) by itself
    // on its message thread. Every other instance goes at once, with that change maybe under
    // way; the others first show that it was reported to the host.
    constexpr int cycles = 40, blockSize = 256;
    constexpr int attack = 0, attack2 = 9, dualMono = 17;

    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        SCOPED_TRACE (cycle);
        clearAutomatedParameters();

        auto* instance = create();
        ASSERT_NE (instance, nullptr);
        const auto attackValue = (float) (cycle + 1) / (float) (cycles + 1);

        dispatch (instance, vst2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
        dispatch (instance, vst2::effSetBlockSize, 0, blockSize);
        dispatch (instance, vst2::effMainsChanged, 0, 1);

        std::thread audio ([&]
        {
            std::vector<float> left (blockSize), right (blockSize);
            float* channels[] { left.data(), right.data() };

            for (int block = 0; block < 8; ++block)
            {
                instance->setParameter (instance, attack, attackValue);
                instance->setParameter (instance, dualMono, block % 2 == 0 ? 1.0f : 0.0f);
                instance->processReplacing (instance, channels, channels, blockSize);
            }

            instance->setParameter (instance, dualMono, 1.0f);
            instance->processReplacing (instance, channels, channels, blockSize);
        });

        audio.join();

        if (cycle % 2 == 1)
        {
            // The parameter takes the value before the host is told of it.
            const auto told = [&]
            {
                const auto reported = getAutomatedParameters();
                return std::find (reported.begin(), reported.end(), attack2) != reported.end();
            };

            EXPECT_TRUE (waitFor ([&] { return told() && std::abs (instance->getParameter (instance, attack2) - attackValue) < 1.0e-3f; },
                                  std::chrono::seconds (10)))
                << instance->getParameter (instance, attack2) << "; the host was told of "
                << testing::PrintToString (getAutomatedParameters());
        }

        dispatch (instance, vst2::effMainsChanged, 0, 0);
        EXPECT_EQ (dispatch (instance, vst2::effClose), 1);
        effects.erase (std::find (effects.begin(), effects.end(), instance));
    }
}
