#pragma once

#include <string>

// Conversions between the system's UTF-16 text and the UTF-8 text the rest of the code keeps
// paths in. Text that cannot be converted gives an empty result.
class WideText
{
public:
    static std::wstring fromUtf8 (const std::string& text);

    static std::string toUtf8 (const std::wstring& text);
};
