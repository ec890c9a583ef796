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
