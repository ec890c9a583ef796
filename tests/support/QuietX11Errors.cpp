#include <dlfcn.h>

// The tests' windows open on a bare X server with no window manager, where atoms that
// every desktop defines are missing. JUCE names some of them when it sets up a native
// window, and Xlib's default error handler would end the whole test run over it. JUCE's
// own standalone programs ignore such errors; the tests do the same, for the process.
namespace
{
struct QuietX11Errors
{
    QuietX11Errors()
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);

        if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
            if (auto setHandler = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
                setHandler ([] (void*, void*) { return 0; });
    }
};

const QuietX11Errors quietX11Errors;
} // namespace
