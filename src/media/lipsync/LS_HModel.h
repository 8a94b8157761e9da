// The recogniser's model list, model reader and phone bigram.
//
// A model is a sequence of little-endian 32-bit floats in which a symbol is
// one float whose value, truncated to an integer and taken as 16 bits, is
// the symbol code; counts, indices and values follow their symbol as floats.
//
//   0 begin   2 end   29 end of data   3 mixtures per stream (one count per
//   stream)   4 states N   5 streams S (at most 4) and their widths
//   6 vector size   7-10 duration none/Poisson/gamma/general
//   11-13 covariance diagonal/full/transform   500 kind MFCC_E_D_A
//   14 state i (2 ... N-1)   16 mixture index, weight   17 stream index
//   18 stream weights (length, values)   19 mean   20 variance
//   21 inverse covariance (n, upper triangle by rows)
//   22 transform (rows, columns, values)   23 GConst   24 duration
//   26 transition matrix (n, n x n values, probabilities)
//   1, 15, 25 need a name: "GetString: String in a binary stream"
//
// One model: 0; options until the first 14 (defaults: 5 states, vector
// size 12, MFCC, no duration, diagonal, one stream of width 12); per state
// 14 i [3 counts] [18 weights] then streams ([17 s] mixtures ([16 m w]
// 19 ... 20|21|22 ... [23 g])) [24 ...]; then 26 ...; then 2 and 29.
//
// Errors inside a model print a block (the model's name, the current
// symbol, up to 120 bytes of the stream before the position, the message)
// and fail with status 10; the exception carries the message. Every other
// failure is a LipsyncException with its own status.
#pragma once

#include "media/lipsync/LS_Model.h"
#include "media/lipsync/LS_Network.h"

#include <istream>

namespace lipsync {

class LipSyncConfigAdaptor;

struct HMMEntry
{
    LabId logical;
    LabId physical;
    HMMDef* hmm;
};

struct HMMList
{
    short nLogical = 0;
    short nPhysical = 0;
    HMMEntry* entries = nullptr;   // [1 ... nLogical]
    HMMDef** physical = nullptr;   // [1 ... nPhysical]
};

// The list of the named stream: one model name per line, logical and
// physical alike.
HMMList* CreateHMMList(const char* name, LipSyncConfigAdaptor& adaptor);
// Reads every model of the list (entries of one physical name share one
// model); all must agree on vector size, covariance kind and sample kind.
void LoadHMMDefs(HMMList* list, LipSyncConfigAdaptor& adaptor, const char* extension);
// Reads and checks one model from the stream of that name.
void HOpen(const char* name, LipSyncConfigAdaptor& adaptor, HMMDef* hmm, bool noMacros);
// Reads one model from a stream (name for the reports).
void ReadHMM(const char* name, std::istream& in, HMMDef* hmm);

// Macros would need names, which this format cannot carry: the table stays
// empty and every model is plain (kind 0; 1 shared, 2 tied mixtures).
void LoadMacros2(const char* name, LipSyncConfigAdaptor& adaptor);
bool HasMacros();
int GetHSKind();

// The GConst of a density by the model's covariance kind.
void FixGConst(const HMMDef* hmm, MixPDF* mp);

// The bigram: label count N, then N rows of a label code (-1 "ENTER",
// -2 "EXIT", else a one-letter label's character code) and N
// probabilities. Stores ln p x grammar scale (log-zero for p = 0) and gives
// each row's label its row number as bigram index.
Matrix* LoadBigram(const char* name, LipSyncConfigAdaptor& adaptor);

void ResetModelModule();

} // namespace lipsync
