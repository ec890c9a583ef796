// The main menu: its entries, the units of the last sweep, the address dialog with its
// check, and the windows it opens.

#include "EditorFixture.h"

#include "editor/AboutUsContent.h"

#include "support/FakeOpener.h"
#include "support/MessagePump.h"

#include <X11/Xlib.h>

namespace
{
// Whether the X server shows a desktop window, asked on a connection of our own: JUCE's own
// visibility flag can disagree with what the screen shows.
bool isMappedOnScreen (juce::Component& window)
{
    // A component with no peer is not on the desktop, so it cannot be on screen.
    auto* peer = window.getPeer();

    if (peer == nullptr)
        return false;

    // Opens a separate Xlib connection using the default display and closes it before returning,
    // so JUCE's own connection is untouched.
    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    XWindowAttributes attributes {};
    // On X11 the peer's native handle is the window ID; it is cast through an integer of pointer
    // size.
    const auto found = XGetWindowAttributes (display, (Window) (juce::pointer_sized_uint) peer->getNativeHandle(), &attributes);
    XCloseDisplay (display);
    // IsViewable means the window and all its ancestors are mapped.
    return found != 0 && attributes.map_state == IsViewable;
}

struct MenuEntry
{
    int id;
    juce::String text;
    bool hasSubMenu;
};

class MainMenuTest : public EditorFixture
{
protected:
    // Walks only the menu's top level. It also checks that each item is enabled and unticked, and
    // reports the item's text if not.
    std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuEntry> entries;

        for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        {
            const auto& item = items.getItem();
            EXPECT_TRUE (item.isEnabled) << item.text;
            EXPECT_FALSE (item.isTicked) << item.text;
            entries.push_back ({ item.itemID, item.text, item.subMenu != nullptr });
        }

        return entries;
    }

    // Finds the submenu by its text; returns null if the entry is missing.
    const juce::PopupMenu* changeDeviceMenu()
    {
        for (juce::PopupMenu::MenuItemIterator items (*surface().mainMenu); items.next();)
            if (items.getItem().text == "Change Device")
                return items.getItem().subMenu.get();

        return nullptr;
    }

    // Delivers the item ID as if the popup had returned it, without showing the popup.
    void chooseFromMenu (int result) { ZVXEditorTestAccess::handleMenuResult (surface(), result); }

    // Whether the alert box shows this title, message and icon. (An alert box describes
    // itself to screen readers as its title, a full stop and its message.)
    static bool alertShows (juce::AlertWindow& alert, const juce::String& title, const juce::String& message,
                            juce::MessageBoxIconType icon)
    {
        // For example, the warning's description is "Invalid IP. The entered IP address is not
        // valid. Please try again."
        return alert.getName() == title && alert.getDescription() == title + ". " + message
               && alert.getAlertType() == icon;
    }
};

const juce::String invalidIpMessage = "The entered IP address is not valid. Please try again.";
} // namespace

TEST_F (MainMenuTest, TheMenuListsItsEntriesAndTheUnitsFound)
{
    addFoundUnit ("10.0.0.7", "ZX00000007");
    addFoundUnit ("10.0.0.8", "ZX00000008");
    openEditor();

    surface().showMainMenu();
    ASSERT_NE (surface().mainMenu, nullptr);
    ASSERT_NE (surface().mainMenuOptions, nullptr);

    const auto entries = entriesOf (*surface().mainMenu);
    // Change Device has ID 0 because it only opens a submenu. Rescan uses 100, above the range
    // left for units.
    const std::vector<MenuEntry> expected = {
        { 1, "ShowIP", false },   { 2, "Website", false },   { 3, "Check for available Updates", false },
        { 0, "Change Device", true }, { 4, "Settings", false }, { 5, "About Us", false },
        { 6, "Set IP Manually", false }, { 100, "Rescan Devices", false },
    };

    ASSERT_EQ (entries.size(), expected.size());

    for (size_t index = 0; index < expected.size(); ++index)
    {
        EXPECT_EQ (entries[index].id, expected[index].id) << index;
        EXPECT_EQ (entries[index].text, expected[index].text) << index;
        EXPECT_EQ (entries[index].hasSubMenu, expected[index].hasSubMenu) << index;
    }

    const auto* devices = changeDeviceMenu();
    ASSERT_NE (devices, nullptr);
    const auto units = entriesOf (*devices);
    ASSERT_EQ (units.size(), 2u);
    // Units are listed in the order they were found, with IDs counting up from 7.
    EXPECT_EQ (units[0].id, 7);
    EXPECT_EQ (units[0].text, "10.0.0.7");
    EXPECT_EQ (units[1].id, 8);
    EXPECT_EQ (units[1].text, "10.0.0.8");

    // Dismissed without a choice: nothing happens.
    PropertyLog writes (state());
    // Dismissing the menus ends the popup without a result. The pump then lets any asynchronous
    // callback run before checking that there were no writes, alerts or info windows.
    juce::PopupMenu::dismissAllActiveMenus();
    pumpFor (200);
    EXPECT_TRUE (writes.writes.isEmpty()) << writes.writes.joinIntoString (", ").toStdString();
    EXPECT_EQ (topAlertWindow(), nullptr);
    EXPECT_TRUE (windowsOfType<InfoWindow>().isEmpty());
}

