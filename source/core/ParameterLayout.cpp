/*
 * Builds the twenty host parameters from three helpers that share one ID scheme: knobs become
 * floats from 0 to a given maximum, switches become bools that start off, and the two display
 * settings become ints the host cannot automate.
 */
#include "core/ParameterLayout.h"

namespace RVL
{
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // The ID is the index as decimal text with version 1, so index 8 gives "8".
    const auto idFor = [] (int index) { return juce::ParameterID { juce::String (index), 1 }; };

    const auto addFloatParameter = [&] (int index, const juce::String& name, float maximum)
    {
        // Steps of 0.01 from 0, default 0; Mode runs 0 to 10.
        layout.add (std::make_unique<juce::AudioParameterFloat> (idFor (index), name,
                                                                 juce::NormalisableRange<float> (0.0f, maximum, 0.01f),
                                                                 0.0f));
    };

    const auto addBoolParameter = [&] (int index, const juce::String& name)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (idFor (index), name, false));
    };

    const auto addIntParameter = [&] (int index, const juce::String& name, int maximum, int defaultValue)
    {
        layout.add (std::make_unique<juce::AudioParameterInt> (idFor (index), name, 0, maximum, defaultValue,
                                                               juce::AudioParameterIntAttributes().withAutomatable (false)));
    };

    // Parameters reach the host in the order added here, so Input2 (17) precedes Attack2 (15);
    // reordering moves host indices. Indices 4, 9 and 13 get none.
    addFloatParameter (0, "Attack", 255.0f);
    addFloatParameter (1, "Release", 255.0f);
    addFloatParameter (2, "Input", 255.0f);
    addFloatParameter (3, "Output", 255.0f);
    addFloatParameter (8, "Threshold", 255.0f);
    addFloatParameter (10, "Mode", 10.0f);
    addFloatParameter (11, "ScFilter", 255.0f);
    addFloatParameter (12, "Mix", 255.0f);
    addFloatParameter (17, "Input2", 255.0f);
    addFloatParameter (15, "Attack2", 255.0f);
    addFloatParameter (18, "Output2", 255.0f);
    addFloatParameter (19, "Threshold2", 255.0f);
    addFloatParameter (16, "Release2", 255.0f);
    addFloatParameter (20, "ScFilter2", 255.0f);
    addFloatParameter (21, "Mix2", 255.0f);

    addBoolParameter (14, "Bypass");
    addBoolParameter (5, "Autogain");
    addBoolParameter (22, "Dual Mono");

    // Display Brightness runs 0 to 15 and starts at 8.
    addIntParameter (6, "Meter Image", 20, 0);
    addIntParameter (7, "Display Brightness", 15, 8);

    return layout;
}
} // namespace RVL
