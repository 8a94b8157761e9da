#pragma once
// AS_PegLevelObj (stored type 8, level type 3): a peg as placed in a scene.
// Its functions and static values live in the shared AS_CommonPegLevel; the
// peg base (AS_PegLevelBase) keeps its start frame, offsets, loops and
// export flags and evaluates the functions at scene frames.
//
// Record after the clonable part: above version 56 a reserved block (four
// points of three float32 at 0, int32 0, doubles 0, 1, 1, int32 0, bool
// false), then the peg property record of the peg base.

#include "document/elements/AS_CellLevelInterface.h"
#include "document/elements/AS_ClonableLevel.h"
#include "document/elements/AS_PegLevelBase.h"
#include "motion/AS_CommonPegLevel.h"

class AS_PegLevelObj : public AS_ClonableLevel, public AS_CellLevelInterface, public AS_PegLevelBase {
public:
    // Without a common part; a read fills it.
    AS_PegLevelObj();
    AS_PegLevelObj(DopeSheetLevelId id, AS_CommonPegLevel* common);
    // A clone: shares source's common part.
    AS_PegLevelObj(AS_PegLevelObj* source, DopeSheetLevelId id);
    ~AS_PegLevelObj() override;

    // A new peg with a common part of its own (the level id serves as the
    // common-level id).
    static AS_PegLevelObj* BuildPeg(const UT_String& name, DopeSheetLevelId id, int duration);

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    void StoreWithoutCommon(CPersistentStore& store) const override;
    void LoadWithoutCommon(CPersistentStore& store) override;
    // The reserved block (above 56) and the peg property record.
    void PropertyStore(CPersistentStore& store) const;
    void PropertyLoad(CPersistentStore& store, bool intoDropped, bool flag);

    UT_String GetDecoratedLevelName() const override { return AS_ClonableLevel::GetDecoratedLevelName(); }
    void ClearModifiedFlag(bool) override {}
    long Range() const override;
    long FirstFrame() const override;
    long LastFrame() const override;

    // ---- matrices ----
    void GetMatrix(VS_Matrix& m, double frame) override;
    void GetMatrix(VS_Matrix& m, double frame, bool withOrientation) override;
    void GetMatrixWithoutOrientRotation(VS_Matrix& m, double frame) override;
    void GetTranslationRotationMatrix(VS_Matrix& m, double frame) override;
    void GetInvTranslationRotationMatrix(VS_Matrix& m, double frame) override;
    const DopeSheetLevelId& GetLevelId() const override { return AS_DopeSheetLevelObj::GetLevelId(); }
    AS_CommonPegLevelBase* GetCommonPegLevel() const override { return GetPegCommon(); }
    AS_CommonPegLevel* GetPegCommon() const { return dynamic_cast<AS_CommonPegLevel*>(GetCommon()); }

    // ---- cells ----
    void CreateCells(int frame, bool create, int count) override;
    void DeleteCells(int frame, int count, const DD_DropMode& mode) override;
    void DeleteCells(int frame, int count, const DD_DropMode& mode, int flag) override;

    // ---- copies ----
    AS_ClonableLevel* Duplicate(const UT_String& name, DopeSheetLevelId id, bool withFiles) override;
    bool IsDuplicatable() const override { return true; }
    AS_ClonableLevel* Clone(const DopeSheetLevelId& id, bool withData) override;
    bool IsClonable() const override { return true; }

    // ---- drag and drop ----
    DD_DragDataStore* CreateLevelProperties() override;
    void DropProperties(DD_DragDataStore* data, bool flag) override;
    CPersistentObjBase* CreateSequence(long frame, long count, DB_RegisterObjList& shared, const DD_DragMode& mode,
                                       const AS_DopeSheetId& sceneId, DD_DragBmpList* bitmaps) override;
    // Merges a dropped peg sequence; warnings raised go into warnings.
    bool DropSequence(long frame, long count, CPersistentObjBase& data, const DD_DropMode& mode,
                      DD_SharedCellsBankList& bank, DB_RegisterObjList& shared, bool flag,
                      const AS_DopeSheetId& sceneId, AS_SPCompositionOrder& order, CAnimationSetObj* project,
                      UT_ComplexCommand* command, std::set<UT_String>& warnings) override;

private:
    void composeMatrix(VS_Matrix& m, double frame, bool fullTransform, bool withOrientation, bool inverse);
    void copyLevelCore(AS_PegLevelObj* target);
};
