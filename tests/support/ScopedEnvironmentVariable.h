#pragma once

#include <optional>
#include <string>

// Sets or removes an environment variable for the life of the object, then puts back what
// was there before.
class ScopedEnvironmentVariable
{
public:
    // An empty optional removes the variable.
    ScopedEnvironmentVariable (std::string name, const std::optional<std::string>& value);
    ~ScopedEnvironmentVariable();

    ScopedEnvironmentVariable (const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator= (const ScopedEnvironmentVariable&) = delete;

private:
    const std::string name;
    std::optional<std::string> previous;
};
