// The main menu's ways of choosing a unit, against the fixture's simulated unit and an
// address where nothing answers.

#include "EditorFixture.h"

#include "support/MessagePump.h"

namespace
{
const juce::String unitSerial = "ZX26000001";
const juce::String deadAddress = "127.0.0.9";

class UnitChoiceTest : public EditorFixture
{
protected:
    static void expectNoDeviceWindowFor (const juce::String& address)
    {
        expectOneInfoWindow ("No device", "No device responded at " + address + ".\nStaying on the current device.");
    }

    // Picks an entry of "Change Device" in the menu as it was shown.
    void chooseFoundUnit (int index)
    {
        surface().showMainMenu();
        juce::PopupMenu::dismissAllActiveMenus();
        ZVXEditorTestAccess::handleMenuResult (surface(), ZVXEditor::firstDeviceItemId + index);
    }

    // The menu never waits for the unit: right after the choice nothing is decided yet, and
    // the outcome comes with the probe's answer, which also renews the preset bar.
    static void expectAnswerLater (const juce::Component::SafePointer<Gui::PresetPanel>& panel)
    {
        EXPECT_NE (panel.getComponent(), nullptr) << "decided before the probe answered";
        EXPECT_TRUE (windowsOfType<InfoWindow>().isEmpty());
        ASSERT_TRUE (pumpUntil ([&] { return panel.getComponent() == nullptr; })) << "the preset bar was replaced";
    }
};
} // namespace

TEST_F (UnitChoiceTest, ATypedAddressOfAUnitMakesItTheCurrentOne)
{
    state().setProperty (Ids::DEVICE_IP, deadAddress, nullptr);
    openEditor();
    const juce::Component::SafePointer<Gui::PresetPanel> panel (surface().presetPanel.get());
    PropertyLog log (state(), { Ids::DEVICE_IP });

    ZVXEditorTestAccess::handleManualIpEntered (surface(), unitAddress);
    EXPECT_TRUE (log.writes.isEmpty()) << "the typed address became the unit before the probe answered";
    expectAnswerLater (panel);

    ASSERT_FALSE (log.writes.isEmpty());
    EXPECT_EQ (log.writes[0], "DEVICE_IP=" + juce::String (unitAddress));
    EXPECT_EQ (state()[Ids::DEVICE_IP].toString(), unitAddress);
    EXPECT_EQ (processor.currentDeviceIp, unitAddress);
    EXPECT_TRUE (windowsOfType<InfoWindow>().isEmpty());
}

TEST_F (UnitChoiceTest, ATypedAddressWhereNothingAnswersIsReported)
{
    state().setProperty (Ids::DEVICE_IP, unitAddress, nullptr);
    openEditor();
    const juce::Component::SafePointer<Gui::PresetPanel> panel (surface().presetPanel.get());
    PropertyLog log (state(), { Ids::DEVICE_IP }); // the device link's search may publish a serial meanwhile

    ZVXEditorTestAccess::handleManualIpEntered (surface(), deadAddress);
    expectAnswerLater (panel);

    // The typed address never became the unit's; the answer forgot the unit. What follows
    // the answer (the supervision finding the saved unit again) is not this test's.
    log.writes.removeRange (1, log.writes.size());
    EXPECT_EQ (log.writes, juce::StringArray ("DEVICE_IP=")) << log.writes.joinIntoString (" ");
    expectNoDeviceWindowFor (deadAddress);
}

TEST_F (UnitChoiceTest, ChoosingAFoundUnitTakesItsSerialFirst)
{
    addFoundUnit (deadAddress, "ZX26000009");
    addFoundUnit (unitAddress, unitSerial);
    state().setProperty (Ids::DEVICE_IP, deadAddress, nullptr);
    openEditor();
    const juce::Component::SafePointer<Gui::PresetPanel> panel (surface().presetPanel.get());
    PropertyLog log (state());

    chooseFoundUnit (1);
    expectAnswerLater (panel);

    ASSERT_FALSE (log.writes.isEmpty());
    EXPECT_EQ (log.writes[0], "SERIAL=" + unitSerial) << "before the probe";
    EXPECT_EQ (state()[Ids::DEVICE_IP].toString(), unitAddress);
    EXPECT_EQ (processor.currentDeviceIp, unitAddress);
    EXPECT_TRUE (windowsOfType<InfoWindow>().isEmpty());
}

