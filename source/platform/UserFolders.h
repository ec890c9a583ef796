#pragma once

#include <string>

// The per-user folders the system keeps its files in, found the way the desktop finds them
// (XDG base directories). Each returns an empty text when it cannot be determined.
class UserFolders
{
public:
    // Settings that follow the user (XDG_CONFIG_HOME, normally ~/.config).
    static std::string roamingAppData();

    // Data that stays on this machine (XDG_DATA_HOME, normally ~/.local/share).
    static std::string localAppData();

    // The user's documents (XDG_DOCUMENTS_DIR from the environment or from the desktop's
    // user-dirs.dirs file, normally ~/Documents).
    static std::string documents();
};
