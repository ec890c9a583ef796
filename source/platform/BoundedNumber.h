#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Numbers written as text by outside files (preset and project attributes) are read here and
// never by JUCE's own conversions, which gather an exponent's digits in an int and overflow on
// a long run of them.
class BoundedNumber
{
public:
    // The decimal number at the start of the text (blanks before it skipped), 0 when the text
    // does not start with one, as JUCE reads it; nothing when the number is not finite, lies
    // beyond a double's range, or the text is longer than any number this system writes.
    static std::optional<double> read (const juce::String& text);

    static constexpr int maxCharacters = 64;
};
