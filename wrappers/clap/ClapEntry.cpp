// The exported entry point of the CLAP plug-in: one factory offering one plug-in, the
// processor that createPluginFilter makes.

#include "ClapPlugin.h"

#include <cstring>

#if JUCE_WINDOWS
 #include <windows.h>
#endif

namespace
{
// The feature list ends with nullptr, as CLAP requires.
const char* const features[] { JucePlugin_IsSynth ? "instrument" : "audio-effect", nullptr };

const clap_plugin_descriptor_t descriptor {
    CLAP_VERSION_INIT,
    CLAP_WRAPPER_PLUGIN_ID,
    JucePlugin_Name,
    JucePlugin_Manufacturer,
    JucePlugin_ManufacturerWebsite,
    "",
    "",
    JucePlugin_VersionString,
    JucePlugin_Desc,
    features
};

const clap_plugin_factory_t factory {
    [] (const clap_plugin_factory_t*) -> uint32_t { return 1; },
    [] (const clap_plugin_factory_t*, uint32_t index) -> const clap_plugin_descriptor_t*
    {
        // Only index 0 names a descriptor, matching the count of 1 above.
        return index == 0 ? &descriptor : nullptr;
    },
    [] (const clap_plugin_factory_t*, const clap_host_t* host, const char* id) -> const clap_plugin_t*
    {
        // Creation is refused for a missing host or ID, an ID other than this descriptor's, or an
        // incompatible host CLAP version.
        if (host == nullptr || id == nullptr || std::strcmp (id, descriptor.id) != 0
            || ! clap_version_is_compatible (host->clap_version))
            return nullptr;

        // The plug-in is created with new and nothing here keeps it; the host reaches it through
        // the returned clap_plugin_t.
        return (new ClapPlugin (*host, descriptor))->getClapPlugin();
    }
};
} // namespace

#if JUCE_WINDOWS
 #define CLAP_ENTRY_EXPORT __declspec (dllexport)

// JUCE registers its window classes and finds its resources through the module's handle.
extern "C" BOOL WINAPI DllMain (HINSTANCE instance, DWORD reason, LPVOID)
{
    // The handle is stored only on process attach; other reasons change nothing and still return
    // TRUE.
    if (reason == DLL_PROCESS_ATTACH)
        juce::Process::setCurrentModuleInstanceHandle (instance);

    return TRUE;
}
#else
 #define CLAP_ENTRY_EXPORT __attribute__ ((visibility ("default")))
#endif

// init accepts any path and always succeeds, and deinit does nothing.
extern "C" CLAP_ENTRY_EXPORT const clap_plugin_entry_t clap_entry {
    CLAP_VERSION_INIT,
    [] (const char*) { return true; },
    [] {},
    [] (const char* id) -> const void*
    {
        // Only the plug-in factory ID yields the factory; any other ID, or a null one, gets
        // nullptr.
        return id != nullptr && std::strcmp (id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &factory : nullptr;
    }
};
