#include "editor/ZVXEditor.h"

#include "state/StateIdentifiers.h"
#include "editor/AboutUsContent.h"
#include "editor/ZVXMeterMenuItem.h"
#include "platform/DesktopOpener.h"

#include <EmbeddedResources.h>

#include <cmath>

namespace
{
constexpr int designWidth = 1600;

const juce::String meterImageParameterID = juce::String (6);
const juce::String modeParameterID = juce::String (10);
constexpr int autogainButtonID = 5;
constexpr int dualMonoButtonID = 22;

const juce::Identifier meterImageNumber { "meterImageNumber" };
const juce::Identifier compRight { "COMP_R" };

constexpr float disabledAlpha = 0.5f;

// Halves round away from zero.
int nearestInteger (float value)
{
    return (int) std::lround (value);
}

float valueInRange (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getValue());
}

// The captions' typeface, made once per process from the embedded font.
juce::Font labelFont()
{
    static const juce::Typeface::Ptr typeface =
        juce::Typeface::createSystemTypefaceFor (EmbeddedResources::BeatriceRegular_ttf,
                                                 (size_t) EmbeddedResources::BeatriceRegular_ttfSize);
    return juce::Font (typeface).withHeight (12.0f);
}
} // namespace

const juce::StringArray ZVXEditor::modeNames { "Gentle", "Smooth", "Glue", "Warm", "Punch", "Snap",
                                               "Tight", "Dense", "Crush", "Limit", "Brickwall" };

ZVXEditor::ZVXEditor (RVL::PluginProcessor& processorToControl, juce::AudioProcessorValueTreeState& parameterState) :
    apvts (parameterState), processor (processorToControl), settingsWindow (std::make_unique<SettingsWindow>())
{
    menuImage = juce::ImageCache::getFromMemory (EmbeddedResources::Menu_png, EmbeddedResources::Menu_pngSize);
    menuDownImage = juce::ImageCache::getFromMemory (EmbeddedResources::Menu_Down_png, EmbeddedResources::Menu_Down_pngSize);

    imageManager = std::make_shared<ZVXImageManager>();
    background = std::make_unique<RVL::BackgroundImage> (*imageManager->getBackgroundImage());
    knobFilmstrip = imageManager->knobFilmstrip.get();
    knobOnImage = imageManager->knobOnImage.get();
    knobOffImage = imageManager->knobOffImage.get();

    auto& state = apvts.state;

    if (! state.hasProperty (meterImageNumber))
        state.setProperty (meterImageNumber, 0, nullptr);

    presetPanel = makePresetPanel();
    menuButton = std::make_unique<juce::ImageButton> ("MenuButton");

    createKnobsAndButtons();

    deviceSettings = std::make_unique<DeviceSettingsComponent> (apvts);
    deviceIpValue.referTo (state.getPropertyAsValue (Ids::DEVICE_IP, nullptr));

    needle1 = std::make_unique<RVL::ZVXMeterNeedle> (juce::Colour (0xffffffff));
    needle2 = std::make_unique<RVL::ZVXMeterNeedle> (juce::Colour (0xffffffff));
    vuMeter1 = std::make_unique<VUMeterComponent>();
    vuMeter2 = std::make_unique<VUMeterComponent>();

    auto* meterImageParameter = apvts.getParameter (meterImageParameterID);
    const auto initialFace = meterImageParameter != nullptr ? nearestInteger (valueInRange (*meterImageParameter)) : 0;

    for (auto* meter : { vuMeter1.get(), vuMeter2.get() })
    {
        if (auto* face = imageManager->getMeterImage (initialFace))
            meter->setImage (*face);

        addAndMakeVisible (*meter);
    }

    dualMono = (bool) state[Ids::DUAL_MONO];

    if (meterImageParameter != nullptr)
        createMeterImageBox (*meterImageParameter);

    balanceSlider = std::make_unique<LabeledSlider> (Ids::BALANCE, apvts);
    balanceSlider->slider.setValue (5.0, juce::sendNotificationAsync);
    deviceSettings->addSettingComponent (std::move (balanceSlider));

    addAndMakeVisible (*needle1);
    addAndMakeVisible (*needle2);
    vuMeter2->setVisible (dualMono);
    needle2->setVisible (dualMono);
    background->dualMono = dualMono;

    settingsWindow->tabs->addTab ("Device Settings", juce::Colour (0xff555555), deviceSettings.get(), false);

    state.addListener (this);
    mouseDragValue.referTo (state.getPropertyAsValue (Ids::MOUSE_DRAG, nullptr));

    for (auto* label : { &dualMonoLabel, &autoGainLabel })
    {
        label->setFont (labelFont());
        label->setColour (juce::Label::textColourId, juce::Colour (0xffc0c0c0));
        label->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (*label);
    }

    dualMonoLabel.setText ("Dual Mono", juce::dontSendNotification);
    autoGainLabel.setText ("Auto-Gain", juce::dontSendNotification);

    menuButton->onClick = [this] { showMainMenu(); };

    setControlsEnabled (readConnectionFlags().ready());

    statusStrip1 = std::make_unique<StatusStrip>();
    statusStrip2 = std::make_unique<StatusStrip>();
    addAndMakeVisible (*statusStrip1);
    addAndMakeVisible (*statusStrip2);
    statusStrip2->setVisible (dualMono);

    updateStatusText();

    if (auto* mode = apvts.getParameter (modeParameterID))
    {
        modeAttachment = std::make_unique<juce::ParameterAttachment> (
            *mode, [this] (float) { updateStatusText(); }, nullptr);
        modeAttachment->sendInitialUpdate();
    }

    menuButton->toFront (false);

    processor.addUntoldValueListener (this);

    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (processor.untoldValue (withId->paramID.getIntValue()).has_value())
                untoldValueChanged (withId->paramID.getIntValue());
}

