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

std::string UserFolders::localAppData()
{
    char path[MAX_PATH] = {};

    if (FAILED (SHGetFolderPathA (nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)))
        return {};

    return WideText::toUtf8 (WideText::fromAnsi (path));
}

std::string UserFolders::documents()
{
    return shellFolder (CSIDL_PERSONAL);
}
