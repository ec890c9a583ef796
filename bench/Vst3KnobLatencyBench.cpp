// How fast a knob change reaches the unit through the built VST3 plug-in, hosted by JUCE's
// VST3 hosting as a DAW hosts it, with the change made on a host thread: the host's audio
// thread hands the new Attack value to the plug-in in its process call. The floor, measured in
// the same run: a 5 ms timer started on the message thread whose tick sends the same request
// to the unit. Both over the same private network to the same simulated unit; printed as the
// median and 99th percentile of the time from the change to the unit receiving the request,
// and as ratios to the floor. Run inside scripts/netns-run.

#include "support/MessagePump.h"

#include "LatencySummary.h"
#include "ReportingUnitLan.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
constexpr int latencySamples = 1000;

juce::String knobRequest (int value)
{
    return "/knob?0/" + juce::String (value);
}

// One GET to the unit on a connection of its own, as the plug-in sends it; reads the reply.
void getFromUnit (const juce::String& path)
{
    juce::StreamingSocket socket;

    if (! socket.connect (ReportingUnitLan::unitAddress, ReportingUnitLan::httpPort, 1000))
        return;

    const auto request = "GET " + path + " HTTP/1.1\r\nHost: " + ReportingUnitLan::unitAddress + "\r\nConnection: close\r\n\r\n";
    socket.write (request.toRawUTF8(), (int) request.getNumBytesAsUTF8());
    char reply[512];

    while (socket.read (reply, sizeof (reply), true) > 0)
    {
    }
}

// The floor: one full 5 ms tick of a message-thread timer, then the request.
class FloorTimer : private juce::Timer
{
public:
    void sendAfterOneTick (const juce::String& pathToSend)
    {
        path = pathToSend;
        startTimer (5);
    }

private:
    void timerCallback() override
    {
        stopTimer();
        getFromUnit (path);
    }

    juce::String path;
};

// Runs `change` latencySamples times; each time waits until the unit has recorded one more
// request and takes the time from the change (as `change` returns it) to that request's arrival.
std::vector<double> measure (SimUnit::RequestLog& requests, const std::function<Clock::time_point (int)>& change)
{
    std::vector<double> millis;

    for (int i = 0; i < latencySamples; ++i)
    {
        const auto before = requests.count();
        const auto changed = change (i);

        if (! pumpUntil ([&] { return requests.count() > before; }, 5000))
        {
            std::printf ("change %d never reached the unit\n", i);
            continue;
        }

        millis.push_back (std::chrono::duration<double, std::milli> (requests.all().back().time - changed).count());
        pumpFor (20); // the unit's next report shows the value, so every sample starts settled
    }

    return millis;
}
} // namespace

int main()
{
    ReportingUnitLan setting;

    if (! setting.ok())
        return 1;

    auto& unit = setting.getUnit();
    unit.getState().setKnob (0, 100);

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    // The module sits at Zentravoxv2.vst3/Contents/x86_64-linux/Zentravoxv2.so.
    const auto bundle = juce::File (ZVX_VST3_MODULE).getParentDirectory().getParentDirectory().getParentDirectory();
    format.findAllTypesForFile (descriptions, bundle.getFullPathName());
    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> instance;

    if (descriptions.size() == 1)
        instance = format.createInstanceFromDescription (*descriptions[0], 48000.0, 512, error);

    if (instance == nullptr)
    {
        std::printf ("cannot load %s: %s\n", bundle.getFullPathName().toRawUTF8(), error.toRawUTF8());
        return 1;
    }

    constexpr int blockSize = 512;
    instance->prepareToPlay (48000.0, blockSize);
    auto* attack = instance->getParameters()[0];

    // Connected once the unit's Attack shows in the plug-in.
    if (! pumpUntil ([&] { return std::abs (attack->getValue() * 255.0f - 100.0f) < 0.01f; }, 30000))
    {
        std::printf ("the plug-in did not connect to the unit\n");
        return 1;
    }

    FloorTimer floorTimer;
    const auto floor = LatencySummary::of (measure (unit.getRequests(), [&] (int i)
    {
        const auto changed = Clock::now();
        floorTimer.sendAfterOneTick (knobRequest (i % 200 + 1));
        return changed;
    }));

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const auto fromHostThread = LatencySummary::of (measure (unit.getRequests(), [&] (int i)
    {
        Clock::time_point changed;
        std::thread audio ([&]
        {
            buffer.clear();
            attack->setValue ((float) ((i + 100) % 200 + 1) / 255.0f);
            changed = Clock::now();
            instance->processBlock (buffer, midi);
        });
        audio.join();
        return changed;
    }));

    std::printf ("Knob to unit through the VST3, %d changes each:\n", latencySamples);
    floor.print ("floor: one 5 ms tick, then the GET", floor);
    fromHostThread.print ("change in a host's process call", floor);

    instance->releaseResources();
    return 0;
}
