// Synthesises the lip-sync training speech with its phone timing.
//
//   vz_lipsync_corpus <plan.tsv> <out-folder>
//
// Each plan line is: id, engine ("espeak" or "flite"), voice, rate, pitch,
// text, separated by tabs. For each line the program writes
// <out>/<id>.native.wav (16-bit mono at the engine's own rate) and
// <out>/<id>.phn: one phone a line, "<start seconds> <end seconds> <phone>",
// the engine's own phone names. espeak-ng tells where each phone starts by
// its phoneme events (a phone ends where the next starts, the last at the
// end of the audio); flite gives the end time of every segment.
//
// espeak-ng: rate in words per minute, pitch 0 ... 100 (its own scale).
// flite: rate is a duration stretch in percent (100 = the voice's own),
// pitch the target mean F0 in Hz (0 keeps the voice's own).
#include <espeak-ng/speak_lib.h>

extern "C" {
#include <flite/flite.h>
cst_voice* register_cmu_us_slt(const char*);
cst_voice* register_cmu_us_rms(const char*);
cst_voice* register_cmu_us_awb(const char*);
cst_voice* register_cmu_us_kal16(const char*);
}

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Phone
{
    double start;
    double end;
    std::string name;
};

struct Speech
{
    int rate = 0;
    std::vector<short> samples;
    std::vector<Phone> phones;
};

void put32(std::string& s, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        s += char((v >> (8 * k)) & 0xff);
}

void put16(std::string& s, std::uint16_t v)
{
    s += char(v & 0xff);
    s += char(v >> 8);
}

bool writeWave(const std::string& path, const Speech& sp)
{
    std::string b = "RIFF";
    const std::uint32_t data = std::uint32_t(sp.samples.size() * 2);
    put32(b, 36 + data);
    b += "WAVEfmt ";
    put32(b, 16);
    put16(b, 1);
    put16(b, 1);
    put32(b, std::uint32_t(sp.rate));
    put32(b, std::uint32_t(sp.rate * 2));
    put16(b, 2);
    put16(b, 16);
    b += "data";
    put32(b, data);
    for (short v : sp.samples)
        put16(b, std::uint16_t(v));
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(b.data(), std::streamsize(b.size()));
    return bool(f.flush());
}

bool writePhones(const std::string& path, const Speech& sp)
{
    std::ofstream f(path, std::ios::trunc);
    char line[128];
    for (const Phone& p : sp.phones) {
        std::snprintf(line, sizeof line, "%.5f %.5f %s\n", p.start, p.end, p.name.c_str());
        f << line;
    }
    return bool(f.flush());
}

// espeak-ng: the callback collects samples and phoneme events in order.
Speech* g_espeak = nullptr;
int g_espeakRate = 0;
std::vector<std::pair<int, std::string>> g_events;  // start in ms, name

int espeakCallback(short* wav, int n, espeak_EVENT* events)
{
    if (wav && n > 0)
        g_espeak->samples.insert(g_espeak->samples.end(), wav, wav + n);
    for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        if (e->type == espeakEVENT_PHONEME) {
            char name[9] = {};
            std::memcpy(name, e->id.string, 8);
            g_events.emplace_back(e->audio_position, name);
        }
    }
    return 0;
}

bool synthEspeak(const std::string& voice, int rate, int pitch, const std::string& text, Speech& out)
{
    if (g_espeakRate == 0) {
        g_espeakRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_PHONEME_EVENTS);
        if (g_espeakRate <= 0)
            return false;
        espeak_SetSynthCallback(espeakCallback);
    }
    if (espeak_SetVoiceByName(voice.c_str()) != EE_OK) {
        std::fprintf(stderr, "espeak-ng has no voice %s\n", voice.c_str());
        return false;
    }
    espeak_SetParameter(espeakRATE, rate, 0);
    espeak_SetParameter(espeakPITCH, pitch, 0);
    out.rate = g_espeakRate;
    g_espeak = &out;
    g_events.clear();
    if (espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr) != EE_OK)
        return false;
    espeak_Synchronize();
    g_espeak = nullptr;
    const double total = double(out.samples.size()) / out.rate;
    for (std::size_t i = 0; i < g_events.size(); ++i) {
        const double start = g_events[i].first / 1000.0;
        const double end = i + 1 < g_events.size() ? g_events[i + 1].first / 1000.0 : total;
        if (end > start)
            out.phones.push_back({start, std::min(end, total), g_events[i].second});
    }
    return true;
}

