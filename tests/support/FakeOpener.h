#pragma once

#include "ScopedEnvironmentVariable.h"

#include <juce_core/juce_core.h>

#include <memory>

/*
    For the life of the object, puts a stand-in for the desktop's opener (xdg-open) first on
    PATH, so that no test opens a real file or web browser. Each time it runs it records its
    arguments and the name of the process that leads its session: a shell there means the
    target went through "sh -c". The process works in a scratch folder meanwhile, where any
    command that a shell found in a target would leave its files.
*/
class FakeOpener
{
public:
    FakeOpener();
    ~FakeOpener();

    struct Call
    {
        juce::String sessionLeader;
        juce::StringArray arguments;
    };

    // The calls recorded so far, after waiting (with the message loop running) until there
    // are at least the given number or the time is up.
    juce::Array<Call> waitForCalls (int count, int timeoutMs = 10000) const;

    // The working folder while the object lives.
    juce::File workingFolder() const { return folder.getChildFile ("work"); }

private:
    juce::Array<Call> calls() const;

    const juce::File folder;
    const juce::File previousWorkingFolder;
    std::unique_ptr<ScopedEnvironmentVariable> path;
};
