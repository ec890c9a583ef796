/*
 * Lowers the soft file size limit, keeps the hard one, and restores limit and handler at the end.
 */
#include "ScopedFileSizeLimit.h"

#include <csignal>

ScopedFileSizeLimit::ScopedFileSizeLimit (rlim_t bytes)
{
    getrlimit (RLIMIT_FSIZE, &previousLimit);
    // With SIGXFSZ ignored, the process no longer ends; the write fails with EFBIG.
    previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    const rlimit limit { bytes, previousLimit.rlim_max };
    setrlimit (RLIMIT_FSIZE, &limit);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    setrlimit (RLIMIT_FSIZE, &previousLimit);
    std::signal (SIGXFSZ, previousHandler);
}
