/*
 * canHold checks a character against the ranges XML 1.0 allows, and clean copies a text through
 * it, swapping refused characters for U+FFFD and cutting the text at a length.
 */
#include "platform/XmlSafeText.h"

#include <vector>

bool XmlSafeText::canHold (juce::juce_wchar character)
{
    const auto c = (juce::uint32)character;

    return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd)
        || (c >= 0x10000 && c <= 0x10ffff);
}

juce::String XmlSafeText::clean (const juce::String& text, int maxCharacters)
{
    std::vector<juce::juce_wchar> characters;
    auto changed = false;

    for (auto pointer = text.getCharPointer(); !pointer.isEmpty(); ++pointer)
    {
        // With maxCharacters 3, "abcd" stops here before the d and gives "abc".
        if ((int)characters.size() == maxCharacters)
        {
            changed = true;
            break;
        }

        const auto character = *pointer;
        changed = changed || !canHold (character);
        characters.push_back (canHold (character) ? character : (juce::juce_wchar)0xfffd);
    }

    // A text that needed no change is returned as it is, without a copy.
    if (!changed)
        return text;

    characters.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (characters.data()));
}
