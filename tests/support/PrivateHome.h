#pragma once

#include <string>

/*
    For the life of the object, points the user's folders (HOME and the XDG folders) into a
    fresh temporary folder and clears the environment variables the plug-in reads, so that
    no test touches the real user's settings, logs or presets. The folder is removed at the
    end.
*/
class PrivateHome
{
public:
    PrivateHome();
    ~PrivateHome();

    PrivateHome (const PrivateHome&) = delete;
    PrivateHome& operator= (const PrivateHome&) = delete;

    // False when the folder could not be made.
    bool isReady() const noexcept { return ! path.empty(); }

private:
    std::string path;
};
