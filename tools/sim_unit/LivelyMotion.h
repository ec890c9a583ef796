#pragma once

#include "StopSignal.h"
#include "UnitState.h"

#include <thread>

namespace SimUnit
{

/** Makes the unit look played: the meters swing all the time and now and then a knob turns
    at the unit, sometimes under manual override. */
class LivelyMotion
{
public:
    LivelyMotion (UnitState& state, const StopSignal& stop);
    ~LivelyMotion();

    void start();
    void join();

private:
    void run();

    UnitState& state;
    const StopSignal& stop;
    std::thread thread;
};

} // namespace SimUnit
