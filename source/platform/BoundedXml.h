#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// XML documents from outside (preset files, project blobs) become a juce::XmlElement only
// through here. JUCE's own parser recurses once per element, can loop for ever on a
// processing instruction followed by text and reads past its buffer on malformed UTF-8, so
// these documents go to expat instead, a conforming parser built for hostile input, and the
// elements are built from its callbacks without recursion. On top of XML's own rules a
// document is refused when it is larger, nests deeper or gives an element more attributes
// than the bounds below, or when it has a document type declaration (which none of ours
// has, and which is where entity expansion lives). Character data is not kept: the
// documents read here carry everything in elements and attributes.
class BoundedXml
{
public:
    // The state tree nests three deep.
    static constexpr int maxNesting = 32;

    // The state tree's root has fewer than a hundred properties.
    static constexpr int maxAttributes = 256;

    // Far more than any project or preset of ours.
    static constexpr size_t maxTextBytes = 16 * 1024 * 1024;

    // The document element, or nullptr when the text is refused or is not well-formed XML.
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    // The same for bytes read from outside, made into text first by TextFromBytes (so
    // invalid UTF-8 never reaches a parser, and the text ends at the first zero byte).
    static std::unique_ptr<juce::XmlElement> parse (const void* bytes, size_t size);

    // The same for documents that JUCE's writer made (our project blobs and presets). It
    // writes every character outside printable ASCII as a character reference, also the
    // ones XML 1.0 cannot hold (control characters in a unit's texts, kept by earlier
    // versions): those references are read as U+FFFD, so that one such text does not lose
    // the whole document.
    static std::unique_ptr<juce::XmlElement> parseWrittenByJuce (const void* bytes, size_t size);
};
