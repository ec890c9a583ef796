#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// One switch of the front panel: the parameter it drives and its bounds in the editor's
// 1600-wide design space.
struct ButtonInfo
{
    juce::ParameterID parameterID;
    juce::String name;
    bool defaultValue = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
