/*
 * Supports the editor tests with a fixture and helpers. The fixture's members are built in the
 * order the header declares them: the simulated unit starts first, so its HTTP port can go into an
 * environment variable before the processor exists, and the editor window comes last. The helpers
 * find windows on the desktop, check a message window by comparing it pixel for pixel with freshly
 * built content, and close modal alerts by pumping the message loop. Teardown closes alerts, then
 * the editor, then any leftover message and About windows, and removes the settings file.
 */
#include "EditorFixture.h"

#include "editor/InfoWindowContent.h"

#include "support/MessagePump.h"

// Registers on the tree for its whole lifetime, so the watched tree must outlive the log.
PropertyLog::PropertyLog (juce::ValueTree& treeToWatch, juce::Array<juce::Identifier> propertiesToWatch) :
    tree (treeToWatch), watched (std::move (propertiesToWatch))
{
    tree.addListener (this);
}

PropertyLog::~PropertyLog()
{
    tree.removeListener (this);
}

// Only changes on the watched tree itself count, not on its children, and only for the listed
// identifiers. The value is read back from the tree after the change, so a write of SERIAL logs
// "SERIAL=" followed by the new serial.
void PropertyLog::valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property)
{
    if (changed == tree && watched.contains (property))
        writes.add (property.toString() + "=" + tree[property].toString());
}

// The expected content is sized to match the shown one, so any pixel difference comes from the
// message. The first differing pixel fails the assert and stops the scan there.
void expectOneInfoWindow (const juce::String& title, const juce::String& message)
{
    const auto windows = windowsOfType<InfoWindow>();
    ASSERT_EQ (windows.size(), 1);
    EXPECT_EQ (windows[0]->getName(), title);

    auto* shown = windows[0]->getContentComponent();
    ASSERT_NE (shown, nullptr);
    InfoWindowContent expected (message);
    expected.setSize (shown->getWidth(), shown->getHeight());

    const auto picture = shown->createComponentSnapshot (shown->getLocalBounds(), false);
    const auto wanted = expected.createComponentSnapshot (expected.getLocalBounds(), false);

    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            ASSERT_EQ (picture.getPixelAt (x, y), wanted.getPixelAt (x, y)) << "message differs at " << x << ", " << y;
}

juce::AlertWindow* topAlertWindow()
{
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

void dismissAlertWindows()
{
    // Loops so that alerts stacked on one another are all closed. Pumping until the top alert
    // changes gives each one's modal callback a chance to run before the next is closed.
    while (auto* alert = topAlertWindow())
    {
        alert->exitModalState (0);
        pumpUntil ([alert] { return topAlertWindow() != alert; });
    }
}

namespace
{
// Reports are never sent, but the unit names a report port, which makes it a connected unit
// for the processor's unit search.
SimUnit::UnitConfig silentUnit()
{
    SimUnit::UnitConfig config;
    config.bindAddress = unitAddress;
    config.reportPort = 47000;
    config.faults = { SimUnit::Fault::reportsStopped };
    return config;
}

std::string startedHttpPort (SimUnit::SimulatedUnit& unit)
{
    // EXPECT rather than ASSERT, because a constructor initialiser still needs a port string, even
    // if the unit failed to start.
    EXPECT_TRUE (unit.start()) << unit.getError();
    return std::to_string (unit.getHttpPort());
}
} // namespace

EditorFixture::EditorFixture() : unit (silentUnit()), httpPort ("RVL_DEVICE_HTTP_PORT", startedHttpPort (unit))
{
    // Removes any settings left by an earlier run, so each test starts without a settings file.
    settingsFile().deleteFile();
}

EditorFixture::~EditorFixture()
{
    dismissAlertWindows();
    closeEditor();

    // Message and About windows can remain on the desktop after the editor is closed. Deleting
    // them keeps the single-window count in expectOneInfoWindow true for the next test.
    for (auto* info : windowsOfType<InfoWindow>())
        delete info;

    for (auto* about : windowsOfType<AboutUs>())
        delete about;

    settingsFile().deleteFile();
}

void EditorFixture::openEditor()
{
    // If createEditor returns some other editor type, the cast yields null and the assert ends the
    // calling test.
    window.reset (dynamic_cast<WrappedZVXEditor*> (processor.createEditor()));
    ASSERT_NE (window, nullptr);
}

void EditorFixture::closeEditor()
{
    window.reset();
}

ZVXEditor& EditorFixture::surface()
{
    // Needs openEditor to have been called first. Returns the first child of the window that is a
    // ZVXEditor.
    for (auto* child : window->getChildren())
        if (auto* editor = dynamic_cast<ZVXEditor*> (child))
            return *editor;

    throw std::logic_error ("the window holds no control surface");
}

void EditorFixture::setConnectionState (const juce::String& address, bool searching, bool reachable, bool receiving,
                                        const juce::String& reason)
{
    auto& tree = state();
    tree.setProperty (Ids::UDP_CONNECTED, receiving, nullptr);
    tree.setProperty (Ids::DEVICE_IP, address, nullptr);
    tree.setProperty (Ids::DEVICE_FINDER_SEARCHING, searching, nullptr);
    tree.setProperty (Ids::CONNECTION, reachable, nullptr);
    tree.setProperty (Ids::UDP_CONNECTION_REASON, reason, nullptr);
}

void EditorFixture::setParameter (const juce::String& id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void EditorFixture::addFoundUnit (const juce::String& address, const juce::String& serial)
{
    // The list child is created on first use. Adding the same address twice appends two entries.
    auto list = state().getOrCreateChildWithName (Ids::DEVICE_IP_LIST, nullptr);
    juce::ValueTree entry (Ids::DEVICE_IP);
    entry.setProperty (Ids::DEVICE_IP, address, nullptr);
    entry.setProperty (Ids::SERIAL, serial, nullptr);
    list.appendChild (entry, nullptr);
}

// Where the editor keeps its settings: the user's configuration folder, which the test run
// points into its private home.
juce::File EditorFixture::settingsFile() const
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}))
        .getChildFile ("Zentravox")
        .getChildFile ("Zentravox.settings");
}
