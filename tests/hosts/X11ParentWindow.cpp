#include "X11ParentWindow.h"

#include <X11/Xlib.h>

namespace
{
// A plug-in's own message thread may use Xlib while the host's main thread does. Like real
// hosts, make Xlib safe for threads before anything in the process calls it.
const bool xlibIsThreadSafe = XInitThreads() != 0;
} // namespace

X11ParentWindow::X11ParentWindow()
    : display (xlibIsThreadSafe ? XOpenDisplay (nullptr) : nullptr)
{
    if (display == nullptr)
        return;

    // Like every real host, survive a plug-in's failed X request instead of letting Xlib's
    // default handler end the process (a plug-in may ask for atoms a bare X server lacks).
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

    window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 800, 600, 0, 0, 0);
    XMapWindow (display, window);
    XFlush (display);
}

X11ParentWindow::~X11ParentWindow()
{
    if (display == nullptr)
        return;

    XDestroyWindow (display, window);
    XCloseDisplay (display);
}

unsigned int X11ParentWindow::getNumChildren() const
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    XQueryTree (display, window, &root, &parent, &children, &count);

    if (children != nullptr)
        XFree (children);

    return count;
}
