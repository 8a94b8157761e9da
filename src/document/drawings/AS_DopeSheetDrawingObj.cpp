/*
 * Keeps the record of one drawing and its drawing object in step: the object is read from its file
 * when first asked for, held here, and written back by Store when it was modified. All file work
 * goes through the creator under the name built from base name and suffix, so that name must be
 * right at the moment of each call. Two process-wide counters tell holders of drawings when what
 * they remember of suffixes or held objects has gone stale. They rise when a change could not be
 * noted by the creator.
 */
#include "document/drawings/AS_DopeSheetDrawingObj.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "core/store/DB_MemFile.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_DrawingObjServices.h"

#include <atomic>
#include <utility>

namespace {
// The missing-file message is shown once per run: a project moved without
// its drawings would otherwise raise one message per drawing.
bool s_missingFileShown = false;
}

AS_DrawingObjCreator::~AS_DrawingObjCreator() = default;

void AS_DrawingObjCreator::DrawingLoaded(CPersistentObjBase*) {}

bool AS_DrawingObjCreator::SuffixChanged(const AS_DopeSheetDrawingObj&, const UT_String&) { return false; }

bool AS_DrawingObjCreator::HeldObjectChanged(const AS_DopeSheetDrawingObj&, const CPersistentObjBase*) { return false; }

namespace {
// Relaxed order is enough for counting: the increments are atomic, but no other data is published
// through these counters.
std::atomic<uint64_t> s_suffixGeneration{0};
std::atomic<uint64_t> s_heldObjectGeneration{0};
}

uint64_t AS_DopeSheetDrawingObj::SuffixGeneration() { return s_suffixGeneration.load(std::memory_order_relaxed); }

void AS_DopeSheetDrawingObj::suffixChangedUnnoted() { s_suffixGeneration.fetch_add(1, std::memory_order_relaxed); }

uint64_t AS_DopeSheetDrawingObj::HeldObjectGeneration()
{
    return s_heldObjectGeneration.load(std::memory_order_relaxed);
}

void AS_DopeSheetDrawingObj::heldObjectChangedUnnoted()
{
    s_heldObjectGeneration.fetch_add(1, std::memory_order_relaxed);
}

// The new pointer is in place before the creator is told, so the creator finds the new object in
// the drawing and the old one in before. Some callers have already deleted the old object, so
// before may serve only as an address to look up and must not be dereferenced.
void AS_DopeSheetDrawingObj::hold(CPersistentObjBase* drawing)
{
    CPersistentObjBase* const before = std::exchange(m_drawing, drawing);
    if (before != drawing && (!m_creator || !m_creator->HeldObjectChanged(*this, before)))
        heldObjectChangedUnnoted();
}

AS_DopeSheetDrawingObj::AS_DopeSheetDrawingObj() : m_stamp(AS_DrawingObjServices::Get().NextModificationStamp()) {}

AS_DopeSheetDrawingObj::AS_DopeSheetDrawingObj(AS_DopeSheetDrawingObj&& o) noexcept
    : m_suffix(std::move(o.m_suffix)), m_id(o.m_id), m_hasFile(o.m_hasFile), m_drawing(std::exchange(o.m_drawing, nullptr)),
      m_creator(o.m_creator), m_locked(o.m_locked), m_modifiedSinceCreated(o.m_modifiedSinceCreated), m_stamp(o.m_stamp),
      m_templateDrawingId(o.m_templateDrawingId), m_templateId(o.m_templateId),
      m_templateVersionId(o.m_templateVersionId)
{
    // The drawing now lives at another address and its creator is not told of the move, so both
    // counts rise instead; the object count only when an object came along.
    suffixChangedUnnoted();
    if (m_drawing)
        heldObjectChangedUnnoted();
}

AS_DopeSheetDrawingObj& AS_DopeSheetDrawingObj::operator=(AS_DopeSheetDrawingObj&& o) noexcept
{
    // Without this test a self-assignment would delete the object it is about to take.
    if (this != &o) {
        delete m_drawing;
        m_suffix = std::move(o.m_suffix);
        suffixChangedUnnoted();
        m_id = o.m_id;
        m_hasFile = o.m_hasFile;
        m_drawing = std::exchange(o.m_drawing, nullptr);
        heldObjectChangedUnnoted();
        m_creator = o.m_creator;
        m_locked = o.m_locked;
        m_modifiedSinceCreated = o.m_modifiedSinceCreated;
        m_stamp = o.m_stamp;
        m_templateDrawingId = o.m_templateDrawingId;
        m_templateId = o.m_templateId;
        m_templateVersionId = o.m_templateVersionId;
    }
    return *this;
}

AS_DopeSheetDrawingObj::~AS_DopeSheetDrawingObj()
{
    // The creator is not called from here; only the counts rise. A drawing with neither object nor
    // suffix leaves both counts alone, so destroying an empty one makes no holder forget anything.
    if (m_drawing)
        heldObjectChangedUnnoted();
    delete m_drawing;
    if (!m_suffix.empty())
        suffixChangedUnnoted();
}

