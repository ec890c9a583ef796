#include "editor/PresetPanel.h"

#include "platform/DesktopOpener.h"

namespace Gui
{
PresetPanel::RefreshingComboBox::RefreshingComboBox() = default;

PresetPanel::RefreshingComboBox::~RefreshingComboBox() = default;

void PresetPanel::RefreshingComboBox::showPopup()
{
    if (onBeforePopup)
        onBeforePopup();

    juce::ComboBox::showPopup();
}

PresetPanel::PresetPanel (Service::PresetManager& presetManagerToUse) : presetManager (presetManagerToUse)
{
    const std::pair<juce::TextButton*, const char*> buttons[] = {
        { &saveButton, "Save" },
        { &deleteButton, "Delete" },
        { &previousPresetButton, "<" },
        { &nextPresetButton, ">" },
    };

    for (const auto& [button, text] : buttons)
    {
        button->setButtonText (text);
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible (*button);
        button->addListener (this);
    }

    presetList.setTextWhenNothingSelected ("No Preset Selected");
    presetList.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    presetList.onBeforePopup = [this] { loadPresetList(); };
    addAndMakeVisible (presetList);
    presetList.addListener (this);

    loadPresetList();
}

PresetPanel::~PresetPanel()
{
    for (auto* button : { &saveButton, &deleteButton, &previousPresetButton, &nextPresetButton })
        button->removeListener (this);

    presetList.removeListener (this);

    // A save dialog that is still open never calls back into a panel that has gone.
    fileChooser.reset();
}

void PresetPanel::resized()
{
    auto container = getLocalBounds().reduced (4);
    const auto width = (float) container.getWidth();

    const auto cut = [&] (juce::Component& control, float share)
    {
        const auto wanted = share > 0.0f ? (int) (width * share) : container.getWidth();
        control.setBounds (container.removeFromLeft (wanted).reduced (4));
    };

    cut (saveButton, 0.2f);
    cut (previousPresetButton, 0.1f);
    cut (presetList, 0.4f);
    cut (nextPresetButton, 0.1f);
    cut (deleteButton, 0.0f);
}

void PresetPanel::buttonClicked (juce::Button* button)
{
    if (button == &saveButton)
        savePresetThroughDialog();
    else if (button == &previousPresetButton)
        stepPreset (-1);
    else if (button == &nextPresetButton)
        stepPreset (1);
    else if (button == &deleteButton)
        deleteCurrentPreset();
}

void PresetPanel::comboBoxChanged (juce::ComboBox* comboBox)
{
    if (comboBox != &presetList)
        return;

    const auto id = presetList.getSelectedId();

    if (id == openFolderItemId)
    {
        // The list goes back to the current preset rather than showing the folder entry.
        selectCurrentPreset();
        DesktopOpener::open (presetManager.presetFolder.getFullPathName());
    }
    else if (id >= 1 && id <= presetNames.size())
    {
        // A preset that does not load leaves the list on the one that is loaded.
        presetManager.loadPreset (presetNames[id - 1]);
        selectCurrentPreset();
    }
}

void PresetPanel::savePresetThroughDialog()
{
    fileChooser = std::make_unique<juce::FileChooser> ("Please enter the name of the preset to save",
                                                       presetManager.presetFolder,
                                                       "*." + presetManager.presetExtension,
                                                       true,
                                                       false,
                                                       nullptr);

    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode,
                              [this] (const juce::FileChooser& chooser)
                              {
                                  const auto file = chooser.getResult();

                                  if (file.getFullPathName().isNotEmpty())
                                      saveAs (file);
                              });
}

void PresetPanel::saveAs (const juce::File& chosen)
{
    const auto saved = presetManager.savePreset (presetNameFromFile (chosen));
    loadPresetList();

    if (saved.failed() && showMessage)
        showMessage ("Preset not saved", saved.getErrorMessage());
}

// Steps from the current preset to the next one, in the given direction, that loads; a
// preset that does not load (damaged, too large) is passed over. The list is read afresh
// first, so its items match the names stepped through and it ends on the loaded preset.
void PresetPanel::stepPreset (int direction)
{
    loadPresetList();
    const auto current = presetNames.indexOf (presetManager.currentPreset.toString());
    auto index = current;

    for (int tries = 0; tries < presetNames.size(); ++tries)
    {
        index += direction;

        if (index < 0)
            index = presetNames.size() - 1;
        else if (index >= presetNames.size())
            index = 0;

        // Back at the current preset, all others failed; reloading it is all there is.
        presetManager.loadPreset (presetNames[index]);

        if (index == current || presetManager.currentPreset.toString() == presetNames[index])
            break;
    }

    selectCurrentPreset();
}

void PresetPanel::deleteCurrentPreset()
{
    const auto name = presetManager.currentPreset.toString();

    if (name.isNotEmpty())
    {
        const auto file = presetManager.getPresetFile (name);

        if (file.getFullPathName().isNotEmpty() && file.existsAsFile() && file.deleteFile())
            presetManager.currentPreset = juce::String();
    }

    loadPresetList();
}

void PresetPanel::loadPresetList()
{
    presetList.clear (juce::dontSendNotification);
    presetNames = presetManager.getAllPresets();

    auto& root = *presetList.getRootMenu();
    addPresetsToMenu (root, {});
    root.addSeparator();
    root.addItem (openFolderItemId, "Open Presets Folder...", true, false);

    selectCurrentPreset();
}

void PresetPanel::selectCurrentPreset()
{
    const auto index = presetNames.indexOf (presetManager.currentPreset.toString());
    presetList.setSelectedId (index + 1, juce::dontSendNotification);
}

// Each level lists its sub-folders first, in the order in which they first occur among the
// sorted names, then its own presets. An item's ID is its name's position in presetNames
// plus one, across all levels.
void PresetPanel::addPresetsToMenu (juce::PopupMenu& menu, const juce::String& prefix)
{
    juce::StringArray folders;

    for (const auto& name : presetNames)
    {
        if (! name.startsWith (prefix))
            continue;

        const auto rest = name.substring (prefix.length());

        if (! rest.containsChar ('/'))
            continue;

        const auto folder = rest.upToFirstOccurrenceOf ("/", false, false);

        if (folders.contains (folder))
            continue;

        folders.add (folder);
        juce::PopupMenu subMenu;
        addPresetsToMenu (subMenu, prefix + folder + "/");
        menu.addSubMenu (folder, subMenu);
    }

    for (int index = 0; index < presetNames.size(); ++index)
    {
        const auto& name = presetNames[index];

        if (! name.startsWith (prefix))
            continue;

        const auto rest = name.substring (prefix.length());

        if (! rest.containsChar ('/'))
            menu.addItem (index + 1, rest, true, false);
    }
}

juce::String PresetPanel::presetNameFromFile (const juce::File& file) const
{
    const auto path = file.getFullPathName();
    const auto separator = path.lastIndexOfChar (juce::File::getSeparatorChar());
    const auto dot = path.lastIndexOfChar ('.');
    const auto base = separator + 1 < dot ? path.substring (separator + 1, dot) : path.substring (separator + 1);

    const auto parent = file.getParentDirectory();

    if (file.isAChildOf (presetManager.presetFolder) && parent != presetManager.presetFolder)
        return parent.getRelativePathFrom (presetManager.presetFolder).replaceCharacter (juce::File::getSeparatorChar(), '/')
               + "/" + base;

    return base;
}
} // namespace Gui
