// The recogniser's in-memory parameter data: a header and a growable block
// of frames in the arena, the parameter-kind codes and names, the
// conversion to the models' kind (deltas and accelerations appended) and
// the split of a frame into observation streams.
//
// For MFCC_E to MFCC_E_D_A a frame grows from 9 to 18 to 27 values:
// c1 ... c8, E, their deltas, their accelerations; V2Streams reorders it to
// c1-c8, deltas c1-c8, accelerations c1-c8, E, delta E, acceleration E
// (streams of 8, 8, 8 and 3).
#pragma once

#include "media/lipsync/LS_Maths.h"

#include <cstdint>
#include <string>

namespace lipsync {

// Base kinds (the low 6 bits of a parameter kind).
enum ParmKindCode : short {
    WAVEFORM = 0, LPC = 1, LPREFC = 2, LPCEPSTRA = 3, LPDELCEP = 4, IREFC = 5,
    MFCC = 6, FBANK = 7, MELSPEC = 8, ANON = 9
};
// Qualifier bits.
constexpr short HASENERGY = 0x40;  // "_E" log energy appended
constexpr short HASNULLE = 0x80;   // "_N" static energy removed
constexpr short HASDELTA = 0x100;  // "_D" delta coefficients appended
constexpr short HASACCS = 0x200;   // "_A" acceleration coefficients appended
constexpr short BASEMASK = 0x3f;
constexpr short MFCC_E = MFCC | HASENERGY;                        // 0x46
constexpr short MFCC_E_D_A = MFCC | HASENERGY | HASDELTA | HASACCS;  // 0x346

struct DataFile
{
    std::int32_t nSamples = 0;   // frames (or waveform samples) held
    std::int32_t sampPeriod = 0; // in 100 ns units
    std::int16_t sampSize = 0;   // bytes per frame
    std::int16_t hdrSize = 12;
    std::int16_t format = 2;     // 2 parameter data; 8 names 8-bit audio
    std::int16_t parmKind = 0;
    std::int32_t dataSize = 0;   // bytes allocated for the frames
    unsigned char* data = nullptr;
};

// Observation streams: count (at most 4) and vec[1 ... count].
struct Streams
{
    int count = 0;
    Vector* vec[5] = {};
};

// Module state: the data format and the target kind of conversions.
extern short parmFormat;  // 2
extern short tgtPK;       // ANON
void ResetParmDataModule();

// Sample count 0, format 2, header size 12, 10000 bytes allocated.
void SpCreate(int samplePeriod, int sampleSize, short kind, DataFile* df);
// Copies one frame to that position (from 0); grows the block to the larger
// of data size + 10000 and the bytes needed.
void PutSample(DataFile* df, int index, const void* frame);
// Copies frame index out.
void GetSample(const DataFile* df, int index, void* frame);
// Frees the frames.
void SpClose(DataFile* df);
// Prepares data written by the front end for decoding: checks the header
// and converts to MFCC_E_D_A.
void SpOp(DataFile* df);
// Converts the frames from their kind to tgtKind.
void ConvertHMMData(DataFile* df, short tgtKind);
// The frame length in floats and the kind must equal the models'.
void CheckData(const DataFile* df, const char* name);

// widths[0] streams, widths[1 ...] their widths.
void MakeStreams(Streams* s, const short* widths);
void FreeStreams(Streams* s);
// Reads frame index and distributes it over the streams.
void GetStreams(const DataFile* df, int index, Streams& s);
// Distributes v over the streams (energy values moved to the end first).
void V2Streams(Vector& v, Streams& s, short kind);

short Str2SampKind(const char* name);
std::string& ParmKind2Str(short kind, std::string& out);

int SampNComp(short sampSize, short kind);   // components per frame
int SampBComp(int nComp, short kind);        // base components
int SampDimen(int nBComp, short kind);       // static dimension
// Removes components first ... last (from 0) from every frame.
void DeleteComponents(DataFile* df, int first, int last);
// Appends regression coefficients (window w) of components first ... last.
void DoRegression(DataFile* df, int first, int last, int w);
// Moves element from to position to, the elements between shifting by one.
void EShift(Vector& v, int from, int to);

} // namespace lipsync
