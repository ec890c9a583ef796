#pragma once

#include "core/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Gui
{
// The preset bar: "Save", "<", the list of presets, ">" and "Delete" in one row. The list
// shows one sub-menu per folder level and is read again from disk each time it opens. The
// presets themselves belong to the preset service; the bar only calls it.
class PresetPanel : public juce::Component, private juce::Button::Listener, private juce::ComboBox::Listener
{
public:
    // A combo box that runs a callback just before its list opens.
    class RefreshingComboBox : public juce::ComboBox
    {
    public:
        RefreshingComboBox();
        ~RefreshingComboBox() override;

        void showPopup() override;

        std::function<void()> onBeforePopup;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RefreshingComboBox)
    };

    explicit PresetPanel (Service::PresetManager& presetManagerToUse);
    ~PresetPanel() override;

    void resized() override;

    // The name under which a file chosen in the save dialog is stored: its path below the
    // preset folder with "/" between the levels and without its extension. A file directly
    // in the preset folder, or outside it, gives its bare name.
    juce::String presetNameFromFile (const juce::File& file) const;

    static constexpr int openFolderItemId = 1000000;

    // Shows the user a message (title, text); the editor points it at its message window.
    std::function<void (const juce::String&, const juce::String&)> showMessage;

private:
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;

    void savePresetThroughDialog();

    // Saves the current state under the name that the file chosen in the save dialog gives,
    // and reads the list again. A refused name or a failed write is told through showMessage.
    void saveAs (const juce::File& chosen);
    void stepPreset (int direction);
    void deleteCurrentPreset();

    void loadPresetList();
    void selectCurrentPreset();
    void addPresetsToMenu (juce::PopupMenu& menu, const juce::String& prefix);

    Service::PresetManager& presetManager;
    juce::TextButton saveButton;
    juce::TextButton deleteButton;
    juce::TextButton previousPresetButton;
    juce::TextButton nextPresetButton;
    RefreshingComboBox presetList;
    juce::StringArray presetNames;
    std::unique_ptr<juce::FileChooser> fileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPanel)
};
} // namespace Gui
