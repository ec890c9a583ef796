#pragma once

#include <string>
#include <vector>

// Project states that hosts may hand back and that have brought parsers down. Each is JUCE's
// binary XML form (magic number, length, text, zero byte) and names Attack (parameter "0")
// as 100; only a well-formed document with the right root is taken, otherwise Attack keeps
// its value.
struct HostileState
{
    std::string name;
    std::vector<char> blob;
    bool taken;
};

std::vector<HostileState> hostileStates();

// Component states as a VST3 host hands them back: JUCE's VST3 wrapper puts its own section
// behind the plug-in's state (a zero int64, its data, the data's size as an int64, the text
// "JUCEPrivateData"). In these the section's size lies, so the wrapper must refuse the state
// (taken false), except for the one framed as the wrapper frames it.
std::vector<HostileState> vst3FramedStates();

// Report datagrams built to break the report parser; each also names Attack as 100 or
// nothing at all.
std::vector<std::string> hostileReports();
