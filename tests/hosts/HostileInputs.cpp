#include "HostileInputs.h"

#include <cstdint>

namespace
{
std::vector<char> binaryXml (const std::string& text)
{
    const auto length = (uint32_t) text.size() + 1;
    std::vector<char> blob { 0x56, 0x43, 0x32, 0x21 };

    for (int shift = 0; shift < 32; shift += 8)
        blob.push_back ((char) ((length >> shift) & 0xff));

    blob.insert (blob.end(), text.begin(), text.end());
    blob.push_back (0);
    return blob;
}

const std::string attack100 = "<PARAM id=\"0\" value=\"100\"/>";
} // namespace

std::vector<HostileState> hostileStates()
{
    std::string nested;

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

std::vector<std::string> hostileReports()
{
    return {
        R"({"knobs":[[100,0,0,0,0]], "comp":'"',"x":)" + std::string (60000, '['),
        R"({"knobs":[[18446744073709551717,0,0,0,0]], "comp":[1,2]})",
    };
}
