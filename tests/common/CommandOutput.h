#pragma once

#include <cstdio>
#include <string>

// What a shell command prints on its standard output (its errors are
// dropped); empty when it cannot be started.
inline std::string commandOutput(const std::string& command)
{
    std::string out;
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}