TEST_F (UnitChoiceTest, AChoiceGoesToTheAddressShownEvenWhenASweepReordersTheList)
{
    addFoundUnit (unitAddress, unitSerial);
    addFoundUnit (deadAddress, "ZX26000009");
    state().setProperty (Ids::DEVICE_IP, juce::String ("10.0.0.7"), nullptr);
    openEditor();
    const juce::Component::SafePointer<Gui::PresetPanel> panel (surface().presetPanel.get());

    surface().showMainMenu();

    // A sweep ends while the menu is open and lists the units the other way round.
    auto foundUnits = state().getChildWithName (Ids::DEVICE_IP_LIST);
    foundUnits.moveChild (1, 0, nullptr);
    ASSERT_EQ (foundUnits.getChild (0)[Ids::DEVICE_IP].toString(), deadAddress);

    juce::PopupMenu::dismissAllActiveMenus();
    PropertyLog serials (state(), { Ids::SERIAL });
    ZVXEditorTestAccess::handleMenuResult (surface(), ZVXEditor::firstDeviceItemId);
    ASSERT_TRUE (pumpUntil ([&] { return panel.getComponent() == nullptr; }));

    // The serial of the entry shown is taken, and the unit shown answered the probe (the
    // other address would have brought the "No device" window). What the device link's own
    // search writes meanwhile is not this test's.
    ASSERT_FALSE (serials.writes.isEmpty());
    EXPECT_EQ (serials.writes[0], "SERIAL=" + unitSerial);
    EXPECT_TRUE (windowsOfType<InfoWindow>().isEmpty());
}

TEST_F (UnitChoiceTest, ChoosingAFoundUnitThatDoesNotAnswerIsReported)
{
    addFoundUnit (unitAddress, unitSerial);
    addFoundUnit (deadAddress, "ZX26000009");
    state().setProperty (Ids::DEVICE_IP, unitAddress, nullptr);
    openEditor();
    const juce::Component::SafePointer<Gui::PresetPanel> panel (surface().presetPanel.get());
    PropertyLog serials (state(), { Ids::SERIAL });
    PropertyLog addresses (state(), { Ids::DEVICE_IP });

    chooseFoundUnit (1);
    expectAnswerLater (panel);

    // The serial is taken before the probe; the probe's answer then clears the address.
    // What the device link's search publishes meanwhile and afterwards is not this test's.
    ASSERT_FALSE (serials.writes.isEmpty());
    ASSERT_FALSE (addresses.writes.isEmpty());
    EXPECT_EQ (serials.writes[0], "SERIAL=ZX26000009");
    EXPECT_EQ (addresses.writes[0], "DEVICE_IP=");
    expectNoDeviceWindowFor (deadAddress);
}

// A switch to a unit that does not answer leaves every control disabled, the new preset bar
// with them.
TEST_F (UnitChoiceTest, AfterAFailedSwitchTheNewPresetBarIsDisabledLikeTheRest)
{
    addFoundUnit (unitAddress, unitSerial);
    addFoundUnit (deadAddress, "ZX26000009");
    setReady();
    openEditor();
    ASSERT_TRUE (surface().presetPanel->isEnabled());
    const juce::Component::SafePointer<Gui::PresetPanel> panel (surface().presetPanel.get());

    // The surface as it is when the new bar goes in with the answer; the supervision may
    // find the saved unit again right after, which is not this test's.
    struct NewBarWatch : juce::ComponentListener
    {
        explicit NewBarWatch (ZVXEditor& watched) : surface (watched) { surface.addComponentListener (this); }
        ~NewBarWatch() override { surface.removeComponentListener (this); }

        void componentChildrenChanged (juce::Component&) override
        {
            anyKnobEnabled = false;

            for (auto* knob : surface.knobs)
                anyKnobEnabled = anyKnobEnabled || knob->isEnabled();

            barEnabled = surface.presetPanel != nullptr && surface.presetPanel->isEnabled();
        }

        ZVXEditor& surface;
        bool anyKnobEnabled = true, barEnabled = true;
    } watch (surface());

    chooseFoundUnit (1);
    expectAnswerLater (panel);
    expectNoDeviceWindowFor (deadAddress);

    EXPECT_FALSE (watch.anyKnobEnabled);
    EXPECT_FALSE (watch.barEnabled);
}

TEST_F (UnitChoiceTest, RescanForgetsTheUnitAndSearches)
{
    setReady();
    openEditor();

    ZVXEditorTestAccess::handleMenuResult (surface(), ZVXEditor::rescanItemId);

    EXPECT_TRUE ((bool) state()[Ids::DEVICE_FINDER_SEARCHING]);
    EXPECT_TRUE (state()[Ids::DEVICE_IP].toString().isEmpty());
    EXPECT_FALSE ((bool) state()[Ids::CONNECTION]);
    EXPECT_EQ (surface().statusStrip1->getState(), StatusStrip::searching);
}