ZVXEditor::~ZVXEditor()
{
    processor.removeUntoldValueListener (this);
    apvts.state.removeListener (this);

    // The message and About windows live on the desktop; they go with the window that
    // opened them rather than outlive the plug-in's code.
    delete infoWindow.getComponent();
    delete aboutWindow.getComponent();

    mainMenu.reset();
    menuButton.reset();

    for (auto* knob : knobs)
        knob->slider.setLookAndFeel (nullptr);

    while (! sliderAttachments.isEmpty())
        sliderAttachments.removeLast();

    while (! buttonAttachments.isEmpty())
        buttonAttachments.removeLast();

    while (! knobs.isEmpty())
        knobs.removeLast();

    while (! buttons.isEmpty())
        buttons.removeLast();

    setLookAndFeel (nullptr);
}

void ZVXEditor::createKnobsAndButtons()
{
    addAndMakeVisible (*presetPanel);
    addAndMakeVisible (*background);
    addAndMakeVisible (*menuButton);

    const juce::Colour transparent;
    menuButton->setImages (true, true, false,
                           menuImage, 1.0f, transparent,
                           menuImage, 1.0f, transparent,
                           menuDownImage, 1.0f, transparent,
                           0.0f);

    knobLookAndFeel.setFilmstripImage (*knobFilmstrip);

    for (auto* info : processor.knobInfos)
    {
        const auto& parameterID = info->parameterID.getParamID();
        auto* knob = new RVL::SliderWithOverrideLED (apvts.state.getChildWithProperty ("id", parameterID), apvts.state);

        sliderAttachments.add (new juce::AudioProcessorValueTreeState::SliderAttachment (apvts, parameterID, knob->slider));
        knob->slider.setLookAndFeel (&knobLookAndFeel);
        knob->slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob->slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);

        addAndMakeVisible (*knob);
        knobs.add (knob);
    }

    for (auto* info : processor.buttonInfos)
    {
        const auto& parameterID = info->parameterID.getParamID();
        auto* button = new juce::ImageButton();

        buttonAttachments.add (new juce::AudioProcessorValueTreeState::ButtonAttachment (apvts, parameterID, *button));

        // Autogain and Dual Mono light up while on; Bypass is lit while the unit passes
        // its signal through the compressor, that is while Bypass is off.
        const auto id = parameterID.getIntValue();
        const auto litWhenOn = id == autogainButtonID || id == dualMonoButtonID;
        const auto& upImage = litWhenOn ? *knobOffImage : *knobOnImage;
        const auto& downImage = litWhenOn ? *knobOnImage : *knobOffImage;

        button->setImages (true, true, true,
                           upImage, 1.0f, {},
                           upImage, 1.0f, {},
                           downImage, 1.0f, {},
                           0.0f);
        button->setClickingTogglesState (true);

        addAndMakeVisible (*button);
        buttons.add (button);
    }
}

