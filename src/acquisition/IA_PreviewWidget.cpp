/*
 * Keeps the latest frame and the filter settings, and turns them into a centred picture when Qt
 * asks for a paint. Setters change a value and mark the picture stale; paintEvent then calls
 * recalculatePixmap, which runs applyFilters and stores the result as image and pixmap. Geometry
 * is worked out apart from this, by recalculateDisplayCoordAndSize, when the widget is resized or
 * a frame or reference of another size comes in. The two depend on each other: filtering scales to
 * the current display size, and the display size follows the proportions of the filtered picture.
 * The import path shares applyFilters but leaves the stored picture alone.
 */
#include "acquisition/IA_PreviewWidget.h"

#include <QApplication>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>

namespace {

// The one test between keying and colour adjustment: setColorSpace derives the display mode from
// it, and the import returns the frame unchanged for other spaces.
bool IsKeying(IMA_Filters::t_ColorSpace space)
{
    return space == IMA_Filters::eChromaYUV || space == IMA_Filters::eChromaRGB || space == IMA_Filters::eLumaYUV;
}

// The light table reads 8-, 24- and 32-bit images; anything else goes in as ARGB32.
QImage Blendable(const QImage& image)
{
    const int d = image.depth();
    return d == 8 || d == 24 || d == 32 ? image : image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

IA_PreviewWidget::IA_PreviewWidget(QWidget* parent) : QWidget(parent)
{
    // Every paint covers the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_checkerboard = IMA_Filters::CreateDamier(256, 256);
    // Both members share one pattern at first. recalculatePixmap later replaces m_checkerboard
    // with one of the frame's size, while the reference keeps this 256 x 256 image until
    // setBackgroundImage.
    m_reference = m_checkerboard;
    restoreDefaultValues();
}

QSize IA_PreviewWidget::sizeHint() const { return QSize(480, 360); }

// Also ends a suspension and forgets the held effect, so a later release does nothing. The frame,
// reference, message, eyedropper mode and capture flag stay as they are.
void IA_PreviewWidget::restoreDefaultValues()
{
    m_suspendedEffect = IMA_Filters::eNoEffect;
    m_effectSuspended = false;
    m_intensity = 1.0;
    m_effectFilter = IMA_Filters::eNoEffect;
    m_colorSpace = IMA_Filters::eNone;
    m_displayMode = eDisplayColorAdjust;
    m_keyColor = QColor(Qt::white);
    m_hideBackground = true;
    m_showOnionSkin = false;
    m_aspectMode = eKeepAspectRatio;
    m_matte = false;
    m_lumaCorrection = false;
    m_minimum = 5.0;
    m_maximum = 20.0;
    m_blend = 0.5;
    m_colorThreshold = 1.0;
    m_colorGamma = 1.0;
    filterChanged();
}

void IA_PreviewWidget::setColorSpace(IMA_Filters::t_ColorSpace space)
{
    m_displayMode = IsKeying(space) ? eDisplayKeying : eDisplayColorAdjust;
    filterChanged();
    m_colorSpace = space;
    filterChanged();
}

void IA_PreviewWidget::setEffectFilter(IMA_Filters::t_EffectFilter effect)
{
    // A choice made while the effect is suspended is the one brought back.
    if (m_effectSuspended)
        m_suspendedEffect = effect;
    else
        m_effectFilter = effect;
    filterChanged();
}

void IA_PreviewWidget::setEffectFilterIntensity(double intensity)
{
    m_intensity = intensity;
    filterChanged();
}

// Nothing is marked stale here, so the change shows with the next rebuild.
void IA_PreviewWidget::SetForceStopEffectFilter(bool stop)
{
    // Asked again while suspended, it keeps the held choice instead of
    // holding "none" over it; released when not suspended, it does nothing.
    if (stop) {
        if (m_effectSuspended)
            return;
        m_suspendedEffect = m_effectFilter;
        m_effectFilter = IMA_Filters::eNoEffect;
        m_effectSuspended = true;
    } else {
        if (!m_effectSuspended)
            return;
        m_effectFilter = m_suspendedEffect;
        m_suspendedEffect = IMA_Filters::eNoEffect;
        m_effectSuspended = false;
    }
}

// During a suspension m_effectFilter reads eNoEffect, so code that needs the user's choice, as the
// import does, must ask here.
IMA_Filters::t_EffectFilter IA_PreviewWidget::chosenEffect() const
{
    return m_effectSuspended ? m_suspendedEffect : m_effectFilter;
}

void IA_PreviewWidget::setChromaKeyColor(const QColor& colour)
{
    m_keyColor = colour;
    filterChanged();
}

// Stored as given, with no check against m_maximum. applyFilters cuts both to whole numbers, so
// 5.9 keys as 5.
void IA_PreviewWidget::setMinimum(double minimum)
{
    m_minimum = minimum;
    filterChanged();
}

void IA_PreviewWidget::setMaximum(double maximum)
{
    m_maximum = maximum;
    filterChanged();
}

void IA_PreviewWidget::setMatte(bool matte)
{
    m_matte = matte;
    filterChanged();
}

void IA_PreviewWidget::setLumaCorrection(bool on)
{
    m_lumaCorrection = on;
    filterChanged();
}

void IA_PreviewWidget::setBackground(bool hide)
{
    m_hideBackground = hide;
    filterChanged();
}

void IA_PreviewWidget::setShowOnionSkin(bool show)
{
    m_showOnionSkin = show;
    filterChanged();
}

void IA_PreviewWidget::setOnionSkinAspectRatio(t_aspectRatio mode) { m_aspectMode = mode; }

void IA_PreviewWidget::setBlend(double amount)
{
    m_blend = amount;
    filterChanged();
}

void IA_PreviewWidget::setEyeDropperMode(bool on)
{
    if (m_eyeDropper == on)
        return;
    m_eyeDropper = on;
    filterChanged();
}

// A flag, not a count: one captureEnd ends however many captureBegin calls came before. It holds
// back setImage only; filter changes still repaint.
void IA_PreviewWidget::captureBegin() { m_capturing = true; }

void IA_PreviewWidget::captureEnd() { m_capturing = false; }

// Does no filtering itself. Qt merges pending update() calls, so several setters in a row normally
// cost one rebuild.
void IA_PreviewWidget::filterChanged()
{
    m_displayPixmap = QPixmap();
    m_stale = true;
    repaintDisplay();
}

void IA_PreviewWidget::repaintDisplay()
{
    // After the empty (grey) picture the whole widget changes, not just the
    // picture's rectangle.
    if (m_paintedEmpty || !m_displaySize.isValid() || m_displaySize.isEmpty())
        update();
    else
        update(QRect(m_displayPos, m_displaySize));
}

void IA_PreviewWidget::setImage(QImage frame)
{
    if (m_capturing)
        return;
    if (QWidget* popup = QApplication::activePopupWidget(); popup && popup->windowType() == Qt::Popup)
        return;
    m_frame = frame;
    // The old picture must go before the geometry is recalculated, or its proportions could be
    // used for the new frame.
    m_displayImage = QImage();
    m_displayPixmap = QPixmap();
    if (m_frame.size() != m_lastFrameSize) {
        recalculateDisplayCoordAndSize();
        m_lastFrameSize = m_frame.size();
    }
    m_stale = true;
    repaintDisplay();
}

void IA_PreviewWidget::setBackgroundImage(QImage image)
{
    m_reference = image;
    if (!image.isNull() && image.size() != m_lastReferenceSize) {
        recalculateDisplayCoordAndSize();
        m_lastReferenceSize = image.size();
    }
    m_stale = true;
    repaintDisplay();
}

void IA_PreviewWidget::setMessage(QString text, bool clearImage)
{
    // Text and picture are handled apart: repeating the same text repaints nothing, yet clearImage
    // still works.
    if (text != m_message) {
        m_message = text;
        update();
    }
    if (clearImage && !m_frame.isNull()) {
        m_frame = QImage();
        m_displayImage = QImage();
        m_displayPixmap = QPixmap();
        m_stale = true;
        update();
    }
}

void IA_PreviewWidget::setMessage(QString text) { setMessage(text, false); }

void IA_PreviewWidget::ClearPreview(const QImage& image)
{
    m_displayPos = QPoint(0, 0);
    // Forgetting the last size makes the next non-empty frame recalculate the geometry, even if it
    // is as large as the one before; until then the picture area is the whole widget.
    m_lastFrameSize = QSize(0, 0);
    m_displaySize = size();
    m_frame = image;
    m_displayImage = QImage();
    m_displayPixmap = QPixmap();
    m_stale = true;
    repaintDisplay();
}

QImage IA_PreviewWidget::FilterCapturedImage(const QImage& image) { return applyFilters(image, false); }

QImage IA_PreviewWidget::applyFilters(const QImage& frame, bool forDisplay)
{
    if (frame.isNull())
        return QImage();
    if (!forDisplay) {
        // The import: keyed at full size, never scaled, adjusted or blended.
        if (!IsKeying(m_colorSpace))
            return frame;
        QImage keyed;
        // The matte view is off and the background hidden whatever the display settings are, and
        // no checkerboard is passed.
        IMA_Filters::filterKeying(m_colorSpace, m_keyColor, int(m_minimum), int(m_maximum), chosenEffect(),
                                  m_intensity, false, true, frame, keyed, QImage(), m_lumaCorrection, nullptr);
        return keyed;
    }

    // Before the first layout the picture has no size yet; the widget's own stands in.
    const QSize display = m_displaySize.isEmpty() ? size() : m_displaySize;
    QImage result;
    if (m_eyeDropper) {
        result = frame.scaled(display, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else {
        QImage input = frame;
        // With a display size of 480 x 360, a 640 x 480 frame is reduced first and then filtered;
        // a 320 x 240 one is filtered as it is and enlarged afterwards. At equal width neither
        // scaling happens.
        const bool scaledDown = frame.width() > display.width();
        if (scaledDown)
            input = frame.scaled(display, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (m_displayMode == eDisplayKeying)
            IMA_Filters::filterKeying(m_colorSpace, m_keyColor, int(m_minimum), int(m_maximum), m_effectFilter,
                                      m_intensity, m_matte, m_hideBackground, input, result, m_checkerboard,
                                      m_lumaCorrection, nullptr);
        else
            IMA_Filters::filterColor(m_colorThreshold, m_colorGamma, input, result, &m_checkerboard);
        if (!scaledDown && input.width() < display.width() && !result.isNull())
            result = result.scaled(display, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (m_showOnionSkin && !m_reference.isNull() && !result.isNull()) {
            const Qt::AspectRatioMode scaling = m_aspectMode == eIgnoreAspectRatio ? Qt::IgnoreAspectRatio
                                                : m_aspectMode == eKeepAspectRatioByExpanding
                                                    ? Qt::KeepAspectRatioByExpanding
                                                    : Qt::KeepAspectRatio;
            // For a 400 x 300 picture, a 256 x 256 reference becomes 300 x 300 when keeping its
            // proportions, 400 x 400 when expanding and 400 x 300 when ignoring them.
            const QImage reference =
                m_reference.scaled(result.width(), result.height(), scaling, Qt::SmoothTransformation);
            result = IMA_Filters::blend(m_blend, Blendable(result), Blendable(reference), QColor(Qt::white));
        }
    }
    emit RemoveQueuedCaptureEvent();
    return result;
}

void IA_PreviewWidget::recalculatePixmap()
{
    // The early exits leave m_stale set, so the next paint tries again.
    if (m_frame.isNull()) {
        m_displayPixmap = QPixmap();
        return;
    }
    if (!m_frame.size().isEmpty() && m_checkerboard.size() != m_frame.size())
        m_checkerboard = IMA_Filters::CreateDamier(m_frame.width(), m_frame.height());
    m_displayImage = applyFilters(m_frame, true);
    if (m_displayImage.isNull()) {
        m_displayPixmap = QPixmap();
        return;
    }
    m_displayPixmap = QPixmap::fromImage(m_displayImage);
    m_stale = false;
}

// Fits the picture into the widget and centres it. A 640 x 480 frame in a 480 x 300 widget gives
// 400 x 300 at (40, 0).
void IA_PreviewWidget::recalculateDisplayCoordAndSize()
{
    const int w = width(), h = height();
    if (m_stale || m_displayImage.isNull())
        recalculatePixmap();
    if (m_displayImage.width() > 0 && m_displayImage.height() > 0)
        m_displaySize = m_displayImage.size().scaled(w, h, Qt::KeepAspectRatio);
    else
        m_displaySize = QSize(w, h);
    m_displayPos = QPoint((w - m_displaySize.width()) / 2, (h - m_displaySize.height()) / 2);
    m_displayPixmap = QPixmap();
    // The picture just measured may have been scaled for the previous display size; it served for
    // its proportions only, so the next paint must filter again at the new size.
    m_stale = true;
    update();
}

void IA_PreviewWidget::paintEvent(QPaintEvent*)
{
    if (m_stale || m_displayPixmap.isNull()) {
        recalculatePixmap();
        // Receivers get a pointer to the widget's own pixmap, which later changes empty or
        // replace. It is null when there is no picture.
        if (m_eyeDropper)
            emit ImageChanged(&m_displayPixmap, m_displayPos, m_displaySize);
    }
    QPainter painter(this);
    if (m_displayPixmap.isNull()) {
        m_paintedEmpty = true;
        painter.fillRect(rect(), QColor(128, 128, 128));
        if (!m_message.isEmpty()) {
            painter.setPen(QColor(10, 10, 10));
            const int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextShowMnemonic;
            const QRect bounds = painter.boundingRect(rect(), flags, m_message);
            painter.drawText(bounds, flags, m_message);
        }
        return;
    }
    m_paintedEmpty = false;
    // The widget is declared opaque, so the margins must be filled here; the white also shows
    // through transparent pixels.
    painter.fillRect(rect(), Qt::white);
    painter.drawPixmap(m_displayPos, m_displayPixmap);
}

void IA_PreviewWidget::resizeEvent(QResizeEvent*)
{
    recalculateDisplayCoordAndSize();
    filterChanged();
}
