#include "logging/EventLog.h"

#include "platform/LocalTime.h"
#include "platform/RegularFile.h"
#include "platform/UserFolders.h"

#include <chrono>
#include <filesystem>

namespace
{
// Every write is bounded, so the lock is never held for long; this bounds the wait for it
// even so, and a record that cannot have it in time is dropped. Whoever logs while tearing
// down (a processor whose jobs outlive it) is held no longer than this.
constexpr auto maxWaitForLock = std::chrono::seconds (2);

bool ensureFolder (const std::filesystem::path& folder)
{
    std::error_code error;

    if (std::filesystem::is_directory (folder, error))
        return true;

    std::filesystem::create_directories (folder, error);
    return std::filesystem::is_directory (folder, error);
}

// Records are written as a text-mode stream writes them on the unit's home platform: every
// line feed, including the one inside a message, becomes CR LF.
std::string withCrLf (const std::string& text)
{
    std::string result;
    result.reserve (text.size() + 8);

    for (const char c : text)
    {
        if (c == '\n')
            result += '\r';

        result += c;
    }

    return result;
}

std::string sourceName (const char* sourceFile)
{
    const std::string path (sourceFile != nullptr ? sourceFile : "");
    const auto lastBackslash = path.find_last_of ('\\');
    return lastBackslash == std::string::npos ? path : path.substr (lastBackslash + 1);
}
} // namespace

EventLog::EventLog (Clock clockToUse) : clock (std::move (clockToUse))
{
}

void EventLog::write (int code, const juce::String& message, const char* sourceFile, int line, const std::string& subfolder)
{
    try
    {
        // Measured on the system clock: the wait then ends in pthread_mutex_timedlock, which
        // ThreadSanitizer understands, unlike the steady clock's pthread_mutex_clocklock.
        const std::unique_lock<std::timed_mutex> guard (lock, std::chrono::system_clock::now() + maxWaitForLock);

        if (! guard.owns_lock())
            return;

        const auto base = UserFolders::localAppData();

        if (base.empty())
            return;

        auto folder = std::filesystem::u8path (base) / "Ravolt Tonwerke";

        if (! ensureFolder (folder))
            return;

        if (! subfolder.empty())
        {
            folder /= subfolder;

            if (! ensureFolder (folder))
                return;
        }

        if (fileName.empty())
        {
            const auto local = LocalTime::of (clock());

            char date[80] = {};
            std::strftime (date, sizeof (date), "%d-%m-%Y", &local);
            fileName = std::string (date) + ".txt";
        }

        const auto record = std::to_string (code) + ":::" + message.toStdString() + ":::" + sourceName (sourceFile)
                            + ":::" + std::to_string (line) + ":::\n";

        // Never blocks: a named pipe or a device in the file's place is not written to.
        RegularFile::append ((folder / fileName).u8string(), withCrLf (record));
    }
    catch (...)
    {
        // Logging must never disturb the caller.
    }
}

EventLog& EventLog::process()
{
    static EventLog log ([] { return std::time (nullptr); });
    return log;
}

void logMessage (int code, const juce::String& message, const char* sourceFile, int line, const std::string& subfolder)
{
    EventLog::process().write (code, message, sourceFile, line, subfolder);
}