cst_voice* fliteVoice(const std::string& name)
{
    static std::map<std::string, cst_voice*> voices;
    static bool started = false;
    if (!started) {
        flite_init();
        started = true;
    }
    auto it = voices.find(name);
    if (it != voices.end())
        return it->second;
    cst_voice* v = nullptr;
    if (name == "slt")
        v = register_cmu_us_slt(nullptr);
    else if (name == "rms")
        v = register_cmu_us_rms(nullptr);
    else if (name == "awb")
        v = register_cmu_us_awb(nullptr);
    else if (name == "kal16")
        v = register_cmu_us_kal16(nullptr);
    voices[name] = v;
    return v;
}

bool synthFlite(const std::string& voiceName, int rate, int pitch, const std::string& text, Speech& out)
{
    cst_voice* v = fliteVoice(voiceName);
    if (!v) {
        std::fprintf(stderr, "flite has no voice %s\n", voiceName.c_str());
        return false;
    }
    feat_set_float(v->features, "duration_stretch", float(rate) / 100.0f);
    if (pitch > 0)
        feat_set_float(v->features, "int_f0_target_mean", float(pitch));
    cst_utterance* u = flite_synth_text(text.c_str(), v);
    if (!u)
        return false;
    cst_wave* w = utt_wave(u);
    out.rate = cst_wave_sample_rate(w);
    out.samples.assign(w->samples, w->samples + cst_wave_num_samples(w) * cst_wave_num_channels(w));
    double start = 0.0;
    for (cst_item* s = relation_head(utt_relation(u, "Segment")); s; s = item_next(s)) {
        const double end = item_feat_float(s, "end");
        if (end > start)
            out.phones.push_back({start, end, item_feat_string(s, "name")});
        start = end;
    }
    delete_utterance(u);
    return true;
}

std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> f;
    std::size_t at = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', at);
        f.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos)
            return f;
        at = tab + 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <plan.tsv> <out-folder>\n", argv[0]);
        return 2;
    }
    std::ifstream plan(argv[1]);
    if (!plan) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    const std::string outDir = argv[2];
    // Both engines draw their noise (breath, unvoiced excitation) from the C
    // library's rand(), and nothing else here does. It starts from its
    // documented first seed, so that anything that drew from it while the
    // libraries loaded cannot shift the sound of every noisy voice after it
    // (one corpus run came out so, the same plan giving the usual sound in
    // every other).
    std::srand(1);
    std::string line;
    int made = 0;
    while (std::getline(plan, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> f = splitTabs(line);
        if (f.size() != 6) {
            std::fprintf(stderr, "%s: bad plan line: %s\n", argv[0], line.c_str());
            return 1;
        }
        Speech sp;
        const int rate = std::stoi(f[3]), pitch = std::stoi(f[4]);
        const bool ok = f[1] == "espeak" ? synthEspeak(f[2], rate, pitch, f[5], sp)
                        : f[1] == "flite" ? synthFlite(f[2], rate, pitch, f[5], sp)
                                          : false;
        if (!ok || sp.samples.empty() || sp.phones.empty()) {
            std::fprintf(stderr, "%s: cannot synthesise %s\n", argv[0], f[0].c_str());
            return 1;
        }
        if (!writeWave(outDir + "/" + f[0] + ".native.wav", sp) || !writePhones(outDir + "/" + f[0] + ".phn", sp)) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], f[0].c_str());
            return 1;
        }
        ++made;
    }
    std::printf("%d utterances\n", made);
    return 0;
}
