#include "logging/EventLog.h"

#include <gtest/gtest.h>

namespace
{
// The event log lies in the user's own profile, whatever the user's name; the Windows tests
// run this also as a user named outside the ANSI code page ("Łukasz"), whose name the ANSI
// functions give with its letters replaced.
TEST (EventLogProfileTest, TheLogLiesInTheUsersOwnProfile)
{
    const juce::File profile (juce::SystemStats::getEnvironmentVariable ("USERPROFILE", {}));
    ASSERT_TRUE (profile.isDirectory()) << profile.getFullPathName();

    const auto company = profile.getChildFile ("AppData/Local/Ravolt Tonwerke");
    EventLog log ([] { return std::time (nullptr); });
    log.write (35, "Device gefunden ", "rvl_device_finder/DeviceFinder.cpp", 412, "ZENTRA");

    EXPECT_EQ (company.getChildFile ("ZENTRA").findChildFiles (juce::File::findFiles, false, "*.txt").size(), 1)
        << "in " << profile.getFullPathName();
    company.deleteRecursively();
}
} // namespace
