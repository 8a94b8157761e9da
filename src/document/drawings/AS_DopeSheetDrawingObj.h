#pragma once
// One drawing of a drawing element: its id, its name suffix (the drawing's
// name within its element, usually a number), a lock, the template it came
// from and, when loaded, the drawing object itself. Drawing objects live in
// files of their own named "<element>-<suffix>.<ext>" in the kind's scene
// sub-folder; they are loaded on first use and written by the project save
// when they changed. Single-stream stores (clipboard, drag data, undo) carry
// the drawing object inline instead.
//
// Drawing objects (vector drawings, bitmap drawings, pages) are classes of
// the vector library; here they are plain stored objects whose few needed
// operations go through AS_DrawingObjServices.
//
// Record (not a tagged object; the version is the store's file version):
//   [version <= 31: an unused string] name suffix string, drawing id int32,
//   locked bool, [version > 10000: template drawing id, template id,
//   (> 10001) template version id, modified-since-created bool], then in a
//   single-stream store: has drawing bool and the drawing as a tagged object
//   (through a sub-store); otherwise: has file bool.

#include "core/base/AS_DopeSheetId.h"
#include "core/base/UT_Id.h"
#include "core/strings/UT_String.h"
#include "document/elements/AS_LevelIds.h"

#include <cstdint>

class CM_PaletteList;
class CPersistentObjBase;
class CPersistentStore;
class AS_DopeSheetDrawingObj;

// What a drawing needs of the element part that owns it: making, finding,
// reading and writing drawing objects by drawing name ("<element>-<suffix>").
class AS_DrawingObjCreator {
public:
    virtual ~AS_DrawingObjCreator();
    // A new empty drawing object of the element's kind (the caller owns it).
    virtual CPersistentObjBase* Create() = 0;
    virtual bool FileExists(const UT_String& name) = 0;
    // Fills the drawing from its file; throws DB_Exception on failure.
    virtual void Load(CPersistentObjBase* drawing, const UT_String& name) = 0;
    // Writes the drawing to its file. True when a file was written (or
    // queued); false when the kind had nothing to write. Throws on failure.
    virtual bool Save(CPersistentObjBase* drawing, const UT_String& name, const AS_DopeSheetId& scene) = 0;
    virtual UT_String GetDrawingBaseName() = 0;
    // Queues the deletion of the drawing's files; false when no path.
    virtual bool DeleteDrawingFiles(const UT_String& name) = 0;
    // Writes or re-points a cached file. True when the drawing now has a
    // file through it; false when the kind keeps no cache path (the drawing's
    // has-file flag then stays as it was). Throws on failure.
    virtual bool UpdateCachePath(CPersistentObjBase* drawing, const UT_String& name, bool flag) = 0;
    // A drawing was just read from its file (modified flag cleared): the
    // part may bring what the file holds up to date (the base does nothing).
    virtual void DrawingLoaded(CPersistentObjBase* drawing);
    // The drawing's suffix was just changed from before. True when the
    // creator took note of it (it holds the drawing and keeps what it knows
    // of its suffixes up to date); false (the base) makes every holder of
    // drawings forget what it knew of their suffixes.
    virtual bool SuffixChanged(const AS_DopeSheetDrawingObj& drawing, const UT_String& before);
    // The drawing's loaded object was just changed from before (either may
    // be null). True when the creator took note of it, as for suffixes;
    // false (the base) makes every holder forget what it knew of the
    // objects its drawings hold.
    virtual bool HeldObjectChanged(const AS_DopeSheetDrawingObj& drawing, const CPersistentObjBase* before);
};

class AS_DopeSheetDrawingObj {
public:
    AS_DopeSheetDrawingObj();
    // Moving takes the drawing object along; the source keeps none.
    AS_DopeSheetDrawingObj(AS_DopeSheetDrawingObj&& other) noexcept;
    AS_DopeSheetDrawingObj& operator=(AS_DopeSheetDrawingObj&& other) noexcept;
    AS_DopeSheetDrawingObj(const AS_DopeSheetDrawingObj&) = delete;
    AS_DopeSheetDrawingObj& operator=(const AS_DopeSheetDrawingObj&) = delete;
    virtual ~AS_DopeSheetDrawingObj();

