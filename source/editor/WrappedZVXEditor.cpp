#include "editor/WrappedZVXEditor.h"

#include "state/StateIdentifiers.h"
#include "platform/UserFolders.h"

#include <cmath>

namespace
{
const juce::String scaleFactorKey { "scaleFactor" };

// The window width times this is the scale, in single precision.
constexpr float inverseDesignWidth = 0.000625f;

// A hand-edited settings file cannot make the window vanish or swallow the screen.
constexpr double minimumScale = 0.25;
constexpr double maximumScale = 4.0;

// JUCE keeps the all-users file of a Linux program in /var, which only the administrator
// may write, so everybody else would fall back to a file in the home folder. The settings
// live in the user's XDG configuration folder instead, where every user can keep a scale.
juce::String settingsFolder()
{
    const auto base = UserFolders::roamingAppData();
    return base.empty() ? juce::String() : juce::File (base).getChildFile ("Zentravox").getFullPathName();
}

juce::PropertiesFile::Options settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Zentravox";
    options.filenameSuffix = "settings";
    options.folderName = settingsFolder();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = true;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}
} // namespace

WrappedZVXEditor::WrappedZVXEditor (RVL::PluginProcessor& processorToControl) :
    juce::AudioProcessorEditor (processorToControl),
    editor (processorToControl, processorToControl.apvts),
    apvts (processorToControl.apvts)
{
    addAndMakeVisible (editor);
    appProperties.setStorageParameters (settingsOptions());

    dualMono = (bool) apvts.state[Ids::DUAL_MONO];
    const auto height = designHeight();
    getConstrainer()->setFixedAspectRatio ((double) designWidth / (double) height);

    auto scale = 1.0;

    if (auto* settings = getSettings())
        scale = settings->getDoubleValue (scaleFactorKey, 1.0);

    scale = std::isfinite (scale) ? juce::jlimit (minimumScale, maximumScale, scale) : 1.0;

    setResizable (true, true);
    setSize ((int) (designWidth * scale), (int) (height * scale));

    apvts.state.addListener (this);
}

WrappedZVXEditor::~WrappedZVXEditor()
{
    apvts.state.removeListener (this);
}

juce::PropertiesFile* WrappedZVXEditor::getSettings()
{
    return appProperties.getCommonSettings (true);
}

int WrappedZVXEditor::designHeight() const
{
    return dualMono ? dualMonoHeight : singleHeight;
}

void WrappedZVXEditor::resized()
{
    const auto scale = (float) getWidth() * inverseDesignWidth;

    if (auto* settings = getSettings())
        settings->setValue (scaleFactorKey, (double) scale);

    // The panel keeps its design size; only the transform follows the window.
    editor.setTransform (juce::AffineTransform::scale (scale));
    editor.setBounds (0, 0, designWidth, designHeight());
}

void WrappedZVXEditor::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property != Ids::DUAL_MONO)
        return;

    dualMono = (bool) apvts.state[Ids::DUAL_MONO];
    updateWindowSize();
}

// Posted, so the window never changes its size inside a notification of the state tree.
void WrappedZVXEditor::updateWindowSize()
{
    juce::MessageManager::callAsync (
        [safeThis = juce::Component::SafePointer<WrappedZVXEditor> (this)]
        {
            if (safeThis == nullptr)
                return;

            const auto height = safeThis->designHeight();
            safeThis->getConstrainer()->setFixedAspectRatio ((double) designWidth / (double) height);

            const auto width = safeThis->getWidth();
            safeThis->setSize (width, (int) ((float) height * (float) width * inverseDesignWidth));
            safeThis->resized();
        });
}
