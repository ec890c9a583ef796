/*
    VST 2.4 binary interface, part two: the extended opcodes and the structures they carry
    (events, time information, pins, speaker arrangements, editor rectangle).

    Written for this project from the interface's published binary layout; see aeffect.h.
*/

#ifndef ZVX_VST2_AEFFECTX_H
#define ZVX_VST2_AEFFECTX_H

#include "aeffect.h"

// Fixed buffer lengths in bytes for the name fields below: kVstMaxLabelLen sizes
// VstPinProperties::label, kVstMaxShortLabelLen its shortLabel, and kVstMaxNameLen
// VstSpeakerProperties::name.
enum
{
    kVstMaxLabelLen      = 64,
    kVstMaxShortLabelLen = 8,
    kVstMaxNameLen       = 64
};

// Host to plug-in opcodes added by the extended interface.
enum AEffectXOpcodes
{
    // The numbers are sparse because only the opcodes that the wrapper and the test host use are
    // declared; each value is fixed by the binary interface.
    effProcessEvents            = 25,
    effCanBeAutomated           = 26,
    effString2Parameter         = 27,
    effGetProgramNameIndexed    = 29,
    effGetInputProperties       = 33,
    effGetOutputProperties      = 34,
    effGetPlugCategory          = 35,
    effSetSpeakerArrangement    = 42,
    effSetBypass                = 44,
    effGetEffectName            = 45,
    effGetVendorString          = 47,
    effGetProductString         = 48,
    effGetVendorVersion         = 49,
    effVendorSpecific           = 50,
    // effCanDo passes a capability string in ptr, and the plug-in answers through the dispatcher's
    // return value.
    effCanDo                    = 51,
    effGetTailSize              = 52,
    effKeysRequired             = 57,
    effGetVstVersion            = 58,
    effGetCurrentMidiProgram    = 63,
    effGetSpeakerArrangement    = 69,
    effSetTotalSampleToProcess  = 73,
    effSetProcessPrecision      = 77,
    effGetNumMidiInputChannels  = 78,
    effGetNumMidiOutputChannels = 79
};

// Plug-in to host opcodes added by the extended interface.
enum AudioMasterOpcodesX
{
    // Plug-in to host calls go through audioMasterCallback with one of these numbers as opcode;
    // audioMasterGetTime, for example, returns a pointer to a VstTimeInfo as its VstIntPtr result.
    audioMasterWantMidi                = 6,
    audioMasterGetTime                 = 7,
    audioMasterProcessEvents           = 8,
    audioMasterIOChanged               = 13,
    audioMasterSizeWindow              = 15,
    audioMasterGetCurrentProcessLevel  = 23,
    audioMasterVendorSpecific          = 35,
    audioMasterCanDo                   = 37,
    audioMasterUpdateDisplay           = 42,
    audioMasterBeginEdit               = 43,
    audioMasterEndEdit                 = 44
};

// JUCE's build picks the effect or the synth category.
enum VstPlugCategory
{
    kPlugCategEffect = 1,
    kPlugCategSynth  = 2
};

// Sent with effSetProcessPrecision; 64-bit precision selects processDoubleReplacing, which a
// plug-in advertises with effFlagsCanDoubleReplacing.
enum VstProcessPrecision
{
    kVstProcessPrecision64 = 1
};

//==============================================================================
// Events

enum VstEventTypes
{
    kVstMidiType  = 1,
    kVstSysExType = 6
};

// Common header of every event. Its first four fields match VstMidiEvent and VstMidiSysexEvent, so
// a reader checks type first and then casts to the matching struct. data pads the header to 32
// bytes, the size of a VstMidiEvent.
struct VstEvent
{
    VstInt32 type;
    // For a 32-byte VstMidiEvent this is 32 minus the 8 bytes of type and byteSize, so 24.
    VstInt32 byteSize;      // of the whole event, counted from the end of this field
    VstInt32 deltaFrames;
    VstInt32 flags;
    char data[16];
};

// A list of events; the host or plug-in allocates room for numEvents pointers.
struct VstEvents
{
    VstInt32 numEvents;
    // On 64-bit builds, four bytes of padding after numEvents put this pointer-sized field at
    // offset 8, giving the 32 bytes checked below.
    VstIntPtr reserved;
    // The two declared slots are part of the 32-byte size. A list of n events with n above two
    // needs sizeof(VstEvents) plus n - 2 more pointers, so five events on a 64-bit build take 32 +
    // 3 * 8 = 56 bytes.
    VstEvent* events[2];
};

struct VstMidiEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;
    VstInt32 noteOffset;
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

struct VstMidiSysexEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    // dumpBytes counts the bytes at sysexDump. On 64-bit builds, 20 bytes of header and count plus
    // 4 of padding, then three 8-byte fields, make the 48 bytes checked below.
    VstInt32 dumpBytes;
    VstIntPtr resvd1;
    char* sysexDump;
    VstIntPtr resvd2;
};

//==============================================================================
// Time information, answered by the host to audioMasterGetTime

struct VstTimeInfo
{
    // flags tells which of the optional fields carry data; ppqPos and tempo, for example, go with
    // kVstPpqPosValid and kVstTempoValid. Eight doubles plus six VstInt32 make 64 + 24 = 88 bytes.
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    // Takes a VstSmpteFrameRate value.
    VstInt32 smpteFrameRate;
    VstInt32 samplesToNextClock;
    VstInt32 flags;
};

enum VstTimeInfoFlags
{
    kVstTransportPlaying     = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording   = 1 << 3,
    kVstNanosValid           = 1 << 8,
    kVstPpqPosValid          = 1 << 9,
    kVstTempoValid           = 1 << 10,
    kVstBarsValid            = 1 << 11,
    kVstCyclePosValid        = 1 << 12,
    kVstTimeSigValid         = 1 << 13,
    kVstSmpteValid           = 1 << 14,
    kVstClockValid           = 1 << 15
};

