/*
 * Draws the field guide or the plain square grid behind or over the art, from a recorded drawing
 * list kept in the global canvas object cache. A draw passes the visibility and overlay tests,
 * then replays the list, recording it first if the cache has none for the current detail level.
 * Commands change the state and ask the canvas to repaint; those that alter the geometry also
 * clear m_cacheValid, which makes the next draw discard the old lists. The update handlers only
 * mirror the state into menu and toolbar items.
 */
#include "views/grid/CGridControl.h"

#include "canvas/VS_CanvasObj.h"
#include "canvas/VS_Font.h"
#include "canvas/VS_RenderContext.h"
#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/UT_Config.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/skins/UI_SkinColours.h"
#include "render/CCanvas.h"
#include "vector/graphics/CGraphicOps.h"

#include <QApplication>
#include <QCoreApplication>

#include <cmath>
#include <cstdio>

const VS_RGBA CGridControl::kDarkGrey(140, 140, 140, 255);
const VS_RGBA CGridControl::kLightGrey(214, 214, 214, 255);

namespace {

// The guide's two greys, or under a skin that names colours the same
// shares of its text colour over its base, so the guide stays as quiet
// on a dark surround as on a white one.
VS_RGBA Grey(const VS_RGBA& own, double share)
{
    if (!UI_SkinNamesColours())
        return own;
    const QPalette palette = QApplication::palette();
    const QColor base = palette.color(QPalette::Base), text = palette.color(QPalette::Text);
    // With black text on a white base this gives the built-in greys: 255 - 255 * 0.45 rounds to
    // 140, and 255 - 255 * 0.16 to 214.
    auto mix = [share](int b, int t) { return uint8_t(std::lround(b + (t - b) * share)); };
    return VS_RGBA(mix(base.red(), text.red()), mix(base.green(), text.green()), mix(base.blue(), text.blue()),
                   own.alpha);
}

VS_RGBA DarkGrey() { return Grey(CGridControl::kDarkGrey, 0.45); }
VS_RGBA LightGrey() { return Grey(CGridControl::kLightGrey, 0.16); }

UT_String Tr(const char* text)
{
    return UT_String(QCoreApplication::translate("CGridControl", text));
}

VS_Vector at(double x, double y)
{
    return VS_Vector(float(x), float(y), 0.0f);
}

// Adds two vertices only: in a line list they form a separate segment, in a polyline they are two
// successive corners joined to what came before.
void line(VS_CanvasObjBuilder& b, int x0, int y0, int x1, int y1)
{
    b.AddVertice(at(x0, y0));
    b.AddVertice(at(x1, y1));
}

// The widths and heights the labels are placed with.
struct Metrics {
    // H and M are taken once, and the callers multiply them by the text scale themselves. width()
    // asks the font at call time, and its result is used without that factor.
    explicit Metrics(VS_Font& f) : font(f), H(f.GetTop()), M(f.GetWidestAdvance()) {}
    float width(const char* text) const
    {
        VS_Vector size;
        font.GetStringWidth(text, size);
        return size.x;
    }
    VS_Font& font;
    double H;
    double M;
};

// Writes the four letters just outside a frame of half width a and half height b2, each centred on
// its axis. The offsets of 1.1 and 0.1 leave a gap of a tenth of the scaled letter size. The font
// is left at scale 0.8, so the caller must set its own afterwards.
void compass(VS_CanvasObjBuilder& b, Metrics& m, int a, int b2)
{
    VS_Font& f = m.font;
    f.SetScale(0.8f);
    const double k = 0.8;
    f.DrawText(&b, at(-0.5 * k * f.GetAdvance('S'), -b2 - 1.1 * k * m.H), "S", 0.0f);
    f.DrawText(&b, at(-0.5 * k * f.GetAdvance('N'), b2 + 0.1 * k * m.H), "N", 0.0f);
    f.DrawText(&b, at(a + 0.1 * k * m.M, -0.5 * k * m.H), "E", 0.0f);
    f.DrawText(&b, at(-a - 1.1 * k * m.M, -0.5 * k * m.H), "W", 0.0f);
}

} // namespace

CGridControl::CGridControl()
    : m_visible(UT_Config<GUT_ConfigGUI>::GetConfig(GUT_ConfigGUI::FieldGridShown)),
      m_id(VS_CanvasObjIdFriend::GetUniqueId())
{
}

CGridControl::~CGridControl()
{
    // The cache is global and would otherwise keep this grid's lists after the control is gone.
    VS_CanvasObjManager::Instance().RemoveCanvasObj(VS_CanvasObjIdFriend::CreateCanvasObjId(m_id));
}

