#include "platform/UserFolders.h"

#include "platform/windows/WideText.h"

#include <windows.h>
#include <shlobj.h>

namespace
{
std::string shellFolder (int folderId)
{
    wchar_t path[MAX_PATH] = {};
    return SHGetSpecialFolderPathW (nullptr, path, folderId, FALSE) ? WideText::toUtf8 (path) : std::string();
}
} // namespace

std::string UserFolders::roamingAppData()
{
    return shellFolder (CSIDL_APPDATA);
}

// The wide call: the ANSI one gives a user name outside the code page with its letters
// replaced ("Łukasz" as "Lukasz"), a folder outside the user's profile.
std::string UserFolders::localAppData()
{
    return shellFolder (CSIDL_LOCAL_APPDATA);
}

std::string UserFolders::documents()
{
    return shellFolder (CSIDL_PERSONAL);
}
