/*
 * Keeps an object's snapshot in an owned memory buffer: StreamIn writes it, and both forms of
 * StreamOut read it back through a store given the same palettes and scene.
 */
#include "core/commands/UT_StreamCommand.h"

#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"

namespace {
// Rewinds the buffer however the read or write ends.
struct RewindOnExit {
    DB_MemFile* buffer;
    ~RewindOnExit() { buffer->Reset(); }
};
} // namespace

UT_StreamCommand::UT_StreamCommand(AS_DopeSheetId sceneId, CM_PaletteList* palettes)
    : m_buffer(new DB_MemFile()), m_palettes(palettes), m_sceneId(sceneId)
{
}

UT_StreamCommand::~UT_StreamCommand() { delete m_buffer; }

void UT_StreamCommand::StreamIn(CPersistentObjBase* object)
{
    // Declared before the store and so destroyed after it: the rewind comes last, even when
    // StoreObject throws.
    RewindOnExit rewind{m_buffer};
    CPersistentStore store(m_buffer, true);
    store.SetColorContext(m_palettes, m_sceneId);
    store.StoreObject(object);
}

bool UT_StreamCommand::StreamOut(CPersistentObjBase* object)
{
    RewindOnExit rewind{m_buffer};
    // A failure to set up the store counts as a failed read too; the rewind sits outside the try
    // and runs either way.
    try {
        CPersistentStore store(m_buffer, true);
        store.SetColorContext(m_palettes, m_sceneId);
        store.LoadObject(object);
    } catch (...) {
        return false;
    }
    return true;
}

CPersistentObjBase* UT_StreamCommand::StreamOut()
{
    RewindOnExit rewind{m_buffer};
    CPersistentStore store(m_buffer, true);
    store.SetColorContext(m_palettes, m_sceneId);
    return store.LoadDynamic();
}

size_t UT_StreamCommand::GetSize() const { return static_cast<size_t>(m_buffer->GetLength()) + 24; }
