#pragma once
// The drag preview of the drop-shadow tool: the shadow's two axes and its
// origin are written into the effect on every move; Finalize records them
// as one "Change Drop Shadow" step, handing alpha, colour and the
// hide-elements flag on unchanged.

#include "scenetools/commands/DC_InteractiveCommand.h"

#include "core/strings/UT_String.h"

class AS_EffectLevel;
class FX_DropShadow;
class GR_Point2d;
class GR_Vector2d;

class DC_InteractiveShadowCommand : public DC_InteractiveCommand {
public:
    DC_InteractiveShadowCommand(SPO_SettingsMgr* settings, AS_EffectLevel* level);

    void Initialize(CAnimationSetObj* project, AS_DopeSheetLevelObj* level) override;
    void Finalize(SP_ToolContext& context) override;
    void SetSelectedHandle(int handle) override { selectedHandle = handle; }
    int GetSelectedHandle() const { return selectedHandle; }

    // The preview: the shadow's first axis, second axis and origin.
    void Transform(const GR_Vector2d& first, const GR_Vector2d& second, const GR_Point2d& origin);

    AS_EffectLevel* GetLevelObj() const { return effectLevel; }
    // First axis (x, y), second axis (x, y), origin (x, y) at Initialize.
    const double* GetSavedGeometry() const { return savedGeometry; }
    // "Change Drop Shadow", translated.
    static UT_String Label();

private:
    // The drop shadow of effectLevel, or null.
    FX_DropShadow* shadow() const;

    int selectedHandle = -1;
    AS_EffectLevel* effectLevel = nullptr;
    double savedGeometry[6] = {0, 0, 0, 0, 0, 0};
};
