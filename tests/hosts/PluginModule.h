#pragma once

#include <string>

/*
    A plug-in binary loaded into a test host: with dlopen on Linux, with LoadLibrary on
    Windows. Unloaded when destroyed.
*/
class PluginModule
{
public:
    explicit PluginModule (const std::string& path);
    ~PluginModule();

    PluginModule (const PluginModule&) = delete;
    PluginModule& operator= (const PluginModule&) = delete;

    bool isLoaded() const noexcept { return handle != nullptr; }
    // Why loading failed, when it did.
    const std::string& getError() const noexcept { return error; }
    // The address of an exported symbol, or null.
    void* find (const char* name) const;

private:
    void* handle = nullptr;
    std::string error;
};
