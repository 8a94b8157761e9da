// Measures the lip-sync recogniser against labelled speech: the real front
// end and decoder, as the program runs them (chunks of 16 s), on the
// compiled-in data or on data files served in their place.
//
//   vz_lipsync_eval [--models <folder>] [--out <folder>] <list> [<list> ...]
//
// A list names one utterance a line: "<speech.wav> <track.mouths>", the
// track holding one mouth letter per 10 ms analysis frame. Per list the tool
// prints the frame accuracy, the majority-class baseline of that list (the
// accuracy of always answering its most frequent mouth) and the confusion
// table (rows: the track's mouth, columns: the recognised one). With --out,
// the recognised track of each utterance is written beside its name.
// --models serves bigram.bin and A.bin ... X.bin from the folder.
#include "media/lipsync/LS_Config.h"
#include "media/lipsync/LS_Decoder.h"
#include "media/lipsync/LS_FrontEnd.h"
#include "media/lipsync/LS_Memory.h"
#include "media/lipsync/LS_ParmData.h"
#include "media/lipsync/LS_ParmFile.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace lipsync;

namespace {

constexpr char kMouths[] = "ABCDEFGX";
constexpr int kChunk = 128000;       // samples per decoded chunk, as the program decodes
constexpr int kFramePeriod = 100000; // 10 ms in 100 ns units

bool readFile(const std::string& path, std::string& bytes)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    std::ostringstream s;
    s << f.rdbuf();
    bytes = s.str();
    return true;
}

int mouthIndex(char c)
{
    for (int i = 0; i < 8; ++i)
        if (kMouths[i] == c)
            return i;
    return -1;
}

// The recognised mouth of every analysis frame, chunk after chunk.
std::string recognise(const std::vector<short>& speech)
{
    std::string track;
    LipsyncMemoryManager arena;
    const char* const shell[] = {"nul"};
    InitShell(1, shell);
    LipSyncConfigAdaptor adaptor;
    InitDecoder(adaptor);
    for (std::size_t at = 0; at < speech.size(); at += kChunk) {
        const int n = int(std::min<std::size_t>(kChunk, speech.size() - at));
        DataFile frames;
        LipSyncEnc(speech.data() + at, n * 2, &frames);
        std::vector<OneMouth> mouths;
        MatchData(&frames, mouths, nullptr);
        for (const OneMouth& m : mouths)
            track.append(std::size_t(m.duration / kFramePeriod), char(m.mouth));
        DisposePLR();
        SpClose(&frames);
    }
    return track;
}

struct Tally
{
    std::array<std::array<long, 8>, 8> confusion{};
    std::array<long, 8> totals{};  // frames of each mouth in the tracks
    long frames = 0;
    long right = 0;
};

void report(const std::string& name, const Tally& t)
{
    const std::array<long, 8>& totals = t.totals;
    int majority = 0;
    for (int r = 1; r < 8; ++r)
        if (totals[std::size_t(r)] > totals[std::size_t(majority)])
            majority = r;
    const double acc = t.frames ? double(t.right) / double(t.frames) : 0.0;
    const double base = t.frames ? double(totals[std::size_t(majority)]) / double(t.frames) : 0.0;
    std::printf("%s: frames %ld accuracy %.4f baseline %.4f (always %c)\n", name.c_str(), t.frames, acc, base,
                kMouths[majority]);
    std::printf("  track\\recognised");
    for (int c = 0; c < 8; ++c)
        std::printf(" %6c", kMouths[c]);
    std::printf("   recall\n");
    for (int r = 0; r < 8; ++r) {
        std::printf("  %-16c", kMouths[r]);
        for (int c = 0; c < 8; ++c)
            std::printf(" %6ld", t.confusion[std::size_t(r)][std::size_t(c)]);
        const long n = totals[std::size_t(r)];
        std::printf("   %.3f\n", n ? double(t.confusion[std::size_t(r)][std::size_t(r)]) / double(n) : 0.0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> lists;
    std::string modelDir, outDir;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--models" && i + 1 < argc)
            modelDir = argv[++i];
        else if (a == "--out" && i + 1 < argc)
            outDir = argv[++i];
        else if (!a.empty() && a[0] != '-')
            lists.push_back(a);
        else {
            std::fprintf(stderr, "usage: %s [--models <folder>] [--out <folder>] <list> ...\n", argv[0]);
            return 2;
        }
    }
    if (lists.empty()) {
        std::fprintf(stderr, "usage: %s [--models <folder>] [--out <folder>] <list> ...\n", argv[0]);
        return 2;
    }
    if (!modelDir.empty()) {
        for (const char* name : {"bigram", "A", "B", "C", "D", "E", "F", "G", "X"}) {
            std::string bytes;
            if (!readFile(modelDir + "/" + name + ".bin", bytes)) {
                std::fprintf(stderr, "%s: cannot read %s/%s.bin\n", argv[0], modelDir.c_str(), name);
                return 1;
            }
            LipSyncConfigAdaptor::Serve(name, bytes);
        }
    }
    Tally all;
    for (const std::string& list : lists) {
        std::ifstream in(list);
        if (!in) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], list.c_str());
            return 1;
        }
        Tally tally;
        std::string wavPath, trackPath;
        while (in >> wavPath >> trackPath) {
            std::string wav, ref;
            if (!readFile(wavPath, wav) || !readFile(trackPath, ref)) {
                std::fprintf(stderr, "%s: cannot read %s or %s\n", argv[0], wavPath.c_str(), trackPath.c_str());
                return 1;
            }
            while (!ref.empty() && (ref.back() == '\n' || ref.back() == '\r'))
                ref.pop_back();
            std::string got;
            try {
                got = recognise(ReadWave8k(wav));
            } catch (const LipsyncException& e) {
                std::fprintf(stderr, "%s: %s: %s\n", argv[0], wavPath.c_str(), e.what());
                return 1;
            }
            if (!outDir.empty()) {
                const std::size_t slash = trackPath.find_last_of('/');
                std::ofstream(outDir + "/" + trackPath.substr(slash == std::string::npos ? 0 : slash + 1))
                    << got << "\n";
            }
            // Frames the decoder gave no mouth (a chunk too short to pass a
            // model) count as wrong.
            for (std::size_t i = 0; i < ref.size(); ++i) {
                const int r = mouthIndex(ref[i]);
                if (r < 0) {
                    std::fprintf(stderr, "%s: %s: not a mouth: %c\n", argv[0], trackPath.c_str(), ref[i]);
                    return 1;
                }
                const int c = i < got.size() ? mouthIndex(got[i]) : -1;
                ++tally.frames;
                ++tally.totals[std::size_t(r)];
                if (c >= 0)
                    ++tally.confusion[std::size_t(r)][std::size_t(c)];
                if (c == r)
                    ++tally.right;
            }
        }
        report(list, tally);
        for (int r = 0; r < 8; ++r) {
            all.totals[std::size_t(r)] += tally.totals[std::size_t(r)];
            for (int c = 0; c < 8; ++c)
                all.confusion[std::size_t(r)][std::size_t(c)] += tally.confusion[std::size_t(r)][std::size_t(c)];
        }
        all.frames += tally.frames;
        all.right += tally.right;
    }
    if (lists.size() > 1)
        report("all", all);
    return 0;
}
