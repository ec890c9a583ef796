#pragma once

#include <juce_events/juce_events.h>

#include <optional>

// The editor's settings file, Zentravox.settings, in the XML form of JUCE's properties files:
// a PROPERTIES element with one VALUE, "scaleFactor", the window width divided by the design
// width. It is read as every file of ours from outside is read: only a regular file, only up
// to a size limit, and through BoundedXml. A file that fails any of that, or holds no number
// as its scale, is replaced by one with the defaults at once and is never read again. A change
// is written 3000 ms after the last one, and when the object goes. Message thread only.
class EditorSettingsFile : private juce::Timer
{
public:
    // An empty juce::File keeps the settings for the life of the object only.
    explicit EditorSettingsFile (juce::File fileToUse);
    ~EditorSettingsFile() override;

    // Where the settings are kept; an empty juce::File when there is no place for them.
    static juce::File defaultFile();

    // The scale that the file holds, if it holds one.
    std::optional<double> getScaleFactor() const noexcept { return scaleFactor; }
    void setScaleFactor (double scale);

    // The largest file that is read; ours holds a few dozen bytes.
    static constexpr size_t maxFileBytes = 64 * 1024;

private:
    void timerCallback() override;

    // Reads the file; false when it is there but cannot be trusted.
    bool load();
    void save() const;

    const juce::File file;
    std::optional<double> scaleFactor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorSettingsFile)
};
