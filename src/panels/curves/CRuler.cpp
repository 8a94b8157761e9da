/*
 * Computes and paints the tick marks, labels and titles of one or both graph axes. The owner
 * supplies the two matrices, the steps, the value offset and the texts; each paint then derives
 * the ticks afresh from them and from the widget's rectangle, so nothing has to be invalidated
 * except the measured title. The width of the vertical title decides where the value axis stands,
 * which is why it must be known before the vertical ticks are drawn. InitArea has to run after a
 * resize, because the ticks are placed relative to m_area.
 */
#include "panels/curves/CRuler.h"

#include "panels/curves/CurveValueUnits.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace {

// A guard against steps so small against the visible range that an axis
// would carry more ticks than it has pixels.
constexpr size_t kMaxTicks = 100000;

VS_Vector Through(const VS_Matrix& m, double x, double y)
{
    return m.TransformVector(VS_Vector(static_cast<float>(x), static_cast<float>(y), 0.0f));
}

long RoundAway(double v) { return std::lround(v); }

} // namespace

QString RulerValueLabel(double v, bool signLabels, const QString& negative, const QString& positive)
{
    // The sign is judged after rounding, so -0.4 counts as 0 and gets no sign label, while -2.5
    // becomes 3 followed by the negative label.
    const long n = RoundAway(v);
    if (!signLabels)
        return QString::number(n);
    if (n < 0)
        return QString::number(-n) + negative;
    if (n == 0)
        return QStringLiteral("0");
    return QString::number(n) + positive;
}

QString RulerFrameLabel(double frame) { return QString::number(RoundAway(frame) + 1); }

// Walks upward from the bottom of the widget in half steps, alternating major and minor ticks. The
// offset changes which values are shown, not where the graph lies: values are counted from the
// offset world value at the bottom edge, and their pixels are moved back by shift.
std::vector<CRulerTick> ComputeVerticalTicks(const VS_Matrix& deviceToWorld, const VS_Matrix& worldToDevice,
                                             const QRect& rect, const QRect& area, double step, double offset,
                                             bool signLabels, const QString& negative, const QString& positive)
{
    std::vector<CRulerTick> ticks;
    // Written as a negation so that a NaN step is refused along with zero and negative ones.
    if (!(step > 0.0))
        return ticks;
    const float b = static_cast<float>(Through(deviceToWorld, area.left(), rect.bottom()).y + offset);
    // Example with 2 pixels per unit, the bottom edge at pixel 100 and world -3, and an offset of
    // 10: b is 7, which the matrix puts at pixel 80, so shift is 20. The tick for 10 then lands on
    // 74 + 20 = 94, the pixel of world 0.
    const double shift = rect.bottom() - Through(worldToDevice, 0.0, b).y;
    const float t = static_cast<float>(Through(deviceToWorld, area.left(), rect.top()).y + offset);
    bool major = true;
    // Starting on a whole multiple of the step at or below the bottom edge makes the first tick a
    // major one, and the alternation keeps majors on multiples. With b = 7 and a step of 5 the
    // values are 5 (major), 7.5 (minor), 10 (major).
    for (double v = std::floor(b / step) * step; v <= t && ticks.size() < kMaxTicks; v += step / 2.0) {
        CRulerTick tick;
        tick.position = DevicePixel(shift + Through(worldToDevice, 0.0, v).y);
        tick.major = major;
        tick.value = v;
        if (major)
            tick.label = RulerValueLabel(v, signLabels, negative, positive);
        ticks.push_back(tick);
        major = !major;
    }
    return ticks;
}

// Same walk as for the value axis, from left to right, but without an offset: each frame is placed
// straight through the matrix.
std::vector<CRulerTick> ComputeHorizontalTicks(const VS_Matrix& deviceToWorld, const VS_Matrix& worldToDevice,
                                               const QRect& rect, const QRect& area, double step)
{
    std::vector<CRulerTick> ticks;
    if (!(step > 0.0))
        return ticks;
    const double l = Through(deviceToWorld, area.left(), area.bottom()).x;
    const double r = Through(deviceToWorld, rect.right(), area.bottom()).x;
    bool major = true;
    // The first tick may lie left of the visible range. It is kept because its label can still
    // reach into view, and because the major/minor alternation depends on it.
    for (double f = std::floor(l / step) * step; f <= r && ticks.size() < kMaxTicks; f += step / 2.0) {
        CRulerTick tick;
        tick.position = DevicePixel(Through(worldToDevice, f, 0.0).x);
        tick.major = major;
        tick.value = f;
        if (major)
            tick.label = RulerFrameLabel(f);
        ticks.push_back(tick);
        major = !major;
    }
    return ticks;
}

