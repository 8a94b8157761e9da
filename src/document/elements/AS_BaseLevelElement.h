#pragma once
// AS_BaseLevelElement: a clonable element that is placed in the scene like a
// peg (drawing and media link elements). It owns an element peg of its own
// (a common peg part named "Animated Element Peg" with the element's id) that
// holds its peg functions, and carries two pivots and a peg ghost position.
//
// Record, after the clonable part: above version 53 the element peg as a
// shared object. A reference that is null or not a common peg part raises
// DB_Exception and the element keeps the peg it had.
//
// Element property block (PropertyStore), written by drawing elements after
// their record and by drag payloads of an element's properties:
//   legacy offset (3 float32, written 0); rotation pivot, scaling pivot, peg
//   ghost (3 float32 each); reserved int32 (0); legacy rotation, scale NS,
//   scale EW (float64: 0, 1, 1); element type int32; legacy proportional
//   scaling (bool, false); above version 53 the peg property record.
// Reading folds the legacy values into the peg part, so older files (which
// kept the transform in the element) keep their placement.

#include "core/geometry/VS_Matrix.h"
#include "document/elements/AS_ClonableLevel.h"
#include "document/elements/AS_PegLevelBase.h"

#include <memory>

class AS_CommonPegLevelBase;
class DD_DragDataStore;

class AS_BaseLevelElement : public AS_ClonableLevel, public AS_PegLevelBase {
public:
    // A classification the element property panels set and read.
    enum enElementType_t : int32_t { kDefaultElement = 0 };

    AS_BaseLevelElement(AS_CommonLevel* common, const AS_DopeSheetLevelType& kind);
    AS_BaseLevelElement(AS_CommonLevel* common, const DopeSheetLevelId& id, const AS_DopeSheetLevelType& kind);
    // The element peg is a copy of source's functions and settings.
    AS_BaseLevelElement(AS_CommonLevel* common, const DopeSheetLevelId& id, const AS_DopeSheetLevelType& kind,
                        AS_CommonPegLevelBase* source);
    ~AS_BaseLevelElement() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    void StoreWithoutCommon(CPersistentStore& store) const override;
    void LoadWithoutCommon(CPersistentStore& store) override;
    // Visits this element as AS_BaseLevelElement.
    void Accept(BaseVisitor& visitor) override;

    // ---- placement ----
    void GetMatrix(VS_Matrix& m, double frame, bool orientToPath) override;
    void GetMatrix(VS_Matrix& m, double frame) override;
    void GetMatrixWithoutOrientRotation(VS_Matrix& m, double frame) override;
    virtual bool CanBuildDisplayList() const;
    const DopeSheetLevelId& GetLevelId() const override { return AS_DopeSheetLevelObj::GetLevelId(); }
    AS_CommonPegLevelBase* GetCommonPegLevel() const override { return m_elementPeg.get(); }
    void GetTranslationRotationMatrix(VS_Matrix& m, double frame) override;
    void GetInvTranslationRotationMatrix(VS_Matrix& m, double frame) override;
    UT_String GetDecoratedLevelName() const override { return AS_ClonableLevel::GetDecoratedLevelName(); }
    void ClearModifiedFlag(bool) override {}

    void SetElementOffsetNS(double v) { SetOffsetNS(v); }
    void SetElementOffsetEW(double v) { SetOffsetEW(v); }
    void SetElementOffsetFB(double v) { SetOffsetFB(v); }
    void SetElementRotationAngle(double v) { SetPegStaticRotation(v); }
    void SetElementSkewAngle(double v) { SetPegStaticSkewing(v); }
    void SetElementScaleNS(double v) { SetPegStaticScaleNS(v); }
    void SetElementScaleEW(double v) { SetPegStaticScaleEW(v); }
    void SetElementProportionalScaling(bool on) { SetProportionalScaling(on); }
    void SetElementType(enElementType_t type) { m_elementType = type; }
    int32_t GetElementType() const { return m_elementType; }

    const VS_Vector& GetRotationPivot() const { return m_rotationPivot; }
    void SetRotationPivot(const VS_Vector& p) { m_rotationPivot = p; }
    const VS_Vector& GetScalingPivot() const { return m_scalingPivot; }
    void SetScalingPivot(const VS_Vector& p) { m_scalingPivot = p; }
    const VS_Vector& GetPegGhostPosition() const { return m_ghost; }
    void SetPegGhostPosition(const VS_Vector& p) { m_ghost = p; }

    // Annotation and root folder, then the peg core, into target.
    void CloneCore(AS_BaseLevelElement* target);
    // Both pivots and the element type into another transformable element
    // (not the ghost).
    void CloneData(AS_DopeSheetLevelObj* target) const override;

    void PropertyStore(CPersistentStore& store) const;
    void PropertyLoad(CPersistentStore& store, bool dropping, bool replace);

    // Drag properties: the element's, the element peg's level properties,
    // then the property block.
    void CreateDragProperties(DD_DragDataStore* store) const;
    void DropProperties(DD_DragDataStore* store, bool replace) override;

private:
    void loadElementPeg(CPersistentStore& store);

    VS_Vector m_rotationPivot;
    VS_Vector m_scalingPivot;
    VS_Vector m_ghost;
    int32_t m_elementType = kDefaultElement;
    std::unique_ptr<AS_CommonPegLevelBase> m_elementPeg;
};
