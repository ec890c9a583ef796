/*
 * Leading blanks are dropped and a plus sign is skipped before std::from_chars reads the number,
 * which stops at the first character that cannot continue it, so "12 dB" gives 12.
 */
#include "platform/BoundedNumber.h"

#include <charconv>
#include <cmath>
#include <string>

std::optional<double> BoundedNumber::read (const juce::String& text)
{
    const auto trimmed = text.trimStart();

    if (trimmed.length() > maxCharacters)
        return std::nullopt;

    const auto utf8 = trimmed.toStdString();
    const char* begin = utf8.data();
    const char* end = begin + utf8.size();

    // from_chars takes no plus sign; JUCE's reading does.
    if (begin != end && *begin == '+')
        ++begin;

    double value = 0.0;
    const auto error = std::from_chars (begin, end, value).ec;

    // A text with no number at all, such as "dB", reads as 0.
    if (error == std::errc::invalid_argument)
        return 0.0;

    if (error != std::errc() || ! std::isfinite (value))
        return std::nullopt;

    return value;
}
