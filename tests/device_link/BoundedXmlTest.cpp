/*
 * Tests BoundedXml::parse against JUCE's own writer and against a table of documents that must be
 * accepted or refused. Well-formed text within fixed limits on nesting, attribute count and size
 * yields an element, and anything else yields null. The byte overload is checked on its own for
 * bytes that are not UTF-8, a zero byte that ends the text, and a null pointer. A wide flat
 * document checks that the order of the children survives the parse.
 */
#include "platform/BoundedXml.h"

#include <gtest/gtest.h>

namespace
{
// Nests levels <a> elements, so 2 gives "<a><a></a></a>", to hit the nesting limit exactly.
std::string nested (int levels)
{
    std::string text;

    for (int i = 0; i < levels; ++i)
        text += "<a>";

    for (int i = 0; i < levels; ++i)
        text += "</a>";

    return text;
}

// One self-closing element with count empty attributes named x0, x1 and so on, so withAttributes
// (2) is <a x0="" x1=""/>.
std::string withAttributes (int count)
{
    std::string text = "<a";

    for (int i = 0; i < count; ++i)
        text += " x" + std::to_string (i) + "=\"\"";

    return text + "/>";
}
} // namespace

// Whatever JUCE writes, in either of its text formats, reads back as the same elements.
TEST (BoundedXmlTest, ReadsBackWhatJuceWrites)
{
    juce::XmlElement root ("ZENTRA");
    // The value mixes markup characters, both kinds of quote and multi-byte UTF-8, so escaping on
    // write and decoding on read both matter.
    root.setAttribute ("presetName", juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 <&> \"quoted\" 'single' \xf0\x9f\x8e\x9b")));
    root.setAttribute ("lines", "one\ntwo\r\nthree\tfour");
    root.setAttribute ("DUAL_MONO", 1);

    for (int id = 0; id < 3; ++id)
    {
        auto* parameter = root.createNewChildElement ("PARAM");
        parameter->setAttribute ("id", id);
        parameter->setAttribute ("value", 12.5 * id);
        parameter->createNewChildElement ("MANUAL_OVERRIDE")->setAttribute ("MANUAL_OVERRIDE", id == 1);
    }

    root.createNewChildElement ("DEVICE_IP_LIST");

    // Both the default indented format and the single-line one must read back as an equivalent
    // tree.
    for (const auto& format : { juce::XmlElement::TextFormat(), juce::XmlElement::TextFormat().singleLine() })
    {
        const auto parsed = BoundedXml::parse (root.toString (format));
        ASSERT_NE (parsed, nullptr);
        EXPECT_TRUE (parsed->isEquivalentTo (&root, false)) << parsed->toString();
    }
}

TEST (BoundedXmlTest, TakesWellFormedDocumentsWithinTheBoundsAndNothingElse)
{
    // The refused cases cover entity declarations and a bare DOCTYPE, undeclared entities,
    // character references to zero or to a surrogate, a second root, unclosed tags, tags whose
    // case differs, duplicate or unquoted attributes, a space before the name, and text with no
    // element.
    const std::pair<std::string, bool> cases[] = {
        { "<ZENTRA/>", true },
        { "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- c --><ZENTRA a='1'><?pi x?>text<![CDATA[<b>]]><!--c--></ZENTRA>\n<!-- end -->", true },
        { "<ZENTRA><?x?>a</ZENTRA>", true },
        { "<ZENTRA a=\"&amp;&lt;&#233;&#x1F39B;\"/>", true },
        { nested (BoundedXml::maxNesting), true },
        { nested (BoundedXml::maxNesting + 1), false },
        { withAttributes (BoundedXml::maxAttributes), true },
        { withAttributes (BoundedXml::maxAttributes + 1), false },
        { "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", false },
        { "<!DOCTYPE a><a/>", false },
        { "<a>&e;</a>", false },
        { "<a>&#0;</a>", false },
        { "<a b=\"&#xD800;\"/>", false },
        { "<a/><b/>", false },
        { "<a>", false },
        { "<a></A>", false },
        { "<a b=\"1\" b=\"2\"/>", false },
        { "<a b=1/>", false },
        { "< a/>", false },
        { "text", false },
        { "", false },
        { "<a/>" + std::string (BoundedXml::maxTextBytes, ' '), false },
    };

    for (const auto& [text, accepted] : cases)
        EXPECT_EQ (BoundedXml::parse (juce::String::fromUTF8 (text.data(), (int) text.size())) != nullptr, accepted)
            << text.substr (0, 80);
}

TEST (BoundedXmlTest, BytesThatAreNoUtf8AreReadAsEightBitText)
{
    // The 0xe9 byte on its own is not valid UTF-8, so it is expected back as one character,
    // whatever the header declares.
    const std::string bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a b=\"Caf\xe9\"/>";
    const auto parsed = BoundedXml::parse (bytes.data(), bytes.size());

    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getStringAttribute ("b"), juce::String ("Caf") + juce::String::charToString (0xe9));

    // The text ends at the first zero byte, as in a blob.
    const std::string withZero ("<a/>\0<b/>", 9);
    // The explicit length of nine keeps the zero byte and the second element in the string. Parse
    // stops at the zero and sees only "<a/>"; without that stop, the second root would be refused.
    EXPECT_NE (BoundedXml::parse (withZero.data(), withZero.size()), nullptr);
    EXPECT_EQ (BoundedXml::parse (nullptr, 0), nullptr);
}

// A document of the largest size a preset may have, made of one flat run of elements, is
// read in one pass: its children keep their order.
TEST (BoundedXmlTest, AWideDocumentKeepsTheOrderOfItsChildren)
{
    std::string text = "<ZENTRA>";
    // Each child is ten bytes, so the text is about two million bytes. The value of i cycles from
    // 0 to 9, so the first and tenth children show that order is kept.
    const int count = 200000;

    for (int i = 0; i < count; ++i)
        text += "<P i=\"" + std::to_string (i % 10) + "\"/>";

    text += "</ZENTRA>";
    const auto parsed = BoundedXml::parse (text.data(), text.size());

    ASSERT_NE (parsed, nullptr);
    ASSERT_EQ (parsed->getNumChildElements(), count);
    EXPECT_EQ (parsed->getFirstChildElement()->getIntAttribute ("i"), 0);
    EXPECT_EQ (parsed->getChildElement (9)->getIntAttribute ("i"), 9);
}
