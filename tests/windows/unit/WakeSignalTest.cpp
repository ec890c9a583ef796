/*
 * Checks that HostChangeSlots still delivers a change pushed from a host thread when the Windows
 * post that should wake the message thread fails. RefusedPosts patches this executable's import
 * slot for PostMessageW so that only its creating thread's posts fail with ERROR_NOT_ENOUGH_QUOTA,
 * and it puts the real function back when destroyed. The test pushes under that patch, pumps
 * messages until the change arrives, then checks that a later, unrefused push also arrives, in
 * order.
 */
#include "core/HostChangeSlots.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
using PostMessageFunction = BOOL (WINAPI*) (HWND, UINT, WPARAM, LPARAM);

// The slot of this program's import table through which its code calls the named function.
void** importSlot (const char* dllName, const char* functionName)
{
    auto* base = reinterpret_cast<BYTE*> (GetModuleHandleW (nullptr));
    const auto* dosHeader = reinterpret_cast<const IMAGE_DOS_HEADER*> (base);
    const auto* ntHeaders = reinterpret_cast<const IMAGE_NT_HEADERS*> (base + dosHeader->e_lfanew);
    const auto& imports = ntHeaders->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];

    // Walks import descriptors up to the zero-named terminator, matching the DLL name
    // case-insensitively; the name table and the address table are walked in step, so the matching
    // name's position gives the slot, and ordinal imports, having no name, are skipped.
    for (auto* dll = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*> (base + imports.VirtualAddress); dll->Name != 0; ++dll)
    {
        if (_stricmp (reinterpret_cast<const char*> (base + dll->Name), dllName) != 0)
            continue;

        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*> (base + dll->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*> (base + dll->FirstThunk);

        for (; names->u1.AddressOfData != 0; ++names, ++slots)
            if (! IMAGE_SNAP_BY_ORDINAL (names->u1.Ordinal)
                && std::strcmp (reinterpret_cast<const char*> (reinterpret_cast<IMAGE_IMPORT_BY_NAME*> (base + names->u1.AddressOfData)->Name), functionName) == 0)
                return reinterpret_cast<void**> (&slots->u1.Function);
    }

    // nullptr when no by-name import matches, which the test reports through isActive.
    return nullptr;
}

// While it lives, the system refuses every message that the thread which made it posts, as
// Windows does when the receiving thread's message queue is full.
class RefusedPosts
{
public:
    RefusedPosts() : slot (importSlot ("user32.dll", "PostMessageW"))
    {
        // refusedThread is set before the slot is patched, so refuse sees the right thread from
        // its first call.
        refusedThread = GetCurrentThreadId();

        if (slot != nullptr)
            swap (reinterpret_cast<void*> (&refuse));
    }

    ~RefusedPosts()
    {
        if (slot != nullptr)
            swap (reinterpret_cast<void*> (original));
    }

    bool isActive() const { return slot != nullptr; }

private:
    static BOOL WINAPI refuse (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (GetCurrentThreadId() == refusedThread)
        {
            ++refusals;
            SetLastError (ERROR_NOT_ENOUGH_QUOTA);
            return FALSE;
        }

        // Posts from any other thread go to the real PostMessageW.
        return original (window, message, wParam, lParam);
    }

    void swap (void* function)
    {
        DWORD protection = 0;
        // The slot is made writable only for the write, and its earlier protection is put back
        // afterwards.
        VirtualProtect (slot, sizeof (void*), PAGE_READWRITE, &protection);

        // original is captured only on the first swap, so restoring writes the real function back
        // rather than refuse.
        if (original == nullptr)
            original = reinterpret_cast<PostMessageFunction> (*slot);

        *slot = function;
        VirtualProtect (slot, sizeof (void*), protection, &protection);
    }

    void** slot;
    // State is static because refuse is a plain function pointer with no object, so it is shared
    // by every RefusedPosts.
    static inline PostMessageFunction original = nullptr;
    static inline std::atomic<DWORD> refusedThread { 0 };

public:
    static inline std::atomic<int> refusals { 0 };
};

// A host thread's change whose wake-up the system refused to post still reaches the message
// thread, and later changes wake it as before.
TEST (WakeSignalTest, AChangeWhoseWakeUpWasRefusedIsStillApplied)
{
    std::vector<float> applied;
    HostChangeSlots queue ([&] (int, float value, const HostChangeSlots::ChannelOne*) { applied.push_back (value); }, nullptr);

    std::thread host ([&]
                      {
                          const RefusedPosts refused;
                          ASSERT_TRUE (refused.isActive());
                          queue.push (3, 1.0f);
                      });
    host.join();
    // Proves the push really tried to post and was refused, so the delivery below did not come
    // from an ordinary wake-up.
    ASSERT_GT (RefusedPosts::refusals.load(), 0) << "the wake-up was posted";

    EXPECT_TRUE (pumpUntil ([&] { return applied.size() == 1; }));

    // Pumping for a while between the two pushes lets pending messages run before the second
    // change, which must then arrive through its own wake-up.
    pumpFor (100);
    std::thread ([&] { queue.push (3, 2.0f); }).join();
    EXPECT_TRUE (pumpUntil ([&] { return applied.size() == 2; }));
    EXPECT_EQ (applied, (std::vector<float> { 1.0f, 2.0f }));
}
} // namespace
