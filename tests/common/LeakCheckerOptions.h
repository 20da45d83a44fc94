#pragma once

#include <cstdlib>
#include <string>

// The leak checker of this compiler finds the thread-local blocks of loaded
// libraries (the graphics driver's, the toolkit's modules) by watching
// __tls_get_addr, and takes a block's bounds from a header that an old glibc
// put in front of it. Today's glibc keeps other bytes there: where a block
// happens to start 16 bytes into a page, the checker reads garbage bounds and
// crashes at exit, failing a program whose tests all passed. Those blocks go
// unwatched; the stacks and the static thread-local storage are still searched
// for pointers.
#define QRV_LEAK_CHECKER_OPTIONS "intercept_tls_get_addr=0"

// Read by the sanitizer runtime as the program starts.
extern "C" const char* __asan_default_options()
{
    return QRV_LEAK_CHECKER_OPTIONS;
}

// The programs a test starts (the editor) read their options from the
// environment.
inline void passLeakCheckerOptionsOn()
{
    const char* given = std::getenv("ASAN_OPTIONS");
    const std::string before = given && *given ? std::string(given) + ":" : std::string();
    setenv("ASAN_OPTIONS", (before + QRV_LEAK_CHECKER_OPTIONS).c_str(), 1);
}
