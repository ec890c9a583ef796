// The preset bar against a preset folder of its own: the nested list, stepping, choosing,
// deleting, refreshing on opening, and the names of files chosen in the save dialog.

#include "core/PluginProcessor.h"
#include "editor/PresetPanel.h"

#include "support/FakeOpener.h"
#include "support/MessagePump.h"
#include "support/ScopedEnvironmentVariable.h"

#include <gtest/gtest.h>

namespace
{
// Flattened copy of one popup menu item, so that whole nested menus can be compared by value in
// EXPECT_EQ. subMenu holds the children of a folder item and is empty for a leaf.
struct ListEntry
{
    int id;
    juce::String text;
    std::vector<ListEntry> subMenu;
    bool separator = false;
};

// Compares recursively through subMenu using vector equality, so two trees are equal only when
// every level matches item by item and in the same order.
bool operator== (const ListEntry& a, const ListEntry& b)
{
    return a.id == b.id && a.text == b.text && a.subMenu == b.subMenu && a.separator == b.separator;
}

// Lets gtest print a whole tree in its failure messages. A folder with two leaves prints as {0
// 'Live' {2 'Drums'} {3 'Keys'}}.
std::ostream& operator<< (std::ostream& out, const ListEntry& entry)
{
    out << "{" << entry.id << " '" << entry.text << "'" << (entry.separator ? " separator" : "");

    for (const auto& child : entry.subMenu)
        out << " " << child;

    return out << "}";
}

// Walks one menu level with MenuItemIterator and recurses into each item's sub menu, building a
// tree that mirrors the menu. Items without a sub menu get an empty child list.
std::vector<ListEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<ListEntry> entries;

    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
    {
        const auto& item = items.getItem();
        entries.push_back ({ item.itemID, item.text,
                             item.subMenu != nullptr ? entriesOf (*item.subMenu) : std::vector<ListEntry>(),
                             item.isSeparator });
    }

    return entries;
}

class PresetPanelTest : public ::testing::Test
{
protected:
    // Removes the scratch folder and everything the tests wrote under it, including the documents
    // folder and the files that links point to.
    ~PresetPanelTest() override { scratch.deleteRecursively(); }

    Service::PresetManager& presets() { return *processor.presetManager; }

    // Saves a preset whose Attack knob holds the value, so that a load can be recognised.
    void makePreset (const juce::String& name, float attack)
    {
        setAttack (attack);
        presets().savePreset (name);
    }

    // Parameter "0" stands for the Attack knob. convertTo0to1 maps the plain value into the
    // normalised range that setValueNotifyingHost expects, so attack() later reads back the same
    // plain value.
    void setAttack (float value)
    {
        auto* attack = processor.apvts.getParameter ("0");
        attack->setValueNotifyingHost (attack->convertTo0to1 (value));
    }

    // Reads the raw plain value, not the normalised one, so it can be compared with the numbers
    // passed to makePreset.
    float attack() { return processor.apvts.getRawParameterValue ("0")->load(); }

    // Finds a child TextButton by its caption. It throws instead of returning a dangling
    // reference, so a missing button fails the test at once.
    juce::TextButton& button (Gui::PresetPanel& panel, const juce::String& text)
    {
        for (auto* child : panel.getChildren())
            if (auto* textButton = dynamic_cast<juce::TextButton*> (child); textButton != nullptr && textButton->getButtonText() == text)
                return *textButton;

        throw std::logic_error ("no button " + text.toStdString());
    }

    // Returns the first RefreshingComboBox among the panel's children. The panel is expected to
    // hold exactly one preset list.
    static Gui::PresetPanel::RefreshingComboBox& list (Gui::PresetPanel& panel)
    {
        for (auto* child : panel.getChildren())
            if (auto* box = dynamic_cast<Gui::PresetPanel::RefreshingComboBox*> (child))
                return *box;

        throw std::logic_error ("no preset list");
    }

