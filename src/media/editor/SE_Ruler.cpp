/*
 * Draws the time ruler and turns drags of its two range handles into changes of the dialog data.
 * SetRulerData supplies the scale that drawing, hit testing and dragging share, so it has to come
 * before them. A drag starts in OnMouseDown, which picks a handle and starts the pulse; OnPulse
 * then polls the cursor, limits the value and stores it, and OnMouseUp ends it. The range itself
 * lives in SE_SoundLevelDlgData and is read afresh for each drawing and each changed value.
 */
#include "media/editor/SE_Ruler.h"

#include "core/platform/PL_DeviceContext.h"
#include "media/editor/SE_SoundLevelDlgData.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr unsigned long Rgb(int r, int g, int b)
{
    // Red sits in the low byte: Rgb(255, 0, 0) is 255, and Rgb(0, 0, 255) is 0xFF0000.
    return static_cast<unsigned long>(r) | (static_cast<unsigned long>(g) << 8) | (static_cast<unsigned long>(b) << 16);
}

void Line(PL_DeviceContext& ctx, int x0, int y0, int x1, int y1)
{
    ctx.MoveTo(UT_Point(x0, y0));
    ctx.LineTo(UT_Point(x1, y1));
}

// A press this close to a handle or pointer (exclusive) takes it.
constexpr int kGrab = 12;

} // namespace

SE_Ruler::Division SE_Ruler::CalcRulerDivision(float numerator)
{
    // No scale yet: a single major tick at 0.
    if (!(numerator > 0))
        return {1, 1};
    // At 8 pixels per unit q is 5, which gives {1, 5}: a tick every 8 pixels and a major one every
    // 40.
    const double q = std::ceil(40.0 / double(numerator));
    // The cap keeps a tiny scale from producing a double too large to convert to long long.
    return DivisionForUnits(q > 1e15 ? (long long)1e15 : (long long)q);
}

SE_Ruler::Division SE_Ruler::DivisionForUnits(long long q)
{
    struct Row {
        long long low; // q at least
        int m;
        int n;
    };
    static const Row rows[] = {{20001, 7500, 4}, {10001, 5000, 4}, {1001, 2500, 4}, {501, 250, 4},
                               {101, 50, 10},    {51, 25, 4},      {21, 10, 5},     {11, 5, 4},
                               {6, 1, 10}};
    // The first match wins, so the rows must stay sorted from the largest bound down. For q = 30
    // the row from 21 applies: a tick every 10 units, a label every 50.
    for (const Row& row : rows)
        if (q >= row.low)
            return {row.m, row.n};
    if (q == 3)
        return {1, 4};
    // Here q is 1, 2, 4 or 5, or below 1. The lower limit keeps n from being 0, by which OnDraw
    // would divide.
    return {1, int(std::max(q, 1LL))};
}