CRuler::CRuler(eAxisDirection direction, QWidget* parent, const char* name)
    : QWidget(parent), m_direction(direction)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    m_deviceToWorld.IdentityMatrix();
    m_worldToDevice.IdentityMatrix();
    // Entries are made just for the axes this ruler has; reading another axis through value()
    // gives a default such as 0 or an empty string.
    forEach(direction, [this](eAxisDirection d) {
        m_step[d] = 0.0;
        m_offset[d] = 0.0;
        m_signLabels[d] = false;
    });
    // A single-axis ruler is fixed across its axis and stretches along it; a ruler for both axes
    // takes whatever room its layout gives.
    switch (direction) {
    case kVertical:
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        setMinimumSize(50, 50);
        setMaximumWidth(50);
        break;
    case kHorizontal:
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setMinimumSize(50, 35);
        setMaximumHeight(35);
        break;
    case kBoth:
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        break;
    }
    m_titleFont = QApplication::font(this);
    m_tickFont = m_titleFont;
    // pointSizeF is -1 for a font that was set in pixels, so the size is then reduced in pixels
    // instead.
    if (m_tickFont.pointSizeF() > 0)
        m_tickFont.setPointSizeF(m_tickFont.pointSizeF() - 3.0);
    else if (m_tickFont.pixelSize() > 3)
        m_tickFont.setPixelSize(m_tickFont.pixelSize() - 3);
}

void CRuler::SetMatrices(const VS_Matrix& deviceToWorld, const VS_Matrix& worldToDevice)
{
    m_deviceToWorld = deviceToWorld;
    m_worldToDevice = worldToDevice;
}

VS_Vector CRuler::DtoW(double x, double y) const { return Through(m_deviceToWorld, x, y); }

VS_Vector CRuler::WtoD(double x, double y) const { return Through(m_worldToDevice, x, y); }

void CRuler::SetStep(eAxisDirection direction, double step)
{
    forEach(direction, [&](eAxisDirection d) { m_step[d] = step; });
}

void CRuler::SetPegOffset(eAxisDirection direction, double offset)
{
    forEach(direction, [&](eAxisDirection d) { m_offset[d] = offset; });
}

void CRuler::SetText(eAxisDirection direction, const UT_String& title)
{
    forEach(direction, [&](eAxisDirection d) { m_title[d] = title; });
    // The title is measured at the next paint, and the vertical ticks take their left edge from
    // that measurement.
    m_titlePending = true;
}

void CRuler::SetNegPosLabel(eAxisDirection direction, bool on, const UT_String& negative, const UT_String& positive)
{
    forEach(direction, [&](eAxisDirection d) {
        m_signLabels[d] = on;
        m_negative[d] = negative;
        m_positive[d] = positive;
    });
}

UT_String CRuler::GetText(eAxisDirection d) const { return value(m_title, d); }

// Single-axis rulers keep 10 pixels free at both ends of their axis. With both axes the area is
// the whole widget, so that tick positions match the graph beneath.
void CRuler::InitArea()
{
    m_area = rect();
    if (m_direction == kVertical) {
        m_area.setTop(m_area.top() + 10);
        m_area.setBottom(m_area.bottom() - 10);
    } else if (m_direction == kHorizontal) {
        m_area.setLeft(m_area.left() + 10);
        m_area.setRight(m_area.right() - 10);
    }
}

std::vector<CRulerTick> CRuler::VerticalTicks() const
{
    return ComputeVerticalTicks(m_deviceToWorld, m_worldToDevice, rect(), m_area, value(m_step, kVertical),
                                value(m_offset, kVertical), value(m_signLabels, kVertical),
                                value(m_negative, kVertical).ToQString(), value(m_positive, kVertical).ToQString());
}

std::vector<CRulerTick> CRuler::HorizontalTicks() const
{
    return ComputeHorizontalTicks(m_deviceToWorld, m_worldToDevice, rect(), m_area, value(m_step, kHorizontal));
}

QColor CRuler::background() const { return palette().color(QPalette::Window); }