void ZVXEditor::createMeterImageBox (juce::RangedAudioParameter& meterImageParameter)
{
    meterImageBox = std::make_unique<LabeledComboBox> ("Change VU Meter Image", meterImageParameter);

    auto& faces = *meterImageBox->comboBox.getRootMenu();
    constexpr int facesPerColumn = 7;

    // The list shows each face's preview; the closed box shows the chosen face's name.
    for (int index = 0; index < imageManager->getNumMeterImages(); ++index)
    {
        faces.addCustomItem (index + 1,
                             std::make_unique<ZVXMeterMenuItem> (imageManager->getSmallMeterImage (index)),
                             nullptr,
                             "Face " + juce::String (index + 1));

        if ((index + 1) % facesPerColumn == 0 && index + 1 < imageManager->getNumMeterImages())
            faces.addColumnBreak();
    }

    meterImageBox->showParameterValue();
    deviceSettings->addSettingComponent (std::move (meterImageBox));

    meterImageAttachment = std::make_unique<juce::ParameterAttachment> (
        meterImageParameter, [this] (float value) { showMeterFace (value); }, nullptr);
    meterImageAttachment->sendInitialUpdate();
}

// A value that names no face leaves the meters as they are.
void ZVXEditor::showMeterFace (float parameterValue)
{
    const auto* face = imageManager->getMeterImage (nearestInteger (parameterValue));

    if (face == nullptr)
        return;

    vuMeter1->setImage (*face);

    if (vuMeter2 != nullptr)
        vuMeter2->setImage (*face);
}

void ZVXEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
}

void ZVXEditor::resized()
{
    background->setBounds (0, 50, designWidth, dualMono ? 874 : 437);
    presetPanel->setBounds (80, 0, 1510, 50);
    menuButton->setBounds (15, 8, 52, 37);

    for (int row = 0; row < knobs.size(); ++row)
    {
        const auto& info = *processor.knobInfos[row];
        knobs[row]->setBounds (info.x, info.y, info.width, info.height);
    }

    for (int row = 0; row < buttons.size(); ++row)
    {
        const auto& info = *processor.buttonInfos[row];
        buttons[row]->setBounds (info.x, info.y, info.width, info.height);

        // The caption sits centred under its switch.
        const juce::Rectangle<int> caption (info.x + info.width / 2 - 45, info.y + info.height, 90, 18);
        const auto id = info.parameterID.getParamID().getIntValue();

        if (id == autogainButtonID)
            autoGainLabel.setBounds (caption);
        else if (id == dualMonoButtonID)
            dualMonoLabel.setBounds (caption);
    }

    // The settings window is a desktop window: these are screen coordinates.
    settingsWindow->setBounds (100, 100, 400, 300);

    vuMeter1->setBounds (645, 103, 310, 183);
    needle1->setBounds (645, 103, 310, 183);
    vuMeter2->setBounds (645, 540, 310, 183);
    needle2->setBounds (645, 540, 310, 183);

    // The strips cover the lower edge of their meters, so they come to the front each time.
    statusStrip1->setBounds (645, 256, 310, 30);
    statusStrip1->toFront (false);
    statusStrip2->setBounds (645, 693, 310, 30);
    statusStrip2->toFront (false);
}