void CGridControl::SetWorldSize(int size)
{
    // The lists hold coordinates computed from the size, so a new size makes them stale; they are
    // removed at the next draw, not here.
    if (size != m_worldSize)
        m_cacheValid = false;
    m_worldSize = size;
}

double CGridControl::GetAspectRatio() const
{
    return m_kind == kFieldGrid ? 1.3333333333333333 : 1.0;
}

float CGridControl::FieldDetailKey(double scale)
{
    if (scale >= 0.1)
        return 64.0f;
    if (scale >= 0.05)
        return 16.0f;
    if (scale >= 0.025)
        return 4.0f;
    return 1.0f;
}

// Half extents of the 4:3 frame. A world size of 1000 gives a = 500, b = 375 for 12 fields; for 16
// the width grows to 1333, so a = 666 and b = 499.
void CGridControl::FieldFrame(int& a, int& b) const
{
    const int width = m_fieldCount == 16 ? int(m_worldSize * 1.333333) : m_worldSize;
    a = width / 2;
    b = int(a / 1.3333333);
}

// ---------------------------------------------------------------- drawing

void CGridControl::Draw(CGraphicOps& ops)
{
    if (!m_visible)
        return;
    drawCached(ops);
}

// The counterpart of DrawUnderlay(): a view can call both in every paint, before and after the
// art, and the grid appears in just one of them.
void CGridControl::DrawOverlay(CGraphicOps& ops)
{
    if (m_overlay)
        Draw(ops);
}

void CGridControl::DrawUnderlay(CGraphicOps& ops)
{
    if (!m_overlay)
        Draw(ops);
}

void CGridControl::drawCached(CGraphicOps& ops)
{
    VS_Canvas* canvas = VS_RendPart::VisualCanvas(ops);
    if (!canvas)
        return;
    VS_CanvasObjManager& cache = VS_CanvasObjManager::Instance();
    const VS_CanvasObjId id = VS_CanvasObjIdFriend::CreateCanvasObjId(m_id);
    const double scale = ops.GetDiscretizationScale();
    // The plain grid looks the same at every scale, so one key serves it. The key tells neither
    // the kind nor the field count, hence the need to clear m_cacheValid when they change.
    const float key = m_kind == kFieldGrid ? FieldDetailKey(scale) : 0.0f;
    if (!m_cacheValid)
        cache.RemoveCanvasObj(id);
    SmPtr<VS_Shader> list = cache.GetCanvasObj(id, key, 2.0f);
    if (!list) {
        // Recorded on the visual canvas; a recording it had under way is its
        // caller's, so never build in the middle of one.
        if (canvas->IsRecording())
            return;
        canvas->Begin(false);
        if (m_kind == kFieldGrid)
            BuildFieldGrid(ops, *canvas, scale);
        else
            BuildPlainGrid(ops, *canvas);
        list = SmPtr<VS_Shader>(canvas->End());
        // On failure nothing is stored and m_cacheValid is not set, so a later draw tries again.
        if (!list)
            return;
        m_cacheValid = true;
        ++m_buildCount;
        cache.AddCanvasObj(id, list, key);
    }
    const VS_Vector origin(0, 0, 0);
    list->Draw(ops, nullptr, false, origin, origin, 9);
}