void AS_DopeSheetDrawingObj::Init(DopeSheetDrawingId id, AS_DrawingObjCreator* creator)
{
    m_id = id;
    m_creator = creator;
    m_locked = false;
    m_hasFile = false;
}

void AS_DopeSheetDrawingObj::SetNameSuffix(const UT_String& suffix)
{
    // The creator sees the new suffix in the drawing and receives the old one beside it, which
    // lets it replace one by the other.
    const UT_String before = std::exchange(m_suffix, suffix);
    if (!m_creator || !m_creator->SuffixChanged(*this, before))
        suffixChangedUnnoted();
    // Only a loaded object can be flagged for writing under the new name; Rename(suffix) loads it
    // first for that reason.
    if (m_drawing)
        AS_DrawingObjServices::Get().UpdateModificationFlags(m_drawing);
}

void AS_DopeSheetDrawingObj::SetTemplateId(const UT_Id& drawingId, const UT_Id& templateId, const UT_Id& versionId)
{
    m_templateDrawingId = drawingId;
    m_templateId = templateId;
    m_templateVersionId = versionId;
    if (templateId != UT_Id(0))
        m_modifiedSinceCreated = false;
}

UT_String AS_DopeSheetDrawingObj::BuildDisplayName(const UT_String& base, const UT_String& suffix)
{
    return base + "-" + suffix;
}

// With no creator the base is empty, so suffix "3" gives "-3".
UT_String AS_DopeSheetDrawingObj::GetName() const
{
    return BuildDisplayName(m_creator ? m_creator->GetDrawingBaseName() : UT_String(), m_suffix);
}

bool AS_DopeSheetDrawingObj::MissingFileMessageShown() { return s_missingFileShown; }

CPersistentObjBase* AS_DopeSheetDrawingObj::GetDrawingObj()
{
    if (m_drawing)
        return m_drawing;
    if (!m_hasFile || !m_creator)
        return nullptr;
    const UT_String name = GetName();
    if (m_creator->FileExists(name)) {
        CPersistentObjBase* drawing = m_creator->Create();
        if (!drawing)
            return nullptr;
        try {
            m_creator->Load(drawing, name);
        } catch (const DB_Exception& e) {
            delete drawing;
            // With the flag cleared, later calls return null at the top instead of trying the file
            // and showing the message again.
            m_hasFile = false;
            UT_MessageBox(UT_MessageHandler::kError, UT_String(), e.GetMessage(), UT_String(), UT_String(),
                          UT_String());
            return nullptr;
        }
        AS_DrawingObjServices& services = AS_DrawingObjServices::Get();
        // The flag is cleared and the stamp taken before DrawingLoaded runs, so changes made there
        // still count as changes to the drawing.
        services.ClearDrawingModifiedFlag(drawing);
        m_stamp = services.GetModificationStamp(drawing);
        hold(drawing);
        m_creator->DrawingLoaded(drawing);
        return m_drawing;
    }
    m_hasFile = false;
    if (!s_missingFileShown) {
        s_missingFileShown = true;
        const UT_String format = UT_LoadString(
            UT_String("The file %S is related to a drawing and could not be found.\nThe file may have been moved, "
                      "renamed or deleted.\nFurther error messages will be suppressed."),
            nullptr);
        UT_MessageBox(UT_MessageHandler::kError, UT_String(), UT_FormatMessage(format.c_str(), name.c_str()),
                      UT_String(), UT_String(), UT_String());
    }
    return nullptr;
}

void AS_DopeSheetDrawingObj::CreateDrawing()
{
    if (m_drawing || !m_creator)
        return;
    hold(m_creator->Create());
    if (m_drawing)
        m_stamp = AS_DrawingObjServices::Get().GetModificationStamp(m_drawing);
}

void AS_DopeSheetDrawingObj::SetDrawingObj(CPersistentObjBase* drawing)
{
    // Passing the object already held keeps it alive; it is then only flagged and stamped anew.
    if (drawing != m_drawing)
        delete m_drawing;
    hold(drawing);
    m_hasFile = false;
    if (m_drawing) {
        AS_DrawingObjServices& services = AS_DrawingObjServices::Get();
        services.UpdateModificationFlags(m_drawing);
        m_stamp = services.GetModificationStamp(m_drawing);
    }
}

void AS_DopeSheetDrawingObj::DeleteDrawing()
{
    // Called for its side effect: it records a change in m_modifiedSinceCreated while the object
    // can still be asked for its stamp.
    IsDrawingModifiedSinceCreated();
    delete m_drawing;
    hold(nullptr);
    m_hasFile = false;
}

void AS_DopeSheetDrawingObj::ClearDrawingModifiedFlag()
{
    if (m_drawing)
        AS_DrawingObjServices::Get().ClearDrawingModifiedFlag(m_drawing);
}

