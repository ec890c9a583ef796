#pragma once

#include <string>

// How long the names and paths that the system's file functions take may be, counted the
// way the system counts them: in bytes on Linux; on Windows in UTF-16 units, within MAX_PATH
// (JUCE calls the file functions without the "\\?\" prefix that longer paths need).
class PathLimits
{
public:
    // The longest name of one file or folder.
    static const int maxNameLength;

    // The longest full path of a file.
    static const int maxFilePathLength;

    // What the lengths count, for messages: "bytes" or "characters".
    static const char* const unit;

    // The length of a UTF-8 text as the limits count it.
    static int lengthOf (const std::string& utf8Text);
};