TEST_F (MainMenuTest, ChangeDeviceIsThereAndEnabledWithoutUnits)
{
    // Removing the list of found units leaves the submenu present but with zero items.
    state().removeChild (state().getChildWithName (Ids::DEVICE_IP_LIST), nullptr);
    openEditor();
    surface().showMainMenu();

    const auto* devices = changeDeviceMenu();
    ASSERT_NE (devices, nullptr);
    EXPECT_EQ (devices->getNumItems(), 0);
    juce::PopupMenu::dismissAllActiveMenus();
}

TEST_F (MainMenuTest, UnitsBeyondTheFreeItemIdsAreNotListed)
{
    // 95 units are found, but only IDs 7 to 99 are free below Rescan's 100. So 93 are listed and
    // the last 2 are dropped.
    for (int unit = 0; unit < 95; ++unit)
        addFoundUnit ("10.0.1." + juce::String (unit), "ZX" + juce::String (unit).paddedLeft ('0', 8));

    openEditor();
    surface().showMainMenu();

    const auto units = entriesOf (*changeDeviceMenu());
    ASSERT_EQ (units.size(), 93u) << "the IDs 7 to 99";
    EXPECT_EQ (units.back().id, 99);
    juce::PopupMenu::dismissAllActiveMenus();
}

TEST_F (MainMenuTest, ShowIpTellsTheCurrentAddress)
{
    state().setProperty (Ids::DEVICE_IP, unitAddress, nullptr);
    openEditor();

    // Show IP reports DEVICE_IP in an info alert titled "IP Address".
    chooseFromMenu (ZVXEditor::showIpItemId);
    auto* alert = topAlertWindow();
    ASSERT_NE (alert, nullptr);
    EXPECT_TRUE (alertShows (*alert, "IP Address", unitAddress, juce::MessageBoxIconType::InfoIcon));
}

TEST_F (MainMenuTest, TheWebsiteOfNoUnitOpensNothing)
{
    openEditor();
    PropertyLog writes (state());

    // DEVICE_IP is never set here, so Website must open no alert and write no state.
    chooseFromMenu (ZVXEditor::websiteItemId);
    EXPECT_EQ (topAlertWindow(), nullptr);
    EXPECT_TRUE (writes.writes.isEmpty());
}

// The unit's page and the maker's site reach the opener as one argument each, whatever the
// address holds (a project file can bring any text); no shell sees them.
TEST_F (MainMenuTest, WebPagesOpenWithoutAShell)
{
    const FakeOpener opener;
    openEditor();
    // If a shell saw this text, $(touch x) would create a file named x in the opener's working
    // folder.
    const juce::String address = "10.0.0.1$(touch x)";
    state().setProperty (Ids::DEVICE_IP, address, nullptr);

    chooseFromMenu (ZVXEditor::websiteItemId);
    chooseFromMenu (ZVXEditor::updatesItemId);
    // Website and Updates each launch the opener once; the test waits for both calls.
    const auto calls = opener.waitForCalls (2);

    ASSERT_EQ (calls.size(), 2);
    juce::StringArray opened;

    for (const auto& call : calls)
    {
        opened.add (call.arguments.joinIntoString ("|"));
        // Neither launch may run under sh as its session leader.
        EXPECT_NE (call.sessionLeader, "sh");
    }

    // Sorting makes the check independent of the order the two launches arrive in.
    opened.sort (false);
    EXPECT_EQ (opened.joinIntoString ("  "),
               juce::URL ("http://" + address).toString (true) + "  " + AboutUsContent::website.toString (true));
    EXPECT_FALSE (opener.workingFolder().getChildFile ("x").exists()) << "a shell ran the command in the address";
}