void ZVXEditor::mouseDrag (const juce::MouseEvent&)
{
    mouseDragValue = true;
}

void ZVXEditor::mouseUp (const juce::MouseEvent&)
{
    mouseDragValue = false;
}

void ZVXEditor::setControlsEnabled (bool enabled)
{
    const auto alpha = enabled ? 1.0f : disabledAlpha;

    for (auto* knob : knobs)
    {
        knob->setEnabled (enabled);
        knob->setAlpha (alpha);
    }

    for (auto* button : buttons)
        button->setEnabled (enabled);

    presetPanel->setEnabled (enabled);

    for (juce::Component* meterPart : { (juce::Component*) vuMeter1.get(),
                                        (juce::Component*) vuMeter2.get(),
                                        (juce::Component*) needle1.get(),
                                        (juce::Component*) needle2.get() })
    {
        if (meterPart != nullptr)
        {
            meterPart->setEnabled (enabled);
            meterPart->setAlpha (alpha);
        }
    }

    background->setEnabled (enabled);
}

//==============================================================================
// Following the state tree

void ZVXEditor::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    const auto& root = apvts.state;

    if (property == Ids::COMP)
        needle1->targetValue = (float) (double) root[Ids::COMP];

    if (property == compRight && needle2 != nullptr)
        needle2->targetValue = (float) (double) root[compRight];

    if (property == Ids::DUAL_MONO)
    {
        dualMono = (bool) root[Ids::DUAL_MONO];

        for (auto* secondChannelPart : { (juce::Component*) vuMeter2.get(),
                                         (juce::Component*) needle2.get(),
                                         (juce::Component*) statusStrip2.get() })
            if (secondChannelPart != nullptr)
                secondChannelPart->setVisible (dualMono);

        if (background != nullptr)
        {
            background->dualMono.exchange (dualMono);
            background->repaint();
        }

        resized();
    }

    if (property == Ids::DEVICE_IP || property == Ids::DEVICE_FINDER_SEARCHING || property == Ids::CONNECTION
        || property == Ids::UDP_CONNECTED || property == Ids::UDP_CONNECTION_REASON)
    {
        onMessageThread ([property] (ZVXEditor& editor) { editor.updateConnectionState (property); });
    }

    if (property == Ids::UDP_CONNECTED || property == Ids::UDP_CONNECTION_REASON)
        onMessageThread ([] (ZVXEditor& editor) { editor.checkForHeartbeatLoss(); });
}

// A preset load gives the state a new tree; the listener registration follows it by itself,
// the two bound values are bound again.
void ZVXEditor::valueTreeRedirected (juce::ValueTree&)
{
    deviceIpValue.referTo (apvts.state.getPropertyAsValue (Ids::DEVICE_IP, nullptr));
    mouseDragValue.referTo (apvts.state.getPropertyAsValue (Ids::MOUSE_DRAG, nullptr));
}

// The knob's control shows the value waiting for its parameter, or the parameter's own again.
// Neither reaches the attachments, so the parameter stays as it is until the host activates
// the plug-in, and a drag from there still sets it.
void ZVXEditor::untoldValueChanged (int knobIndex)
{
    const auto parameterID = juce::String (knobIndex);
    const auto* parameter = apvts.getParameter (parameterID);

    if (parameter == nullptr)
        return;

    const auto value = shownValue (*parameter);

    for (int row = 0; row < knobs.size(); ++row)
        if (processor.knobInfos[row]->parameterID.getParamID() == parameterID)
            knobs[row]->slider.setValue (value, juce::dontSendNotification);

    for (int row = 0; row < buttons.size(); ++row)
        if (processor.buttonInfos[row]->parameterID.getParamID() == parameterID)
            buttons[row]->setToggleState (value >= 0.5f, juce::dontSendNotification);

    if (parameterID == modeParameterID)
        updateStatusText();

    if (parameterID == meterImageParameterID)
        showMeterFace (value);
}

