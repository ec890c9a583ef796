/*
 * Checks EventLog, which appends one line per record, in the form
 * code:::message:::source:::line::: ended by CRLF, to a day file named day-month-year in a
 * subfolder of the company folder inside the local application-data folder. The fixture points
 * XDG_DATA_HOME at a fresh temporary path. Each test hands EventLog a lambda as its clock, so the
 * file names are set by the test rather than by today's date. The tests cover the record format,
 * which day file is used, where it goes, and failures: no data folder, a file or pipe in the way,
 * and a full disk.
 */
#include "logging/EventLog.h"

#include "../support/NamedPipeInTheWay.h"
#include "../support/ScopedFileSizeLimit.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Points the local application-data folder into a fresh temporary folder for one test.
class EventLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept so that TearDown can put the variable back for the tests that follow.
        previous = std::getenv ("XDG_DATA_HOME");
        setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        setenv ("XDG_DATA_HOME", previous.toRawUTF8(), 1);
        dataHome.deleteRecursively();
    }

    juce::File logFile (const juce::String& subfolder, const juce::String& name) const
    {
        return dataHome.getChildFile ("Ravolt Tonwerke").getChildFile (subfolder).getChildFile (name);
    }

    // Builds a time_t from a local calendar time. tm counts years from 1900 and months from 0, so
    // 7 March 2026 becomes tm_year 126 and tm_mon 2. A tm_isdst of -1 lets mktime decide daylight
    // saving.
    static std::time_t localTime (int year, int month, int day, int hour, int minute)
    {
        std::tm local {};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_min = minute;
        local.tm_isdst = -1;
        return std::mktime (&local);
    }

    // createTempFile gives a unique path without creating anything there, so a test can check that
    // no folder appeared.
    juce::File dataHome = juce::File::createTempFile ("zvx-log");
    juce::String previous;
};
} // namespace

TEST_F (EventLogTest, WritesOneRecordInTheDayFileOfTheSubfolder)
{
    EventLog log ([] { return localTime (2026, 3, 7, 12, 0); });
    // The trailing space of the message and the forward slashes of the source are kept as they
    // are.
    log.write (35, "Device gefunden ", "modules/rvl_device_finder/rvl_device_finder/DeviceFinder.cpp", 412, "ZENTRA");

    const auto file = logFile ("ZENTRA", "07-03-2026.txt");
    ASSERT_TRUE (file.existsAsFile());

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    EXPECT_EQ (bytes.toString(),
               "35:::Device gefunden :::modules/rvl_device_finder/rvl_device_finder/DeviceFinder.cpp:::412:::\r\n");
}

TEST_F (EventLogTest, SourceKeepsOnlyWhatFollowsTheLastBackslash)
{
    EventLog log ([] { return localTime (2026, 3, 7, 12, 0); });
    // Only backslashes cut the source. Cutting after the last one leaves rvl_tcp_ip/TcpIp.cpp, and
    // the forward slash in it is kept.
    log.write (202, "No webpage specified", "C:\\build\\modules\\rvl_tcp_ip\\rvl_tcp_ip/TcpIp.cpp", 88, "ZENTRA");

    EXPECT_EQ (logFile ("ZENTRA", "07-03-2026.txt").loadFileAsString(),
               "202:::No webpage specified:::rvl_tcp_ip/TcpIp.cpp:::88:::\r\n");
}

TEST_F (EventLogTest, LineBreaksInsideAMessageBecomeCrLf)
{
    EventLog log ([] { return localTime (2026, 3, 7, 12, 0); });
    // Each LF becomes CRLF whatever comes before it. So the message's CRLF comes out as CR CR LF,
    // and its closing LF becomes CRLF before the separator.
    log.write (101, "HTTP/1.1 404\r\nshort\n", "DeviceFinder.cpp", 1, "ZENTRA");

    juce::MemoryBlock bytes;
    logFile ("ZENTRA", "07-03-2026.txt").loadFileAsData (bytes);
    EXPECT_EQ (bytes.toString(), "101:::HTTP/1.1 404\r\r\nshort\r\n:::DeviceFinder.cpp:::1:::\r\n");
}

TEST_F (EventLogTest, KeepsTheFirstDayAcrossMidnightAndSplitsBySubfolder)
{
    // now is captured by reference, so changing it between writes moves the log's clock.
    auto now = localTime (2026, 12, 31, 23, 59);
    EventLog log ([&now] { return now; });

    log.write (1, "Start Broadcast To All Interfaces", "Broadcast.cpp", 10, "ZENTRA");
    now = localTime (2027, 1, 1, 0, 1);
    // This is written after midnight, yet the records of both subfolders land in 31-12-2026.txt.
    // The log keeps the day of its first write for all later records.
    log.write (1, "Ended Broadcast To All Interfaces", "Broadcast.cpp", 20, "Zentravox");
    log.write (1, "Start Broadcast To All Interfaces", "Broadcast.cpp", 10, "ZENTRA");

    EXPECT_EQ (logFile ("ZENTRA", "31-12-2026.txt").loadFileAsString(),
               "1:::Start Broadcast To All Interfaces:::Broadcast.cpp:::10:::\r\n"
               "1:::Start Broadcast To All Interfaces:::Broadcast.cpp:::10:::\r\n");
    EXPECT_EQ (logFile ("Zentravox", "31-12-2026.txt").loadFileAsString(),
               "1:::Ended Broadcast To All Interfaces:::Broadcast.cpp:::20:::\r\n");
    EXPECT_FALSE (logFile ("ZENTRA", "01-01-2027.txt").exists());
}

