/*
 * Loads a plug-in binary on construction and holds its handle until destruction, with one
 * implementation per platform chosen at compile time. A failed load leaves the handle null and
 * records the reason, and find then returns null.
 */
#include "PluginModule.h"

#ifdef _WIN32
 #include <windows.h>

 #include <algorithm>

PluginModule::PluginModule (const std::string& path)
{
    auto windowsPath = path;
    // Forward slashes in the path become backslashes before LoadLibraryA sees it.
    std::replace (windowsPath.begin(), windowsPath.end(), '/', '\\');
    handle = LoadLibraryA (windowsPath.c_str());

    if (handle == nullptr)
        error = "LoadLibrary failed with error " + std::to_string (GetLastError());
}

PluginModule::~PluginModule()
{
    if (handle != nullptr)
        FreeLibrary (static_cast<HMODULE> (handle));
}

void* PluginModule::find (const char* name) const
{
    return handle != nullptr ? reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (handle), name)) : nullptr;
}
#else
 #include <dlfcn.h>

PluginModule::PluginModule (const std::string& path)
{
    // RTLD_NOW resolves every symbol at load, so an unresolved one fails here; RTLD_LOCAL keeps
    // the module's symbols out of the global scope.
    handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
        error = dlerror();
}

PluginModule::~PluginModule()
{
    if (handle != nullptr)
        dlclose (handle);
}

void* PluginModule::find (const char* name) const
{
    return handle != nullptr ? dlsym (handle, name) : nullptr;
}
#endif
