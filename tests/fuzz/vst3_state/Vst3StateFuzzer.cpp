// Hands each input to the plug-in's VST3 component as the state a host restores (setState),
// so that it goes through JUCE's VST3 wrapper and its framing (the wrapper's own section and
// the size in front of its magic at the end) before the processor sees its part. The wrapper
// is compiled into this target, and the component is made through its factory as a host
// makes it; the wrapper runs JUCE's message loop on a thread of its own, as in any host.

#include "support/PrivateHome.h"

#include <juce_core/juce_core.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE (
    "-Wshadow-field-in-constructor", "-Wnon-virtual-dtor", "-Wzero-as-null-pointer-constant")
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <public.sdk/source/common/memorystream.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();

namespace
{
struct Vst3Component
{
    Vst3Component()
    {
        if (!home.isReady() || factory == nullptr)
            std::abort();

        for (Steinberg::int32 index = 0; index < factory->countClasses(); ++index)
        {
            Steinberg::PClassInfo info;

            if (factory->getClassInfo (index, &info) == Steinberg::kResultOk
                && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                factory->createInstance (
                    info.cid, Steinberg::Vst::IComponent::iid, reinterpret_cast<void**> (&component));
        }

        if (component == nullptr)
            std::abort();
    }

    ~Vst3Component()
    {
        component->release();
        factory->release();
    }

    PrivateHome home;
    Steinberg::IPluginFactory* factory = GetPluginFactory();
    Steinberg::Vst::IComponent* component = nullptr;
};

Vst3Component* plugin = nullptr;

void tearDown()
{
    delete plugin;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    plugin = new Vst3Component();
    std::atexit (tearDown);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // A stream over the input that the host keeps alive for the call, as hosts do.
    Steinberg::MemoryStream state (const_cast<std::uint8_t*> (data), (Steinberg::TSize)size);
    plugin->component->setState (&state);
    return 0;
}
