/*
 * Limits and lengths are in UTF-8 bytes, and PATH_MAX counts the terminating zero, hence the one
 * taken off.
 */
#include "platform/PathLimits.h"

#include <climits>

const int PathLimits::maxNameLength = NAME_MAX;
const int PathLimits::maxFilePathLength = PATH_MAX - 1;
const char* const PathLimits::unit = "bytes";

int PathLimits::lengthOf (const std::string& utf8Text)
{
    return (int) utf8Text.size();
}
