// The drawing element's side of copy, paste, drag and drop, cell undo and
// template updates: runs of cells become payload sequences and sequences
// are written back into elements, with the drop's shared cells banks
// deciding which drawing each dragged label becomes.

#include "document/drawings/AS_DrawingLevelObj.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "core/store/DB_BufferFile.h"
#include "core/base/UT_Progress.h"
#include "core/strings/UT_String.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_DSLevelModifierAbstract.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/colour/CM_PaletteList.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DrawingUpdateInfo.h"
#include "document/payloads/DD_DropMode.h"
#include "document/payloads/DD_SharedCellsBank.h"
#include "document/payloads/UT_ImportProviderAbstract.h"
#include "document/templates/TB_TemplateNode.h"

#include <QString>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

AS_BitmapVectorizer::~AS_BitmapVectorizer() = default;
UT_ImportProviderAbstract::~UT_ImportProviderAbstract() = default;
IM_BmpVectorize* UT_ImportProviderAbstract::CreateBmpVectorize(const AS_CellIterator&, CAnimationSetObj*,
                                                               eVectorizationType, bool)
{
    return nullptr;
}
IM_BmpVectorize* UT_ImportProviderAbstract::CreateFilesBmpVectorize(const AS_CellIterator&, CAnimationSetObj*,
                                                                    const std::vector<PL_FileSpec>&, unsigned char,
                                                                    unsigned int, eVectorizationType)
{
    return nullptr;
}
IM_BmpVectorize* UT_ImportProviderAbstract::CreateBitmapsBmpVectorize(const AS_CellIterator&, CAnimationSetObj*,
                                                                      const std::vector<BM_Bitmap*>&, unsigned char,
                                                                      unsigned int, eVectorizationType)
{
    return nullptr;
}
// Starts null. DropSequence tests it before asking for a vectorizer, and without one a bitmap
// dropped on a level of type 0 ends up as null content.
UT_ImportProviderAbstract* UT_ImportProviderAbstract::_instance = nullptr;

bool UT_ImportProviderAbstract::VectorizeBmp(const AS_CellIterator&, CAnimationSetObj*,
                                             const std::vector<PL_FileSpec>&, UT_Progress*)
{
    return false;
}
AS_DSLevelModifierAbstract::~AS_DSLevelModifierAbstract() = default;
// Starts null as well. The merge branch of DropSequence checks it, and without a modifier it
// merges nothing but still leaves the cells as they were.
AS_DSLevelModifierAbstract* AS_DSLevelModifierAbstract::_instance = nullptr;

namespace {

// This is the rule for matching names. foldedHash has to agree with it: if two names equal here
// hashed differently, TemplateMatches would lose a candidate that the callers would have accepted.
bool sameNoCase(const UT_String& a, const UT_String& b)
{
    return a.ToQString().compare(b.ToQString(), Qt::CaseInsensitive) == 0;
}

// Names equal by sameNoCase share this hash (case folding unit by unit, as
// Qt's case-insensitive comparison folds).
uint64_t foldedHash(const UT_String& name)
{
    // The QString stays in a named local because utf16() points into its buffer, which must live
    // until the hash has been computed.
    const QString text = name.ToQString();
    return TB_SavePathProbe::FoldedHash(reinterpret_cast<const unsigned short*>(text.utf16()),
                                        static_cast<size_t>(text.size()));
}

// The drawings a template frame may match, so that an update does not walk
// every drawing for every frame: by the frame's label when names count
// (under the hash of the case-folded name, which names equal by sameNoCase
// share), else by the frame's template drawing id among the drawings of the
// template. A bucket only narrows the search; the caller still asks each
// candidate the full question, in id order.
class TemplateMatches {
public:
    // When both names and ids count, the name index alone is used and the caller's full check
    // deals with the ids. Only when neither counts does m_any make every drawing a candidate. The
    // object keeps a reference to the common level, so it must not outlive it.
    TemplateMatches(AS_CommonDrawingLevel& common, const UT_Id& templateId, bool byName, bool byId)
        : m_common(common), m_templateId(templateId), m_byName(byName), m_any(!byName && !byId)
    {
        for (auto it = common.BeginDrawing(); it != common.EndDrawing(); ++it)
            Note(it->second);
    }

    // Ids of the candidates for frame, ascending.
    const std::vector<DopeSheetDrawingId>& For(const DD_DragFrame& frame, const UT_String& label)
    {
        // The result vector is reused, so the returned reference holds only until the next call.
        // It is separate from the two indexes, which lets UpdateDrawings retag drawings while it
        // is still looping over the candidates.
        m_found.clear();
        if (m_any) {
            // Neither names nor ids count: every drawing is a candidate.
            for (auto it = m_common.BeginDrawing(); it != m_common.EndDrawing(); ++it)
                m_found.push_back(it->second.GetDrawingId());
        } else if (m_byName) {
            // Two different names can share a hash, so this range may hold drawings whose names do
            // not match. The callers therefore compare again with sameNoCase.
            auto [from, to] = m_byHash.equal_range(foldedHash(label));
            for (auto it = from; it != to; ++it)
                m_found.push_back(it->second);
        } else {
            auto [from, to] = m_byTemplateDrawing.equal_range(frame.GetDrawingId());
            for (auto it = from; it != to; ++it)
                m_found.push_back(it->second);
        }
        // The hash maps give no useful order. Sorting by id makes the order in which drawings are
        // visited, and so which one takes the content first, independent of the hash layout.
        std::sort(m_found.begin(), m_found.end());
        return m_found;
    }

    // The indexes keep ids rather than pointers, so each candidate is looked up afresh and can
    // come back null. Both callers skip it then.
    AS_DopeSheetDrawingObj* Drawing(const DopeSheetDrawingId& id) { return m_common.GetDrawing(id); }

