#include "platform/XmlSafeText.h"
#include "platform/BoundedXml.h"

#include <gtest/gtest.h>

namespace
{
juce::String fromUtf32 (std::u32string text)
{
    return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::juce_wchar*> (text.c_str())));
}
} // namespace

TEST (XmlSafeTextTest, ReplacesWhatXmlCannotHoldAndCutsTheText)
{
    struct Case
    {
        const char* name;
        std::u32string text;
        int maxCharacters;
        std::u32string expected;
    };

    const Case cases[] = {
        { "a plain serial", U"ZX26000001", 64, U"ZX26000001" },
        { "the blanks XML holds", U"a\tb\nc\rd", 64, U"a\tb\nc\rd" },
        { "control characters and escape",
            U"ZX26\x01"
            U"00001\x1b[0m\x7f",
            64,
            U"ZX26\xfffd"
            U"00001\xfffd[0m\x7f" },
        { "the two non-characters at the end of the first plane",
            U"a\xfffe"
            U"b\xffff",
            64,
            U"a\xfffd"
            U"b\xfffd" },
        { "characters beyond the first plane", U"\x1f39b", 64, U"\x1f39b" },
        { "a text longer than its bound", U"ZX26000001", 4, U"ZX26" },
        { "a replaced character within the bound", U"\x01\x02\x03", 2, U"\xfffd\xfffd" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (XmlSafeText::clean (fromUtf32 (c.text), c.maxCharacters), fromUtf32 (c.expected));
    }
}

// What comes out of the cleaning survives JUCE's writer and the bounded reader, whatever
// went in.
TEST (XmlSafeTextTest, EveryCleanedTextReadsBackFromAWrittenDocument)
{
    std::u32string everything;

    for (char32_t c = 1; c < 0x11000; ++c)
        everything += c;

    juce::XmlElement root ("ZENTRA");
    const auto cleaned = XmlSafeText::clean (fromUtf32 (everything), 0x20000);
    root.setAttribute ("SERIAL", cleaned);

    const auto read = BoundedXml::parse (root.toString());
    ASSERT_NE (read, nullptr);
    EXPECT_EQ (read->getStringAttribute ("SERIAL"), cleaned);
}

// A project or preset that an earlier version wrote with a control character in a unit's
// text: JUCE wrote it as a character reference that XML 1.0 does not allow. Read as JUCE
// wrote it, only that character is lost; the strict reader refuses the document.
TEST (XmlSafeTextTest, ADocumentJuceWroteWithAControlCharacterKeepsEverythingElse)
{
    juce::XmlElement root ("ZENTRA");
    root.setAttribute ("SERIAL",
        "ZX26\x01"
        "00001");
    root.setAttribute ("UDP_JSON_DATA_KNOBS",
        "\x1b"
        "[1m");
    root.createNewChildElement ("PARAM")->setAttribute ("value", 42);
    const auto text = root.toString();
    ASSERT_TRUE (text.contains ("&#1;")) << text;

    EXPECT_EQ (BoundedXml::parse (text), nullptr);

    const auto read = BoundedXml::parseWrittenByJuce (text.toRawUTF8(), text.getNumBytesAsUTF8());
    ASSERT_NE (read, nullptr);
    EXPECT_EQ (read->getStringAttribute ("SERIAL"),
        fromUtf32 (U"ZX26\xfffd"
                   U"00001"));
    EXPECT_EQ (read->getStringAttribute ("UDP_JSON_DATA_KNOBS"), fromUtf32 (U"\xfffd[1m"));
    EXPECT_EQ (read->getChildByName ("PARAM")->getIntAttribute ("value"), 42);

    // References XML allows stay as they are; broken ones are left for the parser to refuse.
    const std::string allowed = "<a b=\"&#233;&#x1F39B;&#9;&#65533;\"/>";
    const auto kept = BoundedXml::parseWrittenByJuce (allowed.data(), allowed.size());
    ASSERT_NE (kept, nullptr);
    EXPECT_EQ (kept->getStringAttribute ("b"), fromUtf32 (U"\xe9\x1f39b\t\xfffd"));

    // An overlong zero passes JUCE's check of UTF-8 but not its conversions, nor expat.
    for (const std::string broken : { "<a b=\"&#1\"/>", "<a b=\"&#;\"/>", "<a b=\"&#x;\"/>", "<a b=\"\xc0\x80\x1f\x1f\x1f\"/>" })
        EXPECT_EQ (BoundedXml::parseWrittenByJuce (broken.data(), broken.size()), nullptr) << broken;

    for (const std::string outOfRange :
        { "<a b=\"&#99999999999999999999;\"/>", "<a b=\"&#x110000;\"/>", "<a b=\"&#xD800;\"/>", "<a>&#0;</a>" })
        EXPECT_NE (BoundedXml::parseWrittenByJuce (outOfRange.data(), outOfRange.size()), nullptr) << outOfRange;
}
