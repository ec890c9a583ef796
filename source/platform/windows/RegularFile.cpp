#include "platform/RegularFile.h"

#include "platform/windows/WideText.h"

#include <windows.h>

#include <algorithm>

std::optional<std::string> RegularFile::read (const std::string& path, size_t maxBytes)
{
    const auto widePath = WideText::fromUtf8 (path);

    // Asked before opening, so that no device is opened at all; asked again of the open
    // handle, which is what is read, in case the name was changed in between.
    const auto attributes = GetFileAttributesW (widePath.c_str());

    if (widePath.empty() || attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
        return std::nullopt;

    const auto file = CreateFileW (widePath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);

    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;

    std::optional<std::string> content;
    BY_HANDLE_FILE_INFORMATION information {};

    // A file on a disk, not a pipe, console or other device, and no folder.
    if (GetFileType (file) == FILE_TYPE_DISK && GetFileInformationByHandle (file, &information)
        && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    {
        content.emplace();
        char buffer[65536];

        for (;;)
        {
            // One byte more than allowed tells a file that is too large.
            const auto wanted = (DWORD) std::min (sizeof (buffer), maxBytes + 1 - content->size());
            DWORD count = 0;

            if (! ReadFile (file, buffer, wanted, &count, nullptr))
            {
                content.reset();
                break;
            }

            if (count == 0)
                break;

            content->append (buffer, count);

            if (content->size() > maxBytes)
            {
                content.reset();
                break;
            }
        }
    }

    CloseHandle (file);
    return content;
}

bool RegularFile::append (const std::string& path, const std::string& bytes)
{
    const auto widePath = WideText::fromUtf8 (path);

    // As for reading: asked of the name before opening, so that no device is opened at all, and
    // of the open handle, in case the name was changed in between.
    const auto attributes = GetFileAttributesW (widePath.c_str());

    if (widePath.empty() || bytes.size() > MAXDWORD
        || (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0))
        return false;

    const auto file = CreateFileW (widePath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);

    if (file == INVALID_HANDLE_VALUE)
        return false;

    auto written = false;
    LARGE_INTEGER start {};

    if (GetFileType (file) == FILE_TYPE_DISK && GetFileSizeEx (file, &start))
    {
        // Offsets of all ones write at the end of the file as it is at that moment, behind
        // whatever other processes appended, in one piece.
        OVERLAPPED atTheEnd {};
        atTheEnd.Offset = MAXDWORD;
        atTheEnd.OffsetHigh = MAXDWORD;
        DWORD count = 0;
        written = WriteFile (file, bytes.data(), (DWORD) bytes.size(), &count, &atTheEnd) && count == bytes.size();

        if (count > 0 && ! written && SetFilePointerEx (file, start, nullptr, FILE_BEGIN))
            SetEndOfFile (file);
    }

    CloseHandle (file);
    return written;
}
