/*
 * Runs the Python art generator into a fresh temporary folder and checks that its output matches
 * the committed resources folder file for file and byte for byte, with 59 files expected.
 */
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

// The committed pictures and font are exactly what the art generator writes.
TEST (ArtRegenerationTest, GeneratorReproducesTheCommittedResources)
{
    const juce::File source (ZVX_SOURCE_DIR);
    const auto committed = source.getChildFile ("resources");
    const auto generator = source.getChildFile ("tools/art/generate_art.py");
    ASSERT_TRUE (generator.existsAsFile());

    juce::TemporaryFile output;
    const auto folder = output.getFile();
    ASSERT_TRUE (folder.createDirectory());

    juce::ChildProcess python;
    ASSERT_TRUE (
        python.start (juce::StringArray { "/usr/bin/python3", generator.getFullPathName(), folder.getFullPathName() }));
    const auto log = python.readAllProcessOutput();
    // readAllProcessOutput returns once the process closes its output, and the wait then allows up
    // to 600000 ms, ten minutes.
    ASSERT_TRUE (python.waitForProcessToFinish (600000));
    ASSERT_EQ (python.getExitCode(), 0u) << log;

    const auto generated = folder.findChildFiles (juce::File::findFiles, false);
    const auto kept = committed.findChildFiles (juce::File::findFiles, false);
    // Every committed file is compared below, and this count check catches any extra generated
    // file.
    EXPECT_EQ (generated.size(), kept.size());
    EXPECT_EQ (generated.size(), 59) << "58 resources and the font's licence";

    for (const auto& file : kept)
    {
        SCOPED_TRACE (file.getFileName());
        juce::MemoryBlock expected, actual;
        ASSERT_TRUE (file.loadFileAsData (expected));
        ASSERT_TRUE (folder.getChildFile (file.getFileName()).loadFileAsData (actual));
        EXPECT_TRUE (expected == actual) << "differs from a fresh generation";
    }

    // The folder is removed only when no ASSERT above has ended the test early.
    folder.deleteRecursively();
}