TEST_F (EventLogTest, EmptySubfolderWritesIntoTheCompanyFolder)
{
    EventLog log ([] { return localTime (2026, 3, 7, 12, 0); });
    log.write (1, "x", "a.cpp", 2, "");

    EXPECT_TRUE (dataHome.getChildFile ("Ravolt Tonwerke").getChildFile ("07-03-2026.txt").existsAsFile());
}

TEST_F (EventLogTest, NothingIsWrittenWithoutAnApplicationDataFolder)
{
    // HOME is saved so it can be restored. With neither variable set, no application-data folder
    // can be found, and the write must create nothing.
    const juce::String home (std::getenv ("HOME"));
    unsetenv ("XDG_DATA_HOME");
    unsetenv ("HOME");

    EventLog log ([] { return localTime (2026, 3, 7, 12, 0); });
    log.write (1, "x", "a.cpp", 2, "ZENTRA");

    // HOME is set back before the checks so the path below resolves. XDG_DATA_HOME is restored by
    // TearDown.
    setenv ("HOME", home.toRawUTF8(), 1);
    EXPECT_FALSE (dataHome.exists());
    EXPECT_FALSE (juce::File (home).getChildFile (".local/share/Ravolt Tonwerke").exists());
}

TEST_F (EventLogTest, UnwritableFolderDropsTheRecordQuietly)
{
    ASSERT_TRUE (dataHome.createDirectory());
    // A plain file stands where the company folder should be, so the folder cannot be made. The
    // write must return quietly and leave that file in place.
    ASSERT_TRUE (dataHome.getChildFile ("Ravolt Tonwerke").replaceWithText ("a file where the folder should be"));

    EventLog log ([] { return localTime (2026, 3, 7, 12, 0); });
    log.write (1, "x", "a.cpp", 2, "ZENTRA");

    EXPECT_TRUE (dataHome.getChildFile ("Ravolt Tonwerke").existsAsFile());
}

TEST_F (EventLogTest, ProcessLogAppendsThroughLogMessage)
{
    // logMessage writes to the process-wide log, which uses the real clock. So the test looks for
    // the single .txt file it produced instead of a fixed day name.
    logMessage (202, "No webpage specified", "rvl_tcp_ip/TcpIp.cpp", 5, "ZENTRA");
    logMessage (202, "No webpage specified", "rvl_tcp_ip/TcpIp.cpp", 6, "ZENTRA");

    const auto files = dataHome.getChildFile ("Ravolt Tonwerke").getChildFile ("ZENTRA").findChildFiles (juce::File::findFiles, false, "*.txt");
    ASSERT_EQ (files.size(), 1);
    EXPECT_EQ (files[0].loadFileAsString(),
               "202:::No webpage specified:::rvl_tcp_ip/TcpIp.cpp:::5:::\r\n"
               "202:::No webpage specified:::rvl_tcp_ip/TcpIp.cpp:::6:::\r\n");
}

// Something else than a file in the day file's place (a named pipe nobody reads, which an open
// for writing would wait on for ever) is left alone: the call returns and the record is dropped.
TEST_F (EventLogTest, APipeInPlaceOfTheDayFileHoldsNothingUp)
{
    const auto file = logFile ("ZENTRA", "07-03-2026.txt");
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    // The pipe sits at the exact path of the day file, so an open for writing would block waiting
    // for a reader.
    NamedPipeInTheWay pipe (file.getFullPathName().toStdString(), NamedPipeInTheWay::Stuck::writer);
    ASSERT_TRUE (pipe.isReady());

    EventLog log ([] { return localTime (2026, 3, 7, 12, 0); });

    // Both writes must return within 20 seconds. The second goes to another subfolder and shows
    // that the log still works after the dropped record.
    EXPECT_TRUE (pipe.returnsWithin (std::chrono::seconds (20), [&log]
    {
        log.write (1, "Start Broadcast To All Interfaces", "Broadcast.cpp", 10, "ZENTRA");
        log.write (1, "Ended Broadcast To All Interfaces", "Broadcast.cpp", 20, "Zentravox");
    }));

    EXPECT_EQ (logFile ("Zentravox", "07-03-2026.txt").loadFileAsString(),
               "1:::Ended Broadcast To All Interfaces:::Broadcast.cpp:::20:::\r\n");
}

// A record that the disk has no room for is not left behind in part, so the next record
// starts a line of its own.
TEST_F (EventLogTest, ARecordThatDoesNotFitLeavesNoPartBehind)
{
    EventLog log ([] { return localTime (2026, 3, 7, 12, 0); });
    const auto file = logFile ("ZENTRA", "07-03-2026.txt");
    log.write (35, "Device gefunden ", "DeviceFinder.cpp", 1, "ZENTRA");
    const auto firstRecord = file.loadFileAsString();
    ASSERT_FALSE (firstRecord.isEmpty());

    {
        // The limit lets the file grow by only 20 bytes, fewer than the second record needs, so
        // that record cannot be written whole. The limit is lifted when this block ends.
        const ScopedFileSizeLimit diskFillsUp ((rlim_t) file.getSize() + 20);
        log.write (101, "Error in CheckRightDevice, length is 12 returned = HTTP/1.1 200", "DeviceFinder.cpp", 2, "ZENTRA");
    }

    log.write (202, "No webpage specified", "TcpIp.cpp", 3, "ZENTRA");

    // The file must hold the first record followed directly by the third, with nothing of the
    // second left between them.
    EXPECT_EQ (file.loadFileAsString(), firstRecord + "202:::No webpage specified:::TcpIp.cpp:::3:::\r\n");
}
