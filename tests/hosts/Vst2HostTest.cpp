// The VST2 host tests that need neither the network nor an X display; they run on Linux and,
// in the Windows host, under wine.
#include "Vst2HostTest.h"
#include "HostileInputs.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#ifdef _WIN32
 #include <windows.h>
#endif

namespace
{
// The parameter indices the plug-ins reported as changed by themselves.
std::mutex automationLock;
// Every instance shares this one list through the single host callback, so access goes through
// automationLock; plug-ins append to it from their message thread.
std::vector<int> automatedParameters;

// Only the version query and automation notices get an answer; every other opcode gets 0.
vst2::VstIntPtr hostCallback (vst2::AEffect*, vst2::VstInt32 opcode, vst2::VstInt32 index, vst2::VstIntPtr, void*, float)
{
    switch (opcode)
    {
        case vst2::audioMasterVersion:
            return kVstVersion;

        case vst2::audioMasterAutomate:
        {
            const std::lock_guard<std::mutex> lock (automationLock);
            // Duplicates are kept, so a parameter reported twice appears twice, and a comparison
            // with { 9 } also proves it was reported once.
            automatedParameters.push_back (index);
            return 1;
        }

        default:
            return 0;
    }
}
} // namespace

void Vst2HostTest::SetUp()
{
    // A failed assertion returns from SetUp and gtest skips the test body; TearDown still runs and
    // closes whatever is already in effects.
    ASSERT_TRUE (module.isLoaded()) << module.getError();
    pluginMain = reinterpret_cast<PluginMain> (module.find ("VSTPluginMain"));
    ASSERT_NE (pluginMain, nullptr);
    effect = create();
    ASSERT_NE (effect, nullptr);

    // The plug-in may already be reporting changes from its own thread.
    clearAutomatedParameters();
}

void Vst2HostTest::TearDown()
{
    for (auto* e : effects)
        EXPECT_EQ (dispatch (e, vst2::effClose), 1);
}

vst2::AEffect* Vst2HostTest::create()
{
    // Every instance gets the same hostCallback, so all of them report into the one
    // automatedParameters list.
    auto* created = pluginMain (hostCallback);

    if (created != nullptr)
    {
        // The instance is recorded before effOpen so that TearDown closes it whatever fails later;
        // a test that closes an instance itself must erase it from effects, or it is closed twice.
        effects.push_back (created);
        dispatch (created, vst2::effOpen);
    }

    return created;
}

vst2::VstIntPtr Vst2HostTest::dispatch (vst2::AEffect* e, int opcode, int index, vst2::VstIntPtr value, void* ptr, float opt)
{
    // Being static, this works on any instance, not just effect.
    return e->dispatcher (e, opcode, index, value, ptr, opt);
}

std::string Vst2HostTest::text (int opcode, int index) const
{
    // The buffer is zero-filled, so a plug-in that writes nothing yields an empty string; the
    // result stops at the first zero byte.
    char buffer[256] {};
    dispatch (effect, opcode, index, 0, buffer);
    return buffer;
}

void Vst2HostTest::idleFor (std::chrono::milliseconds time)
{
   #ifdef _WIN32
    // On Windows this thread's messages are pumped every millisecond until the deadline, at least
    // once even for a zero time; elsewhere a sleep is enough because JUCE runs the messages on its
    // own thread.
    const auto deadline = std::chrono::steady_clock::now() + time;

    do
    {
        MSG message;

        while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage (&message);
            DispatchMessageW (&message);
        }

        Sleep (1);
    }
    while (std::chrono::steady_clock::now() < deadline);
   #else
    std::this_thread::sleep_for (time);
   #endif
}

std::vector<int> Vst2HostTest::getAutomatedParameters()
{
    const std::lock_guard<std::mutex> lock (automationLock);
    // The caller gets a copy taken under the lock, so it can compare or iterate it while plug-ins
    // keep reporting.
    return automatedParameters;
}

void Vst2HostTest::clearAutomatedParameters()
{
    const std::lock_guard<std::mutex> lock (automationLock);
    automatedParameters.clear();
}