enum VstSmpteFrameRate
{
    kVstSmpte24fps    = 0,
    kVstSmpte25fps    = 1,
    kVstSmpte2997fps  = 2,
    kVstSmpte30fps    = 3,
    kVstSmpte2997dfps = 4,
    kVstSmpte30dfps   = 5,
    kVstSmpteFilm16mm = 6,
    kVstSmpteFilm35mm = 7,
    kVstSmpte239fps   = 10,
    kVstSmpte249fps   = 11,
    kVstSmpte599fps   = 12,
    kVstSmpte60fps    = 13
};

//==============================================================================
// Input and output pins

struct VstPinProperties
{
    // 64 + 4 + 4 + 8 + 48 bytes give the 128 checked below, with no padding needed.
    char label[kVstMaxLabelLen];
    VstInt32 flags;
    VstInt32 arrangementType;
    char shortLabel[kVstMaxShortLabelLen];
    char future[48];
};

enum VstPinPropertiesFlags
{
    // Bits ORed into VstPinProperties::flags; an active stereo pin carries 1 | 2 = 3.
    kVstPinIsActive   = 1 << 0,
    kVstPinIsStereo   = 1 << 1,
    kVstPinUseSpeaker = 1 << 2
};

//==============================================================================
// Speaker arrangements

struct VstSpeakerProperties
{
    float azimuth;
    float elevation;
    float radius;
    float reserved;
    char name[kVstMaxNameLen];
    // Takes a VstSpeakerType value.
    VstInt32 type;
    char future[28];
};

// Arrangements with more than eight speakers are allocated with room for the extra ones.
struct VstSpeakerArrangement
{
    // type is a VstSpeakerArrangementType, and numChannels says how many entries of speakers are
    // in use. Each entry is 112 bytes, so eight speakers make 8 + 8 * 112 = 904 bytes, and a
    // ten-speaker arrangement needs 224 more.
    VstInt32 type;
    VstInt32 numChannels;
    VstSpeakerProperties speakers[8];
};

enum VstSpeakerType
{
    kSpeakerL    = 1,
    kSpeakerR    = 2,
    kSpeakerC    = 3,
    kSpeakerLfe  = 4,
    kSpeakerLs   = 5,
    kSpeakerRs   = 6,
    kSpeakerLc   = 7,
    kSpeakerRc   = 8,
    kSpeakerS    = 9,
    kSpeakerSl   = 10,
    kSpeakerSr   = 11,
    kSpeakerTm   = 12,
    kSpeakerTfl  = 13,
    kSpeakerTfc  = 14,
    kSpeakerTfr  = 15,
    kSpeakerTrl  = 16,
    kSpeakerTrc  = 17,
    kSpeakerTrr  = 18,
    kSpeakerLfe2 = 19
};

enum VstSpeakerArrangementType
{
    // The two negative values mark a user-defined layout or no speakers at all; from
    // kSpeakerArrMono upward, each value names a fixed layout.
    kSpeakerArrUserDefined     = -2,
    kSpeakerArrEmpty           = -1,
    kSpeakerArrMono            = 0,
    kSpeakerArrStereo          = 1,
    kSpeakerArrStereoSurround  = 2,
    kSpeakerArrStereoCenter    = 3,
    kSpeakerArrStereoSide      = 4,
    kSpeakerArrStereoCLfe      = 5,
    kSpeakerArr30Cine          = 6,
    kSpeakerArr30Music         = 7,
    kSpeakerArr31Cine          = 8,
    kSpeakerArr31Music         = 9,
    kSpeakerArr40Cine          = 10,
    kSpeakerArr40Music         = 11,
    kSpeakerArr41Cine          = 12,
    kSpeakerArr41Music         = 13,
    kSpeakerArr50              = 14,
    kSpeakerArr51              = 15,
    kSpeakerArr60Cine          = 16,
    kSpeakerArr60Music         = 17,
    kSpeakerArr61Cine          = 18,
    kSpeakerArr61Music         = 19,
    kSpeakerArr70Cine          = 20,
    kSpeakerArr70Music         = 21,
    kSpeakerArr71Cine          = 22,
    kSpeakerArr71Music         = 23,
    kSpeakerArr80Cine          = 24,
    kSpeakerArr80Music         = 25,
    kSpeakerArr81Cine          = 26,
    kSpeakerArr81Music         = 27,
    kSpeakerArr102             = 28
};

//==============================================================================
// Editor rectangle, answered to effEditGetRect

struct ERect
{
    // The field order is top, left, bottom, right, so width is right minus left: 0, 0, 300, 400
    // describes a 400 by 300 editor. As VstInt16 values, the edges cannot exceed 32767.
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};

#if defined(__LP64__) || defined(_WIN64)
// Checked only when the 64-bit macro test holds; 32-bit builds compile without these checks.
static_assert (sizeof (VstEvents) == 32, "VstEvents must keep the interface's 64-bit layout");
static_assert (sizeof (VstMidiEvent) == 32, "VstMidiEvent must keep the interface's layout");
static_assert (sizeof (VstMidiSysexEvent) == 48, "VstMidiSysexEvent must keep the interface's 64-bit layout");
static_assert (sizeof (VstTimeInfo) == 88, "VstTimeInfo must keep the interface's layout");
static_assert (sizeof (VstPinProperties) == 128, "VstPinProperties must keep the interface's layout");
static_assert (sizeof (VstSpeakerProperties) == 112, "VstSpeakerProperties must keep the interface's layout");
static_assert (sizeof (ERect) == 8, "ERect must keep the interface's layout");
#endif

#endif
