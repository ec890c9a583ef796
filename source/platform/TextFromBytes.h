#pragma once

#include <juce_core/juce_core.h>

// Text read from outside: the network, project blobs, preset files. JUCE's UTF-8 decoder
// reads past its buffer when the bytes are malformed, so only valid UTF-8 goes through it;
// anything else is taken as 8-bit text, one character per byte. The text ends at the first
// zero byte.
class TextFromBytes
{
public:
    static juce::String decode (const char* bytes, size_t size);
};
