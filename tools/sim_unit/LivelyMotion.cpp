/*
 * Runs one background thread that, every 50 ms until the stop signal fires, eases both meters
 * toward randomly chosen targets and every fortieth tick sets one randomly chosen knob to a random
 * value with a random override flag.
 */
#include "LivelyMotion.h"

#include <chrono>
#include <random>

namespace SimUnit
{

LivelyMotion::LivelyMotion (UnitState& unitState, const StopSignal& stopSignal) : state (unitState), stop (stopSignal) {}

LivelyMotion::~LivelyMotion()
{
    join();
}

void LivelyMotion::start()
{
    thread = std::thread ([this] { run(); });
}

void LivelyMotion::join()
{
    if (thread.joinable())
        thread.join();
}

void LivelyMotion::run()
{
    static constexpr int turnableKnobs[] = { 0, 1, 2, 3, 8, 10, 11, 12, 15, 16, 17, 18, 19, 20, 21 };
    constexpr int modeKnob = 10;
    constexpr int ticksBetweenTurns = 40;

    std::mt19937 generator (std::random_device {}());
    std::uniform_int_distribution<int> meterTarget (-16000, 0), knobChoice (0, (int) std::size (turnableKnobs) - 1), knobValue (0, 255), chance (0, 9);
    int meters[2] = { -16000, -16000 }, targets[2] = { 0, 0 };

    // sleepFor returns false once the stop is triggered, which ends the loop; with 50 ms ticks a
    // knob turns about every 2 s.
    for (int tick = 0; stop.sleepFor (std::chrono::milliseconds (50)); ++tick)
    {
        for (int i = 0; i < 2; ++i)
        {
            if (chance (generator) == 0)
                targets[i] = meterTarget (generator);

            // Moves a quarter of the remaining gap each tick, with integer division: from -16000
            // toward 0 it goes -12000, -9000, -6750, and a gap smaller than 4 no longer moves the
            // meter.
            meters[i] += (targets[i] - meters[i]) / 4;
        }

        state.setMeters (meters[0], meters[1]);

        if (tick % ticksBetweenTurns == ticksBetweenTurns - 1)
        {
            const auto knob = turnableKnobs[knobChoice (generator)];
            // Knob 10 only gets values 0 to 10; every other knob gets 0 to 255.
            state.setKnob (knob, knob == modeKnob ? knobValue (generator) % 11 : knobValue (generator));
            // The override comes on with a chance of 2 in 10.
            state.setOverride (knob, chance (generator) < 2);
        }
    }
}

} // namespace SimUnit
