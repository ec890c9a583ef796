#pragma once

#include "core/PluginProcessor.h"
#include "core/StateIdentifiers.h"
#include "editor/AboutUs.h"
#include "editor/InfoWindow.h"
#include "editor/WrappedZVXEditor.h"
#include "editor/ZVXEditor.h"

#include <gtest/gtest.h>

#include <memory>

// Reaches the surface's private operations that the menu and the status display call.
struct ZVXEditorTestAccess
{
    static void handleMenuResult (ZVXEditor& editor, int result) { editor.handleMenuResult (result); }
    static void handleManualIpEntered (ZVXEditor& editor, const juce::String& text) { editor.handleManualIpEntered (text); }
    static void showInfoWindow (ZVXEditor& editor, const juce::String& title, const juce::String& message)
    {
        editor.showInfoWindow (title, message);
    }
};

// The windows of a kind that are on the desktop now.
template <typename WindowType>
juce::Array<WindowType*> windowsOfType()
{
    juce::Array<WindowType*> found;
    auto& desktop = juce::Desktop::getInstance();

    for (int index = 0; index < desktop.getNumComponents(); ++index)
        if (auto* window = dynamic_cast<WindowType*> (desktop.getComponent (index)))
            found.add (window);

    return found;
}

// Expects exactly one message window, with this title, showing this message: its content
// draws the same picture as a content made from the message.
void expectOneInfoWindow (const juce::String& title, const juce::String& message);

// The modal alert box on top, if any.
juce::AlertWindow* topAlertWindow();

// Closes every modal alert box and lets its callback run.
void dismissAlertWindows();

// A processor with its editor window. The editor settings file lies in the tests' private
// home; every test starts without one.
class EditorFixture : public ::testing::Test
{
protected:
    EditorFixture();
    ~EditorFixture() override;

    void openEditor();
    void closeEditor();

    ZVXEditor& surface();

    // Writes the connection properties the way the device link and the report receiver
    // publish them.
    void setConnectionState (const juce::String& address, bool searching, bool reachable, bool receiving,
                             const juce::String& reason = {});
    void setReady() { setConnectionState ("10.0.0.7", false, true, true); }

    void setParameter (const juce::String& id, float value);

    juce::ValueTree& state() { return processor.apvts.state; }

    juce::File settingsFile() const;

    RVL::PluginProcessor processor;
    std::unique_ptr<WrappedZVXEditor> window;
};