    // Clicks a button, then pumps the message loop until currentPreset names the expected preset,
    // so a load that finishes later still passes. A failed ASSERT here only ends this helper, not
    // the calling test.
    void click (Gui::PresetPanel& panel, const juce::String& text, const juce::String& expectedPreset)
    {
        button (panel, text).triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return presets().currentPreset.toString() == expectedPreset; }))
            << text << " left " << presets().currentPreset.toString();
    }

    juce::File folder() { return presets().presetFolder; }

    // A preset file that is no preset of ours, one that is far too large, and one that is a
    // link to a good preset outside the preset folder.
    void makeUnloadablePresets (const juce::String& broken, const juce::String& oversized, const juce::String& link)
    {
        // The closing tags are missing, so this file does not parse as the XML a preset needs.
        folder().getChildFile (broken + ".fxb").replaceWithText ("<ZENTRA><PARAM id=\"0\" value=\"42\"");
        // The content is well formed and carries a valid parameter entry; only the 4 MiB padding
        // attribute makes this file too large to load.
        folder().getChildFile (oversized + ".fxb")
            .replaceWithText ("<ZENTRA padding=\"" + juce::String::repeatedString ("x", 4 * 1024 * 1024)
                              + "\"><PARAM id=\"0\" value=\"42\"/></ZENTRA>");

        // A copy of the good preset A is placed outside the preset folder; the link created inside
        // the folder points to this copy.
        const auto outside = scratch.getChildFile ("Outside.fxb");
        folder().getChildFile ("A.fxb").copyFileTo (outside);
        outside.createSymbolicLink (folder().getChildFile (link + ".fxb"), true);
    }

    // The documents folder has a name that a shell would run a command from.
    const FakeOpener opener;
    // createTempFile gives a unique path in the temp folder, and every file of the fixture lives
    // under it.
    const juce::File scratch = juce::File::createTempFile ("presets");
    const juce::File documents = scratch.getChildFile ("docs $(touch x)");
    // Members are initialised in declaration order, so the variable is already set when the
    // processor below is constructed, and it stays set until the fixture is destroyed.
    const ScopedEnvironmentVariable documentsFolder { "XDG_DOCUMENTS_DIR", documents.getFullPathName().toStdString() };
    RVL::PluginProcessor processor;
};
} // namespace

