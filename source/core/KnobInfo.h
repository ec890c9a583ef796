#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// One knob of the front panel: the parameter it drives and its bounds in the editor's
// 1600-wide design space.
struct KnobInfo
{
    juce::ParameterID parameterID;
    juce::String name;
    float minValue = 0.0f;
    float maxValue = 255.0f;
    float defaultValue = 0.0f;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