TEST_F (Vst2HostTest, DescribesItselfAsTheRemoteControlEffect)
{
    EXPECT_EQ (effect->magic, 0x56737450); // 'VstP'
    EXPECT_EQ (effect->uniqueID, 0x5a767852); // 'ZvxR'
    EXPECT_EQ (text (vst2::effGetEffectName), "Zentravoxv2");
    EXPECT_EQ (text (vst2::effGetProductString), "Zentravoxv2");
    EXPECT_EQ (text (vst2::effGetVendorString), "Ravolt");
    EXPECT_EQ (dispatch (effect, vst2::effGetVendorVersion), 0x020600);
    EXPECT_EQ (dispatch (effect, vst2::effGetVstVersion), kVstVersion);
    EXPECT_EQ (dispatch (effect, vst2::effGetPlugCategory), vst2::kPlugCategEffect);

    EXPECT_NE (effect->flags & vst2::effFlagsHasEditor, 0);
    EXPECT_NE (effect->flags & vst2::effFlagsCanReplacing, 0);
    EXPECT_NE (effect->flags & vst2::effFlagsProgramChunks, 0);
    EXPECT_EQ (effect->flags & vst2::effFlagsIsSynth, 0);
    EXPECT_EQ (effect->numPrograms, 1);
    EXPECT_GE (effect->numInputs, 2);
    EXPECT_GE (effect->numOutputs, 2);
    EXPECT_EQ (effect->initialDelay, 0);
    EXPECT_EQ (dispatch (effect, vst2::effGetTailSize), 0);
    // An effCanDo result of -1 means the plug-in cannot; 0 would mean it does not know.
    EXPECT_EQ (dispatch (effect, vst2::effCanDo, 0, 0, const_cast<char*> ("receiveVstMidiEvent")), -1);

    vst2::VstPinProperties pin {};
    ASSERT_EQ (dispatch (effect, vst2::effGetInputProperties, 0, 0, &pin), 1);
    EXPECT_EQ (pin.arrangementType, vst2::kSpeakerArrStereo);
    EXPECT_NE (pin.flags & vst2::kVstPinIsStereo, 0);
}

TEST_F (Vst2HostTest, AcceptsStereoOutWithAStereoOrMonoInputOnly)
{
    // The audio passes through: two channels at most go in and exactly two come out.
    EXPECT_EQ (effect->numInputs, 2);
    EXPECT_EQ (effect->numOutputs, 2);

    struct Case
    {
        const char* name;
        vst2::VstInt32 inputType, inputChannels, outputType, outputChannels;
        vst2::VstIntPtr accepted;
    };

    // accepted is the dispatcher result each case expects: 1 for taken, 0 for refused.
    constexpr Case cases[] = {
        { "stereo to stereo", vst2::kSpeakerArrStereo, 2, vst2::kSpeakerArrStereo, 2, 1 },
        { "mono to stereo", vst2::kSpeakerArrMono, 1, vst2::kSpeakerArrStereo, 2, 1 },
        { "mono to mono", vst2::kSpeakerArrMono, 1, vst2::kSpeakerArrMono, 1, 0 },
        { "stereo to mono", vst2::kSpeakerArrStereo, 2, vst2::kSpeakerArrMono, 1, 0 },
        { "5.1 to 5.1", vst2::kSpeakerArr51, 6, vst2::kSpeakerArr51, 6, 0 },
        { "stereo to 5.1", vst2::kSpeakerArrStereo, 2, vst2::kSpeakerArr51, 6, 0 },
        { "no input to stereo", vst2::kSpeakerArrEmpty, 0, vst2::kSpeakerArrStereo, 2, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        vst2::VstSpeakerArrangement input {}, output {};
        input.type = c.inputType;
        input.numChannels = c.inputChannels;
        output.type = c.outputType;
        output.numChannels = c.outputChannels;

        // value carries the input arrangement and ptr the output arrangement, the order
        // effSetSpeakerArrangement takes them in.
        EXPECT_EQ (dispatch (effect, vst2::effSetSpeakerArrangement, 0, (vst2::VstIntPtr) &input, &output), c.accepted);
    }
}

TEST_F (Vst2HostTest, ListsTheTwentyParametersInOrder)
{
    struct Expected
    {
        const char* name;
        bool automatable;
    };

    // VST2 knows parameters by index only; the order is the order of the IDs
    // 0, 1, 2, 3, 8, 10, 11, 12, 17, 15, 18, 19, 16, 20, 21, 14, 5, 22, 6, 7.
    constexpr Expected expected[] = {
        { "Attack", true },      { "Release", true },     { "Input", true },      { "Output", true },
        { "Threshold", true },   { "Mode", true },        { "ScFilter", true },   { "Mix", true },
        { "Input2", true },      { "Attack2", true },     { "Output2", true },    { "Threshold2", true },
        { "Release2", true },    { "ScFilter2", true },   { "Mix2", true },       { "Bypass", true },
        { "Autogain", true },    { "Dual Mono", true },   { "Meter Image", false }, { "Display Brightness", false },
    };

    // This is an ASSERT, so the loop below never indexes past expected's 20 entries.
    ASSERT_EQ (effect->numParams, 20);

    for (int index = 0; index < 20; ++index)
    {
        SCOPED_TRACE (expected[index].name);
        EXPECT_EQ (text (vst2::effGetParamName, index), expected[index].name);
        EXPECT_EQ (dispatch (effect, vst2::effCanBeAutomated, index), expected[index].automatable ? 1 : 0);
    }

    // Display Brightness starts at 8 of 15; the others at 0.
    EXPECT_NEAR (effect->getParameter (effect, 19), 8.0f / 15.0f, 1.0e-6f);
    // The display shows the value on its 0..15 scale, not the normalised 8/15.
    EXPECT_EQ (text (vst2::effGetParamDisplay, 19), "8");
    EXPECT_EQ (effect->getParameter (effect, 0), 0.0f);
}

TEST_F (Vst2HostTest, StateSavedByTheHostIsRestored)
{
    effect->setParameter (effect, 0, 0.5f);   // Attack
    effect->setParameter (effect, 15, 1.0f);  // Bypass
    effect->setParameter (effect, 19, 1.0f);  // Display Brightness

    void* chunk = nullptr;
    // effGetChunk returns the size and points chunk at the plug-in's memory; the bytes are copied
    // into saved at once, so the restore reads the test's own copy.
    const auto size = dispatch (effect, vst2::effGetChunk, 0, 0, &chunk);
    ASSERT_GT (size, 0);
    ASSERT_NE (chunk, nullptr);
    const std::vector<char> saved (static_cast<char*> (chunk), static_cast<char*> (chunk) + size);

    auto* other = create();
    ASSERT_NE (other, nullptr);
    // Restoring into a second instance shows that the state travels through the chunk alone.
    dispatch (other, vst2::effSetChunk, 0, (vst2::VstIntPtr) saved.size(), const_cast<char*> (saved.data()));

    EXPECT_NEAR (other->getParameter (other, 0), 0.5f, 1.0e-4f);
    EXPECT_EQ (other->getParameter (other, 15), 1.0f);
    EXPECT_EQ (other->getParameter (other, 19), 1.0f);
    // Release was never set, so it must stay at its default of 0.
    EXPECT_EQ (other->getParameter (other, 1), 0.0f);
}

TEST_F (Vst2HostTest, HostileStatesAreReadSafely)
{
    // A refused blob leaves Attack at this 0.25; a taken one makes it 100/255, about 0.392.
    // hostileStates lists its one taken case last, so no case before it moves this baseline.
    effect->setParameter (effect, 0, 0.25f); // Attack

    // Each case is a copy because blob.data() must be passed as a non-const pointer.
    for (auto hostile : hostileStates())
    {
        SCOPED_TRACE (hostile.name);
        dispatch (effect, vst2::effSetChunk, 0, (vst2::VstIntPtr) hostile.blob.size(), hostile.blob.data());
        EXPECT_NEAR (effect->getParameter (effect, 0), hostile.taken ? 100.0f / 255.0f : 0.25f, 1.0e-4f);
    }
}

TEST_F (Vst2HostTest, ChangesThatAHostValueCausesInOtherParametersAreReported)
{
    // Switching Dual Mono on copies each channel-one knob to its channel-two twin; Attack2 is
    // at index 9. The host's own changes are not reported back to it. The plug-in tells the
    // host of its own changes while the host has it active.
    dispatch (effect, vst2::effMainsChanged, 0, 1);
    effect->setParameter (effect, 0, 0.5f);   // Attack
    effect->setParameter (effect, 17, 1.0f);  // Dual Mono

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);

    // This waits for the first report or 10 s, pumping messages on Windows. Attack and Dual Mono
    // were set by the host and must not come back, so only index 9 may appear.
    while (getAutomatedParameters().empty() && std::chrono::steady_clock::now() < deadline)
        idleFor (std::chrono::milliseconds (5));

    EXPECT_EQ (getAutomatedParameters(), std::vector<int> { 9 });
    // Attack2 holds Attack's 0.5 through the Dual Mono copy.
    EXPECT_NEAR (effect->getParameter (effect, 9), 0.5f, 1.0e-4f);
}