// What the window shows of a parameter, in its own range: the unit's value while it waits.
float ZVXEditor::shownValue (const juce::RangedAudioParameter& parameter) const
{
    return processor.untoldValue (parameter.paramID.getIntValue()).value_or (valueInRange (parameter));
}

// Runs the action at once on the message thread; from any other thread it is posted there
// and dropped when the surface has gone by then. It reads the tree when it runs.
void ZVXEditor::onMessageThread (std::function<void (ZVXEditor&)> action)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        action (*this);
        return;
    }

    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<ZVXEditor> (this), action]
                                     {
                                         if (safeThis != nullptr)
                                             action (*safeThis);
                                     });
}

ZVXEditor::ConnectionFlags ZVXEditor::readConnectionFlags() const
{
    const auto& root = apvts.state;

    ConnectionFlags flags;
    flags.searching = (bool) root[Ids::DEVICE_FINDER_SEARCHING];
    flags.hasAddress = root[Ids::DEVICE_IP].toString().containsNonWhitespaceChars();
    flags.reachable = (bool) root[Ids::CONNECTION];
    flags.receiving = (bool) root[Ids::UDP_CONNECTED];
    return flags;
}

void ZVXEditor::updateConnectionState (const juce::Identifier& property)
{
    const auto flags = readConnectionFlags();
    updateStatusText();

    if (flags.ready())
    {
        setControlsEnabled (true);
        return;
    }

    // Forgetting the unit starts the preset bar afresh.
    if (! flags.hasAddress && property == Ids::DEVICE_IP)
        recreatePresetPanel();

    setControlsEnabled (false);
}

void ZVXEditor::updateStatusText()
{
    if (statusStrip1 == nullptr)
        return;

    const auto flags = readConnectionFlags();
    int state = StatusStrip::connected;
    juce::String text;

    if (flags.searching)
    {
        state = StatusStrip::searching;
        text = juce::String::fromUTF8 ("Searching\xe2\x80\xa6");
    }
    else if (! flags.hasAddress)
    {
        state = StatusStrip::noConnection;
        text = "No device found";
    }
    else if (! flags.reachable)
    {
        state = StatusStrip::noConnection;
        text = "Device unreachable";
    }
    else if (! flags.receiving)
    {
        state = StatusStrip::noConnection;
        text = apvts.state[Ids::UDP_CONNECTION_REASON].toString();

        if (text.isEmpty())
            text = "No data from device";
    }
    else
    {
        text = currentModeName();
    }

    statusStrip1->setStatus (state, text);

    if (statusStrip2 != nullptr)
        statusStrip2->setStatus (state, text);
}

juce::String ZVXEditor::currentModeName() const
{
    const auto* mode = apvts.getParameter (modeParameterID);

    if (mode == nullptr)
        return {};

    const auto position = juce::jlimit (0, modeNames.size() - 1, nearestInteger (shownValue (*mode)));
    return modeNames[position];
}

// The receiver changes the reason only together with UDP_CONNECTED, so one loss of reports
// is seen here with its reason exactly once.
void ZVXEditor::checkForHeartbeatLoss()
{
    const auto& root = apvts.state;
    const auto reason = root[Ids::UDP_CONNECTION_REASON].toString();

    if (! (bool) root[Ids::UDP_CONNECTED] && reason.containsIgnoreCase ("heartbeat"))
        showConnectionLost (reason);
}

void ZVXEditor::showConnectionLost (const juce::String& reason)
{
    showInfoWindow ("Connection lost", reason + ".\nReconnecting...");
}

// The new bar takes the enabled state that the surface gave the old one, so it is never
// usable while the other controls are not.
void ZVXEditor::recreatePresetPanel()
{
    const auto enabled = presetPanel->isEnabled();
    presetPanel = makePresetPanel();
    presetPanel->setEnabled (enabled);
    addAndMakeVisible (*presetPanel);
    presetPanel->setBounds (80, 0, 1510, 50);
}

