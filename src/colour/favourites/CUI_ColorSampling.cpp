/*
 * Lets the user pick a colour by pressing and dragging over an image, with an optional floating
 * preview beside the chosen pixel. Mouse events go through SetSelectedColorPos, which stores
 * position and colour and emits the signal for the kind of selection. Press and release also start
 * the show and hide timelines; both feed animationStep, which writes the static transform and
 * opacity that the preview's paintEvent reads.
 */
#include "colour/favourites/CUI_ColorSampling.h"

#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_SkinsManager.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimeLine>

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- preview

QTransform& CUI_ColorPreview::PaintTransform()
{
    // One value for all previews, not one per widget: a step of any sampler's animation changes
    // how each preview paints next.
    static QTransform transform;
    return transform;
}

double& CUI_ColorPreview::PaintOpacity()
{
    static double opacity = 1.0;
    return opacity;
}

CUI_ColorPreview::CUI_ColorPreview(QWidget* parent, const char* name) : QWidget(parent)
{
    setObjectName(QString::fromUtf8(name));
}

QSize CUI_ColorPreview::sizeHint() const
{
    return QSize(std::max(m_composed.width(), m_background.width()),
                 std::max(m_composed.height(), m_background.height()));
}

void CUI_ColorPreview::Update()
{
    resize(m_background.size());
    setMinimumSize(m_background.size());
    update();
}

void CUI_ColorPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setTransform(PaintTransform());
    painter.setOpacity(PaintOpacity());
    // The colour goes down first so that the background image's opaque parts frame it.
    painter.drawPixmap(0, 0, m_composed);
    painter.drawPixmap(0, 0, m_background);
}

// ---------------------------------------------------------------- sampler

CUI_ColorSampling::CUI_ColorSampling(QWidget* parent, const char* name) : QLabel(parent)
{
    setObjectName(QString::fromUtf8(name));
    setCursor(Qt::CrossCursor);
    // Read once, so a later change of the setting does not reach this widget. When it is off,
    // m_preview stays null, which is why its users test it.
    m_previewEnabled = UT_Config<GUT_ConfigGUI>::GetConfig(GUT_ConfigGUI::ColorSamplingOption);
    if (!m_previewEnabled)
        return;
    // A window of its own (bypassing the window manager) so that it can
    // follow the pointer in screen coordinates beside the panel.
    m_preview = new CUI_ColorPreview(window(), "preview");
    m_preview->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    m_preview->setAutoFillBackground(false);
    m_preview->setAttribute(Qt::WA_TranslucentBackground);
    UT_SkinsManager* skins = UT_SkinsManager::GetInstance();
    // The image must come before the mask, because the mask setter composes at the image's size.
    m_preview->SetBackgroundImage(skins->LoadPixmap(UT_String("colorPalette/colorPreviewBackground.png")));
    m_preview->SetColorMask(skins->LoadPixmap(UT_String("colorPalette/colorPreviewMask.png")).mask());
    m_preview->hide();
}

CUI_ColorSampling::~CUI_ColorSampling()
{
    // The preview belongs to the top-level window, which may outlive us.
    delete m_preview.data();
}

void CUI_ColorSampling::SetColorSamplingImage(const QImage& image)
{
    // GetFirstPoint and GetClosestColor read scan lines as QRgb, which needs this 32-bit format.
    m_image = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32);
    resize(image.size());
    // Widget and image have the same size, so mouse positions serve directly as pixel coordinates.
    setFixedSize(image.size());
    setPixmap(QPixmap::fromImage(image));
}

void CUI_ColorSampling::SetColorIndicatorImage(const QImage& image) { m_indicator = image; }

QRgb CUI_ColorSampling::GetColor(const QPoint& point) const
{
    // Outside the image the result is 0, whose alpha of 0 makes SetSelectedColorPos treat the
    // point like a transparent pixel.
    return m_image.valid(point) ? m_image.pixel(point) : 0;
}

// Needs an exact match, alpha included, and returns the topmost, then leftmost one. The (-1, -1)
// for no match is also what clears the selection in SetSelectedColorPos.
QPoint CUI_ColorSampling::GetFirstPoint(const unsigned int& rgb) const
{
    for (int y = 0; y < m_image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(m_image.constScanLine(y));
        for (int x = 0; x < m_image.width(); ++x)
            if (row[x] == rgb)
                return QPoint(x, y);
    }
    return QPoint(-1, -1);
}

