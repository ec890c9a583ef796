// The Windows VST3 plug-in under wine beside the Linux simulated unit on a virtual LAN, as
// unit_lan.sh sets it up: ZVX_UNIT_ADDRESS names the unit, ZVX_UNIT_REQUESTS the file into
// which the unit prints the path of every HTTP request it receives.

#include "Vst3HostTest.h"

#include "support/MessagePump.h"

#include <cstdlib>

namespace
{
juce::String environment (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? value : "";
}

class UnitOnAWineLanTest : public Vst3HostTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (unitAddress.isNotEmpty() && requestsPath.isNotEmpty()) << "run through unit_lan.sh";
        Vst3HostTest::SetUp();
        instance = createInstance();
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (48000.0, 512);
    }

    // A knob parameter's value in the unit's scale (0 to 255).
    float knobValue (int parameterIndex) const
    {
        return instance->getParameters()[parameterIndex]->getValue() * 255.0f;
    }

    // Turns a knob on the unit itself, as a hand on the hardware would: the unit takes it from
    // an HTTP knob request of the test's own and reports it from then on.
    bool turnKnobOnTheUnit (int knob, int value) const
    {
        juce::StreamingSocket socket;

        if (! socket.connect (unitAddress, 80, 5000))
            return false;

        const auto request = "GET /knob?" + juce::String (knob) + "/" + juce::String (value)
                           + " HTTP/1.1\r\nHost: " + unitAddress + "\r\nConnection: close\r\n\r\n";
        socket.write (request.toRawUTF8(), (int) request.getNumBytesAsUTF8());

        char reply[16] = {};
        return socket.waitUntilReady (true, 5000) == 1 && socket.read (reply, sizeof (reply) - 1, true) > 0
            && juce::String (reply).startsWith ("HTTP/1.1 200");
    }

    // Whether the unit printed a knob request that sets the knob to the value.
    bool unitReceived (int knob, int value) const
    {
        juce::StringArray lines;
        juce::File ("Z:" + requestsPath).readLines (lines);

        for (const auto& line : lines)
        {
            if (! line.startsWith ("request /knob?"))
                continue;

            const auto pairs = juce::StringArray::fromTokens (line.fromFirstOccurrenceOf ("?", false, false), "/", "");

            for (int i = 0; i + 1 < pairs.size(); i += 2)
                if (pairs[i] == juce::String (knob) && pairs[i + 1] == juce::String (value))
                    return true;
        }

        return false;
    }

    const juce::String unitAddress = environment ("ZVX_UNIT_ADDRESS");
    const juce::String requestsPath = environment ("ZVX_UNIT_REQUESTS");
    std::unique_ptr<juce::AudioPluginInstance> instance;
};
} // namespace

// Attack is the host's parameter 0 and the unit's knob 0; Input is parameter 2 and knob 2.
TEST_F (UnitOnAWineLanTest, ThePlugInFindsTheUnitFollowsItsReportsAndSendsItsKnobs)
{
    constexpr int attack = 0, input = 2;

    // Found by broadcast, connected and reading reports once a knob turned on the unit moves
    // the parameter; the unit may still take the plug-in's own values while they connect.
    bool followed = false;

    for (int attempt = 0; attempt < 60 && ! followed; ++attempt)
    {
        turnKnobOnTheUnit (attack, 123);
        followed = pumpUntil ([&] { return std::abs (knobValue (attack) - 123.0f) < 0.01f; }, 1000);
    }

    ASSERT_TRUE (followed) << knobValue (attack);

    instance->getParameters()[input]->setValueNotifyingHost (77.0f / 255.0f);
    EXPECT_TRUE (pumpUntil ([&] { return unitReceived (input, 77); }, 30000));
    // The unit's reports now carry the value too.
    pumpFor (500);
    EXPECT_NEAR (knobValue (input), 77.0f, 0.01f);
    EXPECT_NEAR (knobValue (attack), 123.0f, 0.01f);
}
