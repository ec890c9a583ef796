// How the panel follows the state tree: the status strips for each connection state, the
// needles, the Dual Mono layout, the preset bar after the unit is forgotten, and the
// "Connection lost" window.

#include "EditorFixture.h"

#include "support/MessagePump.h"

#include <thread>

namespace
{
// The exact text the strips show while searching.
const juce::String searchingText = juce::String::fromUTF8 ("Searching\xe2\x80\xa6");

class StatusDisplayTest : public EditorFixture
{
protected:
    // Both strips must carry the same state and text, even while the second one is hidden.
    void expectStrips (int code, const juce::String& text)
    {
        auto& editor = surface();
        EXPECT_EQ (editor.statusStrip1->getState(), code);
        EXPECT_EQ (editor.statusStrip1->getText(), text);
        EXPECT_EQ (editor.statusStrip2->getState(), code) << "the second strip, shown or not";
        EXPECT_EQ (editor.statusStrip2->getText(), text);
    }
};

// The connection inputs passed to setConnectionState, followed by the strip state and text they
// should produce.
struct StatusCase
{
    const char* address;
    bool searching;
    bool reachable;
    bool receiving;
    const char* reason;
    int code;
    juce::String text;
};
} // namespace

TEST_F (StatusDisplayTest, TheStripsShowTheFirstConnectionProblemOrTheMode)
{
    // Puts the mode knob at 3, so the connected case expects modeNames[3].
    setParameter ("10", 3.0f);

    // The cases show the order of precedence. Searching wins over everything, then an empty or
    // blank address, then an unreachable unit even when a reason is given. Next comes a non-empty
    // reason while nothing is received, then "No data from device", and otherwise the mode name.
    const StatusCase cases[] = {
        { unitAddress, true, true, true, "", StatusStrip::searching, searchingText },
        { "", true, false, false, "", StatusStrip::searching, searchingText },
        { "", false, true, true, "", StatusStrip::noConnection, "No device found" },
        { "  ", false, true, true, "", StatusStrip::noConnection, "No device found" },
        { unitAddress, false, false, true, "", StatusStrip::noConnection, "Device unreachable" },
        { unitAddress, false, false, false, "Heartbeat timeout", StatusStrip::noConnection, "Device unreachable" },
        { unitAddress, false, true, false, "Heartbeat timeout", StatusStrip::noConnection, "Heartbeat timeout" },
        { unitAddress, false, true, false, "", StatusStrip::noConnection, "No data from device" },
        { unitAddress, false, true, true, "", StatusStrip::connected, ZVXEditor::modeNames[3] },
    };

    openEditor();

    for (const auto& status : cases)
    {
        SCOPED_TRACE (status.text);

        // Once while the window is open, once for a window that opens in that state.
        setConnectionState (status.address, status.searching, status.reachable, status.receiving, status.reason);
        expectStrips (status.code, status.text);
        // The knobs are enabled only in the connected state.
        EXPECT_EQ (surface().knobs[0]->isEnabled(), status.code == StatusStrip::connected);

        closeEditor();
        // A newly opened editor must build the same display from the state it finds.
        openEditor();
        expectStrips (status.code, status.text);
    }
}

TEST_F (StatusDisplayTest, StripsDrawTheirStateColours)
{
    struct Colours
    {
        int code;
        juce::Colour background;
    };

    const Colours cases[] = { { StatusStrip::connected, juce::Colour (0xffffffff) },
                              { StatusStrip::searching, juce::Colour (0xffffd54f) },
                              { StatusStrip::noConnection, juce::Colour (0xffd32f2f) } };

    for (const auto& colours : cases)
    {
        StatusStrip strip;
        strip.setBounds (0, 0, 310, 30);
        strip.setStatus (colours.code, "x");
        // Children are left out of the snapshot, so (2, 2) shows the strip's own background.
        const auto picture = strip.createComponentSnapshot (strip.getLocalBounds(), false);
        EXPECT_EQ (picture.getPixelAt (2, 2), colours.background) << colours.code;
    }
}

