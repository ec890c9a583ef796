/*
 * Uses the shared Vst2HostTest fixture to check that the VST2 editor opens as a child of a plain
 * Win32 STATIC window passed through effEditOpen, and that effEditClose leaves that parent with no
 * child window.
 */
#include "Vst2HostTest.h"

#include <windows.h>

TEST_F (Vst2HostTest, EditorOpensInAWin32HostWindowAndCloses)
{
    ASSERT_NE (effect->flags & vst2::effFlagsHasEditor, 0);
    auto* parent = CreateWindowExW (0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE (parent, nullptr);

    ASSERT_EQ (dispatch (effect, vst2::effEditOpen, 0, 0, parent), 1);
    auto* child = GetWindow (parent, GW_CHILD);
    ASSERT_NE (child, nullptr);
    EXPECT_EQ (GetParent (child), parent);

    dispatch (effect, vst2::effEditClose);
    EXPECT_EQ (GetWindow (parent, GW_CHILD), nullptr);
    DestroyWindow (parent);
}
