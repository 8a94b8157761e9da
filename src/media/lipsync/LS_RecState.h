// Module state of the recogniser's decoder, labels, model reader and
// network parser, with the defaults the arena's close restores. The
// modules' algorithms read and change these during a run.
#pragma once

#include <string>

namespace lipsync {

struct DecoderSettings
{
    bool pruning = false;
    float beam = 0.0f;
    float penalty = 0.0f;         // word insertion penalty
    bool fixedPenalty = false;
    float gramScale = 1.0f;
    float tmThresh = 10.0f;       // minimum tied-mixture probability
    bool stripContext = true;
    bool align = false;
    std::string labExt = "rec";
    std::string hmmExt;           // none
    std::string labDir;           // none
};
extern DecoderSettings decoderSettings;
void ResetDecoderModule();

// The label table: every name the recogniser has met, once each, in the
// arena.
struct LabelEntry
{
    LabelEntry* next;
    int serial;
    char name[1];  // the name runs on past the record
};
using LabId = const LabelEntry*;
// The entry of name; a new one when insert is set (null otherwise).
LabId GetLabId(const char* name, bool insert);
int LabelCount();
extern int labelFormat;           // 2
extern bool labelStartTimes;      // off
void ResetLabelModule();

struct ModelReaderState
{
    std::string currentName;
    bool forceMacroLoad = false;
    int vecSize = 0;              // the models' dimensions
    short parmKind = 0;
    short swidth[5] = {};
};
extern ModelReaderState modelReader;
void ResetModelReaderModule();

struct NetParserState
{
    std::string line;
    int position = 0;
    int symbol = 0;
    std::string name;
};
extern NetParserState netParser;
void ResetNetParserModule();

} // namespace lipsync