TEST_F (StatusDisplayTest, TheModeNameFollowsTheModeKnobToTheNearestPosition)
{
    // Values round to the nearest position: 4.5 gives 5, 4.49 gives 4, and 0.49 gives 0.
    const std::pair<float, int> positions[] = { { 4.5f, 5 }, { 4.49f, 4 }, { 10.0f, 10 }, { 0.0f, 0 }, { 0.49f, 0 } };

    setReady();
    openEditor();

    for (const auto& [value, position] : positions)
    {
        setParameter ("10", value);
        ASSERT_TRUE (pumpUntil ([&] { return surface().statusStrip1->getText() == ZVXEditor::modeNames[position]; }))
            << value << " shows " << surface().statusStrip1->getText();
        expectStrips (StatusStrip::connected, ZVXEditor::modeNames[position]);
    }

    // Positions run from 0 to 10, so there are 11 names.
    EXPECT_EQ (ZVXEditor::modeNames.size(), 11);
}

TEST_F (StatusDisplayTest, MeterValuesBecomeTheNeedlesTargets)
{
    openEditor();
    auto& editor = surface();

    state().setProperty (Ids::COMP, -4000, nullptr);
    state().setProperty ("COMP_R", -12000, nullptr);

    // Targets take the meter values unchanged and at once, without pumping.
    EXPECT_EQ (editor.needle1->targetValue, -4000.0f);
    EXPECT_EQ (editor.needle2->targetValue, -12000.0f);
}

TEST_F (StatusDisplayTest, DualMonoShowsAndHidesTheSecondChannel)
{
    openEditor();
    auto& editor = surface();

    for (const auto on : { true, false })
    {
        setParameter ("22", on ? 1.0f : 0.0f);

        EXPECT_EQ (editor.dualMono, on);
        EXPECT_EQ (editor.vuMeter2->isVisible(), on);
        EXPECT_EQ (editor.needle2->isVisible(), on);
        EXPECT_EQ (editor.statusStrip2->isVisible(), on);
        EXPECT_EQ (editor.background->dualMono.load(), on);
        // Dual Mono doubles the background height, from 437 to 874.
        EXPECT_EQ (editor.background->getHeight(), on ? 874 : 437);
    }
}

TEST_F (StatusDisplayTest, ForgettingTheUnitGivesANewPresetBar)
{
    setReady();
    openEditor();
    auto& editor = surface();
    // A SafePointer turns null when its component is deleted, which shows whether the old bar was
    // destroyed.
    const juce::Component::SafePointer<Gui::PresetPanel> first (editor.presetPanel.get());

    state().setProperty (Ids::DEVICE_IP, "", nullptr);

    const juce::Component::SafePointer<Gui::PresetPanel> second (editor.presetPanel.get());
    EXPECT_EQ (first.getComponent(), nullptr) << "the first bar was deleted";
    // The new bar takes the same row the old one had.
    EXPECT_EQ (second->getBounds(), juce::Rectangle<int> (80, 0, 1510, 50));
    EXPECT_EQ (editor.getChildren().getLast(), second) << "in front of all others";
    EXPECT_TRUE (second->isVisible());
    // With no unit, the new bar and the knobs stay disabled.
    EXPECT_FALSE (second->isEnabled());
    EXPECT_FALSE (editor.knobs[0]->isEnabled());

    state().setProperty (Ids::CONNECTION, false, nullptr);
    EXPECT_TRUE (second != nullptr && editor.presetPanel.get() == second.getComponent())
        << "only a change of the address replaces it";
}

