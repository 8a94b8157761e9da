// The peer of the project and library benchmarks: `cp -r` of a folder, run
// as a program with its arguments (no shell between).
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdlib>
#include <string>

// One copy of the folder to a new place, in seconds; a copy that fails ends
// the run (a ratio against nothing would mislead).
inline double CopyFolderSeconds(const std::string& from, const std::string& to)
{
    const auto start = std::chrono::steady_clock::now();
    if (QProcess::execute("cp", {"-r", QString::fromStdString(from), QString::fromStdString(to)}) != 0)
        std::abort();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
