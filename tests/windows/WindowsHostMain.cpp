#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// The hosts use JUCE's own plug-in hosting, and the plug-in's window JUCE's GUI: both need
// JUCE's message manager.
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
