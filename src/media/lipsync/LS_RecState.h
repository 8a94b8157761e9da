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

// Label output settings (the label table itself is in LS_Network.h).
extern int labelFormat;           // 2
extern bool labelStartTimes;      // off

struct ModelReaderState
{
    std::string currentName;
    bool forceMacroLoad = false;
    int vecSize = 0;              // the models' dimensions
    short parmKind = 0;
    short ckind = 0;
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
