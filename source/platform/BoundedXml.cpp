#include "platform/BoundedXml.h"

#include "platform/TextFromBytes.h"
#include "platform/XmlSafeText.h"

#include <expat.h>

#include <string>
#include <vector>

namespace
{
// The elements that are open, outermost first, each with the children it has so far. A
// child is linked into its parent when the parent closes, in one pass from the back,
// because juce::XmlElement appends by walking its whole child list.
class ElementBuilder
{
public:
    explicit ElementBuilder (XML_Parser parserToStop) : parser (parserToStop) {}

    void open (const XML_Char* name, const XML_Char** attributes)
    {
        int count = 0;

        while (attributes[2 * count] != nullptr)
            ++count;

        if ((int) openElements.size() == BoundedXml::maxNesting || count > BoundedXml::maxAttributes)
        {
            refuse();
            return;
        }

        auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));

        for (int i = 0; i < count; ++i)
            element->setAttribute (juce::Identifier (juce::String::fromUTF8 (attributes[2 * i])),
                                   juce::String::fromUTF8 (attributes[2 * i + 1]));

        openElements.push_back ({ std::move (element), {} });
    }

    // Expat still reports the end of an empty element whose start was refused.
    void close()
    {
        if (refused)
            return;

        auto finished = std::move (openElements.back());
        openElements.pop_back();

        for (auto child = finished.children.rbegin(); child != finished.children.rend(); ++child)
            finished.element->prependChildElement (child->release());

        if (openElements.empty())
            root = std::move (finished.element);
        else
            openElements.back().children.push_back (std::move (finished.element));
    }

    void refuse()
    {
        refused = true;
        XML_StopParser (parser, XML_FALSE);
    }

    std::unique_ptr<juce::XmlElement> takeRoot() { return std::move (root); }

private:
    struct OpenElement
    {
        std::unique_ptr<juce::XmlElement> element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    XML_Parser parser;
    std::vector<OpenElement> openElements;
    std::unique_ptr<juce::XmlElement> root;
    bool refused = false;
};

void XMLCALL startElement (void* builder, const XML_Char* name, const XML_Char** attributes)
{
    static_cast<ElementBuilder*> (builder)->open (name, attributes);
}

void XMLCALL endElement (void* builder, const XML_Char*)
{
    static_cast<ElementBuilder*> (builder)->close();
}

void XMLCALL refuseDocumentType (void* builder, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    static_cast<ElementBuilder*> (builder)->refuse();
}

struct ParserDeleter
{
    void operator() (XML_Parser parser) const { XML_ParserFree (parser); }
};

// Every complete numeric character reference ("&#233;", "&#x1F39B;") to a character that XML
// cannot hold becomes one to U+FFFD; everything else stays for the parser to judge.
std::string withHoldableReferences (const std::string& text)
{
    std::string result;
    result.reserve (text.size());
    size_t i = 0;

    while (i < text.size())
    {
        if (text.compare (i, 2, "&#") != 0)
        {
            result += text[i++];
            continue;
        }

        const auto hex = i + 2 < text.size() && text[i + 2] == 'x';
        const auto digitsStart = i + (hex ? 3 : 2);
        auto end = digitsStart;
        juce::uint32 value = 0;

        for (; end < text.size(); ++end)
        {
            const auto digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) text[end]);

            if (digit < 0 || (! hex && digit > 9))
                break;

            // Beyond the last character there is, the value only has to stay too large.
            value = juce::jmin<juce::uint32> (value * (hex ? 16u : 10u) + (juce::uint32) digit, 0x110000u);
        }

        if (end == digitsStart || end == text.size() || text[end] != ';')
        {
            result += text[i++];
            continue;
        }

        if (XmlSafeText::canHold ((juce::juce_wchar) value))
            result.append (text, i, end + 1 - i);
        else
            result += "&#xFFFD;";

        i = end + 1;
    }

    return result;
}

std::unique_ptr<juce::XmlElement> parseUtf8 (const char* text, size_t size)
{
    if (size > BoundedXml::maxTextBytes)
        return {};

    // The text is UTF-8 whatever its declaration says.
    const std::unique_ptr<XML_ParserStruct, ParserDeleter> parser (XML_ParserCreate ("UTF-8"));

    if (parser == nullptr)
        return {};

    ElementBuilder builder (parser.get());
    XML_SetUserData (parser.get(), &builder);
    XML_SetElementHandler (parser.get(), startElement, endElement);
    XML_SetStartDoctypeDeclHandler (parser.get(), refuseDocumentType);

    if (XML_Parse (parser.get(), text, (int) size, XML_TRUE) != XML_STATUS_OK)
        return {};

    return builder.takeRoot();
}
} // namespace

std::unique_ptr<juce::XmlElement> BoundedXml::parse (const juce::String& text)
{
    return parseUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

std::unique_ptr<juce::XmlElement> BoundedXml::parse (const void* bytes, size_t size)
{
    if (size > maxTextBytes)
        return {};

    return parse (TextFromBytes::decode (static_cast<const char*> (bytes), size));
}

std::unique_ptr<juce::XmlElement> BoundedXml::parseWrittenByJuce (const void* bytes, size_t size)
{
    if (size > maxTextBytes)
        return {};

    // The bytes go on as they are: JUCE's own UTF-8 conversions misread some sequences that
    // its validity check lets through (an overlong zero), and expat refuses those anyway.
    const auto text = TextFromBytes::decode (static_cast<const char*> (bytes), size);
    const auto utf8 = withHoldableReferences ({ text.toRawUTF8(), text.getNumBytesAsUTF8() });
    return parseUtf8 (utf8.data(), utf8.size());
}