// Inside an 8-pixel margin, the 50-pixel height leaves a 34-pixel row. The widths 292 + 142 + 592
// + 142 + 294, plus four 8-pixel gaps, add up to 1494, which is 1510 minus both margins.
TEST_F (PresetPanelTest, FiveControlsShareTheRow)
{
    Gui::PresetPanel panel (presets());
    // Child bounds are relative to the panel, so the x offset of 80 has no effect on the expected
    // rectangles.
    panel.setBounds (80, 0, 1510, 50);

    EXPECT_EQ (button (panel, "Save").getBounds(), juce::Rectangle<int> (8, 8, 292, 34));
    EXPECT_EQ (button (panel, "<").getBounds(), juce::Rectangle<int> (308, 8, 142, 34));
    EXPECT_EQ (list (panel).getBounds(), juce::Rectangle<int> (458, 8, 592, 34));
    EXPECT_EQ (button (panel, ">").getBounds(), juce::Rectangle<int> (1058, 8, 142, 34));
    EXPECT_EQ (button (panel, "Delete").getBounds(), juce::Rectangle<int> (1208, 8, 294, 34));

    for (auto* child : panel.getChildren())
        EXPECT_EQ (child->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    EXPECT_EQ (list (panel).getTextWhenNothingSelected(), "No Preset Selected");
    EXPECT_EQ (list (panel).getText(), "");

    // At 6 by 6 the margins alone exceed the size, so widths and heights are clamped at zero
    // instead of going negative.
    panel.setBounds (0, 0, 6, 6);
    EXPECT_EQ (button (panel, "Delete").getBounds(), juce::Rectangle<int> (8, 8, 0, 0)) << "nothing below zero";
}

// Leaf ids follow the alphabetical order of full names: A is 1, Live/Drums 2, Live/Keys 3,
// Studio/Mix/Bus 4. Folders get id 0 and come before loose presets, and a separator plus the
// folder entry end the root level.
TEST_F (PresetPanelTest, TheListNestsOneSubMenuPerFolderLevel)
{
    makePreset ("Studio/Mix/Bus", 4.0f);
    makePreset ("Live/Keys", 3.0f);
    makePreset ("A", 1.0f);
    makePreset ("Live/Drums", 2.0f);

    Gui::PresetPanel panel (presets());

    const std::vector<ListEntry> expected = {
        { 0, "Live", { { 2, "Drums", {} }, { 3, "Keys", {} } } },
        { 0, "Studio", { { 0, "Mix", { { 4, "Bus", {} } } } } },
        { 1, "A", {} },
        { 0, "", {}, true },
        { Gui::PresetPanel::openFolderItemId, "Open Presets Folder...", {} },
    };

    EXPECT_EQ (entriesOf (*list (panel).getRootMenu()), expected);
    // Saving makes the saved preset current, so the last save, Live/Drums, is selected. Its text
    // shows only the leaf name.
    EXPECT_EQ (list (panel).getSelectedId(), 2) << "the current preset, Live/Drums";
    EXPECT_EQ (list (panel).getText(), "Drums");
}

TEST_F (PresetPanelTest, ArrowsStepThroughThePresetsAndWrapAround)
{
    makePreset ("A", 10.0f);
    makePreset ("B", 20.0f);
    makePreset ("C", 30.0f);
    // Each makePreset made its own preset current, so A is loaded here to start the stepping from
    // the first entry.
    presets().loadPreset ("A");

    Gui::PresetPanel panel (presets());

    click (panel, ">", "B");
    EXPECT_EQ (attack(), 20.0f);
    // Ids follow the alphabetical order, so B is 2 and C is 3.
    EXPECT_EQ (list (panel).getSelectedId(), 2);

    click (panel, "<", "A");
    // "<" from the first entry, A, wraps around to the last one, C.
    click (panel, "<", "C");
    EXPECT_EQ (attack(), 30.0f);
    EXPECT_EQ (list (panel).getSelectedId(), 3);

    // ">" from the last entry, C, wraps around to the first one, A.
    click (panel, ">", "A");
    EXPECT_EQ (attack(), 10.0f);

    // From a name that is not in the list, ">" goes to the first and "<" to the last.
    presets().currentPreset = "Gone";
    click (panel, ">", "A");
    presets().currentPreset = "Gone";
    click (panel, "<", "C");
}

TEST_F (PresetPanelTest, ArrowsWithoutPresetsLoadNothing)
{
    Gui::PresetPanel panel (presets());
    setAttack (42.0f);
    // The whole state is kept as XML so that the check at the end proves nothing changed at all,
    // not only Attack.
    const auto before = processor.apvts.copyState().toXmlString();

    for (const auto* arrow : { "<", ">" })
    {
        button (panel, arrow).triggerClick();
        // There is no change to wait for here, so the loop is pumped for a fixed time instead.
        pumpFor (100);
        EXPECT_EQ (attack(), 42.0f);
        EXPECT_EQ (list (panel).getSelectedId(), 0);
        EXPECT_EQ (list (panel).getText(), "");
    }

    EXPECT_EQ (processor.apvts.copyState().toXmlString(), before);
}

TEST_F (PresetPanelTest, ChoosingAnEntryLoadsThatPreset)
{
    makePreset ("Live/Drums", 2.0f);
    makePreset ("Live/Keys", 3.0f);
    Gui::PresetPanel panel (presets());

    // Id 1 is Live/Drums, the first leaf in alphabetical order.
    list (panel).setSelectedId (1);
    ASSERT_TRUE (pumpUntil ([&] { return presets().currentPreset.toString() == "Live/Drums"; }));
    EXPECT_EQ (attack(), 2.0f);

    // The folder entry opens the file browser and leaves the list on the current preset.
    list (panel).setSelectedId (Gui::PresetPanel::openFolderItemId);
    // Choosing the folder entry first selects its id; the panel then puts the selection back on
    // the current preset's id.
    ASSERT_TRUE (pumpUntil ([&] { return list (panel).getSelectedId() == 1; }));
    EXPECT_EQ (list (panel).getText(), "Drums");
    EXPECT_EQ (presets().currentPreset.toString(), "Live/Drums");
}

TEST_F (PresetPanelTest, DeleteRemovesTheCurrentPresetOnly)
{
    makePreset ("A", 1.0f);
    makePreset ("B", 2.0f);
    Gui::PresetPanel panel (presets());
    // B was saved last, so it is the current preset when the panel is built.
    ASSERT_EQ (list (panel).getText(), "B");

    button (panel, "Delete").triggerClick();
    // A successful delete clears currentPreset, which is the signal this waits for.
    ASSERT_TRUE (pumpUntil ([&] { return presets().currentPreset.toString().isEmpty(); }));
    EXPECT_FALSE (presets().getPresetFile ("B").exists());
    EXPECT_TRUE (presets().getPresetFile ("A").existsAsFile());
    EXPECT_EQ (list (panel).getSelectedId(), 0);
    EXPECT_EQ (entriesOf (*list (panel).getRootMenu()).size(), 3u) << "A, the separator and the folder entry";

    // With no current preset a click only reads the list again.
    presets().getPresetFile ("A").copyFileTo (presets().getPresetFile ("C"));
    // The file C was copied in behind the panel's back. This click deletes nothing, and the list
    // grows to four entries: A, C, the separator and the folder entry.
    button (panel, "Delete").triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return entriesOf (*list (panel).getRootMenu()).size() == 4u; }));
    EXPECT_TRUE (presets().getPresetFile ("A").existsAsFile());
    EXPECT_TRUE (presets().getPresetFile ("C").existsAsFile());
}

