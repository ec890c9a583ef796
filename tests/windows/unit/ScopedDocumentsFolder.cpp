/*
 * Redirects the current user's Documents folder while a ScopedDocumentsFolder lives, by rewriting
 * the Personal value under User Shell Folders in HKEY_CURRENT_USER. The constructor first records
 * the raw registry value, creates the target directory, then writes the new path. The destructor
 * writes the recorded value back, or deletes the value if none existed before.
 */
#include "support/ScopedDocumentsFolder.h"

#include "platform/windows/WideText.h"

#include <windows.h>

#include <optional>

namespace
{
const wchar_t* const shellFoldersKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
const wchar_t* const documentsValue = L"Personal";

// nullopt deletes the value; the written size in bytes includes the terminating wide zero. If the
// key cannot be opened, nothing changes and no error is reported.
void setDocumentsFolder (const std::optional<std::wstring>& path)
{
    HKEY key {};

    if (RegCreateKeyExW (HKEY_CURRENT_USER, shellFoldersKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;

    if (path.has_value())
        RegSetValueExW (key, documentsValue, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*> (path->c_str()),
                        (DWORD) ((path->size() + 1) * sizeof (wchar_t)));
    else
        RegDeleteValueW (key, documentsValue);

    RegCloseKey (key);
}

// The folder as the registry holds it, its variables unexpanded.
std::optional<std::wstring> documentsFolder()
{
    DWORD size = 0;

    // The first call only measures: size comes back in bytes, terminator included, hence the
    // division by sizeof (wchar_t) and the trim at the first zero afterwards.
    if (RegGetValueW (HKEY_CURRENT_USER, shellFoldersKey, documentsValue, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                      nullptr, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;

    std::wstring path (size / sizeof (wchar_t), L'\0');

    if (RegGetValueW (HKEY_CURRENT_USER, shellFoldersKey, documentsValue, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                      nullptr, path.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;

    path.resize (wcslen (path.c_str()));
    return path;
}
} // namespace

struct ScopedDocumentsFolder::Previous
{
    std::optional<std::wstring> path;
};

ScopedDocumentsFolder::ScopedDocumentsFolder (const std::string& path) :
    previous (std::make_unique<Previous> (Previous { documentsFolder() }))
{
    // The system names no documents folder that does not exist.
    const auto widePath = WideText::fromUtf8 (path);
    CreateDirectoryW (widePath.c_str(), nullptr);
    setDocumentsFolder (widePath);
}

ScopedDocumentsFolder::~ScopedDocumentsFolder()
{
    setDocumentsFolder (previous->path);
}