void CRuler::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    try {
        switch (m_direction) {
        case kVertical:
            // This first drawing is there for its measurement: drawVerticalTicks needs
            // m_titleWidth. The title is drawn again after the ticks because their lines and label
            // patches may cover it.
            if (m_titlePending)
                drawVerticalTitle(p, r);
            drawVerticalTicks(p, r);
            drawVerticalTitle(p, r);
            break;
        case kHorizontal:
            drawHorizontalTicks(p, r);
            drawHorizontalTitle(p, r);
            break;
        case kBoth:
            if (m_titlePending)
                drawVerticalTitle(p, r);
            drawHorizontalTicks(p, r);
            drawVerticalTicks(p, r);
            drawVerticalTitle(p, r);
            drawHorizontalTitle(p, r);
            break;
        }
    } catch (...) {
        // A ruler that cannot paint leaves the graph as it is.
    }
}

// Stacks the title's letters from top to bottom, each centred in a column as wide as the widest
// letter. The column is measured once after SetText and reused until the next one.
void CRuler::drawVerticalTitle(QPainter& p, const QRect& rect)
{
    p.setFont(m_titleFont);
    const QFontMetrics fm(m_titleFont);
    const QString title = value(m_title, kVertical).ToQString();
    if (m_titlePending) {
        m_titleHeight = 0;
        m_titleWidth = 0;
        for (QChar letter : title) {
            m_titleHeight += fm.height();
            m_titleWidth = std::max(m_titleWidth, fm.horizontalAdvance(letter));
        }
        m_titlePending = false;
    }
    // An empty title leaves height and width at 0; the value axis then moves left to x = 4.
    if (m_titleHeight == 0)
        return;
    p.fillRect(QRect(0, 1, m_titleWidth + 4, rect.height()), background());
    int y = 1;
    for (QChar letter : title) {
        // drawText takes the baseline, so y moves down one line before each letter is drawn.
        y += fm.height();
        p.drawText((m_titleWidth - fm.horizontalAdvance(letter)) / 2 + 3, y, QString(letter));
    }
}

// Right-aligned in the top corner on a patch of background, which hides any frame labels under it;
// it therefore has to be drawn after the horizontal ticks.
void CRuler::drawHorizontalTitle(QPainter& p, const QRect& rect)
{
    const QString title = value(m_title, kHorizontal).ToQString();
    p.setFont(m_titleFont);
    const QFontMetrics fm(m_titleFont);
    const int w = fm.horizontalAdvance(title);
    const int h = fm.height();
    p.fillRect(QRect(rect.right() - w - 4, rect.top() + 1, w + 4, h + 3), background());
    p.drawText(rect.right() - w - 2, rect.top() + h, title);
}

void CRuler::drawVerticalTicks(QPainter& p, const QRect& rect)
{
    const int x0 = m_titleWidth + 4;
    p.drawLine(rect.left() + x0, rect.top(), rect.left() + x0, rect.bottom());
    p.setFont(m_tickFont);
    const QFontMetrics fm(m_tickFont);
    const int left = m_area.left() + x0;
    for (const CRulerTick& tick : VerticalTicks()) {
        const int y = tick.position;
        p.drawLine(left + 1, y, left + (tick.major ? 8 : 5), y);
        if (!tick.major)
            continue;
        const int w = fm.horizontalAdvance(tick.label);
        const int h = fm.height();
        const int x = left + 11;
        const int c = y + h / 2;
        // The patch clears what lies behind the number and is centred on the tick. With a text
        // height of 12 and a tick at 100 it covers 94 to 106, and the baseline is at 105.
        p.fillRect(QRect(x - 1, c - h, w + 2, h), background());
        p.drawText(x, c - 1, tick.label);
    }
}

void CRuler::drawHorizontalTicks(QPainter& p, const QRect& rect)
{
    p.drawLine(rect.left(), rect.top(), rect.right(), rect.top());
    p.setFont(m_tickFont);
    const QFontMetrics fm(m_tickFont);
    const int top = m_area.top();
    for (const CRulerTick& tick : HorizontalTicks()) {
        const int x = tick.position;
        p.drawLine(x, top + 1, x, top + (tick.major ? 8 : 5));
        if (!tick.major)
            continue;
        const int w = fm.horizontalAdvance(tick.label);
        const int h = fm.height();
        // Centres the label on its tick: a label 20 pixels wide at x = 100 starts at 90.
        const int xl = x - w / 2;
        p.fillRect(QRect(xl - 1, top + 10, w + 2, h), background());
        p.drawText(xl, top + h + 9, tick.label);
    }
}
