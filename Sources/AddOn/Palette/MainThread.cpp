// The add-on's main-thread check.
#include "MainThread.hpp"

#include "ACAPinc.hpp"

#include <cstdio>
#include <cstdlib>

// Lets the main thread pass; elsewhere it writes to stderr, which is unbuffered, and then aborts.
void RequireMainThread(const char* function)
{
    if (ACAPI_IsMainThread())
        return;
    std::fprintf(stderr, "Dornavel: %s was called outside the host's main thread\n", function);
    std::abort();
}
