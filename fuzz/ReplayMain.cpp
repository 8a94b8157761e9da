// Replays the harness's seeds, then every file of the folders named on the
// command line, through its LLVMFuzzerTestOneInput under the normal
// sanitizer build; the first fault stops the program.
//
// With VZ_REPLAY_MUTATE=<seconds> it then keeps going for that long on
// random mutations of what it replayed (bytes flipped, set, inserted, erased,
// runs copied, two inputs spliced), for machines without a clang build of
// the libraries; blind, unlike libFuzzer, but every input it tries is written
// to VZ_REPLAY_CURRENT (default "replay-current") first, so a fault leaves
// its reproducer behind. The number of inputs tried is printed at the end.
#include "FuzzSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

extern "C" int LLVMFuzzerInitialize(int*, char***);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

namespace {

std::string mutate(std::mt19937_64& rng, const std::vector<std::string>& pool)
{
    auto pick = [&](size_t n) { return n == 0 ? size_t(0) : size_t(rng() % n); };
    std::string s = pool[pick(pool.size())];
    static const int64_t interesting[] = {0, 1, -1, 2, 0x7f, 0x80, 0xff, 0x7fff, 0x8000, 0xffff, 0x7fffffff,
                                          int64_t(0x80000000u), int64_t(0xffffffffu), 1 << 16, 1 << 24};
    const int steps = 1 + int(pick(8));
    for (int i = 0; i < steps; ++i) {
        switch (pick(7)) {
        case 0: // flip a bit
            if (!s.empty())
                s[pick(s.size())] ^= char(1 << pick(8));
            break;
        case 1: // set a byte
            if (!s.empty())
                s[pick(s.size())] = char(rng());
            break;
        case 2: // insert bytes
            s.insert(pick(s.size() + 1), std::string(1 + pick(8), char(rng())));
            break;
        case 3: // erase bytes
            if (!s.empty()) {
                const size_t at = pick(s.size());
                s.erase(at, 1 + pick(std::min<size_t>(16, s.size() - at)));
            }
            break;
        case 4: { // an interesting little-endian value of 1, 2 or 4 bytes
            const int64_t v = interesting[pick(std::size(interesting))];
            const size_t width = size_t(1) << pick(3);
            if (s.size() >= width) {
                const size_t at = pick(s.size() - width + 1);
                for (size_t b = 0; b < width; ++b)
                    s[at + b] = char(uint64_t(v) >> (8 * b));
            }
            break;
        }
        case 5: // copy a run within the input
            if (s.size() > 1) {
                const size_t from = pick(s.size());
                const std::string run = s.substr(from, 1 + pick(std::min<size_t>(64, s.size() - from)));
                s.insert(pick(s.size() + 1), run);
            }
            break;
        default: { // splice with another input
            const std::string& other = pool[pick(pool.size())];
            s = s.substr(0, pick(s.size() + 1)) + other.substr(pick(other.size() + 1));
            break;
        }
        }
    }
    return s.substr(0, 65536);
}

} // namespace

int main(int argc, char** argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    int fed = 0;
    std::vector<std::string> pool;
    auto feed = [&](const std::string& bytes, const std::string& name) {
        std::fprintf(stderr, "replay %s (%zu bytes)\n", name.c_str(), bytes.size());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        pool.push_back(bytes);
        ++fed;
    };
    const std::vector<std::string> seeds = FuzzSeeds();
    for (size_t i = 0; i < seeds.size(); ++i)
        feed(seeds[i], "seed " + std::to_string(i));
    for (int a = 1; a < argc; ++a) {
        if (!fs::is_directory(argv[a]))
            continue;
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(argv[a]))
            if (e.is_regular_file() && e.path().filename().string()[0] != '.' && e.path().extension() != ".md")
                files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const auto& f : files)
            feed(vzfuzz::ReadFile(f.string()), f.string());
    }
    std::fprintf(stderr, "%d inputs replayed\n", fed);

    const char* seconds = std::getenv("VZ_REPLAY_MUTATE");
    if (!seconds || pool.empty())
        return 0;
    const char* current = std::getenv("VZ_REPLAY_CURRENT");
    const std::string currentPath = current ? current : "replay-current";
    std::mt19937_64 rng(std::random_device{}());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(seconds));
    long tried = 0;
    while (std::chrono::steady_clock::now() < end) {
        const std::string input = mutate(rng, pool);
        vzfuzz::WriteFile(currentPath, input);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
        ++tried;
        if (tried % 1000 == 0)
            std::fprintf(stderr, "%ld mutated inputs\n", tried);
    }
    std::fprintf(stderr, "%ld mutated inputs tried without a fault\n", tried);
    return 0;
}
