#pragma once

#include <EmbeddedResources.h>

// The two name tables of the embedded resources, in one order: the identifier of each
// resource and the name of the file it was made from.
namespace EmbeddedResources
{
inline const char** const resourceNames = namedResourceList;
inline const char** const sourceFileNames = originalFilenames;
constexpr int numResources = namedResourceListSize;
} // namespace EmbeddedResources