    virtual void Load(CPersistentStore& store);
    // Writes the record. In a project store this also writes a modified
    // drawing object to its file, so it updates has-file (see the .cpp).
    virtual void Store(CPersistentStore& store);

    // Sets id and creator; clears locked and has-file.
    void Init(DopeSheetDrawingId id, AS_DrawingObjCreator* creator);

    const UT_String& GetNameSuffix() const { return m_suffix; }
    void SetNameSuffix(const UT_String& suffix);
    DopeSheetDrawingId GetDrawingId() const { return m_id; }
    void SetDrawingId(DopeSheetDrawingId id) { m_id = id; }
    void LockDrawing(bool on) { m_locked = on; }
    bool IsDrawingLocked() const { return m_locked; }
    bool HasFile() const { return m_hasFile; }
    AS_DrawingObjCreator* GetCreator() const { return m_creator; }
    void SetCreator(AS_DrawingObjCreator* creator) { m_creator = creator; }
    uint64_t GetModificationStamp() const { return m_stamp; }

    const UT_Id& GetTemplateId() const { return m_templateId; }
    const UT_Id& GetTemplateVersionId() const { return m_templateVersionId; }
    const UT_Id& GetTemplateDrawingId() const { return m_templateDrawingId; }
    // A template id other than UT_Id(0) clears modified-since-created.
    void SetTemplateId(const UT_Id& drawingId, const UT_Id& templateId, const UT_Id& versionId);

    // "<base name>-<suffix>".
    UT_String GetName() const;
    static UT_String BuildDisplayName(const UT_String& base, const UT_String& suffix);

    // The drawing object, loaded from its file on first use (null when
    // there is nothing to load or loading failed).
    CPersistentObjBase* GetDrawingObj();
    // The loaded object, without loading.
    CPersistentObjBase* GetLoadedDrawingObj() const { return m_drawing; }
    // A new empty object from the creator (an object already held is kept
    // as it is: callers only use this on drawings without one).
    void CreateDrawing();
    // Takes the object (deleting the current one); clears has-file.
    void SetDrawingObj(CPersistentObjBase* drawing);
    // Releases the drawing object; clears has-file.
    void DeleteDrawing();
    void ClearDrawingModifiedFlag();
    bool IsDrawingModifiedSinceCreated() const;
    // Loads the drawing and marks it modified, so the next save writes it.
    void Rename();
    void Rename(const UT_String& suffix);

    // Whether the missing-file message was shown in this run.
    static bool MissingFileMessageShown();
    // Counts the suffix changes no creator took note of (reads, moves,
    // drawings gone): what was learnt of suffixes at an older count is stale.
    static uint64_t SuffixGeneration();
    // The same count for the loaded objects drawings hold.
    static uint64_t HeldObjectGeneration();

private:
    void suffixChangedUnnoted();
    static void heldObjectChangedUnnoted();
    // Every change of m_drawing goes through here, so the creator hears of it.
    void hold(CPersistentObjBase* drawing);

    UT_String m_suffix;
    DopeSheetDrawingId m_id;
    bool m_hasFile = false;
    CPersistentObjBase* m_drawing = nullptr;
    AS_DrawingObjCreator* m_creator = nullptr;
    bool m_locked = false;
    mutable bool m_modifiedSinceCreated = true;
    uint64_t m_stamp = 0;
    UT_Id m_templateDrawingId;
    UT_Id m_templateId = UT_Id(0);
    UT_Id m_templateVersionId = UT_Id(0);
};

// A deep copy through a memory file and two single-stream stores with the
// given colour context; null when the object cannot be stored or read back.
CPersistentObjBase* DB_CopyObject(const CPersistentObjBase* source, CM_PaletteList* palettes,
                                  const AS_DopeSheetId& scene);

// The copy when it is a T, else null.
template <class T>
void DB_CopyObject(const T* source, T*& copy, CM_PaletteList* palettes, AS_DopeSheetId scene)
{
    CPersistentObjBase* object = DB_CopyObject(static_cast<const CPersistentObjBase*>(source), palettes, scene);
    copy = dynamic_cast<T*>(object);
    if (!copy)
        delete object;
}
