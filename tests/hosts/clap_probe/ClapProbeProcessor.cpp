// A tiny plug-in for testing the CLAP wrapper on its own. When the host switches "Trigger"
// on, the processor moves "Target" to 7.5 from the message thread, inside a gesture, the way
// an editor's knob does.

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
class ClapProbeProcessor : public juce::AudioProcessor,
                           private juce::AudioProcessorParameter::Listener
{
public:
    ClapProbeProcessor()
        : AudioProcessor (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo())
                              .withOutput ("Output", juce::AudioChannelSet::stereo()))
    {
        addParameter (trigger = new juce::AudioParameterBool (juce::ParameterID ("1", 1), "Trigger", false));
        addParameter (target = new juce::AudioParameterFloat (juce::ParameterID ("2", 1), "Target", 0.0f, 10.0f, 0.0f));
        trigger->addListener (this);
    }

    ~ClapProbeProcessor() override
    {
        trigger->removeListener (this);
    }

    const juce::String getName() const override { return "ZvxClapProbe"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    void parameterValueChanged (int, float newValue) override
    {
        if (newValue < 0.5f)
            return;

        juce::MessageManager::callAsync ([safeThis = juce::WeakReference<ClapProbeProcessor> (this)]
        {
            if (auto* self = safeThis.get())
            {
                self->target->beginChangeGesture();
                self->target->setValueNotifyingHost (self->target->convertTo0to1 (7.5f));
                self->target->endChangeGesture();
            }
        });
    }

    void parameterGestureChanged (int, bool) override {}

    juce::AudioParameterBool* trigger = nullptr;
    juce::AudioParameterFloat* target = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ClapProbeProcessor)
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ClapProbeProcessor();
}
