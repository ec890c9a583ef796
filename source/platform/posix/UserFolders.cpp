#include "platform/UserFolders.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{
std::string homeFolder()
{
    if (const char* home = std::getenv ("HOME"); home != nullptr && home[0] == '/')
        return home;

    return {};
}

// An XDG variable counts only when it holds an absolute path.
std::string absolutePathFromEnvironment (const char* variable)
{
    if (const char* value = std::getenv (variable); value != nullptr && value[0] == '/')
        return value;

    return {};
}

// Without a home directory there is no folder at all.
std::string belowHome (const char* relativePath)
{
    const auto home = homeFolder();
    return home.empty() ? home : home + "/" + relativePath;
}

std::string xdgFolder (const char* variable, const char* fallbackBelowHome)
{
    if (auto value = absolutePathFromEnvironment (variable); ! value.empty())
        return value;

    return belowHome (fallbackBelowHome);
}

// user-dirs.dirs is a shell fragment written by xdg-user-dirs, with lines such as
// XDG_DOCUMENTS_DIR="$HOME/Documents". A value is either an absolute path or one that starts
// with $HOME/. Like the shell, the last valid assignment wins. Only the head of the file is
// read, so a runaway file cannot make us read without bound.
std::string documentsFromUserDirsFile()
{
    const auto configFolder = UserFolders::roamingAppData();

    if (configFolder.empty())
        return {};

    constexpr std::streamsize maxBytes = 64 * 1024;
    std::ifstream file (configFolder + "/user-dirs.dirs", std::ios::binary);
    std::string text (maxBytes, '\0');
    file.read (text.data(), maxBytes);
    text.resize ((size_t) file.gcount());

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
                result = home + value.substr (homePrefix.size() - 1);
        }
        else if (! value.empty() && value[0] == '/')
        {
            result = value;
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
    if (auto value = absolutePathFromEnvironment ("XDG_DOCUMENTS_DIR"); ! value.empty())
        return value;

    if (auto value = documentsFromUserDirsFile(); ! value.empty())
        return value;

    return belowHome ("Documents");
}
