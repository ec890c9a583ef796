/*
 * Remembers the old value and applies the new one. At the end it restores the old value, or
 * removes the variable when it had none.
 */
#include "ScopedEnvironmentVariable.h"

#include <cstdlib>
#include <utility>

namespace
{
void setOrRemove (const std::string& name, const std::optional<std::string>& value)
{
    if (value.has_value())
        setenv (name.c_str(), value->c_str(), 1);
    else
        unsetenv (name.c_str());
}
} // namespace

ScopedEnvironmentVariable::ScopedEnvironmentVariable (
    std::string variableName, const std::optional<std::string>& value) :
    name (std::move (variableName))
{
    // The value is copied, as a later setenv may overwrite what getenv returned.
    if (const char* current = std::getenv (name.c_str()))
        previous = current;

    setOrRemove (name, value);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable()
{
    setOrRemove (name, previous);
}
