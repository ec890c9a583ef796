#include "EditorFixture.h"

#include "editor/InfoWindowContent.h"

#include "support/MessagePump.h"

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
    while (auto* alert = topAlertWindow())
    {
        alert->exitModalState (0);
        pumpUntil ([alert] { return topAlertWindow() != alert; });
    }
}

EditorFixture::EditorFixture()
{
    settingsFile().deleteFile();
}

EditorFixture::~EditorFixture()
{
    dismissAlertWindows();
    closeEditor();

    for (auto* info : windowsOfType<InfoWindow>())
        delete info;

    for (auto* about : windowsOfType<AboutUs>())
        delete about;

    settingsFile().deleteFile();
}

void EditorFixture::openEditor()
{
    window.reset (dynamic_cast<WrappedZVXEditor*> (processor.createEditor()));
    ASSERT_NE (window, nullptr);

    // The balance slider on the settings page writes its start value a moment later.
    ASSERT_TRUE (pumpUntil ([this] { return (double) state()[Ids::BALANCE] == 5.0; }));
}

void EditorFixture::closeEditor()
{
    window.reset();
}

ZVXEditor& EditorFixture::surface()
{
    for (auto* child : window->getChildren())
        if (auto* editor = dynamic_cast<ZVXEditor*> (child))
            return *editor;

    throw std::logic_error ("the window holds no control surface");
}

void EditorFixture::setConnectionState (const juce::String& address, bool searching, bool reachable, bool receiving,
                                        const juce::String& reason)
{
    auto& tree = state();
    tree.setProperty (Ids::DEVICE_IP, address, nullptr);
    tree.setProperty (Ids::DEVICE_FINDER_SEARCHING, searching, nullptr);
    tree.setProperty (Ids::CONNECTION, reachable, nullptr);
    tree.setProperty (Ids::UDP_CONNECTION_REASON, reason, nullptr);
    tree.setProperty (Ids::UDP_CONNECTED, receiving, nullptr);
}

void EditorFixture::setParameter (const juce::String& id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Where the editor keeps its settings: the user's configuration folder, which the test run
// points into its private home.
juce::File EditorFixture::settingsFile() const
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}))
        .getChildFile ("Zentravox")
        .getChildFile ("Zentravox.settings");
}