bool AS_DopeSheetDrawingObj::IsDrawingModifiedSinceCreated() const
{
    // Once true, the answer is kept without asking the object again. With m_stamp 7 and an object
    // now at 9 it turns true, and stays so after the object is released.
    if (!m_modifiedSinceCreated && m_drawing)
        m_modifiedSinceCreated = AS_DrawingObjServices::Get().GetModificationStamp(m_drawing) != m_stamp;
    return m_modifiedSinceCreated;
}

void AS_DopeSheetDrawingObj::Rename()
{
    if (CPersistentObjBase* drawing = GetDrawingObj())
        AS_DrawingObjServices::Get().UpdateModificationFlags(drawing);
}

void AS_DopeSheetDrawingObj::Rename(const UT_String& suffix)
{
    // The object must be loaded before the suffix changes: with base "A" and suffix "1" the file
    // is "A-1", and setting "2" first would look for "A-2".
    Rename();
    SetNameSuffix(suffix);
}

void AS_DopeSheetDrawingObj::Store(CPersistentStore& store)
{
    store << m_suffix << m_id << m_locked;
    if (store.IsStream1File()) {
        const bool hasDrawing = m_drawing != nullptr;
        unsigned short typeId = 0;
        if (hasDrawing && !CTypeInfoRepository::FindTypeId(typeid(*m_drawing), typeId))
            throw DB_Exception(UT_String("The drawing ") + GetName() + " cannot be stored.");
        store << hasDrawing;
        if (hasDrawing) {
            // The object travels inside the record here, so no file is touched and m_hasFile stays
            // as it was.
            CPersistentStore sub(store);
            sub.StoreObject(m_drawing);
        }
        return;
    }

    AS_DrawingObjServices& services = AS_DrawingObjServices::Get();
    bool loadedForSave = false;
    bool canWrite = true;
    // Rewriting everything also loads drawings not yet in memory and flags them, so the modified
    // test below lets them through. One that cannot be loaded has canWrite false and goes to the
    // cache path branch.
    if (store.IsRewriteAll()) {
        if (!m_drawing) {
            loadedForSave = GetDrawingObj() != nullptr;
            canWrite = loadedForSave;
        }
        if (canWrite)
            services.UpdateModificationFlags(m_drawing);
    }
    const UT_String name = GetName();
    if (canWrite && m_drawing && services.IsDrawingModified(m_drawing)) {
        // Only a drawing that was really written is recorded as having a file.
        try {
            m_hasFile = m_creator && m_creator->Save(m_drawing, name, store.GetDopeSheetId());
        } catch (const DB_Exception&) {
            m_hasFile = false;
        }
    } else if (m_creator) {
        // Kinds without a cache path leave the flag as it was.
        try {
            if (m_creator->UpdateCachePath(m_drawing, name, false))
                m_hasFile = true;
        } catch (const DB_Exception&) {
            m_hasFile = false;
        }
    }
    // Written last because the file work above decides its value.
    store << m_hasFile;
    // An object loaded just for this save is released again, so a full rewrite does not leave
    // every drawing in memory.
    if (loadedForSave) {
        delete m_drawing;
        hold(nullptr);
    }
}

void AS_DopeSheetDrawingObj::Load(CPersistentStore& store)
{
    const int version = store.GetFileVersion();
    if (version <= 31) {
        UT_String unused;
        store >> unused;
    }
    // Before the read, which may stop half way.
    suffixChangedUnnoted();
    store >> m_suffix >> m_id >> m_locked;
    if (version > 10000) {
        store >> m_templateDrawingId >> m_templateId;
        // Version 10001 carries two template ids, 10002 and later all three.
        if (version > 10001)
            store >> m_templateVersionId;
        bool modified = true;
        store >> modified;
        m_modifiedSinceCreated = modified;
    }
    if (store.IsStream1File()) {
        bool hasDrawing = false;
        store >> hasDrawing;
        CPersistentObjBase* drawing = nullptr;
        if (hasDrawing) {
            CPersistentStore sub(store);
            // The new object is read before the old one is deleted, so a read that throws leaves
            // the old one held.
            drawing = sub.LoadDynamic();
        }
        delete m_drawing;
        hold(drawing);
        if (m_drawing)
            m_stamp = AS_DrawingObjServices::Get().GetModificationStamp(m_drawing);
        m_hasFile = false;
    } else {
        // Just the flag is read; GetDrawingObj fetches the object later.
        store >> m_hasFile;
    }
}

// The caller owns the copy.
CPersistentObjBase* DB_CopyObject(const CPersistentObjBase* source, CM_PaletteList* palettes,
                                  const AS_DopeSheetId& scene)
{
    if (!source)
        return nullptr;
    DB_MemFile memory;
    {
        CPersistentStore out(&memory, true);
        out.SetColorContext(palettes, scene);
        if (!out.StoreObject(source))
            return nullptr;
    }
    memory.Reset();
    CPersistentStore in(&memory, true);
    in.SetColorContext(palettes, scene);
    return in.LoadDynamic();
}
