/*
 * Both overlays work on the caller's CGraphicOps: they swap in a colour transform, draw, and put
 * the previous one back. The onion skin steps its own iterator along the drawings around the
 * current cell and passes each stop to drawOnion. The light table first gathers the other levels,
 * then sends a draw visitor through them in reverse. Playback switches the onion skin off, but
 * switches the light table on without its wash.
 */
#include "render/overlays/GR_OnionSkin.h"

#include "core/settings/PR_Preferences.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "render/GR_DrawingDecorators.h"
#include "render/VZSAppRenderInterface.h"
#include "render/scene/AS_LevelVisitors.h"
#include "vector/drawing/GR_DrawingObj.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_ColorTransform.h"

#include <algorithm>
#include <vector>

namespace {

// The tint is reset for each side of the current cell; the three flags hold for both sides. Shade
// takes precedence over transparency when the transform is picked.
struct OnionSettings {
    unsigned long tint = 0;
    bool shade = true;
    bool transparency = true;
    bool outline = true;
};

// One onion-skin drawing at distance n under its transform.
void drawOnion(CGraphicOps& ops, const AS_CellIterator& it, int n, const OnionSettings& s)
{
    const float a = COnionSkinControl::AlphaFactor(n);
    if (a <= 0.0f)
        return; // faded to nothing
    const float w = COnionSkinControl::WashFactor(n);
    AS_DopeSheetDrawingObj* cell = it.GetDrawing();
    auto* drawing = cell ? dynamic_cast<GR_DrawingObj*>(cell->GetDrawingObj()) : nullptr;
    if (!drawing)
        return;
    // With transparency off the colour wash gets alpha 1, yet the distance cut-off above still
    // applies, because it tests the factor and not the preference.
    GR_GraphicOpsColorWashColorTransform colourWash(w, s.tint, s.transparency ? a : 1.0f);
    GR_GraphicOpsAplhaWashColorTransform alphaWash(a);
    GR_GraphicOpsWashColorTransform wash(w);
    GR_GraphicOpsColorTransform* transform = &wash;
    if (s.shade)
        transform = &colourWash;
    else if (s.transparency)
        transform = &alphaWash;
    GR_GraphicOpsColorTransform* previous = ops.SetColorTransform(transform);
    if (GR_DrawingObjDecoratorBase* decorator = GR_DrawingObjDecoratorFactory::GetDecorator(drawing)) {
        if (s.outline)
            decorator->DrawOutline(ops, ops.ApplyColor(0ul));
        else
            decorator->Draw(ops);
    }
    // The transforms are locals of this call, so the previous one must be back in place before
    // they go out of scope, even when there was no decorator.
    ops.SetColorTransform(previous);
}

} // namespace

// ---- onion skin ----

COnionSkinControl::~COnionSkinControl() = default;

// Grows with distance: 0.725 at 1, 0.85 at 2, 0.975 at 3, and from 4 on the clamp holds it at 1.
float COnionSkinControl::WashFactor(int n) { return std::clamp(0.6f + 0.125f * float(n), 0.0f, 1.0f); }

// Falls with distance: 0.75, 0.5, 0.25, then 0 at 4. At most three drawings a side are therefore
// visible, however many the application asks for.
float COnionSkinControl::AlphaFactor(int n) { return std::clamp(1.0f - 0.25f * float(n), 0.0f, 1.0f); }

void COnionSkinControl::Draw(CGraphicOps& ops)
{
    const VZSAppRenderInterface* app = VZSAppRenderInterface::GetInstance();
    if (!app || app->InPlayback())
        return;
    const int before = app->GetOnionSkinPreviousDrawing();
    const int after = app->GetOnionSkinNextDrawing();
    if (before <= 0 && after <= 0)
        return;

    const PR_Preferences* prefs = PR_Preferences::GetInstance();
    OnionSettings settings;
    settings.shade = prefs->m_enableOSShade;
    settings.transparency = prefs->m_enableOSTransparency;
    settings.outline = prefs->m_outlineOnOnionSkin;

    AS_CellIterator it(AS_GlobalCellIteratorObservable);
    // Both passes start from this saved position, since the first one leaves the iterator
    // elsewhere.
    const CSelection current = it.GetCurrentPos();
    it.BeginVisibleFullIteration(true);

    // Walks out first, counting the steps that succeed, then draws on the way back. With before =
    // 3 and two earlier drawings, k is 2 and they are drawn at distances 2 and 1; with none, k is
    // 0 and nothing is drawn.
    if (before > 0) {
        settings.tint = static_cast<uint32_t>(prefs->m_onionSkinColorBefore);
        it.SetCurrentPos(current.m_frame, current.m_visIdx);
        int k = 0;
        while (k < before && it.PreviousDrawing())
            ++k;
        for (int n = k; n >= 1; --n) {
            drawOnion(ops, it, n, settings);
            if (!it.NextDrawing())
                break;
        }
    }
    if (after > 0) {
        settings.tint = static_cast<uint32_t>(prefs->m_onionSkinColorAfter);
        it.SetCurrentPos(current.m_frame, current.m_visIdx);
        int k = 0;
        while (k < after && it.NextDrawing())
            ++k;
        for (int n = k; n >= 1; --n) {
            drawOnion(ops, it, n, settings);
            if (!it.PreviousDrawing())
                break;
        }
    }
}

// ---- automatic light table ----

CAutoLightTableControl::~CAutoLightTableControl() = default;

void CAutoLightTableControl::Draw(CGraphicOps& ops)
{
    const VZSAppRenderInterface* app = VZSAppRenderInterface::GetInstance();
    const bool playback = app && app->InPlayback();
    if (!playback && !(app && app->AutoLightTableEnabled()))
        return;

    AS_DopeSheetCellIterator it(AS_GlobalCellIteratorObservable);
    AS_DopeSheetLevelObj* current = it.GetCurrentLevelPtr();
    const int frame = it.GetCurrentFrame();

    GR_GraphicOpsWashColorTransform wash(0.6f);
    GR_GraphicOpsColorTransform* previous = nullptr;
    const bool washed = !playback && PR_Preferences::GetInstance()->m_enableALTShade;
    if (washed)
        previous = ops.SetColorTransform(&wash);

    // The levels are collected before drawing because the iterator is walked forwards and the
    // painting runs backwards.
    std::vector<AS_DopeSheetLevelObj*> levels;
    auto collect = [&] {
        AS_DopeSheetLevelObj* level = it.GetCurrentLevelPtr();
        if (level && level != current)
            levels.push_back(level);
    };
    if (playback) {
        for (bool ok = it.FirstLevel(); ok; ok = it.NextLevel())
            collect();
    } else {
        for (bool ok = it.FirstLevelUnBounded(); ok; ok = it.NextLevelUnbounded())
            collect();
    }
    // Last to first: the first element of the order ends on top.
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
        AS_DopeSheetLevelDrawVisitor visitor(ops, frame);
        (*level)->Accept(visitor);
    }

    // The flag decides, not the pointer: a null previous transform has to be restored too.
    if (washed)
        ops.SetColorTransform(previous);
}
