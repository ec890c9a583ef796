/*
    VST 2.4 binary interface, part one: the plug-in object and the calls between host and
    plug-in.

    Written for this project from the interface's published binary layout. JUCE's VST2 wrapper
    includes this file (and aeffectx.h) inside its own namespace, so nothing here includes
    other headers or relies on names from outside. Only the names that the wrapper and our
    test host use are declared; every value is the one the binary interface fixes.
*/

#ifndef ZVX_VST2_AEFFECT_H
#define ZVX_VST2_AEFFECT_H

typedef short VstInt16;
typedef int VstInt32;
typedef long long VstInt64;

#if defined(__LP64__) || defined(_WIN64)
typedef VstInt64 VstIntPtr;
#else
typedef VstInt32 VstIntPtr;
#endif

// The interface version a 2.4 plug-in reports for effGetVstVersion.
#define kVstVersion 2400

struct AEffect;

// The host's entry point, handed to VSTPluginMain: (effect, opcode, index, value, ptr, opt).
typedef VstIntPtr (*audioMasterCallback) (AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float);

typedef VstIntPtr (*AEffectDispatcherProc) (AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float);
typedef void (*AEffectProcessProc) (AEffect*, float**, float**, VstInt32);
typedef void (*AEffectProcessDoubleProc) (AEffect*, double**, double**, VstInt32);
typedef void (*AEffectSetParameterProc) (AEffect*, VstInt32, float);
typedef float (*AEffectGetParameterProc) (AEffect*, VstInt32);

// The plug-in object that VSTPluginMain returns. Natural alignment gives the interface's
// 8-byte packing on every supported platform.
struct AEffect
{
    VstInt32 magic;                     // 'VstP'
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;         // accumulating process, no longer used
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    VstInt32 flags;
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    VstInt32 initialDelay;
    VstInt32 realQualities;
    VstInt32 offQualities;
    float ioRatio;
    void* object;
    void* user;
    VstInt32 uniqueID;
    VstInt32 version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    char future[56];
};

enum VstAEffectFlags
{
    effFlagsHasEditor          = 1 << 0,
    effFlagsCanReplacing       = 1 << 4,
    effFlagsProgramChunks      = 1 << 5,
    effFlagsIsSynth            = 1 << 8,
    effFlagsNoSoundInStop      = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12
};

// Host to plug-in opcodes of the original interface.
enum AEffectOpcodes
{
    effOpen            = 0,
    effClose           = 1,
    effSetProgram      = 2,
    effGetProgram      = 3,
    effSetProgramName  = 4,
    effGetProgramName  = 5,
    effGetParamLabel   = 6,
    effGetParamDisplay = 7,
    effGetParamName    = 8,
    effSetSampleRate   = 10,
    effSetBlockSize    = 11,
    effMainsChanged    = 12,
    effEditGetRect     = 13,
    effEditOpen        = 14,
    effEditClose       = 15,
    effEditIdle        = 19,
    effIdentify        = 22,
    effGetChunk        = 23,
    effSetChunk        = 24
};

// Plug-in to host opcodes of the original interface.
enum AudioMasterOpcodes
{
    audioMasterAutomate = 0,
    audioMasterVersion  = 1
};

#if defined(__LP64__) || defined(_WIN64)
static_assert (sizeof (AEffect) == 192, "AEffect must keep the interface's 64-bit layout");
#endif

#endif