namespace {
// Squared RGB distance without alpha; at most 3 * 255 * 255 = 195075, so it fits an int.
int Dist(QRgb a, QRgb b)
{
    const int r = qRed(a) - qRed(b);
    const int g = qGreen(a) - qGreen(b);
    const int bl = qBlue(a) - qBlue(b);
    return r * r + g * g + bl * bl;
}
} // namespace

// Overwrites both arguments with the pixel found. Only a smaller distance replaces the best, so
// the first of equal pixels in row order wins. An empty image gives colour 0 at (0, 0).
QPoint CUI_ColorSampling::GetClosestColor(unsigned int& rgb, QPoint& point) const
{
    QPoint best(0, 0);
    QRgb bestColour = GetColor(best);
    int bestDist = Dist(bestColour, rgb);
    for (int y = 0; y < m_image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(m_image.constScanLine(y));
        for (int x = 0; x < m_image.width(); ++x) {
            const int d = Dist(row[x], rgb);
            if (d < bestDist) {
                bestDist = d;
                best = QPoint(x, y);
                bestColour = row[x];
            }
        }
    }
    rgb = bestColour;
    point = best;
    return best;
}

// A negative coordinate clears the position without a signal and leaves m_selectedColor as it was.
void CUI_ColorSampling::SetSelectedColorPos(const QPoint& point, const colorTypeSelected& kind)
{
    if (point.x() < 0 || point.y() < 0) {
        m_selectedPos = QPoint(-1, -1);
        UpdateIndicatorPos();
        return;
    }
    // Transparent pixels and points beyond the image leave the selection alone, except for
    // Advanced, which is clamped instead: in a 100 x 50 image, (120, 60) becomes (99, 49).
    if (qAlpha(GetColor(point)) == 0 && kind != Advanced)
        return;
    // The inner max keeps the upper bound from falling to -1 for an empty image, as std::clamp
    // needs ordered bounds; valid() then rejects the point.
    const QPoint clamped(std::clamp(point.x(), 0, std::max(0, m_image.width() - 1)),
                         std::clamp(point.y(), 0, std::max(0, m_image.height() - 1)));
    if (m_image.valid(clamped)) {
        // Position and colour are stored before the signals, which carry no arguments, so slots
        // already find the new values.
        m_selectedPos = clamped;
        m_selectedColor = m_image.pixel(clamped);
        switch (kind) {
        case Final:
            emit ColorSelected();
            break;
        case Intermediate:
            emit IntermediateColorSelected();
            break;
        case Advanced:
            emit AdvancedColorSelected();
            break;
        }
    }
    UpdateIndicatorPos();
}

void CUI_ColorSampling::UpdateIndicatorPos() { update(); }

void CUI_ColorSampling::UpdatePreview()
{
    if (!m_preview)
        return;
    m_preview->SetColor(QColor::fromRgba(m_selectedColor));
    // The preview is a window, hence global coordinates; it sits 5 pixels right of and below the
    // selected pixel.
    m_preview->move(mapToGlobal(m_selectedPos) + QPoint(5, 5));
    m_preview->update();
}

void CUI_ColorSampling::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    // Must be saved before the next selection overwrites it; the release handler goes back to it.
    m_posAtPress = m_selectedPos;
    m_dragging = true;
    SetSelectedColorPos(event->position().toPoint(), Intermediate);
    if (m_preview) {
        // Colour and place are set before the animation makes the preview visible.
        UpdatePreview();
        showPreview_anim();
    }
}

void CUI_ColorSampling::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    SetSelectedColorPos(event->position().toPoint(), Intermediate);
    UpdatePreview();
}

void CUI_ColorSampling::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the release of the press that started a drag ends it.
    if (!m_dragging || event->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    if (m_preview)
        hidePreview_anim();
    // The colour from before the drag first, so that whoever records the
    // final change records that colour as the one to go back to.
    SetSelectedColorPos(m_posAtPress, Intermediate);
    // If this point is transparent or past the right or bottom edge, no final signal follows and
    // the position restored above stays.
    SetSelectedColorPos(event->position().toPoint(), Final);
}

