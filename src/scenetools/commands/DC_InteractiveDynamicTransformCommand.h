#pragma once
// The drag preview of the transform and skew tools: one world-space matrix
// applied to every peg of the selection as keys at the current frame (the
// edit animates). Each peg's matrix at the press is decomposed anew on every
// move against copies of its functions taken at the press, so the result
// does not drift however many moves the drag has. Finalize records one
// "Transform" step: the range widenings made at the press, then one peg
// transform per record.

#include "scenetools/commands/DC_InteractiveCommand.h"

#include "core/base/AS_DopeSheetId.h"
#include "document/elements/AS_LevelIds.h"
#include "motion/C3DFunction.h"

#include <vector>

class AS_PegLevelBase;
class CFunctionBase;

class DC_InteractiveDynamicTransformCommand : public DC_InteractiveTransformCommand {
public:
    // A plain record: copying it copies the function pointers, not the functions.
    struct pegProperties {
        DopeSheetLevelId levelId = DopeSheetLevelId(-1);
        bool proportionalScaling = false;
        bool snapMotionPath = false, snapRotation = false, snapSkew = false, snapScaleNS = false,
             snapScaleEW = false;
        VS_Matrix worldMatrix;
        VS_Matrix pegMatrix;
        C3DFunction* motionPathCopy = nullptr;
        CFunctionBase* rotationCopy = nullptr;
        CFunctionBase* skewCopy = nullptr;
        CFunctionBase* scaleEWCopy = nullptr;
        CFunctionBase* scaleNSCopy = nullptr;
        C3DPoint position;
        C3DPoint pivot;
        C3DPoint scalingPivot;
        double totalRotation = 0;
        double totalSkew = 0;
        float totalScale[3] = {0, 0, 0};
    };

    DC_InteractiveDynamicTransformCommand() = default;
    // Frees the copies and the undo step a drag never finalised left behind.
    ~DC_InteractiveDynamicTransformCommand() override;

    UT_Command* Execute() override { return nullptr; }
    void Initialize() override;
    void Finalize(SP_ToolContext& context, VS_Matrix& matrix, bool flipX, bool flipY, bool depth) override;
    bool IsInInteractiveMode() override { return interactive; }
    void ApplyTransform(SP_ToolContext& context, VS_Matrix& matrix, bool flipX, bool flipY, bool depth,
                        bool skewOnly) override;
    void ApplyTransform(SP_ToolContext& context, VS_Matrix& matrix, bool flipX, bool flipY, bool depth,
                        UT_ComplexCommand* complex, bool skewOnly) override;

    const std::vector<pegProperties>& GetRecords() const { return pegs; }
    // The step under construction (the range widenings so far), or null.
    const UT_ComplexCommand* GetUndoStep() const { return undoStep; }

    // The pegs a transform of the cursor's selection moves, in selection
    // order: a peg or element itself, else its parent when that is one.
    static std::vector<AS_PegLevelBase*> SelectedPegs();

private:
    void freeCopies();

    std::vector<pegProperties> pegs;
    bool interactive = false;
    UT_ComplexCommand* undoStep = nullptr;
};
