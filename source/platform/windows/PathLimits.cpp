#include "platform/PathLimits.h"

#include "platform/windows/WideText.h"

#include <windows.h>

// MAX_PATH counts the terminating zero. A folder that is made must have a path shorter than
// MAX_PATH less 12 (the length of an 8.3 name), so that any file can be made inside it.
const int PathLimits::maxNameLength = 255;
const int PathLimits::maxFilePathLength = MAX_PATH - 1;
const int PathLimits::maxFolderPathLength = MAX_PATH - 12 - 1;
const char* const PathLimits::unit = "characters";

int PathLimits::lengthOf (const std::string& utf8Text)
{
    return (int) WideText::fromUtf8 (utf8Text).size();
}
