#pragma once

#include <csignal>
#include <sys/resource.h>

// Limits the files the process writes to a few bytes for as long as it
// lives: writes past the limit fail as on a full disk, which even root
// meets, instead of ending the process. works() says whether the limit took.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        if (getrlimit(RLIMIT_FSIZE, &before) != 0)
            return;
        rlimit limited = before;
        limited.rlim_cur = bytes;
        previousHandler = signal(SIGXFSZ, SIG_IGN);
        limitTook = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        if (limitTook)
            setrlimit(RLIMIT_FSIZE, &before);
        if (previousHandler != SIG_ERR)
            signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool works() const { return limitTook; }

private:
    rlimit before{};
    void (*previousHandler)(int) = SIG_ERR;
    bool limitTook = false;
};
