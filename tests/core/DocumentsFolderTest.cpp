/*
 * Checks how UserFolders::documents() picks the documents folder. An absolute XDG_DOCUMENTS_DIR
 * variable comes first. Next comes the last well-formed absolute XDG_DOCUMENTS_DIR line of
 * user-dirs.dirs under XDG_CONFIG_HOME. Otherwise the result is "Documents" below HOME, and with
 * none of these hints it is an empty string. HOME and XDG_CONFIG_HOME are pointed into a temporary
 * sandbox through ScopedEnvironmentVariable, and two tests build a PluginProcessor to check that
 * its preset folder follows the same result.
 */
#include "core/PluginProcessor.h"
#include "platform/UserFolders.h"

#include "../support/NamedPipeInTheWay.h"
#include "../support/ScopedEnvironmentVariable.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <optional>

namespace
{
// One row of the table: std::nullopt for environment hands that to ScopedEnvironmentVariable, and
// for userDirsFile leaves no file at all; the expected result is HOME + "/" + expectedBelowHome
// unless expectedAbsolute is set.
struct DocumentsCase
{
    const char* label;
    std::optional<std::string> environment; // XDG_DOCUMENTS_DIR
    std::optional<std::string> userDirsFile; // content of user-dirs.dirs
    std::string expectedBelowHome; // empty: an absolute result is given below
    std::string expectedAbsolute;
};

// The "variable" row also writes a file, so it shows that the variable outranks it; "file
// absolute" shows that other keys and leading spaces on the line do not stop the match.
const DocumentsCase documentsCases[] = {
    { "variable", "/srv/docs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", "", "/srv/docs" },
    { "relative variable falls back", "docs", std::nullopt, "Documents", "" },
    { "file below home", std::nullopt, "# written by xdg-user-dirs\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
        "Dokumente", "" },
    { "file absolute", std::nullopt, "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_DOCUMENTS_DIR=\"/data/docs\"\n", "",
        "/data/docs" },
    { "last assignment wins", std::nullopt, "XDG_DOCUMENTS_DIR=\"$HOME/A\"\nXDG_DOCUMENTS_DIR=\"$HOME/B\"\n", "B", "" },
    { "relative value ignored", std::nullopt, "XDG_DOCUMENTS_DIR=\"Dokumente\"\n", "Documents", "" },
    { "unterminated value ignored", std::nullopt, "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\n", "Documents", "" },
    { "no file", std::nullopt, std::nullopt, "Documents", "" },
    // More ".." steps than folders end at the root, as the system has it, and never make
    // the path a relative one.
    { "variable climbs above the root", "/srv/../../../data/./docs//", std::nullopt, "", "/data/docs" },
    { "file climbs above the root", std::nullopt,
        "XDG_DOCUMENTS_DIR=\"$HOME/../../../../../../../../../../../../../../../../data\"\n", "", "/data" },
    { "root only", "/..", std::nullopt, "", "/" },
    { "file climbs within home", std::nullopt, "XDG_DOCUMENTS_DIR=\"$HOME/a/../Dokumente\"\n", "Dokumente", "" },
};
} // namespace

TEST (DocumentsFolderTest, FollowsTheVariableThenTheUserDirsFileThenTheHomeFolder)
{
    // createTempFile only yields a unique path below the temp folder; the sandbox itself is made
    // by createDirectory, which creates the missing parents of config.
    const auto sandbox = juce::File::createTempFile ("documents");
    const auto home = sandbox.getChildFile ("home");
    const auto config = sandbox.getChildFile ("config");
    // Only config is created; home never exists, so the expected paths are compared as strings and
    // need no folder on disk.
    ASSERT_TRUE (config.createDirectory().wasOk());

    const ScopedEnvironmentVariable homeVariable ("HOME", home.getFullPathName().toStdString());
    const ScopedEnvironmentVariable configVariable ("XDG_CONFIG_HOME", config.getFullPathName().toStdString());

    for (const auto& testCase : documentsCases)
    {
        SCOPED_TRACE (testCase.label);
        const ScopedEnvironmentVariable documentsVariable ("XDG_DOCUMENTS_DIR", testCase.environment);
        const auto userDirs = config.getChildFile ("user-dirs.dirs");
        // The cases share one config folder, so the file is removed each time; otherwise a "no
        // file" row would read the previous row's file.
        userDirs.deleteFile();

        if (testCase.userDirsFile.has_value())
            ASSERT_TRUE (userDirs.replaceWithText (*testCase.userDirsFile));

        // For example "file below home" gives the sandbox's home path followed by "/Dokumente".
        const auto expected = testCase.expectedAbsolute.empty()
            ? home.getFullPathName().toStdString() + "/" + testCase.expectedBelowHome
            : testCase.expectedAbsolute;
        EXPECT_EQ (UserFolders::documents(), expected);
    }

    sandbox.deleteRecursively();
}

