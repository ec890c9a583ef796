#include "editor/WrappedZVXEditor.h"

#include "state/StateIdentifiers.h"
#include "platform/UserFolders.h"

#include <cmath>

namespace
{
const juce::String scaleFactorKey { "scaleFactor" };

// The window width times this is the scale, in single precision.
constexpr float inverseDesignWidth = 0.000625f;

// Below half the design size the panel's captions and scale numbers are no longer
// legible; neither the settings file nor a drag makes the window smaller than that, and a
// hand-edited file cannot make it grow without bound.
constexpr int minimumWidth = 800;
constexpr int maximumWidth = 6400;

// The width of the window at a scale. Rounded, so that a scale taken from a width, even
// in single precision, gives back exactly that width.
int widthForScale (double scale)
{
    return juce::roundToInt ((double) WrappedZVXEditor::designWidth * scale);
}

// The height that goes with a width: rounded as the bounds constrainer rounds it while the
// window is dragged, so a window reopens at exactly the size a drag gave it.
int heightForWidth (int width, int designHeight)
{
    return juce::roundToInt ((double) width * designHeight / WrappedZVXEditor::designWidth);
}

// The settings are common to all users. On Windows JUCE keeps such a file in the common
// application-data folder, which every user may write. JUCE keeps the all-users file of a
// Linux program in /var, which only the administrator may write, so everybody else would
// fall back to a file in the home folder; there the settings live in the user's XDG
// configuration folder instead, where every user can keep a scale.
juce::String settingsFolder()
{
   #if JUCE_WINDOWS
    return "Zentravox";
   #else
    const auto base = UserFolders::roamingAppData();
    return base.empty() ? juce::String() : juce::File (base).getChildFile ("Zentravox").getFullPathName();
   #endif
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
    setConstrainer (&constrainer);
    appProperties.setStorageParameters (settingsOptions());

    dualMono = (bool) apvts.state[Ids::DUAL_MONO];
    constrainToDesignHeight();

    auto scale = 1.0;

    if (auto* settings = getSettings())
        scale = settings->getDoubleValue (scaleFactorKey, 1.0);

    scale = std::isfinite (scale) ? juce::jlimit ((double) minimumWidth / designWidth, (double) maximumWidth / designWidth, scale) : 1.0;

    setResizable (true, true);
    const auto width = fittedWidth (widthForScale (scale));
    setSize (width, heightForWidth (width, designHeight()));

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

void WrappedZVXEditor::constrainToDesignHeight()
{
    const auto height = designHeight();
    constrainer.setFixedAspectRatio ((double) designWidth / (double) height);
    constrainer.setSizeLimits (minimumWidth, heightForWidth (minimumWidth, height), maximumWidth,
                               heightForWidth (maximumWidth, height));
}

int WrappedZVXEditor::fittedWidth (int width) const
{
    return juce::jlimit (minimumWidth, maximumWidth, juce::jmin (width, constrainer.widestFittingWidth()));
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

            safeThis->constrainToDesignHeight();

            // The width stays, unless the taller panel would no longer fit the display.
            const auto width = safeThis->fittedWidth (safeThis->getWidth());
            safeThis->setSize (width, heightForWidth (width, safeThis->designHeight()));
            safeThis->resized();
        });
}
