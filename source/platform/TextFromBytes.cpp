/*
 * Decodes bytes up to the first zero byte as UTF-8 when they are valid UTF-8, and otherwise as one
 * character per byte.
 */
#include "platform/TextFromBytes.h"

#include <cstring>
#include <vector>

juce::String TextFromBytes::decode (const char* bytes, size_t size)
{
    if (bytes == nullptr || size == 0)
        return {};

    const auto* end = static_cast<const char*> (std::memchr (bytes, 0, size));
    // The length is capped at INT_MAX because the JUCE calls take int lengths.
    const auto length = (int) juce::jmin<size_t> (end != nullptr ? (size_t) (end - bytes) : size,
                                                 (size_t) std::numeric_limits<int>::max());

    if (juce::CharPointer_UTF8::isValidString (bytes, length))
        return juce::String::fromUTF8 (bytes, length);

    // The extra slot stays zero and ends the UTF-32 text.
    std::vector<juce::juce_wchar> characters ((size_t) length + 1, 0);

    for (int i = 0; i < length; ++i)
        characters[(size_t) i] = (juce::juce_wchar) (unsigned char) bytes[i];

    return juce::String (juce::CharPointer_UTF32 (characters.data()));
}
