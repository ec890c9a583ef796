// JUCE's X11 windowing reads "gsettings" through a ChildProcess on the plug-in's message thread
// while the host's threads go on opening descriptors. This program stands in for such a thread:
// its own fclose lets another descriptor take the number of the pipe the moment JUCE's stream
// has closed it, and then checks that JUCE closes nothing more.
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{
std::atomic<bool> takeTheNextFreedNumber { false };
int takenDescriptor = -1;

// Opens a descriptor under the given number, as a thread that opens a file right then is given
// the lowest free number.
void takeNumber (int number)
{
    const auto opened = ::open ("/dev/null", O_RDONLY | O_CLOEXEC);
    takenDescriptor = opened == number ? opened : ::dup2 (opened, number);

    if (opened != number)
        ::close (opened);
}
}

extern "C" int fclose (FILE* stream)
{
    static const auto next = reinterpret_cast<int (*) (FILE*)> (dlsym (RTLD_NEXT, "fclose"));
    const auto freed = takeTheNextFreedNumber.exchange (false) ? fileno (stream) : -1;
    const auto result = next (stream);

    if (freed >= 0)
        takeNumber (freed);

    return result;
}

TEST (ChildProcessTest, ClosingItsOutputLeavesADescriptorOpenedMeanwhileOpen)
{
    auto child = std::make_unique<juce::ChildProcess>();
    ASSERT_TRUE (child->start ("echo output"));
    EXPECT_EQ (child->readAllProcessOutput().trim(), "output");

    takeTheNextFreedNumber = true;
    child.reset();
    ASSERT_FALSE (takeTheNextFreedNumber) << "the child's output was not closed through its stream";
    ASSERT_GE (takenDescriptor, 0);

    EXPECT_NE (::fcntl (takenDescriptor, F_GETFD), -1)
        << "descriptor " << takenDescriptor << ", opened after the child's stream was closed, was closed too";
    ::close (takenDescriptor);
}