TEST_F (StatusDisplayTest, AHeartbeatTimeoutOpensOneConnectionLostWindow)
{
    setReady();
    openEditor();

    // The receiver reports the loss, then its reason.
    state().setProperty (Ids::UDP_CONNECTED, false, nullptr);
    state().setProperty (Ids::UDP_CONNECTION_REASON, "Heartbeat timeout", nullptr);

    auto windows = windowsOfType<InfoWindow>();
    ASSERT_EQ (windows.size(), 1);
    EXPECT_EQ (windows[0]->getName(), "Connection lost");
    EXPECT_TRUE (windows[0]->isVisible());
    EXPECT_TRUE (windows[0]->isAlwaysOnTop());
    EXPECT_EQ (surface().infoWindow.getComponent(), windows[0]);

    // Reports come back and stop again while the window is still open.
    state().setProperty (Ids::UDP_CONNECTION_REASON, "Receiving", nullptr);
    state().setProperty (Ids::UDP_CONNECTED, true, nullptr);
    state().setProperty (Ids::UDP_CONNECTED, false, nullptr);
    // While a window is open, a second loss, even with the reason in different case, adds no
    // second window.
    state().setProperty (Ids::UDP_CONNECTION_REASON, "HEARTBEAT timeout", nullptr);
    EXPECT_EQ (windowsOfType<InfoWindow>().size(), 1);

    windows[0]->closeButtonPressed();
    // Closing the window also clears the editor's pointer to it.
    EXPECT_EQ (surface().infoWindow.getComponent(), nullptr);

    // A loss for another reason tells the strips, not a window.
    state().setProperty (Ids::UDP_CONNECTED, true, nullptr);
    state().setProperty (Ids::UDP_CONNECTION_REASON, "Bind failed on port 7000", nullptr);
    state().setProperty (Ids::UDP_CONNECTED, false, nullptr);
    EXPECT_TRUE (windowsOfType<InfoWindow>().isEmpty());
    expectStrips (StatusStrip::noConnection, "Bind failed on port 7000");
}

TEST_F (StatusDisplayTest, TheConnectionLostMessageNamesTheReasonOnItsFirstLine)
{
    setReady();
    openEditor();
    // The reason arrives before the loss here, the reverse of the previous test, and the window
    // still opens.
    state().setProperty (Ids::UDP_CONNECTION_REASON, "Heartbeat timeout", nullptr);
    state().setProperty (Ids::UDP_CONNECTED, false, nullptr);

    expectOneInfoWindow ("Connection lost", "Heartbeat timeout.\nReconnecting...");
}

TEST_F (StatusDisplayTest, AChangeFromAnotherThreadIsShownOnTheMessageThread)
{
    setConnectionState (unitAddress, false, true, false);
    openEditor();
    expectStrips (StatusStrip::noConnection, "No data from device");

    // The message thread is held in join() while the other thread writes.
    const auto writeReasonElsewhere = [this] (const char* reason)
    {
        // The property is written on another thread and joined. The editor only shows the change
        // after the message loop runs.
        std::thread ([this, reason] { state().setProperty (Ids::UDP_CONNECTION_REASON, reason, nullptr); }).join();
    };

    writeReasonElsewhere ("Socket closed");
    expectStrips (StatusStrip::noConnection, "No data from device");
    EXPECT_TRUE (pumpUntil ([this] { return surface().statusStrip1->getText() == "Socket closed"; }));

    // A window closed before the posted update and heartbeat check run is left alone.
    writeReasonElsewhere ("Heartbeat timeout");
    closeEditor();
    pumpFor (100);
    EXPECT_TRUE (windowsOfType<InfoWindow>().isEmpty());

    openEditor();
    expectStrips (StatusStrip::noConnection, "Heartbeat timeout");
}

TEST_F (StatusDisplayTest, AfterAPresetLoadTheBoundValuesFollowTheNewTree)
{
    setReady();
    openEditor();
    auto& editor = surface();

    // The preset is saved, loaded and then deleted, so the state is replaced while no file is left
    // in the folder.
    processor.presetManager->savePreset ("Redirect check");
    processor.presetManager->loadPreset ("Redirect check");
    processor.presetManager->getPresetFile ("Redirect check").deleteFile();

    state().setProperty (Ids::DEVICE_IP, "10.0.0.8", nullptr);
    // The editor's bound Values must follow the new tree, in both directions.
    EXPECT_EQ (editor.deviceIpValue.toString(), "10.0.0.8");

    editor.mouseDragValue = true;
    EXPECT_TRUE ((bool) state()[Ids::MOUSE_DRAG]);
    editor.mouseDragValue = false;
    EXPECT_FALSE ((bool) state()[Ids::MOUSE_DRAG]);
}
