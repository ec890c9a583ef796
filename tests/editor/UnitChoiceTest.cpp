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
};
} // namespace

TEST_F (UnitChoiceTest, ATypedAddressOfAUnitMakesItTheCurrentOne)
{
    state().setProperty (Ids::DEVICE_IP, deadAddress, nullptr);
    openEditor();
    const juce::Component::SafePointer<Gui::PresetPanel> panel (surface().presetPanel.get());
    PropertyLog log (state());

    ZVXEditorTestAccess::handleManualIpEntered (surface(), unitAddress);

    EXPECT_EQ (log.writes[0], "DEVICE_IP=" + juce::String (unitAddress)) << "written before the probe";
    EXPECT_EQ (state()[Ids::DEVICE_IP].toString(), unitAddress);
    EXPECT_EQ (processor.currentDeviceIp, unitAddress);
    EXPECT_TRUE (windowsOfType<InfoWindow>().isEmpty());
    EXPECT_EQ (panel.getComponent(), nullptr) << "the preset bar was replaced";
}

TEST_F (UnitChoiceTest, ATypedAddressWhereNothingAnswersIsReported)
{
    state().setProperty (Ids::DEVICE_IP, unitAddress, nullptr);
    openEditor();
    const juce::Component::SafePointer<Gui::PresetPanel> panel (surface().presetPanel.get());
    PropertyLog log (state());

    ZVXEditorTestAccess::handleManualIpEntered (surface(), deadAddress);

    EXPECT_EQ (log.writes, juce::StringArray ("DEVICE_IP=" + deadAddress, "DEVICE_IP="));
    EXPECT_TRUE (processor.currentDeviceIp.isEmpty());
    expectNoDeviceWindowFor (deadAddress);
    EXPECT_EQ (panel.getComponent(), nullptr) << "the preset bar was replaced";
}

TEST_F (UnitChoiceTest, ChoosingAFoundUnitTakesItsSerialFirst)
{
    addFoundUnit (deadAddress, "ZX26000009");
    addFoundUnit (unitAddress, unitSerial);
    state().setProperty (Ids::DEVICE_IP, deadAddress, nullptr);
    openEditor();
    const juce::Component::SafePointer<Gui::PresetPanel> panel (surface().presetPanel.get());
    PropertyLog log (state());

    ZVXEditorTestAccess::handleMenuResult (surface(), ZVXEditor::firstDeviceItemId + 1);

    ASSERT_FALSE (log.writes.isEmpty());
    EXPECT_EQ (log.writes[0], "SERIAL=" + unitSerial) << "before the probe";
    EXPECT_EQ (state()[Ids::DEVICE_IP].toString(), unitAddress);
    EXPECT_EQ (processor.currentDeviceIp, unitAddress);
    EXPECT_TRUE (windowsOfType<InfoWindow>().isEmpty());
    EXPECT_EQ (panel.getComponent(), nullptr) << "the preset bar was replaced";
}

TEST_F (UnitChoiceTest, ChoosingAFoundUnitThatDoesNotAnswerIsReported)
{
    addFoundUnit (unitAddress, unitSerial);
    addFoundUnit (deadAddress, "ZX26000009");
    state().setProperty (Ids::DEVICE_IP, unitAddress, nullptr);
    openEditor();
    const juce::Component::SafePointer<Gui::PresetPanel> panel (surface().presetPanel.get());

    ZVXEditorTestAccess::handleMenuResult (surface(), ZVXEditor::firstDeviceItemId + 1);

    EXPECT_EQ (state()[Ids::SERIAL].toString(), "ZX26000009");
    EXPECT_TRUE (state()[Ids::DEVICE_IP].toString().isEmpty());
    EXPECT_TRUE (processor.currentDeviceIp.isEmpty());
    expectNoDeviceWindowFor (deadAddress);
    EXPECT_EQ (panel.getComponent(), nullptr) << "the preset bar was replaced";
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

    ZVXEditorTestAccess::handleMenuResult (surface(), ZVXEditor::firstDeviceItemId + 1);
    expectNoDeviceWindowFor (deadAddress);

    for (auto* knob : surface().knobs)
        EXPECT_FALSE (knob->isEnabled());

    EXPECT_FALSE (surface().presetPanel->isEnabled());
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
