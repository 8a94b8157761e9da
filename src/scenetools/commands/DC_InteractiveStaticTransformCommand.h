#pragma once
// The drag preview of the static transform tool: one world-space matrix
// applied to the selection's pegs and elements through their static values
// (offsets, static rotation, skew and scales) and to its cameras through
// their position; the animated functions are left alone. Finalize records
// one "Transform" step of update commands.

#include "scenetools/commands/DC_InteractiveCommand.h"

#include "core/base/AS_DopeSheetId.h"
#include "document/elements/AS_LevelIds.h"
#include "motion/C3DFunction.h"

#include <vector>

class AS_CameraLevelObj;
class AS_PegLevelBase;

class DC_InteractiveStaticTransformCommand : public DC_InteractiveTransformCommand {
public:
    struct staticProperties {
        DopeSheetLevelId levelId = DopeSheetLevelId(-1);
        bool proportionalScaling = false;
        VS_Matrix worldMatrix;
        VS_Matrix pegMatrix;
        C3DPoint offsets{0, 0, 0};
        double staticRotation = 0;
        double staticSkew = 0;
        double staticScaleEW = 1;
        double staticScaleNS = 1;
        C3DPoint pivot{0, 0, 0};
        C3DPoint scalingPivot{0, 0, 0};
    };

    DC_InteractiveStaticTransformCommand() = default;
    ~DC_InteractiveStaticTransformCommand() override;

    UT_Command* Execute() override { return nullptr; }
    void Initialize() override;
    void Finalize(SP_ToolContext& context, VS_Matrix& matrix, bool flipX, bool flipY, bool depth) override;
    bool IsInInteractiveMode() override { return interactive; }
    void ApplyTransform(SP_ToolContext& context, VS_Matrix& matrix, bool flipX, bool flipY, bool depth,
                        bool skewOnly) override;
    void ApplyTransform(SP_ToolContext& context, VS_Matrix& matrix, bool flipX, bool flipY, bool depth,
                        UT_ComplexCommand* complex, bool skewOnly) override;

    const std::vector<staticProperties>& GetRecords() const { return levels; }

    // The levels a static transform changes, in selection order: pegs and
    // elements, and cameras; everything else is skipped.
    static std::vector<AS_DopeSheetLevelObj*> SelectedLevels();

private:
    void ApplyTransformToPeg(AS_PegLevelBase* peg, size_t index, SP_ToolContext& context, VS_Matrix& matrix,
                             bool flipX, bool flipY, bool depth, UT_ComplexCommand* complex, bool skewOnly);
    void ApplyTransformToCamera(AS_CameraLevelObj* camera, size_t index, SP_ToolContext& context,
                                VS_Matrix& matrix, bool flipX, bool flipY, bool depth, UT_ComplexCommand* complex,
                                bool skewOnly);

    std::vector<staticProperties> levels;
    bool interactive = false;
};