TEST_F (PresetPanelTest, TheListIsReadAgainWhenItOpens)
{
    makePreset ("A", 1.0f);
    Gui::PresetPanel panel (presets());
    panel.setBounds (0, 0, 1510, 50);

    // The file is copied directly, without the preset manager, so the list built when the panel
    // was constructed still shows three entries.
    presets().getPresetFile ("A").copyFileTo (presets().getPresetFile ("Copied in"));
    EXPECT_EQ (entriesOf (*list (panel).getRootMenu()).size(), 3u);

    // Opening the popup reads the folder again. The entries are captured before the menu is
    // dismissed.
    list (panel).showPopup();
    const auto entries = entriesOf (*list (panel).getRootMenu());
    juce::PopupMenu::dismissAllActiveMenus();

    ASSERT_EQ (entries.size(), 4u);
    // "Copied in" sorts after "A", so it becomes the second entry with id 2.
    EXPECT_EQ (entries[1].text, "Copied in");
    EXPECT_EQ (entries[1].id, 2);
}

// Names are the path relative to the preset folder, with only the last extension removed. Dots
// inside folder names stay, a leading-dot name stays whole, and a file outside the folder keeps
// just its own name.
TEST_F (PresetPanelTest, AChosenFileIsNamedByItsPlaceInThePresetFolder)
{
    Gui::PresetPanel panel (presets());
    const auto& folder = presets().presetFolder;
    const auto outside = documents.getChildFile ("Elsewhere");

    const std::pair<juce::File, const char*> cases[] = {
        { folder.getChildFile ("Live").getChildFile ("Drums.fxb"), "Live/Drums" },
        { folder.getChildFile ("Studio").getChildFile ("Mix").getChildFile ("Bus.fxb"), "Studio/Mix/Bus" },
        { folder.getChildFile ("Drums.fxb"), "Drums" },
        { outside.getChildFile ("Drums.fxb"), "Drums" },
        { folder.getChildFile ("No extension"), "No extension" },
        { folder.getChildFile ("Two.dots.fxb"), "Two.dots" },
        { folder.getChildFile (".hidden"), ".hidden" },
        { folder.getChildFile ("v1.5").getChildFile ("Plain"), "v1.5/Plain" },
    };

    for (const auto& [file, name] : cases)
        EXPECT_EQ (panel.presetNameFromFile (file), name) << file.getFullPathName();
}

