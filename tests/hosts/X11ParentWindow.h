#pragma once

/*
    A plain top-level X11 window that a test host lends to a plug-in as the parent of its
    editor. Keeps Xlib's macros out of the tests.
*/
class X11ParentWindow
{
public:
    X11ParentWindow();
    ~X11ParentWindow();

    X11ParentWindow (const X11ParentWindow&) = delete;
    X11ParentWindow& operator= (const X11ParentWindow&) = delete;

    // False when there is no X display.
    bool isOpen() const noexcept { return window != 0; }
    unsigned long getWindow() const noexcept { return window; }
    unsigned int getNumChildren() const;

private:
    struct _XDisplay* display = nullptr;
    unsigned long window = 0;
};
