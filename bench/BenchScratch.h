#pragma once
// A scratch folder for one benchmark process (its fixtures, written by sox or
// ffmpeg), removed when the process ends, and the runner of the benchmark's
// own fixed command lines.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// The folder "/tmp/vz-bench-<tag>-<pid>": the tag of the first call names it.
inline const std::string& BenchScratchFolder(const std::string& tag)
{
    static const std::string dir = [&] {
        const std::string d = "/tmp/vz-bench-" + tag + "-" + std::to_string(::getpid());
        std::filesystem::create_directories(d);
        return d;
    }();
    static const struct Remove {
        ~Remove()
        {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } remove;
    return dir;
}

// Runs a command line the benchmark wrote itself; false (and said) on failure.
inline bool BenchRun(const std::string& command)
{
    if (std::system(command.c_str()) == 0)
        return true;
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    return false;
}
