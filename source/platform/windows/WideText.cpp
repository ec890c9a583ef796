/*
 * Converts between UTF-8 and UTF-16 with the two-pass Windows calls: the first pass only measures,
 * and the second fills a string of exactly that size.
 */
#include "platform/windows/WideText.h"

#include <windows.h>

std::wstring WideText::fromUtf8 (const std::string& text)
{
    if (text.empty())
        return {};

    // The length is passed explicitly, so no terminator is counted, and MB_ERR_INVALID_CHARS makes
    // malformed UTF-8 fail the call, which gives an empty result.
    const auto length = MultiByteToWideChar (CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), (int) text.size(), nullptr, 0);

    if (length <= 0)
        return {};

    std::wstring wide ((size_t) length, L'\0');
    MultiByteToWideChar (CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), (int) text.size(), wide.data(), length);
    return wide;
}

std::string WideText::toUtf8 (const std::wstring& text)
{
    if (text.empty())
        return {};

    // WC_ERR_INVALID_CHARS likewise makes an unpaired surrogate fail the call.
    const auto length = WideCharToMultiByte (CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), (int) text.size(), nullptr, 0, nullptr, nullptr);

    if (length <= 0)
        return {};

    std::string narrow ((size_t) length, '\0');
    WideCharToMultiByte (CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), (int) text.size(), narrow.data(), length, nullptr, nullptr);
    return narrow;
}
