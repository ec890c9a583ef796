#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The inside of a message window: the message, centred at the top, and an "OK" button that
// closes the window.
class InfoWindowContent : public juce::Component, private juce::Button::Listener
{
public:
    explicit InfoWindowContent (juce::String messageToShow);
    ~InfoWindowContent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void buttonClicked (juce::Button* button) override;

    std::unique_ptr<juce::TextButton> okButton;
    juce::String message;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoWindowContent)
};
