#pragma once
// AS_CommonDrawingLevel: the common part of a drawing element (shared by
// its clones) holding the drawings, ordered by id, the next drawing id, the
// scene folder the drawing files live under and the colour context. The
// concrete kinds (vector, bitmap, page) say which drawing objects they make
// and where their files lie (AS_DrawingLevelKinds.h).
//
// Record, after the common-part record: next drawing id uint32, drawing
// count uint32, then per drawing (id order) its id int32 and its record.
// A repeated id reads into the drawing already read.

#include "core/platform/PL_FileSpecs.h"
#include "document/elements/AS_CommonLevel.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"

#include <map>
#include <memory>
#include <unordered_map>

class CM_PaletteList;

class AS_CommonDrawingLevel : public AS_CommonLevel, public AS_DrawingObjCreator {
public:
    using DrawingMap = std::map<DopeSheetDrawingId, AS_DopeSheetDrawingObj>;

    AS_CommonDrawingLevel();
    AS_CommonDrawingLevel(const UT_String& name, const AS_CommonLevelId& id);
    ~AS_CommonDrawingLevel() override;

    void Load(CPersistentStore& store) override;
    // Writes the record; in a project store this writes modified drawings to
    // their files and clears the renamed flag.
    void Store(CPersistentStore& store) const override;

    UT_String GetDrawingBaseName() override { return GetLevelName(); }
    virtual UT_String GetExtension() const = 0;
    virtual UT_String GetSubDir() const = 0;

    // Font numbers of the drawing files, from the number of the project's
    // font table to that of the running system; applied to each drawing
    // when it is first read (null: the files' numbers stand). The project
    // sets it when it is read, for all its vector and page parts.
    using FontRenumbering = std::map<unsigned int, unsigned int>;
    void SetFontRenumbering(std::shared_ptr<const FontRenumbering> renumber) { m_fontRenumber = std::move(renumber); }
    bool HasFontRenumbering() const { return m_fontRenumber != nullptr; }
    void DrawingLoaded(CPersistentObjBase* drawing) override;
    bool SuffixChanged(const AS_DopeSheetDrawingObj& drawing, const UT_String& before) override;
    bool HeldObjectChanged(const AS_DopeSheetDrawingObj& drawing, const CPersistentObjBase* before) override;

    void SetRoot(const PL_FileSpec& root) { m_root = root; }
    const PL_FileSpec& GetRoot() const { return m_root; }
    void SetColorContext(CM_PaletteList* palettes, const AS_DopeSheetId& scene);
    CM_PaletteList* GetPalettes() const { return m_palettes; }
    const AS_DopeSheetId& GetDopeSheetId() const { return m_sceneId; }

    DrawingMap::iterator BeginDrawing() { return m_drawings.begin(); }
    DrawingMap::iterator EndDrawing() { return m_drawings.end(); }
    size_t GetDrawingCount() const { return m_drawings.size(); }
    int32_t GetNextDrawingId() const { return m_nextId; }
    // Undoing a drop that created drawings puts the counter back.
    void SetNextDrawingId(int32_t id) { m_nextId = id; }

    // The drawing under id, inserted (default, creator and id set) when absent.
    AS_DopeSheetDrawingObj& InsertDrawing(const DopeSheetDrawingId& id);
    // A new drawing under the next id (the first one of a new part is 1002).
    AS_DopeSheetDrawingObj& CreateDrawing();
    void DeleteDrawing(const DopeSheetDrawingId& id);
    AS_DopeSheetDrawingObj* GetDrawing(const DopeSheetDrawingId& id);
    // The first drawing (id order) whose suffix equals name, case ignored.
    AS_DopeSheetDrawingObj* GetDrawing(const UT_String& name);
    // The first drawing (id order) whose loaded object is object.
    AS_DopeSheetDrawingObj* FindDrawingHolding(const CPersistentObjBase* object);
    // One above the largest numeric suffix ("1" with none).
    UT_String GetNextDrawingName() const;

    // Renames the element; drawings are marked for writing under the new
    // file names. The name before the first rename since the last save is kept.
    void SetLevelName(const UT_String& name) override;
    bool IsRenamed() const { return m_renamed; }
    const UT_String& GetNameBeforeRenaming() const { return m_oldName; }
    void ClearModifiedFlag(bool clear) override;
    void SetCreator();

    // The file of a drawing name: root / sub-folder (created on demand) /
    // name + "." + extension. False when the root is unset or missing, the
    // sub-folder cannot be made or the name is refused as a file name.
    bool GetFullFileSpec(const UT_String& name, PL_FileSpec& result) const;
    // While a project is stored, the sub-folder found (or made) for the
    // first drawing serves every other one: FolderCheckScope marks a save;
    // each scope starts with nothing known.
    class FolderCheckScope {
    public:
        FolderCheckScope();
        ~FolderCheckScope();
        FolderCheckScope(const FolderCheckScope&) = delete;
        FolderCheckScope& operator=(const FolderCheckScope&) = delete;
    };
    void DeleteAllDrawingFiles();
    void PurgeForDelete();
    // Copies every drawing of source (objects deep-copied, without files).
    void CloneDrawings(AS_CommonDrawingLevel* source);

    // One drawing record (payloads): replaces a drawing of the same id.
    DopeSheetDrawingId LoadDrawing(CPersistentStore& store);
    void StoreDrawing(CPersistentStore& store, const DopeSheetDrawingId& id);

private:
    struct NameIndex;
    // The drawing held here under its id, or null.
    const AS_DopeSheetDrawingObj* heldHere(const AS_DopeSheetDrawingObj& drawing) const;
    NameIndex* currentNameIndex();
    bool objectIndexCurrent() const;
    void forgetInIndexes(const DopeSheetDrawingId& id, const AS_DopeSheetDrawingObj& drawing);

    int32_t m_nextId = 1001;
    // Storing writes drawings to their files, which updates their records.
    mutable DrawingMap m_drawings;
    PL_FileSpec m_root;
    CM_PaletteList* m_palettes = nullptr;
    AS_DopeSheetId m_sceneId = -1;
    mutable bool m_renamed = false;
    UT_String m_oldName;
    std::shared_ptr<const FontRenumbering> m_fontRenumber;
    // The sub-folder checked in the save numbered m_checkedIn.
    mutable PL_FileSpec m_checkedFolder;
    mutable PL_FileSpec m_checkedRoot;
    mutable uint64_t m_checkedIn = 0;
    // The largest numeric suffix (at least 0), known while m_largestKnown
    // and the drawings' suffix generation is still m_largestAt: a new
    // drawing's name then costs no walk over the others.
    mutable int m_largest = 0;
    mutable bool m_largestKnown = false;
    mutable uint64_t m_largestAt = 0;
    // Drawings by name (as the case-insensitive collator finds names equal)
    // and by loaded object, kept up to date through the drawings' notes while
    // no change went unnoted; looking a label up then costs no walk.
    std::unique_ptr<NameIndex> m_names;
    std::unordered_multimap<const CPersistentObjBase*, DopeSheetDrawingId> m_byObject;
    bool m_byObjectKnown = false;
    uint64_t m_byObjectAt = 0;
};