void CUI_ColorSampling::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (m_selectedPos.x() < 0 || m_selectedPos.y() < 0)
        return;
    QPainter painter(this);
    const int x = m_selectedPos.x();
    const int y = m_selectedPos.y();
    if (!m_indicator.isNull()) {
        // Centres the indicator on the pixel: 15 wide at x = 20, it starts at 20 - 7 = 13 and ends
        // at 27.
        painter.drawImage(QPoint(x - m_indicator.width() / 2, y - m_indicator.height() / 2), m_indicator);
        return;
    }
    const QCursor cross(Qt::CrossCursor);
    const QPixmap cursorPixmap = cross.pixmap();
    if (!cursorPixmap.isNull()) {
        painter.drawPixmap(QPoint(x - cursorPixmap.width() / 2, y - cursorPixmap.height() / 2), cursorPixmap);
        return;
    }
    const QBitmap cursorBitmap = cross.bitmap();
    if (!cursorBitmap.isNull()) {
        painter.drawPixmap(QPoint(x - cursorBitmap.width() / 2, y - cursorBitmap.height() / 2), cursorBitmap);
        return;
    }
    // A cross with its centre pixel left open.
    painter.drawLine(x, y - 8, x, y - 1);
    painter.drawLine(x, y + 8, x, y + 1);
    painter.drawLine(x - 8, y, x - 1, y);
    painter.drawLine(x + 8, y, x + 1, y);
}

// ---------------------------------------------------------------- animations

void CUI_ColorSampling::showPreview_anim()
{
    if (!m_showAnim) {
        m_showAnim = new QTimeLine(350, this);
        m_showAnim->setEasingCurve(QEasingCurve::OutCurve);
        connect(m_showAnim, &QTimeLine::valueChanged, this, &CUI_ColorSampling::animationStep);
        connect(m_showAnim, &QTimeLine::finished, this, &CUI_ColorSampling::animationFinished);
    }
    // animationStep tells the two phases apart by which timeline runs, so the hide must not go on
    // beside the show.
    if (m_hideAnim && m_hideAnim->state() == QTimeLine::Running)
        m_hideAnim->stop();
    // start() does nothing on a running timeline; stopping first makes a new press play from the
    // beginning.
    m_showAnim->stop();
    m_showAnim->start();
}

void CUI_ColorSampling::hidePreview_anim()
{
    if (!m_hideAnim) {
        m_hideAnim = new QTimeLine(250, this);
        m_hideAnim->setEasingCurve(QEasingCurve::OutCurve);
        connect(m_hideAnim, &QTimeLine::valueChanged, this, &CUI_ColorSampling::animationStep);
        connect(m_hideAnim, &QTimeLine::finished, this, &CUI_ColorSampling::animationFinished);
    }
    // A quick click lets the show finish first: released after 100 ms, the hide starts when the
    // 350 ms are over, from animationFinished.
    if (m_showAnim && m_showAnim->state() == QTimeLine::Running) {
        m_hidePending = true;
        return;
    }
    m_hideAnim->stop();
    m_hideAnim->start();
}

void CUI_ColorSampling::animationStep(qreal value)
{
    if (!m_preview)
        return;
    // Avoids the logarithm of zero.
    const double v = value == 0.0 ? 1e-5 : value;
    if (m_showAnim && m_showAnim->state() == QTimeLine::Running) {
        // A hide that was cut short may have left a partial opacity.
        CUI_ColorPreview::PaintOpacity() = 1.0;
        // Grows quickly, then settles: v = 0.1 gives about 0.54, v = 0.5 about 0.86 and v = 1
        // exactly 1. Below about 0.0067 the result is negative and would mirror the picture, hence
        // the tiny positive scale.
        double s = 1.0 + 0.2 * std::log(v);
        if (s <= 0.0)
            s = 1e-5;
        CUI_ColorPreview::PaintTransform() = QTransform::fromScale(s, s);
        if (m_preview->isHidden())
            m_preview->show();
        else
            m_preview->update();
        return;
    }
    // End of the fade: the window is hidden and the shared opacity is put back to full.
    if (v == 1.0) {
        m_preview->hide();
        CUI_ColorPreview::PaintOpacity() = 1.0;
        return;
    }
    const double d = 1.0 + 0.2 * std::log(v);
    // Opacity falls as v rises: about 0.46 at v = 0.1 and 0.14 at v = 0.5. For d at or below zero,
    // 1 - d would reach or exceed 1, so a value just under 1 is used.
    CUI_ColorPreview::PaintOpacity() = d <= 0.0 ? 0.99999 : 1.0 - d;
    CUI_ColorPreview::PaintTransform().reset();
    m_preview->update();
}

// Both timelines end here, but only a show that a release is waiting for has more to do.
void CUI_ColorSampling::animationFinished()
{
    if (!m_hidePending)
        return;
    // Cleared before the hide starts; left set, the end of the hide would start it again.
    m_hidePending = false;
    hidePreview_anim();
}