    // A drawing created during the update.
    void Created(const AS_DopeSheetDrawingObj& d) { Note(d); }
    // Around setting a drawing's template ids: out under the ids it had,
    // back under the new ones (names do not change).
    void Retagging(const AS_DopeSheetDrawingObj& d)
    {
        // Must run before SetTemplateId, because the entry is found under the ids the drawing
        // still has. If a drawing goes from template drawing T1 to T2, it leaves the T1 bucket
        // here and Retagged files it under T2, so a later frame for T2 finds it. A drawing of
        // another template has no entry to remove.
        if (m_byName || d.GetTemplateId() != m_templateId)
            return;
        auto [from, to] = m_byTemplateDrawing.equal_range(d.GetTemplateDrawingId());
        for (auto it = from; it != to; ++it)
            if (it->second == d.GetDrawingId()) {
                // Erasing invalidates the iterator, so the loop ends at once. A drawing has at
                // most one entry, so nothing else remains to be removed.
                m_byTemplateDrawing.erase(it);
                return;
            }
    }
    void Retagged(const AS_DopeSheetDrawingObj& d)
    {
        if (!m_byName)
            Note(d);
    }

private:
    void Note(const AS_DopeSheetDrawingObj& d)
    {
        // Only one index is filled for a given update. In name mode each drawing is filed whatever
        // template it came from; otherwise drawings of other templates are left out, since they
        // could not pass the callers' template id check.
        if (m_byName)
            m_byHash.emplace(foldedHash(d.GetNameSuffix()), d.GetDrawingId());
        else if (d.GetTemplateId() == m_templateId)
            m_byTemplateDrawing.emplace(d.GetTemplateDrawingId(), d.GetDrawingId());
    }

    AS_CommonDrawingLevel& m_common;
    const UT_Id m_templateId;
    const bool m_byName;
    // Set when neither names nor ids count; For then ignores both indexes and walks the drawings
    // directly.
    const bool m_any;
    std::unordered_multimap<uint64_t, DopeSheetDrawingId> m_byHash;
    std::unordered_multimap<UT_Id, DopeSheetDrawingId> m_byTemplateDrawing;
    std::vector<DopeSheetDrawingId> m_found;
};

// A shared object written against the drop's identity table rather than the
// store's own: marker 1 and the tagged object on first use, else marker 0
// and the table index (the store's shared-object form).
void storeShared(CPersistentStore& store, DB_RegisterObjList& shared, const CPersistentObjBase* object)
{
    unsigned int index = 0;
    if (shared.GetRegisteredIdStore(object, index)) {
        store << static_cast<short>(0) << static_cast<uint32_t>(index);
        return;
    }
    // The object is registered only after it has been written, so a failed write leaves no index
    // that refers to bytes which were never stored. loadShared likewise registers after reading,
    // and the two sides have to register in the same order for the indexes to agree.
    store << static_cast<short>(1);
    if (!store.StoreObject(object))
        throw DB_Exception("Unable to store an object of an unregistered class");
    shared.RegisterStore(object);
}

// The reading half of storeShared: a nonzero marker is followed by the object itself, a zero
// marker by the index of one read earlier. Boxes must therefore be read in an order that meets an
// object before any reference to it.
CPersistentObjBase* loadShared(CPersistentStore& store, DB_RegisterObjList& shared)
{
    short marker = 0;
    store >> marker;
    if (marker != 0) {
        CPersistentObjBase* object = store.LoadDynamic();
        shared.RegisterLoad(object);
        return object;
    }
    uint32_t index = 0;
    store >> index;
    const int kind = shared.GetRegisteredKind(index);
    // The table can hold entries of other kinds, and the cast below cannot tell them apart. An
    // index naming such an entry is treated as damaged data instead of being used as a persistent
    // object.
    if (kind != DB_RegisterObjList::kObject && kind != DB_RegisterObjList::kNothing && kind != -1)
        store.ThrowDamaged();
    return static_cast<CPersistentObjBase*>(shared.GetRegisteredObj(index));
}

bool isBitmapCommon(const AS_CommonDrawingLevel* common)
{
    return dynamic_cast<const AS_CommonBitmapDrawingLevel*>(common) != nullptr;
}

} // namespace

// ---- banks ----

DD_SharedCellsBank* AS_DrawingLevelObj::FindOrCreateLevelBank(DD_SharedCellsBankList& banks)
{
    // The bank is looked up by level name, so later frames of the same drop get the bank that
    // earlier ones filled. That is how AddToDrawingBank knows which drawing a label has already
    // become.
    const UT_String name = GetLevelName();
    DD_SharedCellsBank* bank = banks.FindBank(name);
    if (!bank) {
        bank = new DD_SharedCellsBank(GetLevelId(), name, GetCommonLevelId());
        banks.AddBank(bank, true);
    }
    return bank;
}

DD_SharedCellsBank* AS_DrawingLevelObj::FindOrCreateGlobalBank(DD_SharedCellsBankList& banks)
{
    // One bank under a fixed name serves all elements that share the bank list. It records which
    // common level holds each object, the copies made of it and the payload boxes already read,
    // and these have to be visible across elements for an object not to get two owners.
    const UT_String name(GlobalBankName());
    DD_SharedCellsBank* bank = banks.FindBank(name);
    if (!bank) {
        bank = new DD_SharedCellsBank(name);
        banks.AddBank(bank, true);
    }
    return bank;
}

// ---- capture ----

DD_DragDataStore* AS_DrawingLevelObj::StoreDrawingToDataStore(DB_RegisterObjList& shared,
                                                              CPersistentObjBase* drawing, CM_PaletteList* palettes,
                                                              const AS_DopeSheetId& sceneId, DD_DragBmpList* bitmaps)
{
    // A drawing already in the payload is a reference, the form storeShared
    // writes: int16 0, uint32 index (little-endian). Most cells of a long
    // exposure are such references: the box takes the six bytes directly.
    unsigned int index = 0;
    if (shared.GetRegisteredIdStore(drawing, index)) {
        // The bytes have to match what loadShared reads, a 16-bit marker and then a 32-bit index,
        // lowest byte first. Index 258 gives 0, 0, 2, 1, 0, 0.
        auto* bytes = new unsigned char[6]{0, 0, static_cast<unsigned char>(index), static_cast<unsigned char>(index >> 8),
                                           static_cast<unsigned char>(index >> 16),
                                           static_cast<unsigned char>(index >> 24)};
        return new DD_DragDataStore(bytes, 6);
    }
    // The unique_ptr frees the box if storing throws; the caller becomes the owner only at the
    // release at the end.
    auto data = std::make_unique<DD_DragDataStore>();
    CPersistentStore& inner = *data->GetStore();
    // The previous palettes and scene are remembered so that both the normal path and the
    // exception path can put them back.
    const AS_DopeSheetId previousScene = inner.GetDopeSheetId();
    CM_PaletteList* previous = inner.SetColorContext(palettes, sceneId);
    try {
        storeShared(inner, shared, drawing);
    } catch (...) {
        inner.SetColorContext(previous, previousScene);
        throw;
    }
    inner.SetColorContext(previous, previousScene);
    // The paths are copied once the object has been written. Callers that only save content about
    // to be replaced, as AddToDrawingBank and UpdateDrawings do, pass null and collect none.
    if (bitmaps)
        for (const auto& [path, original] : inner.GetBitmapPathList())
            bitmaps->AddBmpPath(path, original);
    return data.release();
}

