#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// JSON text from outside (the unit's reports) becomes a juce::var only through here.
// JUCE's parser descends once per nested array or object, lets long digit runs overflow its
// integers and takes strings in single quotes as well as double ones, so a text reaches it
// only after an iterative check that it begins with one object or array within fixed bounds:
// nesting depth, number length, strings in either quote form with their escapes. Anything
// after that first value is ignored, as JUCE's parser ignores it.
class BoundedJson
{
public:
    // A report nests three deep.
    static constexpr int maxNesting = 16;

    // The unit's reports are single datagrams of at most 64 KiB.
    static constexpr size_t maxTextBytes = 256 * 1024;

    // At most this many integer digits (int64 holds 18 without overflow), fraction digits
    // and exponent digits in a number.
    static constexpr int maxIntegerDigits = 18;
    static constexpr int maxFractionDigits = 40;
    static constexpr int maxExponentDigits = 4;

    // The object or array the text begins with, or a void var when the text is refused or
    // does not parse.
    static juce::var parse (const juce::String& text);

    // True when the text begins with one complete object or array that keeps the bounds.
    static bool isWithinBounds (const juce::String& text);

    // A value of a parsed text that stands in a number's place, as a number. A string there
    // is read as BoundedNumber reads it (JUCE's own conversion of a string overflows an int on
    // a long exponent or digit run): nothing when it is no finite number. Any other value
    // converts as juce::var converts it.
    static std::optional<double> number (const juce::var& value);

    // A value that stands in a flag's place: a string is set when it reads as a number other
    // than 0 (as number() reads it); any other value as juce::var takes it.
    static bool flag (const juce::var& value);
};