TEST_F (MainMenuTest, SettingsShowsTheSettingsWindowAndKeepsItWhereItIs)
{
    openEditor();
    auto& settings = *surface().settingsWindow;
    ASSERT_FALSE (settings.isVisible());
    // The settings window already exists on the desktop, hidden, once the editor opens.
    ASSERT_TRUE (settings.isOnDesktop());
    pumpFor (200);
    // After pumping, X must still not have mapped it, which checks the screen itself as well as
    // JUCE's flag.
    EXPECT_FALSE (isMappedOnScreen (settings)) << "waits hidden until the menu shows it";

    chooseFromMenu (ZVXEditor::settingsItemId);
    EXPECT_TRUE (settings.isVisible());
    // Mapping happens asynchronously, so the test pumps until X reports the window as viewable.
    EXPECT_TRUE (pumpUntil ([&settings] { return isMappedOnScreen (settings); }));
    EXPECT_TRUE (settings.isAlwaysOnTop());
    EXPECT_EQ (settings.getWidth(), 400);
    EXPECT_EQ (settings.getHeight(), 300);

    settings.setTopLeftPosition (30, 40);
    chooseFromMenu (ZVXEditor::settingsItemId);
    // Choosing Settings again must not move a window the user has placed.
    EXPECT_EQ (settings.getPosition(), juce::Point<int> (30, 40));

    // Closing only hides it; the menu shows the same window again.
    settings.closeButtonPressed();
    // closeButtonPressed only hides the window, so the same window can be shown again at 400×300.
    EXPECT_FALSE (settings.isVisible());
    chooseFromMenu (ZVXEditor::settingsItemId);
    EXPECT_TRUE (settings.isVisible());
    EXPECT_EQ (settings.getWidth(), 400);
}

TEST_F (MainMenuTest, TheAddressDialogOffersTheCurrentAddress)
{
    state().setProperty (Ids::DEVICE_IP, unitAddress, nullptr);
    openEditor();

    chooseFromMenu (ZVXEditor::setIpItemId);
    auto* dialog = topAlertWindow();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Set IP Address");
    ASSERT_NE (dialog->getTextEditor ("text"), nullptr);
    // The field named "text" starts with the current address.
    EXPECT_EQ (dialog->getTextEditorContents ("text"), unitAddress);
    EXPECT_EQ (dialog->getNumButtons(), 2);

    // "Cancel" only closes the dialog. (The processor's own check of the unit may still
    // write its serial meanwhile.)
    PropertyLog writes (state(), { Ids::DEVICE_IP });
    dialog->getTextEditor ("text")->setText ("not an address");
    // Result 0 acts as Cancel. The test waits until the dialog is no longer on top, then checks
    // that no other alert appeared.
    dialog->exitModalState (0);
    ASSERT_TRUE (pumpUntil ([dialog] { return topAlertWindow() != dialog; }));
    pumpFor (100);
    EXPECT_EQ (topAlertWindow(), nullptr);
    EXPECT_TRUE (writes.writes.isEmpty());

    // "OK" with a text that is no address warns and changes nothing.
    chooseFromMenu (ZVXEditor::setIpItemId);
    dialog = topAlertWindow();
    ASSERT_NE (dialog, nullptr);
    dialog->getTextEditor ("text")->setText ("192.168.1");
    // Result 1 acts as OK with a malformed address; the test waits for a different alert, the
    // warning.
    dialog->exitModalState (1);
    ASSERT_TRUE (pumpUntil ([dialog] { auto* top = topAlertWindow(); return top != nullptr && top != dialog; }));
    EXPECT_TRUE (alertShows (*topAlertWindow(), "Invalid IP", invalidIpMessage, juce::MessageBoxIconType::WarningIcon));
    // A refused address leaves DEVICE_IP as it was.
    EXPECT_EQ (state()[Ids::DEVICE_IP].toString(), unitAddress);
    EXPECT_TRUE (writes.writes.isEmpty());
}

