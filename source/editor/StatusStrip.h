#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One line of connection status under a meter, on a background that shows the state at a
// glance: white while the unit is connected and reporting, amber while a search runs, red
// when there is no usable connection.
class StatusStrip : public juce::Component
{
public:
    enum State
    {
        connected = 0,
        searching = 1,
        noConnection = 2
    };

    StatusStrip();
    ~StatusStrip() override;

    // Repaints only when the state or the text really changes.
    void setStatus (int newState, const juce::String& newText);

    void paint (juce::Graphics& g) override;

    int getState() const { return state; }
    const juce::String& getText() const { return text; }

private:
    int state = searching;
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusStrip)
};
