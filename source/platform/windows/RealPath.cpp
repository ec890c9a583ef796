#include "platform/RealPath.h"

#include "platform/windows/WideText.h"

#include <windows.h>

#include <optional>

namespace
{
bool isSeparator (char c)
{
    return c == '\\' || c == '/';
}

// The length of the root of an absolute path: "C:\" or the "\\" that starts a network
// path; 0 for a relative path.
std::string::size_type rootLength (const std::string& path)
{
    if (path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':' && isSeparator (path[2]))
        return 3;

    if (path.size() >= 2 && isSeparator (path[0]) && isSeparator (path[1]))
        return 2;

    return 0;
}

// The final path of what the path leads to, every link followed; the system gives it with a
// "\\?\" (or "\\?\UNC\") prefix, which is taken off again.
std::string resolveExisting (const std::string& path)
{
    const auto file = CreateFileW (WideText::fromUtf8 (path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);

    if (file == INVALID_HANDLE_VALUE)
        return {};

    constexpr DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    std::wstring text (GetFinalPathNameByHandleW (file, nullptr, 0, flags), L'\0');
    const auto length = text.empty() ? 0 : GetFinalPathNameByHandleW (file, text.data(), (DWORD) text.size(), flags);
    CloseHandle (file);

    if (length == 0 || length >= text.size())
        return {};

    text.resize (length);

    if (text.compare (0, 8, L"\\\\?\\UNC\\") == 0)
        text = L"\\\\" + text.substr (8);
    else if (text.compare (0, 4, L"\\\\?\\") == 0)
        text = text.substr (4);

    return WideText::toUtf8 (text);
}

// Whether the path names something, a link included, without following it. Nothing when
// that cannot be told.
std::optional<bool> exists (const std::string& path)
{
    if (GetFileAttributesW (WideText::fromUtf8 (path).c_str()) != INVALID_FILE_ATTRIBUTES)
        return true;

    const auto error = GetLastError();

    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return false;

    return std::nullopt;
}
} // namespace

std::string RealPath::resolve (const std::string& path)
{
    const auto root = rootLength (path);

    if (root == 0)
        return {};

    // Walk up to the deepest step that exists. A step that exists only as a link (a broken
    // one) is not missing: where it leads is unknown, so the path is not resolved.
    std::string existing = path, missing;

    for (;;)
    {
        const auto found = exists (existing);

        if (! found)
            return {};

        if (*found)
            break;

        const auto separator = existing.find_last_of ("\\/");

        if (existing.size() <= root || separator == std::string::npos || separator + 1 < root)
            return {};

        auto step = existing.substr (separator + 1);

        if (step == "..")
            return {};

        if (! step.empty() && step != ".")
            missing = missing.empty() ? step : step + "\\" + missing;

        existing = separator + 1 == root ? existing.substr (0, root) : existing.substr (0, separator);
    }

    auto resolved = resolveExisting (existing);

    if (resolved.empty() || missing.empty())
        return resolved;

    return (isSeparator (resolved.back()) ? resolved : resolved + "\\") + missing;
}

bool RealPath::isInside (const std::string& path, const std::string& folder)
{
    const auto resolvedFolder = resolve (folder);
    const auto resolvedPath = resolve (path);

    if (resolvedFolder.empty() || resolvedPath.empty())
        return false;

    const auto prefix = isSeparator (resolvedFolder.back()) ? resolvedFolder : resolvedFolder + "\\";
    return resolvedPath.size() > prefix.size() && resolvedPath.compare (0, prefix.size(), prefix) == 0;
}

bool RealPath::isRegularFile (const std::string& path)
{
    const auto attributes = GetFileAttributesW (WideText::fromUtf8 (path).c_str());

    return attributes != INVALID_FILE_ATTRIBUTES
           && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
}
