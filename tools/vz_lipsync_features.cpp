// Runs the lip-sync front end on 8 kHz 16-bit mono speech and writes its
// frames as parameter files: MFCC_E as the front end makes them, and
// MFCC_E_D_A as the decoder sees them. The model tooling trains on these, so
// training and recognition share one front end.
//
//   vz_lipsync_features <speech.wav> <out.mfcc_e> [<out.mfcc_e_d_a>]
#include "media/lipsync/LS_FrontEnd.h"
#include "media/lipsync/LS_ParmFile.h"

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace lipsync;

namespace {

bool readFile(const char* path, std::string& bytes)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    std::ostringstream s;
    s << f.rdbuf();
    bytes = s.str();
    return true;
}

bool writeFile(const char* path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(f.flush());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s <speech.wav> <out.mfcc_e> [<out.mfcc_e_d_a>]\n", argv[0]);
        return 2;
    }
    std::string wav;
    if (!readFile(argv[1], wav)) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    try {
        LipsyncMemoryManager arena;
        const char* const shell[] = {"nul"};
        InitShell(1, shell);
        const std::vector<short> speech = ReadWave8k(wav);
        DataFile frames;
        LipSyncEnc(speech.data(), int(speech.size() * 2), &frames);
        if (!writeFile(argv[2], WriteParmFile(frames))) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
            return 1;
        }
        if (argc == 4) {
            SpOp(&frames);
            if (!writeFile(argv[3], WriteParmFile(frames))) {
                std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
                return 1;
            }
        }
        std::printf("%d frames\n", frames.nSamples);
    } catch (const LipsyncException& e) {
        // The recogniser has printed its report.
        return e.Status() > 0 && e.Status() < 256 ? e.Status() : 1;
    }
    return 0;
}
