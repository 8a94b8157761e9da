/*
 * Passes rows of numbers to a Python script through text files, reads its rows back, and scores
 * how well speech energy alone finds the rest mouth. RunReference puts its files in the folder
 * that TempDir makes on first use and that lasts until the program exits. FrameEnergiesDb gives
 * one level per frame, which TunedEnergyAccuracy pairs with the mouth letters by position.
 */
#include "LipsyncReference.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace lipsynctest {

namespace {
// The run's own folder, removed when the program ends.
struct RunFolder
{
    std::string path;
    RunFolder()
        : path((std::filesystem::temp_directory_path() / ("vz-lipsync-" + std::to_string(::getpid()))).string())
    {
        std::filesystem::create_directories(path);
    }
    ~RunFolder()
    {
        // With an error code a failed removal does not throw; an exception leaving this destructor
        // would terminate the process.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};
} // namespace

std::string TempDir()
{
    static const RunFolder folder;
    return folder.path;
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

Rows RunReference(const std::string& command, const Rows& input)
{
    static int serial = 0;
    const std::string base = TempDir() + "/" + command + "-" + std::to_string(++serial);
    {
        // The inner block closes the stream before the script starts, so it finds all rows
        // written. 17 significant digits bring each double back exactly.
        std::ofstream in(base + ".in");
        in << std::setprecision(17);
        for (const auto& r : input) {
            for (double v : r)
                in << v << ' ';
            in << '\n';
        }
    }
    // Debian's interpreter, where the numpy and scipy packages live.
    const std::string cmd = std::string("/usr/bin/python3 '") + VZ_SOURCE_ROOT +
                            "/tests/media/lipsync/reference.py' " + command + " '" + base + ".in' '" + base +
                            ".out'";
    if (std::system(cmd.c_str()) != 0)
        throw std::runtime_error("reference failed: " + cmd);
    Rows out;
    std::ifstream f(base + ".out");
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream s(line);
        std::vector<double> r;
        double v;
        while (s >> v)
            r.push_back(v);
        out.push_back(r);
    }
    return out;
}

std::vector<double> FrameEnergiesDb(const std::vector<short>& speech)
{
    std::vector<double> out;
    // Only whole 200-sample windows count: 8000 samples give 1 + 7800 / 80 = 98 frames, and fewer
    // than 200 give none.
    for (std::size_t at = 0; at + 200 <= speech.size(); at += 80) {
        double sum = 0.0;
        for (std::size_t i = at; i < at + 200; ++i)
            sum += double(speech[i]) * double(speech[i]);
        // The added 1 keeps the logarithm off zero, so a window of zeros comes out as 0 dB.
        out.push_back(10.0 * std::log10(sum / 200.0 + 1.0));
    }
    return out;
}

double TunedEnergyAccuracy(const std::vector<double>& energiesDb, const std::string& mouths)
{
    const std::size_t n = std::min(energiesDb.size(), mouths.size());
    if (n == 0)
        return 0.0;
    // Every level between two frames' energies is one candidate; trying each
    // frame's own energy as the level covers them all.
    std::vector<double> levels(energiesDb.begin(), energiesDb.begin() + std::ptrdiff_t(n));
    // This level lies above any 16-bit energy and calls every frame X, while the lowest energy
    // calls none X, the test being strict. For energies 0, 50, 60 and mouths XBB, level 50 gets
    // all three right.
    levels.push_back(1e9);
    std::size_t best = 0;
    for (double level : levels) {
        std::size_t right = 0;
        for (std::size_t i = 0; i < n; ++i)
            right += mouths[i] == (energiesDb[i] < level ? 'X' : 'B');
        best = std::max(best, right);
    }
    return double(best) / double(n);
}

} // namespace lipsynctest
