/*
 * Hosts the built VST2 module in-process on Windows and checks what a host sees: its name, vendor
 * and category, its parameter list against the shared expected table, chunk state carried from one
 * instance to another, unchanged stereo audio, and its editor attaching to a host window. Each
 * test loads the library, resolves VSTPluginMain and creates one effect. create() can make further
 * instances, and it records each one in effects so that TearDown closes every instance before the
 * library is freed.
 */
#include "ExpectedParameters.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vst2
{
#include "pluginterfaces/vst2.x/aeffectx.h"
}

namespace
{
using PluginMain = vst2::AEffect* (*) (vst2::audioMasterCallback);

// Answers only the version query with kVstVersion and returns 0 for every other opcode, so the
// plug-in sees a host that offers nothing beyond that.
vst2::VstIntPtr hostCallback (vst2::AEffect*, vst2::VstInt32 opcode, vst2::VstInt32, vst2::VstIntPtr, void*, float)
{
    return opcode == vst2::audioMasterVersion ? kVstVersion : 0;
}

// Loads the built VST2 module with LoadLibrary and talks to it through VSTPluginMain, as a
// VST2 host on Windows does.
class Vst2HostedPluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string path (ZVX_VST2_MODULE);
        // Forward slashes in the configured path become backslashes before LoadLibraryA sees it.
        std::replace (path.begin(), path.end(), '/', '\\');
        module = LoadLibraryA (path.c_str());
        ASSERT_NE (module, nullptr) << ZVX_VST2_MODULE;
        // VSTPluginMain is cast to PluginMain, the standard VST2 entry signature that takes the
        // host callback and returns the effect.
        pluginMain = reinterpret_cast<PluginMain> (GetProcAddress (module, "VSTPluginMain"));
        ASSERT_NE (pluginMain, nullptr);
        effect = create();
        ASSERT_NE (effect, nullptr);
    }

    void TearDown() override
    {
        // Every created effect, the fixture's main one included, must answer effClose with 1; this
        // runs before FreeLibrary because the effects' code lives in the module.
        for (auto* e : effects)
            EXPECT_EQ (dispatch (e, vst2::effClose), 1);

        // module is still null when LoadLibraryA failed, in which case SetUp's assertion has
        // already ended the test.
        if (module != nullptr)
            FreeLibrary (module);
    }

    vst2::AEffect* create()
    {
        // Each new instance is opened with effOpen at once, as a host does before using it, and
        // remembered so TearDown can close it.
        auto* created = pluginMain (hostCallback);

        if (created != nullptr)
        {
            effects.push_back (created);
            dispatch (created, vst2::effOpen);
        }

        return created;
    }

    static vst2::VstIntPtr dispatch (vst2::AEffect* e, int opcode, int index = 0, vst2::VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return e->dispatcher (e, opcode, index, value, ptr, opt);
    }

    // Reads a string opcode into a zero-filled 256-byte buffer, so a plug-in that writes nothing
    // yields an empty string and shorter strings stay terminated.
    std::string text (int opcode, int index = 0) const
    {
        char buffer[256] {};
        dispatch (effect, opcode, index, 0, buffer);
        return buffer;
    }

    HMODULE module = nullptr;
    PluginMain pluginMain = nullptr;
    vst2::AEffect* effect = nullptr;
    std::vector<vst2::AEffect*> effects;
};
} // namespace

TEST_F (Vst2HostedPluginTest, DescribesItselfAsTheRemoteControlEffect)
{
    EXPECT_EQ (text (vst2::effGetEffectName), "Zentravoxv2");
    EXPECT_EQ (text (vst2::effGetVendorString), "Ravolt");
    EXPECT_EQ (dispatch (effect, vst2::effGetVendorVersion), 0x020600);
    EXPECT_EQ (dispatch (effect, vst2::effGetPlugCategory), vst2::kPlugCategEffect);
    EXPECT_EQ (effect->numInputs, 2);
    EXPECT_EQ (effect->numOutputs, 2);
}

