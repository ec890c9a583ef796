/*
 * Path limits are in wide characters, so a length is measured after converting the UTF-8 text to
 * wide text.
 */
#include "platform/PathLimits.h"

#include "platform/windows/WideText.h"

#include <windows.h>

// MAX_PATH counts the terminating zero.
const int PathLimits::maxNameLength = 255;
const int PathLimits::maxFilePathLength = MAX_PATH - 1;
const char* const PathLimits::unit = "characters";

int PathLimits::lengthOf (const std::string& utf8Text)
{
    return (int) WideText::fromUtf8 (utf8Text).size();
}
