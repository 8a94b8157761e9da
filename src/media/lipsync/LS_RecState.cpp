#include "media/lipsync/LS_RecState.h"

#include "media/lipsync/LS_Memory.h"

#include <cstring>

namespace lipsync {

DecoderSettings decoderSettings;
int labelFormat = 2;
bool labelStartTimes = false;
ModelReaderState modelReader;
NetParserState netParser;

namespace {
LabelEntry* s_labels = nullptr;
int s_labelCount = 0;
} // namespace

void ResetDecoderModule()
{
    decoderSettings = DecoderSettings();
}

LabId GetLabId(const char* name, bool insert)
{
    if (!name)
        return nullptr;
    for (const LabelEntry* e = s_labels; e; e = e->next)
        if (std::strcmp(e->name, name) == 0)
            return e;
    if (!insert)
        return nullptr;
    const std::size_t n = std::strlen(name);
    auto* e = static_cast<LabelEntry*>(ArenaMalloc(sizeof(LabelEntry) + n));
    if (!e)
        Error(2, "GetLabId: Cannot create label %s", name);
    std::memcpy(e->name, name, n + 1);
    e->serial = ++s_labelCount;
    e->next = s_labels;
    s_labels = e;
    return e;
}

int LabelCount()
{
    return s_labelCount;
}

void ResetLabelModule()
{
    // The entries are arena blocks: the arena frees them after this.
    s_labels = nullptr;
    s_labelCount = 0;
    labelFormat = 2;
    labelStartTimes = false;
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
