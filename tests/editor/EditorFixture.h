#pragma once

#include "core/PluginProcessor.h"
#include "state/StateIdentifiers.h"
#include "editor/AboutUs.h"
#include "editor/InfoWindow.h"
#include "editor/WrappedZVXEditor.h"
#include "editor/ZVXEditor.h"

#include "support/ScopedEnvironmentVariable.h"

#include "SimulatedUnit.h"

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

// Records the changes of root properties of the state tree as "NAME=value", in order; by
// default of those through which the menu chooses a unit.
struct PropertyLog : juce::ValueTree::Listener
{
    explicit PropertyLog (juce::ValueTree& treeToWatch,
                          juce::Array<juce::Identifier> propertiesToWatch = { Ids::DEVICE_IP, Ids::SERIAL });
    ~PropertyLog() override;

    void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property) override;

    juce::ValueTree& tree;
    const juce::Array<juce::Identifier> watched;
    juce::StringArray writes;
};

// Expects exactly one message window, with this title, showing this message: its content
// draws the same picture as a content made from the message.
void expectOneInfoWindow (const juce::String& title, const juce::String& message);

// The modal alert box on top, if any.
juce::AlertWindow* topAlertWindow();

// Closes every modal alert box and lets its callback run.
void dismissAlertWindows();

// Where the fixture's simulated unit answers.
inline const char* const unitAddress = "127.0.0.1";

// A processor with its editor window, and a simulated unit on the loopback interface whose
// HTTP port the processor uses. The unit sends no reports, so the state that a test writes
// is what the panel shows: the processor's own supervision, which probes the unit whenever
// reports start or stop, finds it answering and leaves the state alone. The editor settings
// file lies in the tests' private home; every test starts without one.
class EditorFixture : public ::testing::Test
{
protected:
    EditorFixture();
    ~EditorFixture() override;

    void openEditor();
    void closeEditor();

    ZVXEditor& surface();

    // Writes the connection properties. The report flag goes first: the processor reacts to
    // it by probing the unit it aims at and may forget that unit, which the writes after it
    // then overrule.
    void setConnectionState (const juce::String& address, bool searching, bool reachable, bool receiving,
                             const juce::String& reason = {});
    void setReady() { setConnectionState (unitAddress, false, true, true); }

    void setParameter (const juce::String& id, float value);

    // Adds a unit to the list of units found, as a discovery sweep does.
    void addFoundUnit (const juce::String& address, const juce::String& serial);

    juce::ValueTree& state() { return processor.apvts.state; }

    juce::File settingsFile() const;

    SimUnit::SimulatedUnit unit;
    const ScopedEnvironmentVariable httpPort;
    RVL::PluginProcessor processor;
    std::unique_ptr<WrappedZVXEditor> window;
};
