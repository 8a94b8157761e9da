#pragma once
// AS_DopeSheetLevelObj: one element (level, a column of the exposure sheet)
// of a scene: its own id, kind, annotation, root folder and scene-planning
// lock. Concrete kinds derive from it (most through AS_ClonableLevel) and
// register their own stored type; the kind itself is never stored.
//
// Stored record of this part (the version is the store's file version):
//   level id int32, annotation string, scene-planning lock bool (above 56).

#include "core/store/CPersistentObjBase.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/strings/UT_String.h"
#include "document/elements/AS_LevelIds.h"
#include "document/elements/AS_Visitor.h"

#include <set>

class CPersistentStore;
class AS_SoundLevelBase;
class AS_SPCompositionOrder;
class CAnimationSetObj;
class DB_RegisterObjList;
class DD_DragBmpList;
class DD_DragDataStore;
class DD_DragMode;
class DD_DropMode;
class DD_SharedCellsBankList;
class UT_ComplexCommand;
class VS_Matrix;

class AS_DopeSheetLevelObj : public CPersistentObjBase, public BaseVisitable<void> {
public:
    explicit AS_DopeSheetLevelObj(const AS_DopeSheetLevelType& kind);
    AS_DopeSheetLevelObj(const DopeSheetLevelId& id, const AS_DopeSheetLevelType& kind);
    ~AS_DopeSheetLevelObj() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    // Visits this element as AS_DopeSheetLevelObj.
    void Accept(BaseVisitor& visitor) override;

    virtual AS_CommonLevelId GetCommonLevelId() const = 0;
    virtual UT_String GetLevelName() const = 0;
    virtual UT_String GetDecoratedLevelName() const = 0;
    virtual void SetLevelName(const UT_String& name) = 0;
    virtual void ClearModifiedFlag(bool clear) = 0;
    virtual long Range() const = 0;
    virtual bool IsEditable(long frame, long count);          // true
    virtual bool IsEmpty(long frame, long count);             // false
    virtual long FirstFrame() const = 0;
    virtual long LastFrame() const = 0;
    virtual long LastDrawableFrame() const;                   // -1
    virtual void SetRootDir(const PL_FileSpec& folder);
    virtual PL_FileSpec GetRootDir() const;
    virtual UT_String GetExtension() const;                   // empty
    virtual UT_String GetSubDir() const;                      // empty
    virtual void GetMatrix(VS_Matrix& matrix, double frame);  // identity
    // A drop onto this element: reads the tail of the element's drag
    // properties from the data store's inner store (see ReadDragProperties).
    virtual void DropProperties(DD_DragDataStore* data, bool takeAnnotation);
    // A new data store holding this element's drag properties (the caller owns it).
    virtual DD_DragDataStore* CreateLevelProperties() = 0;
    // The cells from..to as a payload object (the caller owns it); null here.
    virtual CPersistentObjBase* CreateSequence(long from, long to, DB_RegisterObjList& shared,
                                               const DD_DragMode& mode, const AS_DopeSheetId& sceneId,
                                               DD_DragBmpList* bitmaps);
    // Drops a payload object at a frame; false here (nothing dropped).
    virtual bool DropSequence(long frame, long count, CPersistentObjBase& data, const DD_DropMode& mode,
                              DD_SharedCellsBankList& bank, DB_RegisterObjList& shared, bool flag,
                              const AS_DopeSheetId& sceneId, AS_SPCompositionOrder& order,
                              CAnimationSetObj* project, UT_ComplexCommand* command,
                              std::set<UT_String>& warnings);
    // Frame, count, drop mode: the number of frames a dropped sequence takes.
    virtual long ComputeDropSequenceRange(long frame, long count, const DD_DropMode& mode);
    virtual void PurgeForDelete();
    virtual void DeleteAllFiles();
    // Kinds 0, 1, 3 and 5 may be chosen as a parent.
    virtual bool CanBeSelectedParent();
    // Sound and media link elements return their sound part.
    virtual AS_SoundLevelBase* ToSoundLevelBase();

    // Writes the element's drag properties into the data store's inner store.
    void CreateDragProperties(DD_DragDataStore* data) const;
    // The drag properties of this element: level id, name, common level id,
    // annotation and, from version 57, the lock.
    void WriteDragProperties(CPersistentStore& store) const;
    // The tail of that record for a drop onto this element (the consumer has
    // read id, name and common id already): the annotation, assigned only
    // when takeAnnotation is set, and above version 56 the lock.
    void ReadDragProperties(CPersistentStore& store, bool takeAnnotation);

    // Copies annotation and root folder into other.
    void CloneCore(AS_DopeSheetLevelObj* other) const;
    // Nothing at this level.
    virtual void CloneData(AS_DopeSheetLevelObj* other) const;

    const DopeSheetLevelId& GetLevelId() const { return m_levelId; }
    void SetLevelId(const DopeSheetLevelId& id) { m_levelId = id; }
    AS_DopeSheetLevelType GetLevelType() const { return m_kind; }
    void SetAnnotation(const UT_String& text) { m_annotation = text; }
    const UT_String& GetAnnotation() const { return m_annotation; }
    void SetScenePlanningLock(bool locked) { m_spLock = locked; }
    bool IsScenePlanningLocked() const { return m_spLock; }

protected:
    AS_DopeSheetLevelObj(const AS_DopeSheetLevelObj&) = default;
    AS_DopeSheetLevelObj& operator=(const AS_DopeSheetLevelObj&) = default;

private:
    DopeSheetLevelId m_levelId;
    AS_DopeSheetLevelType m_kind;
    UT_String m_annotation;
    PL_FileSpec m_rootDir;
    bool m_spLock = false;
};
