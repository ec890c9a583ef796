#include "platform/UserFolders.h"

#include "platform/RegularFile.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace
{
// The absolute path with its empty, "." and ".." steps worked out, ".." at the root staying at
// the root as the system has it. Without this, a path with more ".." steps than folders would
// become a relative one in juce::File, that is, one below the host's working folder.
std::string withoutDotSteps (const std::string& path)
{
    std::vector<std::string> steps;
    std::istringstream stream (path);
    std::string step;

    while (std::getline (stream, step, '/'))
    {
        if (step == "..")
        {
            if (! steps.empty())
                steps.pop_back();
        }
        else if (! step.empty() && step != ".")
        {
            steps.push_back (step);
        }
    }

    std::string result;

    for (const auto& kept : steps)
        result += "/" + kept;

    return result.empty() ? "/" : result;
}

// A path from outside counts only when it is absolute.
std::string absolutePath (const char* path)
{
    return path != nullptr && path[0] == '/' ? withoutDotSteps (path) : std::string();
}

std::string homeFolder()
{
    return absolutePath (std::getenv ("HOME"));
}

// Without a home directory there is no folder at all.
std::string belowHome (const char* relativePath)
{
    const auto home = homeFolder();
    return home.empty() ? home : home + "/" + relativePath;
}

std::string xdgFolder (const char* variable, const char* fallbackBelowHome)
{
    if (auto value = absolutePath (std::getenv (variable)); ! value.empty())
        return value;

    return belowHome (fallbackBelowHome);
}

// user-dirs.dirs is a shell fragment written by xdg-user-dirs, with lines such as
// XDG_DOCUMENTS_DIR="$HOME/Documents". A value is either an absolute path or one that starts
// with $HOME/. Like the shell, the last valid assignment wins. The file is a few lines long;
// one that is not a regular file, or is far larger, is not read at all.
std::string documentsFromUserDirsFile()
{
    const auto configFolder = UserFolders::roamingAppData();

    if (configFolder.empty())
        return {};

    constexpr size_t maxBytes = 64 * 1024;
    const auto text = RegularFile::read (configFolder + "/user-dirs.dirs", maxBytes).value_or (std::string());

    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    const std::string homePrefix = "$HOME/";
    std::istringstream lines (text);
    std::string line, result;

    while (std::getline (lines, line))
    {
        const auto start = line.find_first_not_of (" \t");

        if (start == std::string::npos || line.compare (start, key.size(), key) != 0)
            continue;

        const auto valueStart = start + key.size();
        const auto valueEnd = line.find ('"', valueStart);

        if (valueEnd == std::string::npos)
            continue;

        const auto value = line.substr (valueStart, valueEnd - valueStart);

        if (value.compare (0, homePrefix.size(), homePrefix) == 0)
        {
            if (const auto home = homeFolder(); ! home.empty())
                result = withoutDotSteps (home + value.substr (homePrefix.size() - 1));
        }
        else if (! value.empty() && value[0] == '/')
        {
            result = withoutDotSteps (value);
        }
    }

    return result;
}
} // namespace

std::string UserFolders::roamingAppData()
{
    return xdgFolder ("XDG_CONFIG_HOME", ".config");
}

std::string UserFolders::localAppData()
{
    return xdgFolder ("XDG_DATA_HOME", ".local/share");
}

std::string UserFolders::documents()
{
    if (auto value = absolutePath (std::getenv ("XDG_DOCUMENTS_DIR")); ! value.empty())
        return value;

    if (auto value = documentsFromUserDirsFile(); ! value.empty())
        return value;

    return belowHome ("Documents");
}
