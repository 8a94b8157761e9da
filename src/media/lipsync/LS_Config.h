// The recogniser's data by name: the model list, the network text, the
// phone bigram and the eight mouth models, all compiled into the program and
// served as in-memory streams, so the recogniser never touches the file
// system.
//
// The bigram and the models are byte arrays embedded at build time from
// the files data/bigram.bin and data/<A ... G, X>.bin beside this header (an
// absent file gives an empty array, and its name an empty stream). Served
// data (Serve) takes the place of a compiled-in object of the same name
// until ClearServed(): tests and tools hand their own models to the
// recogniser through the same adaptor.
#pragma once

#include <cstddef>
#include <sstream>
#include <string>

namespace lipsync {

struct LipSyncDataObject
{
    const unsigned char* bytes;
    std::size_t size;
};

namespace LipSyncData {
extern const char fileRecList[17];  // "A\nB\nC\nD\nE\nF\nG\nX\n" and its zero
extern const char fileNetwork[48];  // the network text and its zero
extern const LipSyncDataObject fileBigram;
extern const LipSyncDataObject fileA, fileB, fileC, fileD, fileE, fileF, fileG, fileX;
} // namespace LipSyncData

class LipSyncConfigAdaptor
{
public:
    // Loads the named data into the stream; names are compared exactly and
    // any other name leaves the stream empty.
    void get_stream(const char* name, std::istringstream& stream);

    // Data served under a name in place of the compiled-in object (any
    // name, also a new one), until ClearServed().
    static void Serve(const std::string& name, const std::string& bytes);
    static void ClearServed();
};

} // namespace lipsync
