#include "platform/UserFolders.h"

#include "../support/ScopedEnvironmentVariable.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <optional>

namespace
{
struct DocumentsCase
{
    const char* label;
    std::optional<std::string> environment; // XDG_DOCUMENTS_DIR
    std::optional<std::string> userDirsFile; // content of user-dirs.dirs
    std::string expectedBelowHome; // empty: an absolute result is given below
    std::string expectedAbsolute;
};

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
};
} // namespace

TEST (DocumentsFolderTest, FollowsTheVariableThenTheUserDirsFileThenTheHomeFolder)
{
    const auto sandbox = juce::File::createTempFile ("documents");
    const auto home = sandbox.getChildFile ("home");
    const auto config = sandbox.getChildFile ("config");
    ASSERT_TRUE (config.createDirectory().wasOk());

    const ScopedEnvironmentVariable homeVariable ("HOME", home.getFullPathName().toStdString());
    const ScopedEnvironmentVariable configVariable ("XDG_CONFIG_HOME", config.getFullPathName().toStdString());

    for (const auto& testCase : documentsCases)
    {
        SCOPED_TRACE (testCase.label);
        const ScopedEnvironmentVariable documentsVariable ("XDG_DOCUMENTS_DIR", testCase.environment);
        const auto userDirs = config.getChildFile ("user-dirs.dirs");
        userDirs.deleteFile();

        if (testCase.userDirsFile.has_value())
            ASSERT_TRUE (userDirs.replaceWithText (*testCase.userDirsFile));

        const auto expected = testCase.expectedAbsolute.empty()
            ? home.getFullPathName().toStdString() + "/" + testCase.expectedBelowHome
            : testCase.expectedAbsolute;
        EXPECT_EQ (UserFolders::documents(), expected);
    }

    sandbox.deleteRecursively();
}

TEST (DocumentsFolderTest, IsUnknownWithoutAnyHint)
{
    const ScopedEnvironmentVariable homeVariable ("HOME", std::nullopt);
    const ScopedEnvironmentVariable configVariable ("XDG_CONFIG_HOME", std::nullopt);
    const ScopedEnvironmentVariable documentsVariable ("XDG_DOCUMENTS_DIR", std::nullopt);

    EXPECT_EQ (UserFolders::documents(), "");
}
