/*
 * Answers a request for named recogniser data by filling the caller's string stream, looking first
 * in a process-wide map of served data and then among the compiled-in texts and byte arrays.
 * Serve() and ClearServed() change that map without locking, and streams already filled keep their
 * own copy.
 */
#include "media/lipsync/LS_Config.h"

#include <cstring>
#include <map>

namespace lipsync {

namespace LipSyncData {
const char fileRecList[17] = "A\nB\nC\nD\nE\nF\nG\nX\n";
const char fileNetwork[48] = "$vsm = A | B | C | D | E | F | G | X;\n(<$vsm>)\n";
} // namespace LipSyncData

namespace {
std::map<std::string, std::string>& served()
{
    // Built at first use, so Serve() works even during static initialisation elsewhere.
    static std::map<std::string, std::string> s_served;
    return s_served;
}

const LipSyncDataObject* model(const char* name)
{
    static const struct
    {
        const char* name;
        const LipSyncDataObject* data;
    } kModels[] = {{"A", &LipSyncData::fileA}, {"B", &LipSyncData::fileB}, {"C", &LipSyncData::fileC},
                   {"D", &LipSyncData::fileD}, {"E", &LipSyncData::fileE}, {"F", &LipSyncData::fileF},
                   {"G", &LipSyncData::fileG}, {"X", &LipSyncData::fileX},
                   {"bigram", &LipSyncData::fileBigram}};
    for (const auto& m : kModels)
        if (std::strcmp(m.name, name) == 0)
            return m.data;
    return nullptr;
}
} // namespace

void LipSyncConfigAdaptor::get_stream(const char* name, std::istringstream& stream)
{
    // A reused stream may still carry its end-of-file flag, which str() alone would not reset.
    stream.clear();
    stream.str(std::string());
    if (!name)
        return;
    const auto it = served().find(name);
    if (it != served().end()) {
        // Served data wins even when it is empty.
        stream.str(it->second);
        return;
    }
    if (std::strcmp(name, "reclist") == 0) {
        stream.str(std::string(LipSyncData::fileRecList, sizeof LipSyncData::fileRecList - 1));
    } else if (std::strcmp(name, "network") == 0) {
        stream.str(std::string(LipSyncData::fileNetwork, sizeof LipSyncData::fileNetwork - 1));
    } else if (const LipSyncDataObject* m = model(name)) {
        // The explicit size keeps zero bytes inside the binary data.
        if (m->size > 0)
            stream.str(std::string(reinterpret_cast<const char*>(m->bytes), m->size));
    }
}

void LipSyncConfigAdaptor::Serve(const std::string& name, const std::string& bytes)
{
    served()[name] = bytes;
}

void LipSyncConfigAdaptor::ClearServed()
{
    served().clear();
}

} // namespace lipsync