// The dialog opens ready for typing: what the user types replaces the address shown.
TEST_F (MainMenuTest, TheAddressDialogTakesTypingAtOnce)
{
    state().setProperty (Ids::DEVICE_IP, unitAddress, nullptr);
    openEditor();

    chooseFromMenu (ZVXEditor::setIpItemId);
    auto* dialog = topAlertWindow();
    ASSERT_NE (dialog, nullptr);
    auto* field = dialog->getTextEditor ("text");
    ASSERT_NE (field, nullptr);
    // Focus can arrive asynchronously, so the test pumps until the field holds it.
    EXPECT_TRUE (pumpUntil ([field] { return field->hasKeyboardFocus (false); })) << "the field has the keyboard focus";

    auto* peer = dialog->getPeer();
    ASSERT_NE (peer, nullptr);
    const juce::String typed ("10.61.1.99");

    // Key presses go through the dialog's peer as real typing would. The final contents equal the
    // typed text alone, so the shown address was replaced, not extended.
    for (const auto character : typed)
        peer->handleKeyPress ((int) character, character);

    EXPECT_EQ (dialog->getTextEditorContents ("text"), typed);
}

TEST_F (MainMenuTest, AnAddressThatIsNoAddressIsRefused)
{
    state().setProperty (Ids::DEVICE_IP, unitAddress, nullptr);
    openEditor();

    // The cases are too few parts, a leading space, empty text, a stray letter, letters only, and
    // commas instead of dots.
    for (const auto* text : { "192.168.1", " 192.168.1.20", "", "192.168.1.2x", "a.b.c.d", "192,168,1,20" })
    {
        SCOPED_TRACE (text);
        PropertyLog writes (state());
        // Calls the handler for a manually entered address directly, without the dialog.
        ZVXEditorTestAccess::handleManualIpEntered (surface(), text);

        auto* alert = topAlertWindow();
        ASSERT_NE (alert, nullptr);
        EXPECT_TRUE (alertShows (*alert, "Invalid IP", invalidIpMessage, juce::MessageBoxIconType::WarningIcon));
        EXPECT_TRUE (writes.writes.isEmpty());
        // Closes the warning so the next case finds no alert left over.
        dismissAlertWindows();
    }
}

TEST_F (MainMenuTest, TypingTheCurrentAddressAgainDoesNothing)
{
    state().setProperty (Ids::DEVICE_IP, unitAddress, nullptr);
    openEditor();
    // A SafePointer becomes null if the panel is deleted. Together with the identity check below,
    // this shows the preset bar was not rebuilt.
    const juce::Component::SafePointer<Gui::PresetPanel> panel (surface().presetPanel.get());
    PropertyLog writes (state());

    ZVXEditorTestAccess::handleManualIpEntered (surface(), unitAddress);

    EXPECT_EQ (topAlertWindow(), nullptr);
    EXPECT_TRUE (writes.writes.isEmpty());
    EXPECT_TRUE (panel != nullptr && surface().presetPanel.get() == panel.getComponent()) << "the same preset bar";
}

TEST_F (MainMenuTest, ChoosingTheCurrentUnitDoesNothing)
{
    addFoundUnit ("127.0.0.8", "ZX00000008");
    addFoundUnit (unitAddress, "ZX26000001");
    state().setProperty (Ids::DEVICE_IP, unitAddress, nullptr);
    openEditor();
    const juce::Component::SafePointer<Gui::PresetPanel> panel (surface().presetPanel.get());
    PropertyLog writes (state());

    // firstDeviceItemId + 1 is the second unit found, which is the current address.
    chooseFromMenu (ZVXEditor::firstDeviceItemId + 1);

    EXPECT_TRUE (writes.writes.isEmpty());
    EXPECT_TRUE (panel != nullptr && surface().presetPanel.get() == panel.getComponent()) << "the same preset bar";
    // Choosing the current unit must open no info window.
    EXPECT_TRUE (windowsOfType<InfoWindow>().isEmpty());
}
