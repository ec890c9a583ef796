#include "support/PrivateHome.h"

#include <gtest/gtest.h>

// The plug-ins under test run inside a private temporary home.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    const PrivateHome home;
    return home.isReady() ? RUN_ALL_TESTS() : 2;
}
