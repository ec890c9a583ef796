/*
 * Replaces every global operator new and delete and interposes pthread_mutex_lock, so that each
 * allocation and lock passes through counters kept per thread. A probe zeroes its thread's
 * counters and arms counting when it is constructed, and disarms counting when it is destroyed.
 * Only calls made on the constructing thread while the probe lives are counted. Allocations go to
 * posix_memalign and every delete form frees with free, which suits both.
 */
#include "RealtimeProbe.h"

#include <dlfcn.h>
#include <pthread.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{
// thread_local, so other threads' work never shows in this thread's counts.
thread_local bool armed = false;
thread_local std::size_t allocationCount = 0;
thread_local std::size_t lockCount = 0;

void* countedAllocationOrNull (std::size_t size, std::size_t alignment) noexcept
{
    // The count rises before the allocation, so a failed one is counted too.
    if (armed)
        ++allocationCount;

    void* memory = nullptr;
    // posix_memalign needs an alignment of at least sizeof(void*), and a zero size becomes 1 so
    // that each new yields its own block.
    if (posix_memalign (&memory, std::max (alignment, sizeof (void*)), size == 0 ? 1 : size) != 0)
        return nullptr;

    return memory;
}

void* countedAllocation (std::size_t size, std::size_t alignment)
{
    if (void* memory = countedAllocationOrNull (size, alignment))
        return memory;

    // The throwing forms of new must throw bad_alloc on failure; the nothrow forms use the OrNull
    // variant and return nullptr.
    throw std::bad_alloc();
}

template <typename Function>
Function nextSymbol (const char* name)
{
    // RTLD_NEXT finds the definition after this one in load order, the one the program would
    // otherwise call.
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}
} // namespace

RealtimeProbe::RealtimeProbe()
{
    allocationCount = 0;
    lockCount = 0;
    armed = true;
}

RealtimeProbe::~RealtimeProbe()
{
    armed = false;
}

std::size_t RealtimeProbe::allocations() const
{
    return allocationCount;
}

std::size_t RealtimeProbe::locks() const
{
    return lockCount;
}

// Every form of the global operator new and delete is replaced, so that each block is freed
// by the allocator that made it (a partial set would pair the library's new with our delete).
void* operator new (std::size_t size)
{
    return countedAllocation (size, alignof (std::max_align_t));
}

void* operator new[] (std::size_t size)
{
    return countedAllocation (size, alignof (std::max_align_t));
}

void* operator new (std::size_t size, std::align_val_t alignment)
{
    return countedAllocation (size, static_cast<std::size_t> (alignment));
}

void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return countedAllocation (size, static_cast<std::size_t> (alignment));
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return countedAllocationOrNull (size, alignof (std::max_align_t));
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return countedAllocationOrNull (size, alignof (std::max_align_t));
}

void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return countedAllocationOrNull (size, static_cast<std::size_t> (alignment));
}

void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return countedAllocationOrNull (size, static_cast<std::size_t> (alignment));
}

void operator delete (void* memory) noexcept
{
    std::free (memory);
}

void operator delete[] (void* memory) noexcept
{
    std::free (memory);
}

void operator delete (void* memory, std::size_t) noexcept
{
    std::free (memory);
}

void operator delete[] (void* memory, std::size_t) noexcept
{
    std::free (memory);
}

void operator delete (void* memory, std::align_val_t) noexcept
{
    std::free (memory);
}

void operator delete[] (void* memory, std::align_val_t) noexcept
{
    std::free (memory);
}

void operator delete (void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free (memory);
}

void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free (memory);
}

void operator delete (void* memory, const std::nothrow_t&) noexcept
{
    std::free (memory);
}

void operator delete[] (void* memory, const std::nothrow_t&) noexcept
{
    std::free (memory);
}

void operator delete (void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free (memory);
}

void operator delete[] (void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free (memory);
}

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using Lock = int (*) (pthread_mutex_t*);
    // The real function is looked up once, on the first lock in the process.
    static const Lock realLock = nextSymbol<Lock> ("pthread_mutex_lock");

    // Only the calling thread's count changes, and only while a probe on it is armed.
    if (armed)
        ++lockCount;

    return realLock (mutex);
}
