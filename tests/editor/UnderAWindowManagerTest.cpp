// How the plug-in's desktop windows behave under a window manager, asked of the X server on
// a connection of our own. The shared test display has no window manager, so these tests
// skip there; with_window_manager.sh runs them on a display of their own that has one.

#include "EditorFixture.h"

#include "support/MessagePump.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
struct DisplayCloser
{
    void operator() (Display* display) const { XCloseDisplay (display); }
};

class UnderAWindowManagerTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        // While many tests connect to the shared display at once, the server may turn one
        // connection away for a moment.
        for (int attempt = 0; attempt < 50 && display == nullptr; ++attempt)
        {
            display.reset (XOpenDisplay (nullptr));

            if (display == nullptr)
                juce::Thread::sleep (100);
        }

        ASSERT_NE (display, nullptr);

        if (! windowManagerRuns())
            GTEST_SKIP() << "no window manager on this display";
    }

    bool windowManagerRuns() const
    {
        const auto check = XInternAtom (display.get(), "_NET_SUPPORTING_WM_CHECK", True);
        return check != None && ! atomsOf (DefaultRootWindow (display.get()), check, XA_WINDOW).empty();
    }

    // The values of a 32-bit list property of a window; empty when it has none.
    std::vector<unsigned long> atomsOf (Window window, Atom property, Atom type) const
    {
        Atom actualType = None;
        int actualFormat = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> values;

        if (XGetWindowProperty (display.get(), window, property, 0, 64, False, type, &actualType, &actualFormat, &count,
                                &remaining, &data)
                == Success
            && data != nullptr)
        {
            if (actualFormat == 32)
                values.assign ((unsigned long*) data, (unsigned long*) data + count);

            XFree (data);
        }

        return values;
    }

    static Window windowOf (juce::Component& component)
    {
        auto* peer = component.getPeer();
        return peer == nullptr ? None : (Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    }

    // Whether the window manager keeps the window above the others now.
    bool keptAbove (juce::Component& component) const
    {
        const auto state = XInternAtom (display.get(), "_NET_WM_STATE", False);
        const auto above = XInternAtom (display.get(), "_NET_WM_STATE_ABOVE", False);
        const auto atoms = atomsOf (windowOf (component), state, XA_ATOM);
        return std::find (atoms.begin(), atoms.end(), above) != atoms.end();
    }

    bool mapped (juce::Component& component) const
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes (display.get(), windowOf (component), &attributes) != 0
               && attributes.map_state == IsViewable;
    }

    // What the close button of the window's title bar comes to: the window manager asks the
    // window itself to close (WM_DELETE_WINDOW), and the request is sent to the window here
    // as it would. Asked through the window manager instead (_NET_CLOSE_WINDOW), one request
    // in a loaded sanitizer run never reached the window; what these tests ask of the window
    // manager is what it does when the window is hidden and shown.
    void closeThroughWindowManager (juce::Component& component)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = windowOf (component);
        event.xclient.message_type = XInternAtom (display.get(), "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) XInternAtom (display.get(), "WM_DELETE_WINDOW", False);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent (display.get(), windowOf (component), False, NoEventMask, &event);
        XFlush (display.get());
    }

    std::unique_ptr<Display, DisplayCloser> display;
};
} // namespace

// Shown from the menu, the settings window is kept above the plug-in's window: the first
// time, and again after its title bar's close button has hidden it.
TEST_F (UnderAWindowManagerTest, SettingsIsKeptAboveEachTimeTheMenuShowsIt)
{
    openEditor();
    auto& settings = *surface().settingsWindow;

    for (int showing = 1; showing <= 3; ++showing)
    {
        SCOPED_TRACE ("showing " + juce::String (showing));
        ZVXEditorTestAccess::handleMenuResult (surface(), ZVXEditor::settingsItemId);
        ASSERT_TRUE (pumpUntil ([&] { return mapped (settings); }));
        EXPECT_TRUE (pumpUntil ([&] { return keptAbove (settings); })) << "not kept above";

        closeThroughWindowManager (settings);
        ASSERT_TRUE (pumpUntil ([&] { return ! settings.isVisible() && ! mapped (settings); }));
    }
}

// The address dialog, once the window manager has shown and focused it, has the keyboard
// focus in its field.
TEST_F (UnderAWindowManagerTest, TheAddressDialogIsReadyForTypingWhenShown)
{
    state().setProperty (Ids::DEVICE_IP, unitAddress, nullptr);
    openEditor();

    ZVXEditorTestAccess::handleMenuResult (surface(), ZVXEditor::setIpItemId);
    auto* dialog = topAlertWindow();
    ASSERT_NE (dialog, nullptr);
    auto* field = dialog->getTextEditor ("text");
    ASSERT_NE (field, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return mapped (*dialog); }));
    EXPECT_TRUE (pumpUntil ([field] { return field->hasKeyboardFocus (false); }));
}
