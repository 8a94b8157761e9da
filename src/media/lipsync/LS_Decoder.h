// The token-passing phone decoder: for one chunk of speech frames, the most
// likely sequence of mouth models through the recognition network, as a
// time list of segments.
//
// Each model instance holds one token per state (log likelihood in double
// precision, the instance it last entered, its path). Every frame the tokens
// move through the model's transitions, leave through the exit state and
// pass to the entry of the successor instances with the bigram's log
// probability added; a token crossing into a new instance records the
// finished segment as a path record. At the last frame the best exit token
// of a predecessor of EXIT is traced back. There is no pruning: the search
// is exact. Path records are recycled through a free list, and the records
// no token can reach are collected every 400 new records, so memory stays
// bounded by the live paths however long the chunk.
//
// Ties: among sources of a state the lowest source state wins; among
// predecessors entering an instance the first one (in activation order)
// with the larger likelihood; at the end the first predecessor of EXIT.
#pragma once

#include "media/lipsync/LS_HModel.h"
#include "media/lipsync/LS_Network.h"
#include "media/lipsync/LS_ParmData.h"

#include <cstdint>
#include <vector>

namespace lipsync {

class LipSyncConfigAdaptor;

// One recognised segment: the mouth label's character ('A' to 'G', 'X')
// and its length in 100 ns units.
struct OneMouth
{
    std::int32_t mouth;
    std::int32_t duration;
};

// Progress and cancellation of one chunk.
class DecodeProgress
{
public:
    virtual ~DecodeProgress() = default;
    // The number of frames of the chunk about to be decoded.
    virtual void SetMax(int frames) = 0;
    // The 1-based frame just decoded; false cancels the chunk.
    virtual bool StepTo(int frame) = 0;
};

struct _PhoneInstance;
struct _PLR;

struct Token
{
    double like;
    _PhoneInstance* inst;  // null for a dead token
    _PLR* path;
};

enum PhoneKind : std::int32_t { PI_UNASSIGNED = 0, PI_WDINT = 1, PI_FREE = 2, PI_WDBEGIN = 3, PI_WDEND = 4 };

struct _PhoneInstance
{
    HMMDef* hmm;            // none for word-boundary nodes
    _Node* node;
    unsigned char active;
    std::int32_t kind;
    std::int32_t bgIndex;
    Token* tokens;          // [1 ... N]
    int plrFrame;           // frame of its last path record
    _PLR* plr;              // its last path record
    int nStates;            // N (1 for word-boundary nodes)
    int serial;             // creation order
};

struct _PLR
{
    std::int32_t mark;
    double like;
    _PhoneInstance* inst;   // whose segment ended
    _PLR* prev;
    int frame;              // the segment's last frame (from 1)
    _PLR* next;             // used or free list
};

// Empties the label table and sets up "reclist", "network" and "bigram".
void InitDecoder(LipSyncConfigAdaptor& adaptor);
// Reads the models, the network and the bigram and builds the instances.
void Initialise(const char* list, const char* network, const char* bigram, LipSyncConfigAdaptor& adaptor);
// Decodes one chunk into mouths (appended); 0, or -1 when the progress
// object cancels (no segments then).
int MatchData(DataFile* data, std::vector<OneMouth>& mouths, DecodeProgress* progress);
// Frees every path record.
void DisposePLR();

// Decoder state, for tests and diagnostics.
bool DecoderInitialised();
HMMList* DecoderModels();
Network* DecoderNetwork();
Matrix* DecoderBigram();
int PLRsInUse();
int PLRsMostInUse();
int PLRsAllocated();     // records held (used and free)
int PLRsCreated();       // records handed out in the chunk, recycled ones included
int GarbageCollections();
std::vector<_PhoneInstance*> PhoneInstances();

void ResetDecoderState();

} // namespace lipsync
