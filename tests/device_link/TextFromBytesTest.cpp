#include "platform/TextFromBytes.h"

#include <gtest/gtest.h>

TEST (TextFromBytesTest, DecodesValidUtf8AndTakesAnythingElseByteForByte)
{
    struct Case
    {
        std::string bytes;
        juce::String expected;
    };

    const Case cases[] = {
        { "ZENTRA:123", "ZENTRA:123" },
        { "Gr\xc3\xbc\xc3\x9f" "e", juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f" "e")) },
        // a multi-byte sequence cut off at the end of the buffer
        { "ab\xe2\x82", juce::String::charToString ('a') + "b" + juce::String::charToString (0xe2) + juce::String::charToString (0x82) },
        // a byte-order mark does not switch the decoding to UTF-16
        { "\xff\xfe" "x", juce::String::charToString (0xff) + juce::String::charToString (0xfe) + "x" },
        { std::string ("head\0tail", 9), "head" },
        { "", "" },
    };

    for (const auto& testCase : cases)
        EXPECT_EQ (TextFromBytes::decode (testCase.bytes.data(), testCase.bytes.size()), testCase.expected)
            << testCase.bytes;

    EXPECT_EQ (TextFromBytes::decode (nullptr, 10), "");
}

TEST (TextFromBytesTest, RandomBytesNeverReadPastTheBuffer)
{
    juce::Random random (42);

    for (int round = 0; round < 2000; ++round)
    {
        const auto size = (size_t) random.nextInt (64) + 1;
        // Exactly sized heap blocks, so a read past the end lands outside the allocation.
        auto bytes = std::make_unique<char[]> (size);

        for (size_t i = 0; i < size; ++i)
            bytes[i] = (char) (0x80 | random.nextInt (0x80));

        EXPECT_LE ((size_t) TextFromBytes::decode (bytes.get(), size).length(), size);
    }
}