QFont SE_Ruler::LabelFont()
{
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setPointSize(8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

SE_Ruler::SE_Ruler(SE_SoundLevelDlgData* data) : m_data(data)
{
    m_id = kRulerId;
}

void SE_Ruler::SetRulerData(float origin, float end, float numerator, float denominator, int precision)
{
    // Only stores the scale; the caller has to refresh the view to see it.
    m_origin = origin;
    m_endValue = end;
    m_numerator = numerator;
    m_denominator = denominator;
    m_precision = precision;
}

int SE_Ruler::GetValuePosition(float v) const
{
    // The cast drops the fraction: with origin 1, 8 pixels per unit and denominator 1, value 4
    // lies at x = 24.
    return int((v - m_origin) * m_numerator / m_denominator);
}

float SE_Ruler::CalcValue(float x) const
{
    return x / m_numerator * m_denominator + m_origin;
}

int SE_Ruler::ValueAt(float x) const
{
    // Cuts to a whole value and goes one up: with origin 1, 8 pixels per unit and denominator 1, x
    // = 20 gives 3.5, then 3, then 4.
    return int(x / m_numerator * m_denominator + m_origin) + 1;
}

void SE_Ruler::EnableRange(bool enable)
{
    m_rangeEnabled = enable;
    Refresh(true);
}

void SE_Ruler::OnCreateInit()
{
    MoveViewTo(0, 0);
    ResizeViewTo(m_super ? m_super->GetImageWidth() : 0, kHeight);
}

void SE_Ruler::OnDraw(PL_DeviceContext& ctx)
{
    UT_Rect area;
    if (!ctx.GetClipRect(area) || area.IsEmpty())
        return;
    // At least as wide as the clip area, so the background also fills what lies right of a narrow
    // view.
    const int w = std::max(m_width, area.Width());
    const int h = m_height;

    ctx.ChangeBrush(Rgb(212, 208, 200));
    ctx.FillRect(UT_Rect(0, 0, w + 1, h));
    ctx.ChangePen(Rgb(255, 255, 255), 1);
    Line(ctx, 0, 0, 0, h);
    ctx.ChangePen(Rgb(64, 64, 64), 1);
    Line(ctx, 0, h - 1, w, h - 1);
    ctx.ChangePen(Rgb(128, 128, 128), 1);
    Line(ctx, 0, h - 2, w, h - 2);

    const float k = m_numerator / m_denominator;
    float start = 0, end = 0;
    const bool range = m_rangeEnabled && m_data;
    if (range) {
        m_data->GetRange(start, end);
        ctx.ChangeBrush(Rgb(242, 238, 230));
        ctx.FillRect(UT_Rect(int((start - m_origin) * k) + 1, 4, int((end - m_origin) * k) - 2, 14));
    }

    const Division d = CalcRulerDivision(m_numerator);
    // Pixels between two ticks. The denominator cancels out here, as a tick stands for m times the
    // denominator and the scale divides by it again.
    const float step = float(d.m) * m_numerator;
    int first = 0, last = 0;
    if (step > 0) {
        // Limits the loops to ticks around the clip area: with a step of 8 and a left edge at 100,
        // the first index is 12, at x = 96.
        first = int(float(area.Left()) / step);
        last = int(float(area.Right()) / step);
    }
    ctx.ChangePen(Rgb(64, 64, 64), 1);
    for (int i = first; i <= last; ++i) {
        const int x = int(float(i) * step);
        if (i % d.n == 0)
            Line(ctx, x, 0, x, h - 1);
        else
            Line(ctx, x, h * 3 / 4 - 1, x, h - 1);
    }

    // Drawn after the ticks so that the handles lie on top of them.
    if (range) {
        ctx.ChangePen(Rgb(0, 0, 0), 1);
        ctx.ChangeBrush(Rgb(0, 0, 0));
        for (const float v : {start, end}) {
            const int x = GetValuePosition(v);
            ctx.FillPolygon({UT_Point(x, 12), UT_Point(x + 4, 8), UT_Point(x, 4), UT_Point(x - 4, 8)});
        }
        ctx.ChangePen(Rgb(64, 64, 64), 1);
    }

    ctx.ChangeFont(LabelFont());
    for (int i = first; i <= last; ++i) {
        // Labels go on major ticks only, and not on one whose text would start in the last few
        // pixels of the width.
        if (i % d.n != 0 || !(float(i) * step + 5 < float(w)))
            continue;
        const float x = float(i) * step;
        const double value = double(i) * (double(d.m) * m_denominator) + m_origin;
        const QString label = QString::asprintf("%.*f", m_precision, value);
        ctx.DrawText(UT_String(label), UT_Point(int(x + 2), h - 8), 0);
    }
}

void SE_Ruler::OnMouseDown(int x, int y)
{
    if (!m_rangeEnabled || !m_data || sClickCount != 1 || y < 4 || y > 14)
        return;
    float start = 0, end = 0;
    m_data->GetRange(start, end);
    // When a short range puts both handles within reach, the start handle is taken.
    if (std::abs(x - GetValuePosition(start)) < kGrab)
        m_handle = 1;
    else if (std::abs(x - GetValuePosition(end)) < kGrab)
        m_handle = 2;
    if (m_handle == 0)
        return;
    // Remembering the value under the press keeps the handle still until the cursor reaches
    // another value.
    m_lastValue = ValueAt(float(x));
    StartPulse();
}

void SE_Ruler::OnPulse()
{
    if (m_handle == 0 || !m_data)
        return;
    UT_Point cursor;
    if (!GetCursorPosition(cursor))
        return;
    const UT_Point p = CWnd2ViewPoint(cursor);
    int v = ValueAt(float(p.x));
    bool changed = false;
    if (v != m_lastValue) {
        float start = 0, end = 0;
        m_data->GetRange(start, end);
        if (m_handle == 1) {
            // Keeps the range at least one unit long: with the end at 10, a cursor at 12 leaves
            // the start at 9. The limit at the origin comes second and so has the last word.
            if (float(v) > end - 1)
                v = int(end - 1);
            if (float(v) < m_origin + 1)
                v = int(m_origin + 1);
            if (float(v) != start) {
                m_data->SetRange(float(v), end);
                // Updated only when the range changes, so a cursor held beyond a limit is
                // evaluated again on each pulse without causing a redraw by itself.
                m_lastValue = v;
                changed = true;
            }
        } else {
            if (float(v) < start + 1)
                v = int(start + 1);
            if (float(v) > m_endValue - 1)
                v = int(m_endValue - 1);
            if (float(v) != end) {
                m_data->SetRange(start, float(v));
                m_lastValue = v;
                changed = true;
            }
        }
    }
    bool scrolled = false;
    if (m_super) {
        const UT_Point inSuper = m_super->CWnd2ViewPoint(cursor);
        const UT_Point pos = m_super->GetImagePosition();
        // Runs even when the value is unchanged, so a cursor resting where the image scrolls keeps
        // it moving, and the next pulse finds a new value under it.
        scrolled = m_super->AutoScrollImage(UT_Point(inSuper.x - pos.x, inSuper.y - pos.y));
    }
    if (scrolled || changed)
        Refresh(true);
}

void SE_Ruler::OnMouseUp(int, int)
{
    // Nothing is left to store, since each pulse has already written the range.
    m_handle = 0;
    StopPulse();
}