void AS_DrawingLevelObj::StoreDrawingIntoSequence(AS_DopeSheetDrawingObj* drawing, const UT_String& note,
                                                  bool withContent, DD_DragSequence* sequence,
                                                  DB_RegisterObjList& shared, const AS_DopeSheetId& sceneId,
                                                  DD_DragBmpList* bitmaps)
{
    if (!sequence)
        return;
    // An empty cell still adds a frame, so that frame k keeps standing for cell first + k.
    // DropSequence places frames by that position, and skipping empties would pull the later
    // drawings forward.
    if (!drawing) {
        sequence->AddFrame(nullptr, false);
        return;
    }
    CPersistentObjBase* object = drawing->GetDrawingObj();
    DD_DragDataStore* data = nullptr;
    // Without content the frame still carries the label, the template ids and the note. On the way
    // back AddToDrawingBank then gets null content and finds the drawing by its label.
    if (withContent && object)
        data = StoreDrawingToDataStore(shared, object, m_palettes, sceneId, bitmaps);
    sequence->AddFrame(new DD_DragFrame(data, data != nullptr, drawing->GetNameSuffix(),
                                        drawing->GetTemplateDrawingId(), drawing->GetTemplateId(),
                                        drawing->GetTemplateVersionId(), note),
                       true);
}

CPersistentObjBase* AS_DrawingLevelObj::CreateSequence(long first, long count, DB_RegisterObjList& shared,
                                                       const DD_DragMode& mode, const AS_DopeSheetId& sceneId,
                                                       DD_DragBmpList* bitmaps)
{
    // Negative input gives null, but a count of 0 is valid and yields a sequence with an offset
    // and no cell frames.
    if (first < 0 || count < 0)
        return nullptr;
    auto sequence = std::make_unique<DD_DragSequence>();
    for (long f = first; f < first + count; ++f) {
        const DopeSheetDrawingId id = GetCellDrawingId(static_cast<unsigned>(f));
        AS_DopeSheetDrawingObj* drawing = id.GetId() == -1 ? nullptr : GetDrawing(id);
        // An undo capture of cells stores labels only, because the drawings themselves stay in the
        // element and can be found again by name.
        StoreDrawingIntoSequence(drawing, GetCellAnnotation(static_cast<int>(f)), !mode.IsForUndo(),
                                 sequence.get(), shared, sceneId, bitmaps);
    }
    // The drawings are appended after the cell frames, with their content even in an undo capture.
    // With 3 cells and 5 drawings the sequence has 8 frames; a drop with a count of 3 exposes the
    // first three, and the other five only pass through the drawing bank.
    if (mode.IsAllDrawings()) {
        AS_CommonDrawingLevel* common = GetCommon();
        for (auto it = common->BeginDrawing(); it != common->EndDrawing(); ++it)
            StoreDrawingIntoSequence(&it->second, UT_String(), true, sequence.get(), shared, sceneId, bitmaps);
    }
    // The offset is the peg start relative to the first captured cell: a start frame of 10
    // captured from frame 4 gives 6. An undo capture that does not keep the offset carries the
    // marker instead, which DropSequence recognises when it handles the peg functions.
    const int offset = mode.IsForUndo() && !mode.IsKeepOffset() ? AS_PegLevelBase::UNDO_COMMAND_OFFSET
                                                                 : GetStartFrame() - static_cast<int>(first);
    sequence->SetOffset(new DD_DragOffset(offset));
    return sequence.release();
}

DD_DragSequence* AS_DrawingLevelObj::CreateDrawingSequence(AS_DopeSheetDrawingObj* drawing,
                                                           DB_RegisterObjList& shared, unsigned& count,
                                                           const AS_DopeSheetId& sceneId, DD_DragBmpList* bitmaps)
{
    auto sequence = std::make_unique<DD_DragSequence>();
    // With a drawing given, count becomes 1. Otherwise it ends as the number of drawings in the
    // common part, which is 0 for an element without drawings. The caller's earlier value of count
    // is not used.
    if (drawing) {
        StoreDrawingIntoSequence(drawing, UT_String(), true, sequence.get(), shared, sceneId, bitmaps);
        count = 1;
        return sequence.release();
    }
    AS_CommonDrawingLevel* common = GetCommon();
    count = 0;
    for (auto it = common->BeginDrawing(); it != common->EndDrawing(); ++it, ++count)
        StoreDrawingIntoSequence(&it->second, UT_String(), true, sequence.get(), shared, sceneId, bitmaps);
    return sequence.release();
}

// ---- reading a frame ----

CPersistentObjBase* AS_DrawingLevelObj::LoadDrawingFromDataStore(DD_DragFrame* frame, DB_RegisterObjList& shared,
                                                                 CM_PaletteList* palettes, bool updateColors,
                                                                 const AS_DopeSheetId& sceneId,
                                                                 std::set<UT_String>& warnings)
{
    // A null frame, a frame without data and a frame whose data is of another class all give null
    // here, which the callers treat as a drawing without content.
    auto* data = frame ? dynamic_cast<DD_DragDataStore*>(frame->GetDataFrame()) : nullptr;
    if (!data)
        return nullptr;
    // Read through a store of its own over the box's bytes: a payload holds
    // one box per cell, and the box need not make a memory file for a read.
    DB_BufferFile bytes(const_cast<unsigned char*>(data->GetBuffer()),
                        static_cast<unsigned int>(data->GetStoreSize()), false);
    CPersistentStore inner(&bytes, true);
    // The version must be set before anything is read, because it selects the form below: from
    // version 32 on a box holds the shared form with its marker, before that it holds the object
    // alone.
    inner.SetFileVersion(data->GetVersion());
    const AS_DopeSheetId previousScene = inner.GetDopeSheetId();
    CM_PaletteList* previous = inner.SetColorContext(palettes, sceneId);
    // The automatic update flag belongs to the palette list, which outlives this call, so its old
    // value is kept and put back after the read, whether or not the read succeeded.
    const bool previousUpdate = palettes ? palettes->SetAutomaticColorUpdate(updateColors) : false;
    CPersistentObjBase* object = nullptr;
    try {
        if (inner.GetFileVersion() >= 32)
            object = loadShared(inner, shared);
        else
            object = inner.LoadDynamic();
    } catch (...) {
        // A damaged box costs only its own content: the error stops here and the caller goes on
        // with null. Warnings gathered before the failure are still passed on below, and the
        // colour context is restored as usual.
        object = nullptr;
    }
    for (const UT_String& text : inner.GetLoadWarnings())
        warnings.insert(text);
    inner.SetColorContext(previous, previousScene);
    if (palettes)
        palettes->SetAutomaticColorUpdate(previousUpdate);
    // Drawing data stores hold drawing objects only; their classes belong
    // to the vector library, so any stored object read here is one.
    return object;
}

