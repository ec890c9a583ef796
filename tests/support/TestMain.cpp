#include "support/PrivateHome.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// One JUCE initialiser for the whole run, inside a private temporary home.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    const PrivateHome home;

    if (! home.isReady())
        return 2;

    const juce::ScopedJuceInitialiser_GUI initialiser;
    return RUN_ALL_TESTS();
}
