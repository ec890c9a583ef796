/*
 * Builds a scratch folder holding a shell script named xdg-open, a calls folder and a working
 * folder, makes the working folder current and puts the scratch folder first on PATH. Each run of
 * the script leaves one .call file, which calls parses back into Call records, and waitForCalls
 * runs the message loop until enough are there. The destructor restores PATH and the working
 * folder before deleting everything.
 */
#include "FakeOpener.h"

#include "MessagePump.h"

#include <cstdlib>

FakeOpener::FakeOpener() :
    folder (juce::File::createTempFile ("opener")),
    previousWorkingFolder (juce::File::getCurrentWorkingDirectory())
{
    folder.getChildFile ("calls").createDirectory();
    workingFolder().createDirectory();
    workingFolder().setAsCurrentWorkingDirectory();

    // One line for the session leader, then one per argument; the record appears whole.
    const auto script = folder.getChildFile ("xdg-open");
    // The record is written under a hidden name and then renamed to .call, so calls never reads a
    // half-written one; field 6 of /proc/$$/stat is the session ID.
    script.replaceWithText ("#!/bin/sh\n"
                            "calls='" + folder.getChildFile ("calls").getFullPathName() + "'\n"
                            "leader=$(cut -d' ' -f6 /proc/$$/stat)\n"
                            "{ cat /proc/$leader/comm 2>/dev/null || echo; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; }"
                            " > \"$calls/.$$\" && mv \"$calls/.$$\" \"$calls/$$.call\"\n",
                            false, false, "\n");
    script.setExecutePermission (true);

    const char* previous = std::getenv ("PATH");
    // When PATH is unset, a plain /usr/bin:/bin follows the script's folder.
    path = std::make_unique<ScopedEnvironmentVariable> (
        "PATH", folder.getFullPathName().toStdString() + ":" + (previous != nullptr ? previous : "/usr/bin:/bin"));
}

FakeOpener::~FakeOpener()
{
    path.reset();
    previousWorkingFolder.setAsCurrentWorkingDirectory();
    folder.deleteRecursively();
}

juce::Array<FakeOpener::Call> FakeOpener::calls() const
{
    juce::Array<Call> found;

    for (const auto& file : folder.getChildFile ("calls").findChildFiles (juce::File::findFiles, false, "*.call"))
    {
        juce::StringArray lines;
        file.readLines (lines);
        while (! lines.isEmpty() && lines[lines.size() - 1].isEmpty())
            lines.remove (lines.size() - 1);

        if (! lines.isEmpty())
        {
            Call call { lines[0], {} };
            lines.remove (0);
            call.arguments = lines;
            found.add (call);
        }
    }

    return found;
}

juce::Array<FakeOpener::Call> FakeOpener::waitForCalls (int count, int timeoutMs) const
{
    pumpUntil ([&] { return calls().size() >= count; }, timeoutMs);
    return calls();
}
