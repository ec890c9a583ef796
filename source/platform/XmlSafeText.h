#pragma once

#include <juce_core/juce_core.h>

// Texts from the unit (its serial, its discovery answers, its reports) end up in the state
// tree and so in every project the host saves. XML 1.0 cannot hold every character (most
// control characters, U+FFFE, U+FFFF): a project holding one is no longer well-formed and
// does not load again. Such characters are replaced by U+FFFD where the texts enter, and the
// texts are cut to a length.
class XmlSafeText
{
public:
    static bool canHold (juce::juce_wchar character);

    // The text with every character XML 1.0 cannot hold replaced, cut after maxCharacters.
    static juce::String clean (const juce::String& text, int maxCharacters);
};
