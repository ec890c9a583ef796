#include "logging/EventLog.h"

#include "platform/LocalTime.h"
#include "platform/UserFolders.h"

#include <filesystem>
#include <fstream>

namespace
{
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
        const std::lock_guard<std::mutex> guard (lock);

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

        std::ofstream file (folder / fileName, std::ios::binary | std::ios::app);
        file << withCrLf (record);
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
