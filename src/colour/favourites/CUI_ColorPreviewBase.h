#pragma once
// The masked-colour swatch shared by the favourite-colour pots and the
// spectrum sampler's floating preview: a colour painted inside a mask, the
// size of a background image that the widget draws over it.

#include <QBitmap>
#include <QColor>
#include <QPixmap>
#include <QSize>

class CUI_ColorPreviewBase {
public:
    CUI_ColorPreviewBase() = default;
    virtual ~CUI_ColorPreviewBase();
    CUI_ColorPreviewBase(const CUI_ColorPreviewBase&) = delete;
    CUI_ColorPreviewBase& operator=(const CUI_ColorPreviewBase&) = delete;

    // Supplied by the widget: takes the background image's size and repaints.
    virtual void Update() = 0;
    virtual QSize Size() = 0;

    void SetBackgroundImage(const QPixmap& image);
    // Repaints the stored colour inside the new mask.
    void SetColorMask(const QBitmap& mask);
    // Stores the colour and composes it inside the mask (an invalid colour
    // shows as opaque black).
    void SetColor(const QColor& colour);

    const QColor& Color() const { return m_color; }
    const QPixmap& BackgroundImage() const { return m_background; }
    const QBitmap& ColorMask() const { return m_mask; }
    const QPixmap& ComposedColor() const { return m_composed; }

protected:
    QColor m_color;
    QPixmap m_background;
    QBitmap m_mask;
    QPixmap m_composed;
};
