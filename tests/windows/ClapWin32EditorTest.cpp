/*
 * Checks through the ClapHostTest fixture that the editor supports only an embedded Win32 window,
 * opens as a child of a host window, and closes on destroy. After show and after destroy it pumps
 * the host's messages for up to ten seconds each until the child window appears or vanishes. Once
 * destroyed, get_size must fail, and the host must have counted no call on a wrong thread.
 */
#include "ClapHostTest.h"

#include <windows.h>

using namespace std::chrono_literals;

TEST_F (ClapHostTest, EditorOpensInAWin32HostWindowAndCloses)
{
    const auto* gui = host.getExtension<clap_plugin_gui_t> (CLAP_EXT_GUI);
    const auto* plugin = host.getPlugin();
    ASSERT_NE (gui, nullptr);
    EXPECT_TRUE (gui->is_api_supported (plugin, CLAP_WINDOW_API_WIN32, false));
    // A floating Win32 editor must be refused.
    EXPECT_FALSE (gui->is_api_supported (plugin, CLAP_WINDOW_API_WIN32, true));
    EXPECT_FALSE (gui->is_api_supported (plugin, CLAP_WINDOW_API_X11, false));

    const char* api = nullptr;
    bool isFloating = true;
    ASSERT_TRUE (gui->get_preferred_api (plugin, &api, &isFloating));
    EXPECT_STREQ (api, CLAP_WINDOW_API_WIN32);
    EXPECT_FALSE (isFloating);

    auto* parent = CreateWindowExW (0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE (parent, nullptr);
    ASSERT_TRUE (gui->create (plugin, CLAP_WINDOW_API_WIN32, false));

    uint32_t width = 0, height = 0;
    ASSERT_TRUE (gui->get_size (plugin, &width, &height));
    EXPECT_GT (width, 0u);
    EXPECT_GT (height, 0u);

    clap_window_t window {};
    window.api = CLAP_WINDOW_API_WIN32;
    window.win32 = parent;
    ASSERT_TRUE (gui->set_parent (plugin, &window));
    ASSERT_TRUE (gui->show (plugin));
    EXPECT_TRUE (host.pumpUntil ([&] { return GetWindow (parent, GW_CHILD) != nullptr; }, 10s));

    EXPECT_TRUE (gui->hide (plugin));
    gui->destroy (plugin);
    EXPECT_TRUE (host.pumpUntil ([&] { return GetWindow (parent, GW_CHILD) == nullptr; }, 10s));
    // With the editor destroyed there is no size to report.
    EXPECT_FALSE (gui->get_size (plugin, &width, &height));
    EXPECT_EQ (host.getWrongThreadCalls(), 0);
    DestroyWindow (parent);
}
