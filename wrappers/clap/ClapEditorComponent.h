#pragma once

#include "interface/clap_extensions.h"

#include <juce_audio_processors/juce_audio_processors.h>

/*
    The processor's editor as the CLAP gui extension presents it: a component that holds the
    editor and becomes a child window of the host's window (X11 or Win32).

    The host speaks in physical pixels, the component in JUCE's logical ones; the editor may
    scale itself inside. When the editor changes its own size the host is asked to follow;
    when the host resizes the window the editor is fitted to it.

    Lives on the message thread.
*/
class ClapEditorComponent : public juce::Component
{
public:
    ClapEditorComponent (std::unique_ptr<juce::AudioProcessorEditor> editor,
                         const clap_host_t& host,
                         const clap_host_gui_t* hostGui);

    void getPhysicalSize (uint32_t& width, uint32_t& height) const;
    bool canResize() const;
    void getResizeHints (clap_gui_resize_hints_t& hints) const;
    void adjustPhysicalSize (uint32_t& width, uint32_t& height) const;
    void setPhysicalSize (uint32_t width, uint32_t height);
    void attachToHostWindow (void* nativeWindow);

private:
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;

    juce::Rectangle<int> getSizeToContainEditor() const;
    juce::Rectangle<float> constrainEditorBounds (juce::Rectangle<float> editorBounds) const;
    double getPhysicalScale() const;
    double getFixedAspectRatio() const;

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    const clap_host_t& host;
    const clap_host_gui_t* hostGui;
    double reportedAspectRatio = 0.0;
    bool fittingEditor = false, followingEditor = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClapEditorComponent)
};
