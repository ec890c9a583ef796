#include "platform/WakeSignal.h"

#include <juce_events/juce_events.h>

#include <windows.h>

#include <atomic>

namespace
{
// The message that a raise posts to the signal's hidden window; the window is its only receiver.
constexpr UINT wakeMessage = WM_APP + 1;

// A raise whose message could not be posted (the system refuses posts to a full message
// queue) stays pending, and this slow timer of the window delivers it. The system makes a
// timer message whenever the thread reads its queue, so it comes however full the queue is.
constexpr UINT_PTR drainTimer = 1;
constexpr UINT drainIntervalMs = 250;
constexpr const wchar_t* windowClassName = L"ZentravoxWakeSignal";

HINSTANCE thisModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExW (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                        reinterpret_cast<LPCWSTR> (&thisModule), &module);
    return module;
}

// Lives as long as its window: the signal, and the window until the message thread has
// destroyed it, each keep it.
struct WakeState
{
    std::function<void()> callback;
    std::atomic<bool> pending { false };
    std::atomic<bool> stopped { false };
    HWND window = nullptr;
};

LRESULT CALLBACK wakeWindowProcedure (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* kept = reinterpret_cast<std::shared_ptr<WakeState>*> (GetWindowLongPtrW (window, GWLP_USERDATA));

    if (kept != nullptr && (message == wakeMessage || (message == WM_TIMER && wParam == drainTimer)))
    {
        auto& handle = **kept;

        if (handle.pending.exchange (false) && ! handle.stopped)
            handle.callback();

        return 0;
    }

    if (message == WM_NCDESTROY && kept != nullptr)
    {
        SetWindowLongPtrW (window, GWLP_USERDATA, 0);
        delete kept;
    }

    return DefWindowProcW (window, message, wParam, lParam);
}

// Registered with the first signal and removed when the module is unloaded, so that a
// plug-in that is loaded again registers its own procedure.
struct WakeWindowClass
{
    WakeWindowClass()
    {
        WNDCLASSEXW windowClass {};
        windowClass.cbSize = sizeof (windowClass);
        windowClass.lpfnWndProc = wakeWindowProcedure;
        windowClass.hInstance = thisModule();
        windowClass.lpszClassName = windowClassName;
        registered = RegisterClassExW (&windowClass) != 0;
    }

    ~WakeWindowClass()
    {
        if (registered)
            UnregisterClassW (windowClassName, thisModule());
    }

    bool registered = false;
};
} // namespace

struct WakeSignal::Handle : WakeState
{
};

// The window belongs to the thread that makes it, and only that thread receives its
// messages: a signal made on any other thread than the message thread stays invalid.
WakeSignal::WakeSignal (std::function<void()> callbackOnMessageThread) : handle (std::make_shared<Handle>())
{
    static const WakeWindowClass windowClass;

    if (! windowClass.registered || ! juce::MessageManager::existsAndIsCurrentThread())
        return;

    handle->callback = std::move (callbackOnMessageThread);
    handle->window = CreateWindowExW (0, windowClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, thisModule(), nullptr);

    if (handle->window == nullptr)
        return;

    SetWindowLongPtrW (handle->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR> (new std::shared_ptr<WakeState> (handle)));
    SetTimer (handle->window, drainTimer, drainIntervalMs, nullptr);
}

// A window can only be destroyed by its own thread: from another one it is asked to close.
WakeSignal::~WakeSignal()
{
    if (! isValid())
        return;

    handle->stopped = true;

    if (GetWindowThreadProcessId (handle->window, nullptr) == GetCurrentThreadId())
        DestroyWindow (handle->window);
    else
        PostMessageW (handle->window, WM_CLOSE, 0, 0);
}

bool WakeSignal::isValid() const noexcept
{
    return handle->window != nullptr;
}

// A failed post leaves the raise pending for the window's timer.
void WakeSignal::raise() noexcept
{
    if (isValid() && ! handle->pending.exchange (true))
        PostMessageW (handle->window, wakeMessage, 0, 0);
}
