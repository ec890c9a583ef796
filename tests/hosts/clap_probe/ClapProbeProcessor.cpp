// A tiny plug-in for testing the CLAP wrapper on its own. When the host switches "Trigger"
// on, the processor moves "Target" to 7.5 from the message thread, inside a gesture, the way
// an editor's knob does. When the host switches "Grow" on, its editor (400 by 200, resizable
// at 2:1) makes itself half as large again, as an editor does when its own scale changes.

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
class ClapProbeEditor : public juce::AudioProcessorEditor
{
public:
    explicit ClapProbeEditor (juce::AudioProcessor& processor)
        : AudioProcessorEditor (processor)
    {
        // The host may resize the editor, but there is no corner resizer. A ratio of 2.0 means the
        // width is twice the height, which 400 by 200 meets.
        setResizable (true, false);
        getConstrainer()->setFixedAspectRatio (2.0);
        setSize (400, 200);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::darkgrey);
    }
};

class ClapProbeProcessor : public juce::AudioProcessor,
                           private juce::AudioProcessorParameter::Listener
{
public:
    // Three parameters sit at indices 0, 1 and 2. Only Trigger and Grow get this listener, so the
    // Target change made in response never calls back into parameterValueChanged.
    ClapProbeProcessor()
        : AudioProcessor (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo())
                              .withOutput ("Output", juce::AudioChannelSet::stereo()))
    {
        addParameter (trigger = new juce::AudioParameterBool (juce::ParameterID ("1", 1), "Trigger", false));
        addParameter (target = new juce::AudioParameterFloat (juce::ParameterID ("2", 1), "Target", 0.0f, 10.0f, 0.0f));
        addParameter (grow = new juce::AudioParameterBool (juce::ParameterID ("3", 1), "Grow", false));
        trigger->addListener (this);
        grow->addListener (this);
    }

    // Removes the listeners added in the constructor.
    ~ClapProbeProcessor() override
    {
        trigger->removeListener (this);
        grow->removeListener (this);
    }

    const juce::String getName() const override { return "ZvxClapProbe"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return new ClapProbeEditor (*this); }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    // No state is saved or restored, so the probe keeps nothing between sessions.
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    // Only a switch to on (0.5 or more) acts, and switching off is ignored. The work is posted
    // with callAsync, so it runs on the message thread whatever thread changed the value.
    void parameterValueChanged (int index, float newValue) override
    {
        if (newValue < 0.5f)
            return;

        // Decided here, on the calling thread. Any index other than Grow's is Trigger, the only
        // other parameter being listened to.
        const auto growEditor = index == grow->getParameterIndex();

        // The weak reference becomes null if the processor is deleted before the message runs, and
        // the call then does nothing.
        juce::MessageManager::callAsync ([safeThis = juce::WeakReference<ClapProbeProcessor> (this), growEditor]
        {
            auto* self = safeThis.get();

            if (self == nullptr)
                return;

            if (growEditor)
            {
                // With no editor open, a Grow switch does nothing. Integer math turns 400 by 200
                // into 600 by 300, which keeps the 2:1 ratio.
                if (auto* editor = self->getActiveEditor())
                    editor->setSize (editor->getWidth() * 3 / 2, editor->getHeight() * 3 / 2);

                return;
            }

            // Begin and end a gesture around the change, as a knob drag does. convertTo0to1 maps
            // 7.5 in the range 0 to 10 to 0.75.
            self->target->beginChangeGesture();
            self->target->setValueNotifyingHost (self->target->convertTo0to1 (7.5f));
            self->target->endChangeGesture();
        });
    }

    void parameterGestureChanged (int, bool) override {}

    juce::AudioParameterBool* trigger = nullptr;
    juce::AudioParameterFloat* target = nullptr;
    juce::AudioParameterBool* grow = nullptr;

    // Needed for the WeakReference used in parameterValueChanged.
    JUCE_DECLARE_WEAK_REFERENCEABLE (ClapProbeProcessor)
};
} // namespace

// The entry point that JUCE's plug-in wrappers call to create the processor. The caller takes
// ownership of it.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ClapProbeProcessor();
}