// Stepping goes past presets that do not load, and the list always names the loaded one.
TEST_F (PresetPanelTest, ArrowsStepPastPresetsThatDoNotLoad)
{
    // Sorted, the files are A B C E F, where B, C and E do not load. So ">" from A has to skip
    // three entries to reach F, and "<" from F skips them on the way back to A.
    makePreset ("A", 10.0f);
    makePreset ("F", 60.0f);
    makeUnloadablePresets ("B", "C", "E");
    presets().loadPreset ("A");
    Gui::PresetPanel panel (presets());

    const std::tuple<const char*, const char*, float> steps[] = {
        { ">", "F", 60.0f }, { ">", "A", 10.0f }, { "<", "F", 60.0f }, { "<", "A", 10.0f },
    };

    for (const auto& [arrow, expected, expectedAttack] : steps)
    {
        SCOPED_TRACE (arrow);
        click (panel, arrow, expected);
        EXPECT_EQ (attack(), expectedAttack);
        EXPECT_EQ (list (panel).getText(), expected) << "the list names the loaded preset";
    }
}

TEST_F (PresetPanelTest, AChosenPresetThatDoesNotLoadLeavesTheListOnTheLoadedOne)
{
    makePreset ("A", 10.0f);
    makeUnloadablePresets ("B", "C", "E");
    presets().loadPreset ("A");
    Gui::PresetPanel panel (presets());
    // Opening and dismissing the popup makes the list read the folder again, so the three files
    // written behind the panel's back appear.
    list (panel).showPopup();
    juce::PopupMenu::dismissAllActiveMenus();

    // Every leaf is picked, A included. After each pick, both the current preset and the shown
    // text must still be A.
    for (const auto& entry : entriesOf (*list (panel).getRootMenu()))
    {
        if (entry.separator || entry.id == Gui::PresetPanel::openFolderItemId)
            continue;

        SCOPED_TRACE (entry.text);
        list (panel).setSelectedId (entry.id);
        pumpFor (50);
        EXPECT_EQ (presets().currentPreset.toString(), "A");
        EXPECT_EQ (list (panel).getText(), "A");
    }
}

TEST_F (PresetPanelTest, DeleteRemovesNothingOutsideThePresetFolder)
{
    const auto outside = scratch.getChildFile ("Outside");
    ASSERT_TRUE (outside.createDirectory());
    ASSERT_TRUE (outside.getChildFile ("Secret.fxb").replaceWithText ("<ZENTRA/>"));
    // "Linked" is a directory link inside the preset folder that points to the outside folder, so
    // "Linked/Secret" resolves to Secret.fxb outside.
    ASSERT_TRUE (outside.createSymbolicLink (folder().getChildFile ("Linked"), false));
    Gui::PresetPanel panel (presets());

    // currentPreset is set directly, without loading, so that Delete targets the file reached
    // through the link.
    presets().currentPreset = "Linked/Secret";
    button (panel, "Delete").triggerClick();
    pumpFor (100);

    EXPECT_TRUE (outside.getChildFile ("Secret.fxb").existsAsFile());
    // Neither the outside file is removed nor the current preset cleared.
    EXPECT_EQ (presets().currentPreset.toString(), "Linked/Secret");
}

// The folder's path reaches the opener as one argument, exactly as it is; no shell sees it.
TEST_F (PresetPanelTest, OpenPresetsFolderHandsThePathToTheOpenerAsItIs)
{
    Gui::PresetPanel panel (presets());

    list (panel).setSelectedId (Gui::PresetPanel::openFolderItemId);
    // Waits until the fake opener has recorded a call, then returns the calls it holds.
    const auto calls = opener.waitForCalls (1);

    ASSERT_EQ (calls.size(), 1);
    // If the path had been split into several arguments, the joined string would contain "|" and
    // differ from the path.
    EXPECT_EQ (calls[0].arguments.joinIntoString ("|"), folder().getFullPathName());
    EXPECT_NE (calls[0].sessionLeader, "sh");
    // The documents folder name holds a shell command substitution. If a shell had expanded it,
    // the file x would exist in the opener's working folder.
    EXPECT_FALSE (opener.workingFolder().getChildFile ("x").exists()) << "a shell ran the command in the folder's name";
    // No preset is current here, so after the folder entry the list goes back to showing nothing.
    EXPECT_EQ (list (panel).getSelectedId(), 0);
}