// ---- drop ----

long AS_DrawingLevelObj::ComputeDropSequenceRange(long a, long n, const DD_DropMode& mode)
{
    // Gives the number of frames a drop touches. This goes beyond n only if the drop inserts or
    // overwrites with exposure extension in key frame mode.
    const int32_t write = mode.GetWriteMode();
    if (!(write == DD_DropMode::kInsert || write == DD_DropMode::kOverwrite) || !mode.IsAutoExtendExposure() ||
        !mode.IsKeyFrameMode())
        return n;
    // An insertion moves everything from a to the last frame. With n = 2, a = 3 and a last frame
    // of 9 the result is 9: two new cells and the seven that shift.
    if (write == DD_DropMode::kInsert)
        return n + LastFrame() - a + 1;
    if (a + n - 1 < 0)
        return n;
    const DopeSheetDrawingId last = GetCellDrawingId(static_cast<unsigned>(a + n - 1));
    if (last.GetId() == -1)
        return n;
    // Counts the rest of the exposure that the last overwritten cell belongs to, as DropSequence
    // does for its extension. With cells 1 1 2 2 2 3, a = 1 and n = 2, the last overwritten cell
    // is frame 2; frames 3 and 4 show the same drawing, so the result is 4.
    long extra = 0;
    for (long f = a + n; f < static_cast<long>(m_cells.size()) && GetCellDrawingId(static_cast<unsigned>(f)) == last;
         ++f)
        ++extra;
    return n + extra;
}

AS_DopeSheetDrawingObj* AS_DrawingLevelObj::findDrawingHolding(const CPersistentObjBase* content) const
{
    AS_CommonDrawingLevel* common = GetCommon();
    return common ? common->FindDrawingHolding(content) : nullptr;
}

// Decides which drawing of this element stands for a dragged label and returns it, or null if none
// could be created. The checks go from least to most change: a drawing this drop already mapped,
// one that already holds the object, one to be overwritten in place, and last a new one. The
// chosen mapping is noted in the level bank for later frames.
AS_DopeSheetDrawingObj* AS_DrawingLevelObj::AddToDrawingBank(const AS_DopeSheetId& sceneId, DD_DragFrame* frame,
                                                             DB_RegisterObjList& shared, const DD_DropMode& mode,
                                                             DD_SharedCellsBank* global, DD_SharedCellsBank* level,
                                                             CPersistentObjBase* content, UT_String label)
{
    const UT_String mapped = level ? level->FindCell(label) : UT_String();
    // reuse means the content adds nothing new to this element: it is null, it is already recorded
    // here, or its copy for this element exists. Only then may an earlier mapping of the label be
    // returned as it stands.
    bool reuse = false;
    if (content && global) {
        const AS_CommonLevelId commonId = GetCommonLevelId();
        switch (global->FindDrawingInOtherCommonLevel(DD_SharedCellsBank::DrawingIdentity(content), commonId)) {
        // The lookup gives 0 for an object not recorded anywhere yet, so this element takes the
        // object itself. Values other than 0 and 1 mean that this common level has it already.
        case 0:
            global->AddDrawing(DD_SharedCellsBank::DrawingIdentity(content), commonId);
            break;
        case 1: {
            // The object already lives in another element: this one gets a
            // copy, made once per element however many cells show it.
            const std::uintptr_t original = DD_SharedCellsBank::DrawingIdentity(content);
            if (void* earlier = global->FindCopy(original, commonId)) {
                content = static_cast<CPersistentObjBase*>(earlier);
                reuse = true;
                break;
            }
            CPersistentObjBase* copy = DB_CopyObject(content, m_palettes, sceneId);
            content = copy;
            if (copy) {
                global->AddDrawing(DD_SharedCellsBank::DrawingIdentity(copy), commonId);
                // The copy is filed under the original's identity and this common level. If object
                // X goes to elements A and B with three cells each, A takes X, the first cell of B
                // makes the copy, and the other two cells of B find it through FindCopy.
                global->AddCopy(original, commonId, copy);
            }
            break;
        }
        default:
            reuse = true;
            break;
        }
    } else if (!content) {
        // With null content there is nothing to compare, so the label alone decides.
        reuse = true;
    }
    // If the first cell labelled 3 became drawing 7, the following cells labelled 3 show 7 too.
    // When new content arrives under a label already mapped, or the mapped drawing no longer
    // exists, the search goes on below.
    if (!mapped.empty() && reuse) {
        if (AS_DopeSheetDrawingObj* earlier = GetDrawing(mapped))
            return earlier;
    }
    // An object one of this element's drawings holds already (a damaged
    // payload can name it under a second label) is never given a second
    // owner: the cell shows the drawing that holds it. The label is only
    // mapped to it, not recorded as a drawing the drop made: undoing the drop
    // must not remove a drawing that was there before.
    if (content) {
        if (AS_DopeSheetDrawingObj* holder = findDrawingHolding(content)) {
            if (level && mapped.empty())
                level->AddCell(label, holder->GetNameSuffix());
            return holder;
        }
    }
    AS_DopeSheetDrawingObj* existing = GetDrawing(label);
    // In drawing mode 1 a drawing with the same name keeps its name and id and only its object is
    // exchanged, so other cells that expose it show the new content as well. In other modes it
    // stays untouched and the label gets a drawing under a new name.
    if (existing && mode.GetDrawingMode() == 1) {
        CPersistentObjBase* current = existing->GetDrawingObj();
        // The old object is written out before SetDrawingObj replaces it, since its content could
        // not be captured afterwards. Nothing is saved when the drawing holds this very object
        // already.
        if (current && current != content && level) {
            DD_DragDataStore* saved = StoreDrawingToDataStore(shared, current, m_palettes, sceneId, nullptr);
            level->AddCell(label, existing->GetNameSuffix(), existing->GetDrawingId(), saved);
        }
        if (content && content != current) {
            existing->SetDrawingObj(content);
            CopyPivotToDrawing(content);
        }
        return existing;
    }
    // A taken label is replaced by the next free name, and the bank entry below ties the dragged
    // label to that name.
    const DopeSheetDrawingId id = CreateDrawing(existing ? GetNextDrawingName() : label);
    AS_DopeSheetDrawingObj* created = GetDrawing(id);
    if (!created)
        return nullptr;
    // Passing the id records the drawing as one made by this drop, unlike the shorter form used
    // above for a drawing that was there before. The saved data is null because no earlier content
    // was replaced.
    if (level)
        level->AddCell(label, created->GetNameSuffix(), created->GetDrawingId(), nullptr);
    // Without content the drawing is still created, so the cell has something to expose, but no
    // object is set on it.
    if (content) {
        created->SetDrawingObj(content);
        CopyPivotToDrawing(content);
    }
    if (frame) {
        // In the first case each new drawing is tied to the template named by the drop; in the
        // second it keeps the template and version its source drawing had. For the remaining kinds
        // no template ids are set. QueryUpdateDrawings and UpdateDrawings later match on these
        // ids.
        if (mode.GetTemplateSourceKind() == DD_DropMode::kModeTemplate)
            created->SetTemplateId(frame->GetDrawingId(), mode.GetTemplateId(), mode.GetTemplateVersionId());
        else if (mode.GetTemplateSourceKind() == DD_DropMode::kFrameTemplate)
            created->SetTemplateId(frame->GetDrawingId(), frame->GetTemplateId(), frame->GetTemplateVersionId());
    }
    return created;
}

