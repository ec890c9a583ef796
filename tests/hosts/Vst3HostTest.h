#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

// Loads the built VST3 plug-in through JUCE's VST3 hosting, as a DAW would. JUCE opens it on
// Linux as its bundle, on Windows as the module inside the bundle's Contents/x86_64-win.
class Vst3HostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
       #if JUCE_WINDOWS
        const juce::File plugin (ZVX_VST3_MODULE);
       #else
        // The module sits at Zentravoxv2.vst3/Contents/x86_64-linux/Zentravoxv2.so.
        const auto plugin = juce::File (ZVX_VST3_MODULE).getParentDirectory().getParentDirectory().getParentDirectory();
       #endif
        format.findAllTypesForFile (descriptions, plugin.getFullPathName());
        ASSERT_EQ (descriptions.size(), 1) << plugin.getFullPathName();
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (*descriptions[0], 48000.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    // The numeric parameter ID a VST3 host sees for one of the plug-in's text IDs.
    static juce::String vst3ParameterId (const juce::String& id)
    {
        return juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
};
