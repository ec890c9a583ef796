#pragma once

#include "core/PluginProcessor.h"
#include "editor/AboutUs.h"
#include "editor/BackgroundImage.h"
#include "editor/DeviceSettingsComponent.h"
#include "editor/InfoWindow.h"
#include "editor/LabeledComboBox.h"
#include "editor/LabeledSlider.h"
#include "editor/LookAndFeelSlider.h"
#include "editor/PresetPanel.h"
#include "editor/SettingsWindow.h"
#include "editor/SliderWithOverrideLED.h"
#include "editor/StatusStrip.h"
#include "editor/VUMeterComponent.h"
#include "editor/ZVXImageManager.h"
#include "editor/ZVXMeterNeedle.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

// The unit's front panel in a 1600-wide design space (487 high, 924 in Dual Mono): one
// filmstrip knob per row of the processor's knob table, one switch per row of its button
// table, the two meters with their needles and status strips, the preset bar and the menu.
// It follows the shared state tree: meter values move the needles, the connection state
// shows in the status strips and enables or dims the controls, and a lost report stream
// is reported in a message window. While the host keeps the plug-in inactive, the controls
// show the values the unit reported that wait for the parameters.
class ZVXEditor : public juce::Component,
                  private juce::ValueTree::Listener,
                  private RVL::PluginProcessor::UntoldValueListener
{
public:
    ZVXEditor (RVL::PluginProcessor& processorToControl, juce::AudioProcessorValueTreeState& parameterState);
    ~ZVXEditor() override;

    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // Enabled controls are drawn in full; disabled knobs, meters and needles at half alpha.
    // The menu button, the captions and the status strips always stay enabled.
    void setControlsEnabled (bool enabled);

    // Opens the main menu at the menu button.
    void showMainMenu();

    juce::AudioProcessorValueTreeState& apvts;
    RVL::PluginProcessor& processor;
    juce::Image* knobOnImage = nullptr;
    juce::Image* knobOffImage = nullptr;
    juce::Image* knobFilmstrip = nullptr;
    juce::Image menuImage;
    juce::Image menuDownImage;
    std::shared_ptr<ZVXImageManager> imageManager;
    bool dualMono = false;
    juce::Value deviceIpValue;
    juce::Value mouseDragValue;
    LookAndFeelSlider knobLookAndFeel;
    std::unique_ptr<RVL::BackgroundImage> background;
    std::unique_ptr<Gui::PresetPanel> presetPanel;
    std::unique_ptr<juce::ImageButton> menuButton;
    std::unique_ptr<SettingsWindow> settingsWindow;
    juce::Component::SafePointer<InfoWindow> infoWindow;
    std::unique_ptr<DeviceSettingsComponent> deviceSettings;
    juce::OwnedArray<RVL::SliderWithOverrideLED> knobs;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachments;
    juce::OwnedArray<juce::ImageButton> buttons;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::ButtonAttachment> buttonAttachments;
    juce::Label dualMonoLabel;
    juce::Label autoGainLabel;
    std::unique_ptr<VUMeterComponent> vuMeter1;
    std::unique_ptr<VUMeterComponent> vuMeter2;
    std::unique_ptr<RVL::ZVXMeterNeedle> needle1;
    std::unique_ptr<RVL::ZVXMeterNeedle> needle2;
    std::unique_ptr<LabeledComboBox> meterImageBox;
    std::unique_ptr<LabeledSlider> balanceSlider;
    std::unique_ptr<juce::ParameterAttachment> meterImageAttachment;
    std::unique_ptr<StatusStrip> statusStrip1;
    std::unique_ptr<StatusStrip> statusStrip2;
    std::unique_ptr<juce::ParameterAttachment> modeAttachment;
    std::unique_ptr<juce::PopupMenu> mainMenu;
    std::unique_ptr<juce::PopupMenu::Options> mainMenuOptions;
    juce::StringArray shownDeviceAddresses; // the "Change Device" entries of the menu last shown
    juce::Component::SafePointer<AboutUs> aboutWindow;

    // The item IDs of the main menu. The units found by the last sweep take the IDs from
    // firstDeviceItemId on, as many as fit below rescanItemId.
    enum MenuItem
    {
        showIpItemId = 1,
        websiteItemId = 2,
        updatesItemId = 3,
        settingsItemId = 4,
        aboutItemId = 5,
        setIpItemId = 6,
        firstDeviceItemId = 7,
        rescanItemId = 100
    };

    // The names of the Mode knob's eleven positions, shown while the unit is connected.
    static const juce::StringArray modeNames;

private:
    friend struct ZVXEditorTestAccess;

    struct ConnectionFlags
    {
        bool searching = false;
        bool hasAddress = false;
        bool reachable = false;
        bool receiving = false;

        bool ready() const { return hasAddress && ! searching && reachable && receiving; }
    };

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;
    void untoldValueChanged (int knobIndex) override;
    float shownValue (const juce::RangedAudioParameter& parameter) const;

    void createKnobsAndButtons();
    void createMeterImageBox (juce::RangedAudioParameter& meterImageParameter);
    void showMeterFace (float parameterValue);

    ConnectionFlags readConnectionFlags() const;
    void onMessageThread (std::function<void (ZVXEditor&)> action);
    void updateConnectionState (const juce::Identifier& property);
    void updateStatusText();
    juce::String currentModeName() const;
    void checkForHeartbeatLoss();
    void showConnectionLost (const juce::String& reason);
    void recreatePresetPanel();
    std::unique_ptr<Gui::PresetPanel> makePresetPanel();

    void showInfoWindow (const juce::String& title, const juce::String& message);

    int numSelectableDevices() const;
    void handleMenuResult (int result);
    void showSettingsWindow();
    void showAboutWindow();
    void showAddressDialog();
    void handleManualIpEntered (const juce::String& text);
    void changeDevice (const juce::String& address);
    void connectAndReport (const juce::String& address);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZVXEditor)
};