bool AS_DrawingLevelObj::DropSequence(long a, long n, CPersistentObjBase& data, const DD_DropMode& mode,
                                      DD_SharedCellsBankList& banks, DB_RegisterObjList& shared, bool,
                                      const AS_DopeSheetId& sceneId, AS_SPCompositionOrder& order,
                                      CAnimationSetObj* project, UT_ComplexCommand* command,
                                      std::set<UT_String>& warnings)
{
    if (a < 0 || n < 0)
        return false;
    // For a peg-to-vector drop the data is itself the offset object, so the cast may give null
    // here. The cells part is then skipped and only the peg part at the end uses the data.
    auto* sequence = dynamic_cast<DD_DragSequence*>(&data);
    bool result = false;
    const int32_t write = mode.GetWriteMode();
    if (!mode.IsPegToVec() && sequence) {
        DD_SharedCellsBank* level = FindOrCreateLevelBank(banks);
        DD_SharedCellsBank* global = FindOrCreateGlobalBank(banks);
        // Without drawing timing the payload's drawings are not used at all: an insertion only
        // opens empty cells, and with extension the drawing before them is held across. Cells 5 5
        // 3 with two inserted at frame 2 become 5 5 5 5 3. The fill stops at the first cell that
        // shows something, so no existing exposure is overwritten.
        if (!mode.IsDrawingTiming()) {
            if (write == DD_DropMode::kInsert)
                CreateCells(static_cast<int>(a), true, static_cast<int>(n));
            if (mode.IsAutoExtendExposure() && a > 0) {
                const DopeSheetDrawingId before = GetCellDrawingId(static_cast<unsigned>(a - 1));
                if (before.GetId() != -1)
                    for (long f = a; f < a + n && GetCellDrawingId(static_cast<unsigned>(f)).GetId() == -1; ++f)
                        SetCellDrawingId(before, static_cast<unsigned>(f));
            }
        } else {
            // Counted before any cell changes, because the exposure being cut can no longer be
            // recognised afterwards. With cells 1 1 1 2 and X Y inserted at frame 1, the run
            // starting there has length 2. After the insertion those two cells lie at frames 3 and
            // 4 and are given Y, which results in 1 X Y Y Y 2.
            long extension = 0;
            if (mode.IsAutoExtendExposure() && mode.IsKeyFrameMode()) {
                const long probe = write == DD_DropMode::kInsert ? a : a + n - 1;
                const long from = write == DD_DropMode::kInsert ? a : a + n;
                const DopeSheetDrawingId held =
                    probe >= 0 ? GetCellDrawingId(static_cast<unsigned>(probe)) : DopeSheetDrawingId();
                if (held.GetId() != -1)
                    for (long f = from;
                         f < static_cast<long>(m_cells.size()) && GetCellDrawingId(static_cast<unsigned>(f)) == held;
                         ++f)
                        ++extension;
            }
            // When a dropped drawing has been set beforehand and the drop merges, that object
            // replaces the payload's content and only the first frame is handled. The object is
            // not this method's own, so it is neither deleted nor adopted below.
            const bool mergeOne = m_droppedDrawing && write == DD_DropMode::kMerge;
            const unsigned frames = mergeOne ? 1u : sequence->CountFrames();
            // Inserting: the leading run of frames that each insert a cell (an
            // empty frame, or one within the count) makes room at once, not
            // one cell at a time (each would move the whole column's tail).
            unsigned inserted = 0;
            // With n = 2 and frames A, B, empty, D, the run stops at D, which lies past the count
            // and is not empty, so three cells are inserted. D then only goes to the drawing bank.
            if (write == DD_DropMode::kInsert) {
                while (inserted < frames &&
                       (static_cast<long>(inserted) < n || !dynamic_cast<DD_DragFrame*>(sequence->GetFrame(inserted))))
                    ++inserted;
                if (inserted > 0)
                    CreateCells(static_cast<int>(a), true, static_cast<int>(inserted));
            }
            int vectorised = 0;
            for (unsigned k = 0; k < frames; ++k) {
                const long f = a + static_cast<long>(k);
                auto* frame = dynamic_cast<DD_DragFrame*>(sequence->GetFrame(k));
                if (!frame) {
                    if (mergeOne)
                        continue;
                    // An empty frame is part of the dragged timing and clears the cell it lands
                    // on, unless the mode keeps the exposure.
                    if (write != DD_DropMode::kKeepExposure) {
                        if (write == DD_DropMode::kInsert && k >= inserted)
                            CreateCells(static_cast<int>(f), true, 1);
                        if (GetCellDrawingId(static_cast<unsigned>(f)).GetId() != -1)
                            EmptyCells(static_cast<unsigned>(f), 1, true);
                    }
                    result = true;
                    continue;
                }
                const UT_String label = frame->GetLabel();
                bool read = true;
                // Overwriting an existing drawing of a bitmap level does not read the payload. The
                // content stays null, and AddToDrawingBank returns the existing drawing with its
                // own object in place.
                if (mode.GetDrawingMode() == 1 && GetDrawing(label) && isBitmapCommon(GetCommon()))
                    read = false;
                CPersistentObjBase* content = nullptr;
                const void* store = frame->GetDataFrame();
                if (mergeOne)
                    content = m_droppedDrawing;
                else if (read) {
                    // A payload dropped into several elements is read once.
                    content = store ? static_cast<CPersistentObjBase*>(global->FindReadContent(store)) : nullptr;
                    if (!content) {
                        content = LoadDrawingFromDataStore(frame, shared, m_palettes, mode.IsUpdateColors(), sceneId,
                                                           warnings);
                        if (content && store)
                            global->AddReadContent(store, content);
                    }
                }
                if (content && GetLevelType() == 0 && AS_DrawingObjServices::Get().IsBitmapDrawing(content)) {
                    ++vectorised;
                    UT_ProgressLogger::LogStep(UT_ProgressLogger::eDetailStep,
                                               UT_String((UT_LoadString(UT_String("Vectorizing Bitmap"), nullptr).utf8() + " " +
                                                          std::to_string(vectorised))
                                                             .c_str()));
                    std::shared_ptr<AS_BitmapVectorizer> vectorizer;
                    if (UT_ImportProviderAbstract::_instance)
                        vectorizer = UT_ImportProviderAbstract::_instance->GetBitmapVectorizer(
                            AS_GlobalCellIteratorObservable, project, UT_ImportProviderAbstract::eWithTexture, true);
                    // With no vectorizer, or if it returns null, the bitmap is still dropped and
                    // the rest of this step goes on with null content.
                    CPersistentObjBase* vector = vectorizer ? vectorizer->VectorizeBitmapDrawingObj(content) : nullptr;
                    // The bitmap object came from the payload alone: forget it
                    // in the identity table before it goes.
                    unsigned int index = 0;
                    if (shared.GetRegisteredIdLoad(content, index))
                        shared.ReplaceRegisteredObject(index, vector);
                    if (!mergeOne) {
                        delete content;
                        // The remembered entry still refers to the bitmap just deleted, so the
                        // result is recorded under the same box for the next element that receives
                        // this payload.
                        if (store)
                            global->AddReadContent(store, vector);
                    }
                    content = vector;
                }
                if (write == DD_DropMode::kMerge && static_cast<long>(k) < n) {
                    AS_DSLevelModifierAbstract* modifier = AS_DSLevelModifierAbstract::_instance;
                    // The merge copies what it takes; a payload object that
                    // no drawing holds stays alive until the drop ends, as a
                    // later cell may name it again.
                    if (content && !mergeOne && !global->IsDrawingRecorded(DD_SharedCellsBank::DrawingIdentity(content)))
                        global->AdoptTemporary(content);
                    // Merging changes the content shown at the frame rather than the cell, so no
                    // cell is written. Only page and vector elements are merged into; for other
                    // elements the frame is passed over.
                    if (modifier && content) {
                        if (auto* page = dynamic_cast<AS_PageLevelObj*>(this))
                            modifier->MergeIn(page, content, m_palettes, project, order, sceneId, mode,
                                              m_dropOffset, static_cast<int>(f), command);
                        else if (auto* vector = dynamic_cast<AS_VectorGraphicLevelObj*>(this))
                            modifier->MergeIn(vector, content, m_palettes, project, order, sceneId, mode,
                                              m_dropOffset, static_cast<int>(f), command);
                    }
                    continue;
                }
                // Frames past the count have no cell to merge into, but their drawings are still
                // added to the element.
                if (write == DD_DropMode::kMerge) {
                    AddToDrawingBank(sceneId, frame, shared, mode, global, level, content, label);
                    continue;
                }
                AS_DopeSheetDrawingObj* drawing =
                    AddToDrawingBank(sceneId, frame, shared, mode, global, level, content, label);
                // Frames past the count, and all frames when the exposure is kept, have added
                // their drawing above without any cell showing it.
                if (static_cast<long>(k) < n && write != DD_DropMode::kKeepExposure) {
                    if (write == DD_DropMode::kOverwrite) {
                        // An empty cell may also be one past the end of the stored cells, so a
                        // cell is created in place before the id and the note are written to it. A
                        // cell that already shows a drawing is simply given the new id.
                        if (GetCellDrawingId(static_cast<unsigned>(f)).GetId() == -1)
                            CreateCells(static_cast<int>(f), false, 1);
                    } else if (write == DD_DropMode::kInsert && k >= inserted) {
                        CreateCells(static_cast<int>(f), true, 1);
                    }
                    // If no drawing could be created the cell gets an empty id, and the frame's
                    // note is still kept.
                    SetCellDrawingId(drawing ? drawing->GetDrawingId() : DopeSheetDrawingId(),
                                     static_cast<unsigned>(f));
                    SetCellAnnotation(static_cast<int>(f), frame->GetAnnotation());
                    result = true;
                }
            }
            // Runs last because it needs the drawing that finally stands at the last dropped
            // frame. If that frame ended up empty, the cut exposure keeps its old drawing.
            if (extension != 0 && a + n - 1 >= 0) {
                const DopeSheetDrawingId last = GetCellDrawingId(static_cast<unsigned>(a + n - 1));
                if (last.GetId() != -1)
                    SetCellDrawingId(last, static_cast<unsigned>(a + n), static_cast<unsigned>(extension));
            }
        }
    }
    // Done after the cells, and also when the payload held no sequence. When the offset carries
    // the undo marker, a successful peg drop counts as success even if no cell changed; otherwise
    // the result reports the cells alone.
    if (mode.IsAnyPegFunction()) {
        CPersistentObjBase* offsetObject = mode.IsPegToVec() ? &data : (sequence ? sequence->GetOffset() : nullptr);
        const auto* dragOffset = dynamic_cast<const DD_DragOffset*>(offsetObject);
        const bool undo = dragOffset && dragOffset->GetStartOffset() == AS_PegLevelBase::UNDO_COMMAND_OFFSET;
        if (DropPegFunctions(a, n, offsetObject, mode, shared, sceneId) && undo)
            return true;
    }
    return result;
}

