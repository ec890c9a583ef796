#pragma once

#include <juce_core/juce_core.h>

#include <ctime>
#include <functional>
#include <mutex>
#include <string>

// The device link's daily event log: one record per call, appended to a file named after the
// date of the first record of the process, in the local application-data folder under
// "Ravolt Tonwerke" and the caller's subfolder. Logging never fails or holds up its caller: a
// record that cannot be written at once is dropped.
class EventLog
{
public:
    using Clock = std::function<std::time_t()>;

    explicit EventLog (Clock clockToUse);

    void write (int code, const juce::String& message, const char* sourceFile, int line, const std::string& subfolder);

    // The log that every part of the process writes to.
    static EventLog& process();

private:
    Clock clock;
    std::timed_mutex lock;
    std::string fileName;

    JUCE_DECLARE_NON_COPYABLE (EventLog)
};

void logMessage (int code, const juce::String& message, const char* sourceFile, int line, const std::string& subfolder);
