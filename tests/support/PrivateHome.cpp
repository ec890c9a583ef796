/*
 * Creates a private folder with mkdtemp and points HOME and the XDG variables below it; the
 * subfolders themselves are not made here.
 */
#include "PrivateHome.h"

#include <cstdlib>
#include <filesystem>

PrivateHome::PrivateHome()
{
    char pathTemplate[] = "/tmp/zvx-test-home-XXXXXX";

    // On failure nothing is set and isReady reports false.
    if (mkdtemp (pathTemplate) == nullptr)
        return;

    path = pathTemplate;
    setenv ("HOME", path.c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (path + "/config").c_str(), 1);
    setenv ("XDG_DATA_HOME", (path + "/data").c_str(), 1);
    setenv ("XDG_DOCUMENTS_DIR", (path + "/Documents").c_str(), 1);
    unsetenv ("RVL_DEVICE_HTTP_PORT");
}

PrivateHome::~PrivateHome()
{
    if (isReady())
        std::filesystem::remove_all (path);
}
