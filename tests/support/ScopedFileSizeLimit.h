#pragma once

#include <sys/resource.h>

// Makes every write of this process fail beyond the given file size, the way a full disk
// does part-way through a file.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes);
    ~ScopedFileSizeLimit();

    ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;

private:
    rlimit previousLimit {};
    void (*previousHandler) (int) = nullptr;
};