// Records the field guide centred on the origin: frame, field lines, heavy axes, then the lighter
// diagonals and optional guides, and last the labels that scale s allows.
void CGridControl::BuildFieldGrid(CGraphicOps&, VS_CanvasObjBuilder& b, double s) const
{
    int a = 0, h = 0;
    FieldFrame(a, h);
    const int count = m_fieldCount;

    b.SetLineWidth(1.0f);
    b.AddColor(DarkGrey());
    b.BeginPolyline();
    // The two edges supply four corners, and the polyline joins them with the upright sides; the
    // fifth vertex closes the frame.
    line(b, -a, -h, a, -h);
    line(b, a, h, -a, h);
    b.AddVertice(at(-a, -h));
    b.EndObject();

    b.BeginLineList();
    for (int i = 1; i < count; ++i) {
        const int y = i * h / count;
        line(b, -a, y, a, y);
        line(b, -a, -y, a, -y);
    }
    for (int i = 1; i < count; ++i) {
        const int x = i * a / count;
        line(b, x, -h, x, h);
        line(b, -x, -h, -x, h);
    }
    b.EndObject();

    b.SetLineWidth(3.0f);
    b.BeginLineList();
    line(b, 0, -h, 0, h);
    line(b, -a, 0, a, 0);
    b.EndObject();

    b.SetLineWidth(1.0f);
    b.AddColor(LightGrey());
    b.BeginLineList();
    line(b, -a, -h, a, h);
    line(b, a, -h, -a, h);
    if (m_tvSafety) {
        const float c = 1.0f - m_safetyMargin;
        line(b, int(c * -a), int(c * -h), int(c * a), int(c * -h));
        line(b, int(c * a), int(c * h), int(c * -a), int(c * h));
    }
    if (m_ratioField) {
        // The height that gives the full frame width the chosen ratio: a = 500 with a ratio of 2
        // puts the lines at 250 and -250.
        const int r = int(a / m_ratio);
        line(b, -a, r, a, r);
        line(b, -a, -r, a, -r);
    }
    b.EndObject();

    // Leaving here is fine for the shared font, whose scale has not been touched yet.
    if (s < 0.025)
        return;
    VS_Font& font = VS_Font::GetFont(1);
    Metrics m(font);
    compass(b, m, a, h);
    char text[16];
    if (s >= 0.05) {
        const double gx = 0.1 * 0.8 * m.M;
        const double gy = 0.1 * 0.8 * m.H;
        font.SetScale(0.6f);
        for (int i = 1; i < count; ++i) {
            std::snprintf(text, sizeof text, "%d", i);
            const double w = m.width(text);
            const int yi = i * h / count;
            const int xi = i * a / count;
            // Each number appears on both sides of the axis and at both ends of its line.
            // Subtracting half the scaled height centres the text on the horizontal line; the
            // vertical ones use half the text width.
            for (const int y : {yi, -yi}) {
                const double base = y - 0.5 * 0.6 * m.H;
                font.DrawText(&b, at(-a - gx - w, base), text, 0.0f);
                font.DrawText(&b, at(a + gx, base), text, 0.0f);
            }
            for (const int x : {xi, -xi}) {
                font.DrawText(&b, at(x - 0.5 * w, -h - 0.6 * m.H - gy), text, 0.0f);
                font.DrawText(&b, at(x - 0.5 * w, h + gy), text, 0.0f);
            }
        }
        // The outermost number belongs to the frame itself, so it is written once at each corner
        // instead of along the sides.
        std::snprintf(text, sizeof text, "%d", count);
        const double w = m.width(text);
        const double dx = 0.1 * 0.6 * m.M;
        font.DrawText(&b, at(-a - w - dx, -h - 1.1 * 0.6 * m.H), text, 0.0f);
        font.DrawText(&b, at(a + dx, -h - 1.1 * 0.6 * m.H), text, 0.0f);
        font.DrawText(&b, at(-a - w - dx, h + 0.1 * 0.6 * m.H), text, 0.0f);
        font.DrawText(&b, at(a + dx, h + 0.1 * 0.6 * m.H), text, 0.0f);
    }
    if (s >= 0.1) {
        font.SetScale(0.5f);
        for (int j = 1; j < count; ++j) {
            std::snprintf(text, sizeof text, "%d", j);
            const double w = m.width(text);
            const int xj = j * a / count;
            const int yj = j * h / count;
            // These numbers sit where field lines j cross near the diagonals, on the side towards
            // the vertical axis but away from the horizontal one. With a = 500, h = 375 and 12
            // fields, the 6 on the upper right ends just left of x = 250 and stands just above y =
            // 187.
            const double right = xj - w - 0.05 * m.M;
            const double left = -xj + 0.05 * m.M;
            const double lower = -yj - 0.05 * m.H - 0.5 * m.H;
            const double upper = yj + 0.05 * m.H;
            for (const double x : {right, left})
                for (const double y : {lower, upper})
                    font.DrawText(&b, at(x, y), text, 0.0f);
        }
    }
    // GetFont() hands out a reference to a font others may use, so the scale is put back to 1.
    font.SetScale(1.0f);
}

// Records a square grid with lines every 50 units. A world size of 1000 gives h = 500 and lines
// from 50 to 450 on each side of the axes; the edge at 500 is left to the border.
void CGridControl::BuildPlainGrid(CGraphicOps&, VS_CanvasObjBuilder& b) const
{
    const int n = m_worldSize / 100;
    const int h = m_worldSize / 2;
    b.SetLineWidth(1.0f);
    // Light lines go first so that the dark ones lie on top where they cross.
    for (const bool dark : {false, true}) {
        b.AddColor(dark ? DarkGrey() : LightGrey());
        b.BeginLineList();
        for (int i = 1; i < n; ++i) {
            const int d = 50 * i;
            // Every fourth line is dark: 200 and 400 are kept in the dark pass, while 50, 100 and
            // 150 are kept in the light one.
            if ((d % 200 == 0) != dark)
                continue;
            line(b, d, -h, d, h);
            line(b, -d, -h, -d, h);
            line(b, -h, d, h, d);
            line(b, -h, -d, h, -d);
        }
        b.EndObject();
    }
    b.SetLineWidth(3.0f);
    b.AddColor(DarkGrey());
    b.BeginLineList();
    line(b, -h, 0, h, 0);
    line(b, 0, h, 0, -h);
    b.EndObject();
    // Still at width 3, so the border is as heavy as the axes; the last vertex closes it.
    b.BeginPolyline();
    line(b, -h, h, h, h);
    line(b, h, -h, -h, -h);
    b.AddVertice(at(-h, h));
    b.EndObject();
    b.SetLineWidth(1.0f);
    b.AddColor(LightGrey());
    VS_Font& font = VS_Font::GetFont(1);
    Metrics m(font);
    compass(b, m, h, h);
    font.SetScale(1.0f);
}