TEST_F (Vst2HostedPluginTest, ListsTheTwentyParametersInOrder)
{
    ASSERT_EQ (effect->numParams, 20);

    // Names and automatable flags must match expectedParameters entry by entry in index order;
    // SCOPED_TRACE labels each failure with the expected name.
    for (int index = 0; index < 20; ++index)
    {
        const auto& expected = expectedParameters[index];
        SCOPED_TRACE (expected.name);
        EXPECT_EQ (text (vst2::effGetParamName, index), expected.name);
        EXPECT_EQ (dispatch (effect, vst2::effCanBeAutomated, index), expected.automatable ? 1 : 0);
    }
}

TEST_F (Vst2HostedPluginTest, StateSavedByTheHostIsRestored)
{
    // Index 1 is left untouched so the restored instance can show that unset parameters keep their
    // default of 0.
    effect->setParameter (effect, 0, 0.5f);  // Attack
    effect->setParameter (effect, 19, 1.0f); // Display Brightness

    void* chunk = nullptr;
    // effGetChunk returns the size and points chunk at plug-in memory; the bytes are copied into
    // saved before another instance is created, so the restore does not rely on that memory.
    const auto size = dispatch (effect, vst2::effGetChunk, 0, 0, &chunk);
    ASSERT_GT (size, 0);
    ASSERT_NE (chunk, nullptr);
    const std::vector<char> saved (static_cast<char*> (chunk), static_cast<char*> (chunk) + size);

    // A second instance from the same loaded module receives the saved bytes, as a host reloading
    // a project would.
    auto* other = create();
    ASSERT_NE (other, nullptr);
    dispatch (other, vst2::effSetChunk, 0, (vst2::VstIntPtr) saved.size(), const_cast<char*> (saved.data()));

    // 0.5 is allowed a 1e-4 tolerance, while the end values 1.0 and 0.0 must come back exactly.
    EXPECT_NEAR (other->getParameter (other, 0), 0.5f, 1.0e-4f);
    EXPECT_EQ (other->getParameter (other, 19), 1.0f);
    EXPECT_EQ (other->getParameter (other, 1), 0.0f);
}

TEST_F (Vst2HostedPluginTest, AudioPassesThroughUnchanged)
{
    constexpr int blockSize = 256;
    // Sample rate, block size and mains-on are sent before processing, and mains is switched off
    // again at the end.
    dispatch (effect, vst2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch (effect, vst2::effSetBlockSize, 0, blockSize);
    dispatch (effect, vst2::effMainsChanged, 0, 1);

    std::vector<float> in[2], out[2];

    for (int channel = 0; channel < 2; ++channel)
    {
        for (int sample = 0; sample < blockSize; ++sample)
            in[channel].push_back (std::sin ((float) sample * 0.05f + (float) channel));

        // Outputs are prefilled with 7.0 so a plug-in that leaves them unwritten fails rather than
        // matching by chance.
        out[channel].assign (blockSize, 7.0f);
    }

    float* inputs[] { in[0].data(), in[1].data() };
    float* outputs[] { out[0].data(), out[1].data() };
    effect->processReplacing (effect, inputs, outputs, blockSize);

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (out[channel], in[channel]) << channel;

    dispatch (effect, vst2::effMainsChanged, 0, 0);
}

TEST_F (Vst2HostedPluginTest, EditorOpensInTheHostWindow)
{
    ASSERT_NE (effect->flags & vst2::effFlagsHasEditor, 0);
    auto* parent = CreateWindowExW (0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE (parent, nullptr);

    // effEditOpen gets the host HWND as ptr and must return 1 and put a window under that parent;
    // effEditClose must leave the parent without children.
    ASSERT_EQ (dispatch (effect, vst2::effEditOpen, 0, 0, parent), 1);
    auto* child = GetWindow (parent, GW_CHILD);
    ASSERT_NE (child, nullptr);
    EXPECT_EQ (GetParent (child), parent);

    dispatch (effect, vst2::effEditClose);
    EXPECT_EQ (GetWindow (parent, GW_CHILD), nullptr);
    DestroyWindow (parent);
}
