#pragma once
// The undoable changes of an element's placement in the scene: one command
// for every single edit (offsets, rotation, skew, scales, flips, the two
// pivots, the peg ghost, the element type, proportional scaling, the name)
// and one that sets both scales at once. Each reads the element's present
// values into its reverse before it changes anything; the reverse is of the
// same kind, built for the same scene.

#include "core/base/AS_DopeSheetId.h"
#include "core/commands/UT_Command.h"
#include "core/strings/UT_String.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "document/elements/AS_LevelIds.h"
#include "gui/commands/GUT_CommandContext.h"

#include <optional>

class CAnimationSetObj;

class DC_UpdateElementCommand : public UT_Command {
public:
    enum enElementDataType : int {
        eElementOffset = 0,
        eElementRotation = 1,
        eElementRotationPivotY = 2,
        eElementRotationPivotX = 3,
        eElementRotationPivotZ = 4,
        eElementRotationPivot = 5,
        eElementScalingPivotY = 6,
        eElementScalingPivotX = 7,
        eElementScalingPivotZ = 8,
        eElementScalingPivot = 9,
        eElementPegGhost = 10,
        eElementFlipVertical = 11,
        eElementFlipHorizontal = 12,
        eElementScaleNS = 13,
        eElementScaleEW = 14,
        eElementType = 15,
        eElementKeepProportions = 16,
        eElementRename = 17,
        eElementSkew = 18
    };
    static constexpr int kKindCount = 19;

    // x, y, z: the offsets (kind 0) or a point (kinds 5, 9, 10); value: the
    // one value of the single-value kinds; name: read by kind 17 only (the
    // command keeps a copy).
    struct stElementData_t {
        double x = 0, y = 0, z = 0;
        double value = 0;
        bool keepProportions = false;
        AS_BaseLevelElement::enElementType_t elementType = AS_BaseLevelElement::kDefaultElement;
        const UT_String* name = nullptr;
    };

    DC_UpdateElementCommand(CAnimationSetObj* project, DopeSheetLevelId level, enElementDataType kind,
                            const stElementData_t& data, const AS_DopeSheetId& scene);
    DC_UpdateElementCommand(CAnimationSetObj* project, DopeSheetLevelId level, enElementDataType kind,
                            const stElementData_t& data, const GUT_CommandContext& context);

    // The reverse, or null with SetChangedNothing when a rename is refused
    // or the level names no element of the current scene.
    UT_Command* Execute() override;
    void RestoreContext() override { m_context.Restore(); }

    UT_String GetLabel() const { return GetLabel(m_kind); }
    static UT_String GetLabel(enElementDataType kind);
    static const char* GetLabelText(enElementDataType kind);
    // False when a level of the current scene's scene-planning order has the
    // name in any letter case.
    bool ValidName(const UT_String& name) const;

    enElementDataType GetKind() const { return m_kind; }
    // The record; for a rename its name points at the command's own copy.
    stElementData_t GetData() const;

private:
    DC_UpdateElementCommand* GetReverseCommand(AS_BaseLevelElement& element) const;
    void apply(AS_BaseLevelElement& element);

    enElementDataType m_kind;
    stElementData_t m_data;
    // A reverse of a proportional scale keeps the other axis's scale too,
    // and one turning proportional scaling back on the horizontal scale:
    // the two axes need not have had the same magnitude before.
    std::optional<double> m_otherScale;
    UT_String m_name;
    DopeSheetLevelId m_level;
    CAnimationSetObj* m_project;
    GUT_CommandContext m_context;
};

// Both static scales of an element at once; its reverse holds the present two.
class DC_UpdateElementProportionalScaling : public UT_Command {
public:
    DC_UpdateElementProportionalScaling(CAnimationSetObj* project, DopeSheetLevelId level, double scaleEW,
                                        double scaleNS, const AS_DopeSheetId& scene);

    UT_Command* Execute() override;
    void RestoreContext() override { m_context.Restore(); }
    UT_String GetLabel() const;

    double GetScaleEW() const { return m_scaleEW; }
    double GetScaleNS() const { return m_scaleNS; }

private:
    DopeSheetLevelId m_level;
    CAnimationSetObj* m_project;
    double m_scaleEW;
    double m_scaleNS;
    GUT_CommandContext m_context;
};
