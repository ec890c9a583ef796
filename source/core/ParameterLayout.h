#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace RVL
{
// The twenty host parameters, one per knob or switch of the unit. Each parameter's ID is
// the unit's own index of that control, written in decimal.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace RVL
