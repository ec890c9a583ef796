#include "platform/UserFolders.h"

#include <cstdlib>

namespace
{
// An XDG variable counts only when it holds an absolute path; otherwise the folder under
// the home directory is used, and without a home directory there is no folder at all.
std::string xdgFolder (const char* variable, const char* fallbackBelowHome)
{
    if (const char* value = std::getenv (variable); value != nullptr && value[0] == '/')
        return value;

    if (const char* home = std::getenv ("HOME"); home != nullptr && home[0] == '/')
        return std::string (home) + "/" + fallbackBelowHome;

    return {};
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
