#pragma once

#include <cstddef>
#include <optional>
#include <string>

// Files that the user's folders may hold are read without trusting what they claim to be: a
// name can stand for a named pipe, a device or a link to one, which a plain read would wait
// on for ever or never finish reading.
class RegularFile
{
public:
    // The whole content of the regular file at the path, read through a descriptor that
    // cannot block and checked to be a regular file once open; nothing when the path names
    // anything else, cannot be read, or holds more than maxBytes, whatever its size claims.
    static std::optional<std::string> read (const std::string& path, size_t maxBytes);

    // Appends the bytes to the regular file at the path, creating it when it is missing, through
    // a descriptor that cannot block; anything but a regular file is left alone. The bytes are
    // written whole or not at all: what a failed write (a full disk) got into the file is taken
    // out again, so the next append never runs into a cut-off one. False when nothing was written.
    static bool append (const std::string& path, const std::string& bytes);
};