// Takes over the object in either case: it goes to the new drawing, or is deleted if none could be
// created, so the caller must not use it after a failure. The name is always a newly chosen one,
// so no existing drawing is replaced.
bool AS_DrawingLevelObj::DropDrawing(CPersistentObjBase* drawing, unsigned frame, const DD_DropMode& mode,
                                     DD_SharedCellsBankList& banks)
{
    const DopeSheetDrawingId id = CreateDrawing(GetNextDrawingName());
    AS_DopeSheetDrawingObj* created = GetDrawing(id);
    if (!created) {
        delete drawing;
        return false;
    }
    if (mode.GetWriteMode() != DD_DropMode::kKeepExposure) {
        CreateCells(static_cast<int>(frame), mode.GetWriteMode() == DD_DropMode::kInsert, 1);
        SetCellDrawingId(id, frame);
    }
    created->SetDrawingObj(drawing);
    // The drawing had no dragged label, so its own name is mapped to itself. The id is what
    // records it in the bank as made by this drop.
    FindOrCreateLevelBank(banks)->AddCell(created->GetNameSuffix(), created->GetNameSuffix(), id, nullptr);
    return true;
}

// ---- template update ----

void AS_DrawingLevelObj::QueryUpdateDrawings(CPersistentObjBase& data, const DD_DropMode& mode,
                                             DD_DrawingUpdateInfoCol& col)
{
    auto* sequence = dynamic_cast<DD_DragSequence*>(&data);
    if (!sequence || (!col.IsDrawingId() && !col.IsDrawingName()))
        return;
    const AS_CommonLevelId commonId = GetCommonLevelId();
    const UT_Id& templateId = mode.GetTemplateId();
    bool same = true;
    // A level with the template level's own name takes precedence: it discards the entries another
    // template level left for this element and template. A level with a different name adds
    // entries only if there are none yet.
    if (col.GetTemplateLevelName() != GetLevelName()) {
        if (col.IsElementReference(commonId, templateId))
            return;
        same = false;
    } else {
        col.DeleteAllReference(commonId, templateId);
    }
    AS_CommonDrawingLevel* common = GetCommon();
    TemplateMatches matches(*common, templateId, col.IsDrawingName(), col.IsDrawingId());
    // Frames without a match are held back until all frames have been seen, because whether they
    // are listed depends on there being at least one match.
    std::vector<DD_DragFrame*> unmatched;
    bool anyMatch = false;
    for (unsigned k = 0; k < sequence->CountFrames(); ++k) {
        auto* frame = dynamic_cast<DD_DragFrame*>(sequence->GetFrame(k));
        if (!frame)
            continue;
        const UT_String label = frame->GetLabel();
        const UT_String templateName = AS_DopeSheetDrawingObj::BuildDisplayName(col.GetTemplateLevelName(), label);
        bool matched = false;
        for (const DopeSheetDrawingId& candidate : matches.For(*frame, label)) {
            AS_DopeSheetDrawingObj* found = matches.Drawing(candidate);
            if (!found)
                continue;
            AS_DopeSheetDrawingObj& d = *found;
            // A criterion that was not chosen counts as met, and if both were chosen both must
            // hold. With names only, a frame labelled a matches drawing A whatever template that
            // drawing came from.
            const bool byId = !col.IsDrawingId() ||
                              (d.GetTemplateDrawingId() == frame->GetDrawingId() && d.GetTemplateId() == templateId);
            const bool byName = !col.IsDrawingName() || sameNoCase(d.GetNameSuffix(), label);
            if (!byId || !byName)
                continue;
            matched = true;
            // Each matching drawing gets its own entry, so a template drawing that was dropped
            // twice is listed twice for one frame. The version given is the one the drawing has
            // now, not the one being offered.
            col.AddInfo(DD_DrawingUpdateInfo(commonId, d.GetDrawingId(), templateId, d.GetTemplateVersionId(),
                                             d.GetName(), templateName, frame->GetDrawingId(),
                                             d.IsDrawingModifiedSinceCreated(), false, same));
        }
        if (matched)
            anyMatch = true;
        else
            unmatched.push_back(frame);
    }
    // If nothing here matches the template, its drawings are not offered as new ones either;
    // otherwise unrelated elements would be filled with them.
    if (!anyMatch)
        return;
    for (DD_DragFrame* frame : unmatched) {
        const UT_String label = frame->GetLabel();
        // A question mark stands in for the name when the label is taken, since the real name is
        // chosen only when UpdateDrawings creates the drawing.
        const UT_String name = AS_DopeSheetDrawingObj::BuildDisplayName(
            GetLevelName(), common->GetDrawing(label) ? UT_String("?") : label);
        col.AddInfo(DD_DrawingUpdateInfo(commonId, DopeSheetDrawingId(), templateId, mode.GetTemplateVersionId(), name,
                                         AS_DopeSheetDrawingObj::BuildDisplayName(col.GetTemplateLevelName(), label),
                                         frame->GetDrawingId(), false, true, same));
    }
}

