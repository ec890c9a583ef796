/*
 * Sets XDG_DOCUMENTS_DIR through a ScopedEnvironmentVariable held in a private struct.
 */
#include "ScopedDocumentsFolder.h"

#include "ScopedEnvironmentVariable.h"

struct ScopedDocumentsFolder::Previous
{
    explicit Previous (const std::string& path) : variable ("XDG_DOCUMENTS_DIR", path) {}

    const ScopedEnvironmentVariable variable;
};

ScopedDocumentsFolder::ScopedDocumentsFolder (const std::string& path) :
    previous (std::make_unique<Previous> (path))
{
}

// Defaulted here, where unique_ptr sees the complete Previous it must delete.
ScopedDocumentsFolder::~ScopedDocumentsFolder() = default;
