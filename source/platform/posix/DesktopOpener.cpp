#include "platform/DesktopOpener.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
constexpr const char* openerName = "xdg-open";

// Only absolute PATH entries count: an empty or relative entry would make the program that
// runs depend on the host's working folder.
std::string findOnPath (const std::string& program)
{
    const char* path = std::getenv ("PATH");
    const std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    std::string::size_type start = 0;

    while (start <= folders.size())
    {
        const auto end = std::min (folders.find (':', start), folders.size());
        const auto folder = folders.substr (start, end - start);
        start = end + 1;

        if (folder.empty() || folder[0] != '/')
            continue;

        const auto candidate = folder + "/" + program;
        struct stat info {};

        if (stat (candidate.c_str(), &info) == 0 && S_ISREG (info.st_mode) && access (candidate.c_str(), X_OK) == 0)
            return candidate;
    }

    return {};
}
} // namespace

bool DesktopOpener::open (const juce::String& targetText)
{
    const auto target = targetText.toStdString();

    if (target.empty() || target[0] == '-')
        return false;

    const auto program = findOnPath (openerName);

    if (program.empty())
        return false;

    // Everything the children need is made before fork: in a host with many threads a child
    // may only make async-signal-safe calls until it runs the opener.
    char* const arguments[] = { const_cast<char*> (openerName), const_cast<char*> (target.c_str()), nullptr };
    rlimit openFiles {};
    const auto maxDescriptor = getrlimit (RLIMIT_NOFILE, &openFiles) == 0 && openFiles.rlim_cur != RLIM_INFINITY
                                   ? (int) openFiles.rlim_cur
                                   : 4096;

    const auto child = fork();

    if (child < 0)
        return false;

    // The first child starts the opener in a session of its own and leaves at once, so the
    // opener is not a child of the host: it leaves no zombie behind and outlives the host.
    // The opener and whatever it starts get none of the host's sockets or files.
    if (child == 0)
    {
        setsid();

        if (fork() == 0)
        {
            if (close_range (3, ~0u, 0) != 0)
                for (int descriptor = 3; descriptor < maxDescriptor; ++descriptor)
                    close (descriptor);

            execve (program.c_str(), arguments, environ);
            _exit (127);
        }

        _exit (0);
    }

    while (waitpid (child, nullptr, 0) < 0 && errno == EINTR)
    {
    }

    return true;
}
