#pragma once

#include "core/ButtonInfo.h"
#include "core/KnobInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace RVL
{
// The plug-in: it owns the parameters, the shared state tree and every object that talks to
// the unit. Audio passes through untouched.
class PluginProcessor : public juce::AudioProcessor,
                        private juce::Timer
{
public:
    PluginProcessor();
    ~PluginProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioProcessorValueTreeState apvts;

    juce::OwnedArray<KnobInfo> knobInfos;
    juce::OwnedArray<ButtonInfo> buttonInfos;

private:
    void timerCallback() override;

    void fillControlTables();
    void initialiseDeviceState();

    const juce::String deviceName { "ZENTRA" };
    juce::ThreadPool threadPool { 3 };
    juce::Value pluginInitValue;
    std::atomic<bool> shuttingDown { false };
    juce::Value devicePortValue;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
} // namespace RVL