std::unique_ptr<Gui::PresetPanel> ZVXEditor::makePresetPanel()
{
    auto panel = std::make_unique<Gui::PresetPanel> (*processor.presetManager);
    panel->showMessage = [this] (const juce::String& title, const juce::String& message)
    { showInfoWindow (title, message); };
    return panel;
}

//==============================================================================
// Message windows

// One message window at a time: a request while one is open is dropped.
void ZVXEditor::showInfoWindow (const juce::String& title, const juce::String& message)
{
    if (infoWindow != nullptr)
        return;

    auto* window = new InfoWindow (title, message);
    window->setAlwaysOnTop (true);
    window->setVisible (true);
    window->toFront (true);
    infoWindow = window;
}

//==============================================================================
// Main menu

void ZVXEditor::showMainMenu()
{
    mainMenu = std::make_unique<juce::PopupMenu>();
    mainMenu->addItem (showIpItemId, "ShowIP");
    mainMenu->addItem (websiteItemId, "Website");
    mainMenu->addItem (updatesItemId, "Check for available Updates");

    juce::PopupMenu devices;
    const auto foundUnits = apvts.state.getChildWithName (Ids::DEVICE_IP_LIST);

    // A sweep may reorder the list while the menu is open; a choice goes to the address shown.
    shownDeviceAddresses.clear();

    for (int index = 0; index < numSelectableDevices(); ++index)
    {
        shownDeviceAddresses.add (foundUnits.getChild (index)[Ids::DEVICE_IP].toString());
        devices.addItem (firstDeviceItemId + index, shownDeviceAddresses[index]);
    }

    // Shown and enabled also while no unit has been found; the entry itself is no command.
    juce::PopupMenu::Item changeDevice ("Change Device");
    changeDevice.itemID = 0;
    changeDevice.subMenu = std::make_unique<juce::PopupMenu> (std::move (devices));
    mainMenu->addItem (std::move (changeDevice));

    mainMenu->addItem (settingsItemId, "Settings");
    mainMenu->addItem (aboutItemId, "About Us");
    mainMenu->addItem (setIpItemId, "Set IP Manually");
    mainMenu->addItem (rescanItemId, "Rescan Devices");

    mainMenuOptions = std::make_unique<juce::PopupMenu::Options>();
    mainMenu->showMenuAsync (mainMenuOptions->withTargetComponent (menuButton.get()).withMinimumWidth (150),
                             [safeThis = juce::Component::SafePointer<ZVXEditor> (this)] (int result)
                             {
                                 if (safeThis != nullptr)
                                     safeThis->handleMenuResult (result);
                             });
}

// The units of the last sweep, as many as have an item ID of their own below "Rescan Devices".
int ZVXEditor::numSelectableDevices() const
{
    const auto count = apvts.state.getChildWithName (Ids::DEVICE_IP_LIST).getNumChildren();
    return juce::jmin (count, rescanItemId - firstDeviceItemId);
}

void ZVXEditor::handleMenuResult (int result)
{
    switch (result)
    {
        case showIpItemId:
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon,
                                                    "IP Address",
                                                    apvts.state[Ids::DEVICE_IP].toString());
            break;

        case websiteItemId:
            if (const auto address = deviceIpValue.toString(); address.isNotEmpty())
                DesktopOpener::open (juce::URL ("http://" + address).toString (true));
            break;

        case updatesItemId:
            DesktopOpener::open (AboutUsContent::website.toString (true));
            break;

        case settingsItemId:
            showSettingsWindow();
            break;

        case aboutItemId:
            showAboutWindow();
            break;

        case setIpItemId:
            showAddressDialog();
            break;

        case rescanItemId:
            processor.rescanDevices();
            break;

        default:
            break;
    }

    if (result >= firstDeviceItemId && result < firstDeviceItemId + shownDeviceAddresses.size())
        changeDevice (shownDeviceAddresses[result - firstDeviceItemId]);
}

