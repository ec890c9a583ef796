/*
 * Holds the private home and the JUCE initialiser in one heap object, so that the atexit teardown
 * deletes the target first and then this environment.
 */
#include "FuzzEnvironment.h"

#include "support/MessagePump.h"
#include "support/PrivateHome.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <memory>

namespace
{
struct Environment
{
    PrivateHome home;
    // Declared after home, so JUCE starts inside the private home and is destroyed before it.
    juce::ScopedJuceInitialiser_GUI juce;
};

std::unique_ptr<Environment> environment;
std::function<void()> deleteTarget;

void tearDown()
{
    deleteTarget();
    environment.reset();
}
} // namespace

void FuzzEnvironment::setUp()
{
    environment = std::make_unique<Environment>();

    if (! environment->home.isReady())
        std::abort();
}

void FuzzEnvironment::tearDownAtExit (std::function<void()> deleteTargetFunction)
{
    deleteTarget = std::move (deleteTargetFunction);
    std::atexit (tearDown);
}

void FuzzEnvironment::dispatchPendingMessages()
{
    pumpUntil ([] { return true; }, 0);
}
