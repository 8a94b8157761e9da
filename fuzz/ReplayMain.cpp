// Replays the harness's seeds, then every file of the folders named on the
// command line, through its LLVMFuzzerTestOneInput under the normal
// sanitizer build; the first fault stops the program.
#include "FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

extern "C" int LLVMFuzzerInitialize(int*, char***);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    int fed = 0;
    auto feed = [&](const std::string& bytes, const std::string& name) {
        std::fprintf(stderr, "replay %s (%zu bytes)\n", name.c_str(), bytes.size());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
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
    return 0;
}
