#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// The plug-ins under test keep settings, logs and presets in the user's folders; here those
// point into a private temporary home, removed at the end.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    char homeTemplate[] = "/tmp/zvx-host-home-XXXXXX";
    const char* home = mkdtemp (homeTemplate);

    if (home == nullptr)
        return 2;

    setenv ("HOME", home, 1);
    setenv ("XDG_CONFIG_HOME", (std::string (home) + "/config").c_str(), 1);
    setenv ("XDG_DATA_HOME", (std::string (home) + "/data").c_str(), 1);
    setenv ("XDG_DOCUMENTS_DIR", (std::string (home) + "/Documents").c_str(), 1);
    unsetenv ("RVL_DEVICE_HTTP_PORT");

    const auto result = RUN_ALL_TESTS();
    std::filesystem::remove_all (home);
    return result;
}