// Carries out what QueryUpdateDrawings listed, for the entries that were authorised. Matching
// drawings get the new content and template ids, and frames without a match may become new
// drawings. The loaded and used sets belong to the caller: what is in loaded but not in used was
// taken by no drawing in this update.
bool AS_DrawingLevelObj::UpdateDrawings(CPersistentObjBase& data, DD_SharedCellsBankList& banks,
                                        DB_RegisterObjList& shared, const DD_DropMode& mode,
                                        const DD_DrawingUpdateInfoCol& col, std::set<CPersistentObjBase*>& loaded,
                                        std::set<CPersistentObjBase*>& used, const AS_DopeSheetId& sceneId)
{
    auto* sequence = dynamic_cast<DD_DragSequence*>(&data);
    if (!sequence || (!col.IsDrawingId() && !col.IsDrawingName()))
        return false;
    DD_SharedCellsBank* bank = FindOrCreateLevelBank(banks);
    const bool sameElement = sameNoCase(col.GetTemplateLevelName(), GetLevelName());
    const AS_CommonLevelId commonId = GetCommonLevelId();
    const UT_Id& templateId = mode.GetTemplateId();
    AS_CommonDrawingLevel* common = GetCommon();
    TemplateMatches matches(*common, templateId, col.IsDrawingName(), col.IsDrawingId());
    // col.GetAuthorisation(commonId, templateId, drawing id) for the frames
    // no drawing matches, from one walk over the entries instead of one per
    // frame: the first entry of the element, template and drawing id.
    std::unordered_map<UT_Id, bool> authorisedById;
    bool authorisedByIdKnown = false;
    auto newDrawingAuthorised = [&](const UT_Id& drawingId) {
        // The map below is keyed by template drawing id and only serves updates by id; in the
        // other case the collection is asked directly.
        if (!col.IsDrawingId())
            return col.GetAuthorisation(commonId, templateId, drawingId);
        if (!authorisedByIdKnown) {
            for (auto it = col.Begin(); it != col.End(); ++it)
                if (it->IsEqual(commonId, templateId, it->m_templateDrawingId))
                    authorisedById.emplace(it->m_templateDrawingId, it->m_authorised);
            authorisedByIdKnown = true;
        }
        const auto found = authorisedById.find(drawingId);
        return found != authorisedById.end() && found->second;
    };
    // col.GetAuthorisation(commonId, drawing id, name) for the drawings
    // matched when only names count: the first entry of the element whose
    // drawing name is the same, case ignored, found by the name's hash
    // instead of a walk per drawing. (With ids, the entry is found by key.)
    std::unordered_map<uint64_t, std::vector<const DD_DrawingUpdateInfo*>> entriesByName;
    bool entriesByNameKnown = false;
    auto drawingAuthorised = [&](const AS_DopeSheetDrawingObj& d) {
        const UT_String name = d.GetName();
        if (col.IsDrawingId() || !col.IsDrawingName())
            return col.GetAuthorisation(commonId, d.GetDrawingId(), name);
        if (!entriesByNameKnown) {
            // The stored pointers stay valid because the collection is not changed during this
            // call. Each bucket keeps the order of the walk, so the first equal entry still
            // decides.
            for (auto it = col.Begin(); it != col.End(); ++it)
                if (it->m_commonId == commonId)
                    entriesByName[foldedHash(it->m_drawingName)].push_back(&*it);
            entriesByNameKnown = true;
        }
        const auto found = entriesByName.find(foldedHash(name));
        if (found != entriesByName.end())
            for (const DD_DrawingUpdateInfo* entry : found->second)
                if (entry->IsEqual(commonId, name))
                    return entry->m_authorised;
        return false;
    };
    bool result = false;
    for (unsigned k = 0; k < sequence->CountFrames(); ++k) {
        auto* frame = dynamic_cast<DD_DragFrame*>(sequence->GetFrame(k));
        if (!frame)
            continue;
        const UT_String label = frame->GetLabel();
        std::set<UT_String> ownWarnings;
        // Read even if the frame is refused further down, because a later box may hold nothing but
        // an index to the object this one brings in.
        CPersistentObjBase* content =
            LoadDrawingFromDataStore(frame, shared, m_palettes, mode.IsUpdateColors(), sceneId, ownWarnings);
        if (content)
            loaded.insert(content);
        bool matched = false;
        for (const DopeSheetDrawingId& candidate : matches.For(*frame, label)) {
            AS_DopeSheetDrawingObj* found = matches.Drawing(candidate);
            if (!found)
                continue;
            AS_DopeSheetDrawingObj& d = *found;
            const bool byId = !col.IsDrawingId() ||
                              (d.GetTemplateDrawingId() == frame->GetDrawingId() && d.GetTemplateId() == templateId);
            bool byName = !col.IsDrawingName();
            if (!byName && sameNoCase(d.GetNameSuffix(), label)) {
                bool entrySame = false;
                // An equal name is not enough: the collection must also know the element with the
                // drawing's own template id, and an entry flagged as the same element counts only
                // if the level names agree.
                byName = col.IsElementName(commonId, d.GetTemplateId(), entrySame) && (!entrySame || sameElement);
            }
            if (!byId || !byName)
                continue;
            // Set before the authorisation is asked, so that a drawing the user declined to update
            // is not added again as a new one below.
            matched = true;
            if (!drawingAuthorised(d))
                continue;
            // The first drawing matched for a label takes the object and maps the label. Further
            // matches only get the new template ids, so the object keeps a single owner.
            if (bank->FindCell(label).empty()) {
                CPersistentObjBase* current = d.GetDrawingObj();
                DD_DragDataStore* saved = nullptr;
                if (current && current != content)
                    saved = StoreDrawingToDataStore(shared, current, m_palettes, sceneId, nullptr);
                bank->AddCell(label, d.GetNameSuffix(), d.GetDrawingId(), saved);
                if (content && content != current) {
                    d.SetDrawingObj(content);
                    CopyPivotToDrawing(content);
                    used.insert(content);
                }
            }
            matches.Retagging(d);
            d.SetTemplateId(frame->GetDrawingId(), templateId, mode.GetTemplateVersionId());
            matches.Retagged(d);
            result = true;
        }
        if (matched)
            continue;
        bool entrySame = false;
        // A new drawing needs an authorised entry, readable content and a label not yet mapped in
        // this update. The label test keeps a second frame with the same label from creating
        // another drawing.
        if (newDrawingAuthorised(frame->GetDrawingId()) &&
            col.IsElementName(commonId, templateId, entrySame) && (!entrySame || sameElement) && content &&
            bank->FindCell(label).empty()) {
            const DopeSheetDrawingId id = CreateDrawing(common->GetDrawing(label) ? GetNextDrawingName() : label);
            if (AS_DopeSheetDrawingObj* created = GetDrawing(id)) {
                created->SetDrawingObj(content);
                CopyPivotToDrawing(content);
                used.insert(content);
                bank->AddCell(label, created->GetNameSuffix(), id, nullptr);
                created->SetTemplateId(frame->GetDrawingId(), templateId, mode.GetTemplateVersionId());
                // Has to come after SetTemplateId, because without names the index is built from
                // the template ids. From here on, a later frame for the same template drawing
                // matches this one.
                matches.Created(*created);
            }
        }
        result = true;
    }
    return result;
}
