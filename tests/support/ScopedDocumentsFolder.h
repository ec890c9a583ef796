#pragma once

#include <memory>
#include <string>

/*
    For the life of the object, the system names the given folder as the user's documents
    folder (through XDG_DOCUMENTS_DIR on Linux, the user's shell folder in the registry on
    Windows); afterwards what was there before comes back. On Windows the folder is made if
    it does not exist, as the system names no documents folder that is missing.
*/
class ScopedDocumentsFolder
{
public:
    explicit ScopedDocumentsFolder (const std::string& path);
    ~ScopedDocumentsFolder();

    ScopedDocumentsFolder (const ScopedDocumentsFolder&) = delete;
    ScopedDocumentsFolder& operator= (const ScopedDocumentsFolder&) = delete;

private:
    struct Previous;
    std::unique_ptr<Previous> previous;
};
