#pragma once

#include <string>

// The per-user folders the system keeps its files in, found the way the desktop finds them:
// the XDG base directories on Linux, the shell folders on Windows. Each is an absolute path
// in UTF-8 without "." or ".." steps, or an empty text when it cannot be determined.
class UserFolders
{
public:
    // Settings that follow the user (XDG_CONFIG_HOME, normally ~/.config; the roaming
    // application-data folder).
    static std::string roamingAppData();

    // Data that stays on this machine (XDG_DATA_HOME, normally ~/.local/share; the local
    // application-data folder).
    static std::string localAppData();

    // The user's documents (XDG_DOCUMENTS_DIR from the environment or from the desktop's
    // user-dirs.dirs file, normally ~/Documents; the documents folder).
    static std::string documents();
};
