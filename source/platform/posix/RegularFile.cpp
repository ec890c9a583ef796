#include "platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<std::string> RegularFile::read (const std::string& path, size_t maxBytes)
{
    // Asked before opening, so that no device is opened at all; asked again of the open
    // descriptor, which is what is read, in case the name was changed in between.
    struct stat info {};

    if (::stat (path.c_str(), &info) != 0 || ! S_ISREG (info.st_mode))
        return std::nullopt;

    const int descriptor = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (descriptor < 0)
        return std::nullopt;

    std::optional<std::string> content;

    if (::fstat (descriptor, &info) == 0 && S_ISREG (info.st_mode))
    {
        content.emplace();
        char buffer[65536];

        for (;;)
        {
            // One byte more than allowed tells a file that is too large.
            const auto wanted = std::min (sizeof (buffer), maxBytes + 1 - content->size());
            const auto count = ::read (descriptor, buffer, wanted);

            if (count < 0 && errno == EINTR)
                continue;

            if (count < 0)
            {
                content.reset();
                break;
            }

            if (count == 0)
                break;

            content->append (buffer, (size_t) count);

            if (content->size() > maxBytes)
            {
                content.reset();
                break;
            }
        }
    }

    ::close (descriptor);
    return content;
}

bool RegularFile::append (const std::string& path, const std::string& bytes)
{
    // As for reading: asked of the name before opening, so that no device is opened at all, and
    // of the open descriptor, in case the name was changed in between.
    struct stat info {};

    if (::stat (path.c_str(), &info) == 0 ? ! S_ISREG (info.st_mode) : errno != ENOENT)
        return false;

    const int descriptor = ::open (path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);

    if (descriptor < 0)
        return false;

    auto written = false;

    if (::fstat (descriptor, &info) == 0 && S_ISREG (info.st_mode))
    {
        // One write, so that the bytes land in one piece behind whatever other processes
        // appended; a second write could land behind theirs.
        ssize_t count;

        do
            count = ::write (descriptor, bytes.data(), bytes.size());
        while (count < 0 && errno == EINTR);

        written = count == (ssize_t) bytes.size();

        // The descriptor stands at the end of what the short write got into the file.
        if (count > 0 && ! written)
            if (const auto end = ::lseek (descriptor, 0, SEEK_CUR); end >= count)
                (void) ::ftruncate (descriptor, end - count);
    }

    ::close (descriptor);
    return written;
}
