#pragma once

#include "PluginModule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace vst2
{
#include "pluginterfaces/vst2.x/aeffectx.h"
}

// Loads the built VST2 module and talks to it through its entry point, as a VST2 host does.
// Like a host, it records the parameters that the plug-ins report as changed by themselves.
class Vst2HostTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    vst2::AEffect* create();
    static vst2::VstIntPtr dispatch (vst2::AEffect* e, int opcode, int index = 0, vst2::VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);
    std::string text (int opcode, int index = 0) const;

    // Lets the plug-in's messages run for a while: on Linux JUCE runs them on a thread of its
    // own, on Windows on the host's thread, this one.
    static void idleFor (std::chrono::milliseconds time);

    // The parameter indices reported since the last clear; the plug-ins report on their
    // message thread.
    static std::vector<int> getAutomatedParameters();
    static void clearAutomatedParameters();

    using PluginMain = vst2::AEffect* (*) (vst2::audioMasterCallback);

    PluginModule module { ZVX_VST2_PLUGIN };
    PluginMain pluginMain = nullptr;
    vst2::AEffect* effect = nullptr;
    std::vector<vst2::AEffect*> effects;
};
