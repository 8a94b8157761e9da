/*
 * Holds the shared state of the recogniser's modules; each reset assigns a freshly constructed
 * struct, while the two label settings have no reset here.
 */
#include "media/lipsync/LS_RecState.h"

#include "media/lipsync/LS_Memory.h"

#include <cstring>

namespace lipsync {

DecoderSettings decoderSettings;
int labelFormat = 2;
bool labelStartTimes = false;
ModelReaderState modelReader;
NetParserState netParser;

void ResetDecoderModule()
{
    decoderSettings = DecoderSettings();
}

void ResetModelReaderModule()
{
    modelReader = ModelReaderState();
}

void ResetNetParserModule()
{
    netParser = NetParserState();
}

} // namespace lipsync
