#pragma once

#include <string>

// Paths as the file system resolves them, for code that must keep to one folder: a name
// that looks as if it lies inside may lead elsewhere through a symbolic link on the way.
class RealPath
{
public:
    // The absolute path with every symbolic link and "." or ".." step resolved as far as the
    // path exists; the steps that do not exist yet follow as they are. Empty when the path
    // cannot be resolved: a relative path, a broken link or a loop on the way, a step that
    // cannot be read, or a ".." among the missing steps.
    static std::string resolve (const std::string& path);

    // Whether the path, resolved, lies below the folder, resolved (not the folder itself).
    static bool isInside (const std::string& path, const std::string& folder);

    // Whether the path names a regular file itself: not a link, a folder, a device or a pipe.
    static bool isRegularFile (const std::string& path);
};