TEST_F (Vst2HostTest, AudioPassesThroughUnchanged)
{
    constexpr int blockSize = 256;
    dispatch (effect, vst2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch (effect, vst2::effSetBlockSize, 0, blockSize);
    dispatch (effect, vst2::effMainsChanged, 0, 1);

    // The host hands over as many channels as the plug-in announced; the stereo signal is in
    // the first two.
    std::vector<std::vector<float>> inputs ((size_t) effect->numInputs, std::vector<float> (blockSize, 0.0f));
    // Outputs are prefilled with 7.0, so a channel the plug-in leaves unwritten shows up as a
    // mismatch.
    std::vector<std::vector<float>> outputs ((size_t) effect->numOutputs, std::vector<float> (blockSize, 7.0f));

    for (int channel = 0; channel < 2; ++channel)
        for (int sample = 0; sample < blockSize; ++sample)
            inputs[(size_t) channel][(size_t) sample] = std::sin ((float) sample * 0.05f + (float) channel);

    std::vector<float*> in, out;

    for (auto& channel : inputs)
        in.push_back (channel.data());

    for (auto& channel : outputs)
        out.push_back (channel.data());

    effect->processReplacing (effect, in.data(), out.data(), blockSize);

    // Only the first two channels are compared; any further outputs go unchecked.
    for (size_t channel = 0; channel < 2; ++channel)
        EXPECT_EQ (outputs[channel], inputs[channel]) << channel;

    dispatch (effect, vst2::effMainsChanged, 0, 0);
}
TEST_F (Vst2HostTest, ShutsDownCleanly)
{
    // Instances come and go one after another and side by side; TearDown closes them all.
    for (int round = 0; round < 3; ++round)
    {
        // Each extra instance stays in effects until TearDown closes it. text() queries the first
        // instance, effect, so it must still answer with the others open beside it.
        auto* extra = create();
        ASSERT_NE (extra, nullptr);
        EXPECT_EQ (text (vst2::effGetEffectName), "Zentravoxv2");
    }
}
