#pragma once

#include <functional>

/*
    What every fuzz target runs in: a private home (no real settings, logs or presets are
    touched) and JUCE initialised with the fuzzing thread as the message thread, as a host's
    main thread would be.

    libFuzzer ends the process with exit(), so the object under test and JUCE cannot live on
    a stack; as statics they would go after JUCE's own (which JUCE's shutdown still uses). So
    the teardown is registered with atexit once both are made: the object goes first, then
    JUCE, then the statics that were there before them.
*/
class FuzzEnvironment
{
public:
    // Sets the environment up and makes the object under test in it; call once, from
    // LLVMFuzzerInitialize.
    template <typename Target>
    static Target& start()
    {
        setUp();
        auto* target = new Target();
        tearDownAtExit ([target] { delete target; });
        return *target;
    }

    // Runs the messages that the last input posted, so that their work is part of the input's
    // run and nothing piles up between inputs.
    static void dispatchPendingMessages();

private:
    static void setUp();
    static void tearDownAtExit (std::function<void()> deleteTarget);
};