TEST (DocumentsFolderTest, IsUnknownWithoutAnyHint)
{
    // With HOME unset there is no folder to fall back to, so the result is the empty string rather
    // than a path.
    const ScopedEnvironmentVariable homeVariable ("HOME", std::nullopt);
    const ScopedEnvironmentVariable configVariable ("XDG_CONFIG_HOME", std::nullopt);
    const ScopedEnvironmentVariable documentsVariable ("XDG_DOCUMENTS_DIR", std::nullopt);

    EXPECT_EQ (UserFolders::documents(), "");
}

// A named pipe where the desktop keeps user-dirs.dirs is not read (a read would wait for a
// writer for ever): the plug-in is made at once and keeps its presets below the home folder.
TEST (DocumentsFolderTest, APipeAsTheUserDirsFileHoldsNothingUp)
{
    const auto sandbox = juce::File::createTempFile ("documents");
    const auto config = sandbox.getChildFile ("config");
    ASSERT_TRUE (config.createDirectory().wasOk());

    const ScopedEnvironmentVariable homeVariable ("HOME", sandbox.getFullPathName().toStdString());
    const ScopedEnvironmentVariable configVariable ("XDG_CONFIG_HOME", config.getFullPathName().toStdString());
    const ScopedEnvironmentVariable documentsVariable ("XDG_DOCUMENTS_DIR", std::nullopt);

    {
        // Puts a named pipe at the exact path where user-dirs.dirs would be read.
        NamedPipeInTheWay pipe (config.getChildFile ("user-dirs.dirs").getFullPathName().toStdString(),
                                NamedPipeInTheWay::Stuck::reader);
        ASSERT_TRUE (pipe.isReady());

        std::unique_ptr<RVL::PluginProcessor> processor;
        // The 20-second limit fails the test if constructing the processor blocks on the pipe
        // instead of returning.
        EXPECT_TRUE (pipe.returnsWithin (std::chrono::seconds (20), [&processor] { processor = std::make_unique<RVL::PluginProcessor>(); }));
        // With the pipe unread and no variable, the preset folder lies below HOME/Documents.
        EXPECT_EQ (processor->presetManager->presetFolder, sandbox.getChildFile ("Documents/Ravolt Tonwerke/Zentravox/Presets"));
    }

    sandbox.deleteRecursively();
}

// A documents folder given with more ".." steps than it has folders still puts the presets
// where the system resolves the path, never below the host's working folder.
TEST (DocumentsFolderTest, ParentStepsAboveTheRootKeepThePresetFolderAbsolute)
{
    const auto sandbox = juce::File::createTempFile ("documents");
    // "/srv/.." reaches the root and the extra ".." stays there, so the path resolves to the
    // sandbox's "docs" child.
    const auto climbing = juce::String ("/srv/../..") + sandbox.getFullPathName() + "/docs";
    const ScopedEnvironmentVariable documentsVariable ("XDG_DOCUMENTS_DIR", climbing.toStdString());

    const RVL::PluginProcessor processor;
    EXPECT_EQ (processor.presetManager->presetFolder.getFullPathName(),
               sandbox.getChildFile ("docs/Ravolt Tonwerke/Zentravox/Presets").getFullPathName());

    sandbox.deleteRecursively();
}
