/*
 * Resolves absolute paths even when their last steps do not exist yet. The deepest existing
 * ancestor goes through realpath, and the missing steps are put back behind it. isInside compares
 * two resolved paths by prefix, and isRegularFile checks the name itself without following a link.
 */
#include "platform/RealPath.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace
{
std::string resolveExisting (const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath (path.c_str(), resolved) != nullptr ? std::string (resolved) : std::string();
}
} // namespace

std::string RealPath::resolve (const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return {};

    // Walk up to the deepest step that exists. A step that exists only as a link (a broken
    // one) is not missing: where it leads is unknown, so the path is not resolved.
    std::string existing = path, missing;

    for (;;)
    {
        struct stat info {};

        if (lstat (existing.c_str(), &info) == 0)
            break;

        // Any error other than a missing step, such as no permission, leaves the path unresolved.
        if (errno != ENOENT)
            return {};

        const auto slash = existing.find_last_of ('/');
        auto step = existing.substr (slash + 1);

        // A missing ".." cannot be worked out without knowing the folder it would leave, so the
        // path is refused.
        if (step == "..")
            return {};

        if (! step.empty() && step != ".")
            missing = missing.empty() ? step : step + "/" + missing;

        // For "/a/b/c" with only "/a" present, missing becomes "b/c" and existing becomes "/a".
        existing = slash == 0 ? "/" : existing.substr (0, slash);
    }

    auto resolved = resolveExisting (existing);

    if (resolved.empty() || missing.empty())
        return resolved;

    // The root gives "/b/c" rather than "//b/c".
    return (resolved == "/" ? "" : resolved) + "/" + missing;
}

bool RealPath::isInside (const std::string& path, const std::string& folder)
{
    const auto resolvedFolder = resolve (folder);
    const auto resolvedPath = resolve (path);

    if (resolvedFolder.empty() || resolvedPath.empty())
        return false;

    const auto prefix = resolvedFolder == "/" ? resolvedFolder : resolvedFolder + "/";
    // Strictly longer than the prefix, so the folder itself does not count as inside itself.
    return resolvedPath.size() > prefix.size() && resolvedPath.compare (0, prefix.size(), prefix) == 0;
}

bool RealPath::isRegularFile (const std::string& path)
{
    struct stat info {};
    return lstat (path.c_str(), &info) == 0 && S_ISREG (info.st_mode);
}
