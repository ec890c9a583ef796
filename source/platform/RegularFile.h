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
};
