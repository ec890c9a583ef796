#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

// One JUCE initialiser for the whole run. The per-user folders point into a private
// temporary home, so no test ever touches the real user's settings, logs or presets.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    char homeTemplate[] = "/tmp/zvx-test-home-XXXXXX";
    const char* home = mkdtemp (homeTemplate);

    if (home == nullptr)
        return 2;

    setenv ("HOME", home, 1);
    setenv ("XDG_CONFIG_HOME", (std::string (home) + "/config").c_str(), 1);
    setenv ("XDG_DATA_HOME", (std::string (home) + "/data").c_str(), 1);
    setenv ("XDG_DOCUMENTS_DIR", (std::string (home) + "/Documents").c_str(), 1);
    unsetenv ("RVL_DEVICE_HTTP_PORT");

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    juce::File (home).deleteRecursively();
    return result;
}
