#pragma once

#include "core/PluginProcessor.h"
#include "editor/DisplayFittingConstrainer.h"
#include "editor/EditorSettingsFile.h"
#include "editor/ZVXEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in's window. It holds the front panel at its design size (1600 x 487, or
// 1600 x 924 in Dual Mono) and draws it scaled to the window, which keeps the design's
// aspect ratio at any size from half the design width up to what fits the display. The
// scale is remembered in the editor settings file, so the next window opens at the same
// size, as far as it fits the display.
class WrappedZVXEditor : public juce::AudioProcessorEditor, private juce::ValueTree::Listener
{
public:
    explicit WrappedZVXEditor (RVL::PluginProcessor& processorToControl);
    ~WrappedZVXEditor() override;

    void resized() override;

    static constexpr int designWidth = 1600;
    static constexpr int singleHeight = 487;
    static constexpr int dualMonoHeight = 924;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    // Changes the height to the current design height, keeping the width, once the current
    // message has been handled.
    void updateWindowSize();

    int designHeight() const;

    // Fixes the aspect ratio and the size limits for the current design height.
    void constrainToDesignHeight();

    // The width limited to the legible minimum and to what fits the display.
    int fittedWidth (int width) const;

    DisplayFittingConstrainer constrainer;
    ZVXEditor editor;
    juce::AudioProcessorValueTreeState& apvts;
    EditorSettingsFile appProperties { EditorSettingsFile::defaultFile() };
    bool dualMono = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WrappedZVXEditor)
};