// ---------------------------------------------------------------- commands

void CGridControl::invalidate()
{
    // Without a canvas the changed state simply waits for the next draw.
    if (m_canvas)
        m_canvas->Invalidate();
}

// Visibility and overlay are tested before the cached list is used, so these two toggles leave the
// list valid.
void CGridControl::OnShowHideGrid()
{
    m_visible = !m_visible;
    invalidate();
}

void CGridControl::OnOverlayGrid()
{
    m_overlay = !m_overlay;
    invalidate();
}

void CGridControl::On12FieldGrid()
{
    // Also switches back from the plain grid, whose list shares this control's cache id and must
    // therefore be dropped.
    m_kind = kFieldGrid;
    m_fieldCount = 12;
    m_cacheValid = false;
    invalidate();
}

void CGridControl::On16FieldGrid()
{
    m_kind = kFieldGrid;
    m_fieldCount = 16;
    m_cacheValid = false;
    invalidate();
}

void CGridControl::OnNormalGrid()
{
    m_kind = kPlainGrid;
    m_cacheValid = false;
    invalidate();
}

// Only the field guide reads this flag. Toggled on the plain grid, it shows no change until a
// field grid is chosen again.
void CGridControl::OnTVSafety()
{
    m_tvSafety = !m_tvSafety;
    m_cacheValid = false;
    invalidate();
}

void CGridControl::OnRatioField()
{
    m_ratioField = !m_ratioField;
    m_cacheValid = false;
    invalidate();
}

namespace {

// What a click does: hide a shown grid, show a hidden one.
void showHideText(GUT_CmdUI* cmd, bool visible)
{
    // The grid's name is translated on its own and put into the translated phrase, giving "Hide
    // &Grid" while the grid is shown.
    const UT_String format = Tr(visible ? "Hide %S" : "Show %S");
    cmd->SetText(UT_FormatMessage(format.c_str(), Tr("&Grid").c_str()));
}

} // namespace

void CGridControl::OnUpdateShowHideGrid(GUT_CmdUI* cmd)
{
    cmd->SetCheck(m_visible, false);
    showHideText(cmd, m_visible);
}

void CGridControl::OnUpdateShowHideGridMenu(GUT_CmdUI* cmd)
{
    cmd->SetCheck(false);
    showHideText(cmd, m_visible);
}

void CGridControl::OnUpdateOverlayGrid(GUT_CmdUI* cmd)
{
    cmd->SetCheck(m_overlay, false);
    // The text names the state a click leads to, so an overlaid grid offers the underlay.
    cmd->SetText(Tr(m_overlay ? "Underla&y" : "Overla&y"));
}

void CGridControl::OnUpdateOverlayGridMenu(GUT_CmdUI* cmd)
{
    // The shared handler sets a check as well as the text, so the check has to be cleared after
    // the call.
    OnUpdateOverlayGrid(cmd);
    cmd->SetCheck(false);
}

void CGridControl::OnUpdate12FieldGrid(GUT_CmdUI* cmd)
{
    // The field count survives a switch to the plain grid, so the kind must be tested too, or a
    // field item would stay checked there.
    cmd->SetCheck(m_kind == kFieldGrid && m_fieldCount == 12);
}

void CGridControl::OnUpdate16FieldGrid(GUT_CmdUI* cmd)
{
    cmd->SetCheck(m_kind == kFieldGrid && m_fieldCount == 16);
}

void CGridControl::OnUpdateNormalGrid(GUT_CmdUI* cmd)
{
    cmd->SetCheck(m_kind == kPlainGrid);
}

void CGridControl::OnUpdateTVSafety(GUT_CmdUI* cmd)
{
    cmd->SetCheck(m_tvSafety);
}

void CGridControl::OnUpdateRatioField(GUT_CmdUI* cmd)
{
    cmd->SetCheck(m_ratioField);
}