// A window that is already open keeps its place and size.
void ZVXEditor::showSettingsWindow()
{
    if (settingsWindow == nullptr)
        return;

    if (! settingsWindow->isVisible())
    {
        settingsWindow->centreAroundComponent (this, 400, 300);

        // A window manager forgets that a window stays on top once the window is hidden, while
        // JUCE keeps its own flag and would not ask again. Cleared first, the flag is set anew
        // and asked of the window manager each time the window is shown.
        settingsWindow->setAlwaysOnTop (false);
    }

    settingsWindow->setAlwaysOnTop (true);
    settingsWindow->setVisible (true);
    settingsWindow->toFront (true);
}

// An open About window is left as it is.
void ZVXEditor::showAboutWindow()
{
    if (aboutWindow != nullptr)
        return;

    auto* window = new AboutUs ("About Us",
                                juce::Colour (0xff30514c),
                                apvts.state[Ids::SERIAL].toString(),
                                "2.6.0",
                                "Device Serial: ");
    aboutWindow = window;
    window->setAlwaysOnTop (true);
    window->toFront (true);
}

void ZVXEditor::showAddressDialog()
{
    auto* dialog = new juce::AlertWindow ("Set IP Address", {}, juce::MessageBoxIconType::NoIcon, nullptr);
    dialog->addTextEditor ("text", deviceIpValue.toString(), "Enter value", false);

    // The field comes first in the focus order, ahead of the buttons, so the dialog opens
    // ready for typing (the text is selected and typing replaces it).
    dialog->getTextEditor ("text")->setExplicitFocusOrder (1);
    dialog->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // "Cancel" only closes the dialog. The dialog deletes itself after the callback.
    dialog->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [safeThis = juce::Component::SafePointer<ZVXEditor> (this),
                                  safeDialog = juce::Component::SafePointer<juce::AlertWindow> (dialog)] (int result)
                                 {
                                     if (result == 1 && safeThis != nullptr && safeDialog != nullptr)
                                         safeThis->handleManualIpEntered (safeDialog->getTextEditorContents ("text"));
                                 }),
                             true);
}

// Only digits and full stops, at least three full stops; whether the unit answers is up to
// the processor's probe. The address becomes the unit's only when the probe has answered:
// until then the current unit stays, and its reports go on being heard.
void ZVXEditor::handleManualIpEntered (const juce::String& text)
{
    const auto valid = text.isNotEmpty() && text.containsOnly ("0123456789.") && text.matchesWildcard ("*.*.*.*", true);

    if (text == deviceIpValue.toString())
        return;

    if (! valid)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                                "Invalid IP",
                                                "The entered IP address is not valid. Please try again.");
        return;
    }

    connectAndReport (text);
}

void ZVXEditor::changeDevice (const juce::String& address)
{
    if (address == deviceIpValue.toString())
        return;

    auto& root = apvts.state;
    const auto foundUnits = root.getChildWithName (Ids::DEVICE_IP_LIST);
    root.setProperty (Ids::SERIAL, foundUnits.getChildWithProperty (Ids::DEVICE_IP, address)[Ids::SERIAL].toString(), nullptr);
    connectAndReport (address);
}

// The probe runs off the message thread; its outcome is shown when the answer has come.
void ZVXEditor::connectAndReport (const juce::String& address)
{
    processor.connectToDevice (address,
                               [safeThis = juce::Component::SafePointer<ZVXEditor> (this), address]
                               {
                                   if (safeThis == nullptr)
                                       return;

                                   if (safeThis->processor.currentDeviceIp.isEmpty())
                                       safeThis->showInfoWindow ("No device",
                                                                 "No device responded at " + address + ".\nStaying on the current device.");

                                   safeThis->recreatePresetPanel();
                               });
}
