#pragma once
// The application's onion-skin and light-table answers, the preferences the
// drawing-view tests change, and the layers they add, for tests that paint a
// dense drawing over its onion skin.
#include "views/gl/drawtools/BrushTestSupport.h"

#include "core/settings/PR_Preferences.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "render/VZSAppRenderInterface.h"

#include <QImage>
#include <QPoint>

#include <random>
#include <vector>

namespace onionskintest {

// Stands in for the application while it lives.
class AppDouble : public VZSAppRenderInterface {
public:
    AppDouble() : m_previous(SetInstance(this)) {}
    ~AppDouble() override { SetInstance(m_previous); }
    AppDouble(const AppDouble&) = delete;
    AppDouble& operator=(const AppDouble&) = delete;
    bool InPlayback() const override { return false; }
    int GetOnionSkinPreviousDrawing() const override { return before; }
    int GetOnionSkinNextDrawing() const override { return after; }
    bool AutoLightTableEnabled() const override { return lightTable; }
    int before = 1, after = 1;
    bool lightTable = true;

private:
    VZSAppRenderInterface* m_previous;
};

// The onion skin tinted and faded, no outline, the light table washed and no
// full-scene antialiasing; put back after.
struct Prefs {
    Prefs()
    {
        PR_Preferences* p = PR_Preferences::GetInstance();
        saved[0] = p->m_enableOSShade;
        saved[1] = p->m_enableOSTransparency;
        saved[2] = p->m_outlineOnOnionSkin;
        saved[3] = p->m_enableALTShade;
        saved[4] = p->m_openGLFSAA;
        p->m_enableOSShade = true;
        p->m_enableOSTransparency = true;
        p->m_outlineOnOnionSkin = false;
        p->m_enableALTShade = true;
        p->m_openGLFSAA = false;
    }
    ~Prefs()
    {
        PR_Preferences* p = PR_Preferences::GetInstance();
        p->m_enableOSShade = saved[0];
        p->m_enableOSTransparency = saved[1];
        p->m_outlineOnOnionSkin = saved[2];
        p->m_enableALTShade = saved[3];
        p->m_openGLFSAA = saved[4];
    }
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;
    bool saved[5];
};

using namespace brushtest;

// Bent lines spread over the view (and a little beyond), in a layer of their
// own on top of the current drawing.
inline void AddLayer(EditorFixture& editor, int count, unsigned seed, double width, double step = 6)
{
    CGraphicOps& ops = ViewOps(editor);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> x(-10, 330), y(-10, 250), d(-step, step);
    std::vector<GR_StrokeData*> strokes;
    for (int i = 0; i < count; ++i) {
        auto* stroke = new GR_StrokeData;
        GR_Point2d at(x(rng), y(rng));
        for (int k = 0; k < 5; ++k) {
            GR_Point2d model;
            ops.DeviceToModel(at, model);
            stroke->Append(model, true);
            at = at + GR_Vector2d(d(rng) + step / 2, d(rng));
        }
        const CM_ColorId_t colour = i % 3 ? kInk : CM_ColorId_t(1);
        stroke->SetLineStyle(
            GR_LineStyle(GR_LineStyle::ThickLine, colour, float(ops.DeviceToModel(width)), (i % 2) == 0));
        strokes.push_back(stroke);
    }
    VectorContext(editor).GetCurrentDrawingAccess().CreateLayerAbove(strokes, GR_Layer::General, nullptr);
    for (GR_StrokeData* s : strokes)
        delete s;
}

// A line through the points (device pixels) into the bottom (dense) layer,
// with the fill the access makes of the regions it closes.
inline void AddToDenseLayer(EditorFixture& editor, const std::vector<QPoint>& points, double width)
{
    CGraphicOps& ops = ViewOps(editor);
    GR_StrokeData line;
    for (QPoint p : points) {
        GR_Point2d model;
        ops.DeviceToModel(GR_Point2d(p.x(), p.y()), model);
        line.Append(model, true);
    }
    line.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, kInk, float(ops.DeviceToModel(width)), true));
    GR_DrawingAccess& access = VectorContext(editor).GetCurrentDrawingAccess();
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(line, editor.CurrentDrawing()->GetLayerAt(0u));
    access.EndOperations(true);
}

// How many pixels of two images of one size differ.
inline int Differ(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

} // namespace onionskintest
