/*
 * Builds the hostile inputs that the host tests feed to the plug-ins. binaryXml wraps XML text in
 * the binary state form: the magic number, a length, the text and a zero byte. withWrapperSection
 * appends a VST3 wrapper trailer that claims a chosen size. The three public functions return
 * named cases, each saying whether the plug-in should take it.
 */
#include "HostileInputs.h"

#include <cstdint>

namespace
{
std::vector<char> binaryXml (const std::string& text)
{
    // The length counts the terminating zero pushed at the end, so "<A/>" gives 5.
    const auto length = (uint32_t) text.size() + 1;
    std::vector<char> blob { 0x56, 0x43, 0x32, 0x21 };

    // The length is written little-endian, lowest byte first: 5 becomes 05 00 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        blob.push_back ((char) ((length >> shift) & 0xff));

    blob.insert (blob.end(), text.begin(), text.end());
    blob.push_back (0);
    return blob;
}

const std::string attack100 = "<PARAM id=\"0\" value=\"100\"/>";

std::vector<char> withWrapperSection (std::vector<char> state, uint64_t claimedSize)
{
    // This is the zero int64 that opens the section; no data follows it, so any nonzero
    // claimedSize lies.
    state.insert (state.end(), 8, 0);

    // claimedSize is written as a little-endian int64, lowest byte first.
    for (int shift = 0; shift < 64; shift += 8)
        state.push_back ((char) ((claimedSize >> shift) & 0xff));

    const std::string magic = "JUCEPrivateData";
    state.insert (state.end(), magic.begin(), magic.end());
    return state;
}
} // namespace

std::vector<HostileState> hostileStates()
{
    std::string nested;

    // 30000 openings followed by 30000 closings give a document nested 30000 levels deep.
    for (int i = 0; i < 30000; ++i)
        nested += "<a>";

    for (int i = 0; i < 30000; ++i)
        nested += "</a>";

    return {
        { "30000 nested elements", binaryXml ("<ZENTRA>" + attack100 + nested + "</ZENTRA>"), false },
        { "invalid UTF-8 at the end", binaryXml ("<ZENTRA>" + attack100 + "\xff"), false },
        { "a root element in other letter case", binaryXml ("<zentra>" + attack100 + "</zentra>"), false },
        { "a processing instruction followed by text", binaryXml ("<ZENTRA><?x?>a" + attack100 + "</ZENTRA>"), true },
    };
}

std::vector<HostileState> vst3FramedStates()
{
    const auto project = binaryXml ("<ZENTRA>" + attack100 + "</ZENTRA>");
    auto sizeAndMagicOnly = withWrapperSection ({}, 0x7fffffff);
    // Dropping the leading eight zero bytes leaves only the size and the magic, 8 + 15 = 23 bytes.
    sizeAndMagicOnly.erase (sizeAndMagicOnly.begin(), sizeAndMagicOnly.begin() + 8);

    return {
        { "a size of 2 GiB and the magic, 23 bytes in all", sizeAndMagicOnly, false },
        { "a project and a section claiming 1 MiB", withWrapperSection (project, 1 << 20), false },
        { "a project and a section claiming 4.25 GiB", withWrapperSection (project, 0x110000000), false },
        { "a project and an empty section", withWrapperSection (project, 0), true },
    };
}

std::vector<std::string> hostileReports()
{
    return {
        R"({"knobs":[[100,0,0,0,0]], "comp":'"',"x":)" + std::string (60000, '['),
        R"({"knobs":[[18446744073709551717,0,0,0,0]], "comp":[1,2]})",
    };
}
