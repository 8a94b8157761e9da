#pragma once
// The widget kit's image style: frames, push buttons, tabs, scroll bars and
// sliders drawn from bitmap pieces in nine-slice fashion (corners at their
// natural size, edges stretched, a fill colour inside), plus free string and
// image attributes that builders and the style look up by name ("handle" is
// the slider handle, "offset" the inset of scroll-bar arrows).

#include <QColor>
#include <QCommonStyle>
#include <QMap>
#include <QPixmap>
#include <QString>

class DUV_Style : public QCommonStyle {
    Q_OBJECT
public:
    // Eleven image paths (a missing or unreadable file is a null piece), four
    // colour names (null = invalid colour) and the no-focus flag.
    DUV_Style(const QString& topLeft, const QString& top, const QString& topRight, const QString& left,
              const QString& right, const QString& bottomLeft, const QString& bottom,
              const QString& bottomRight, const QString& up, const QString& down, const QString& mask,
              const QString& fillColor, const QString& fillColorAlt, const QString& textColor,
              const QString& textColorAlt, bool noFocus);
    // A copy of a prototype, owning copies of its image attributes.
    explicit DUV_Style(const DUV_Style* prototype);
    ~DUV_Style() override;

    void addAttribute(const QString& name, const QString& value); // a null value removes it
    QString attribute(const QString& name, const QString& defaultValue = QString()) const;
    void addImageAttribute(const QString& name, QPixmap* image); // takes ownership; the first stays
    QPixmap* imageAttribute(const QString& name) const;

    int leftMargin() const;
    int topMargin() const;
    int margin() const;
    int minWidth(bool withSides) const;
    int minHeight(bool withTopBottom) const;
    QColor fillColor(bool alternate) const;
    QColor textColor(bool alternate) const;
    int offset() const;
    bool noFocus() const { return m_noFocus; }

    void drawFrame(QPainter* painter, const QRect& r, const QColor& fill) const;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

private:
    void drawScrollBar(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;
    void drawSlider(const QStyleOptionComplex* option, QPainter* painter) const;

    QPixmap m_topLeft, m_top, m_topRight, m_left, m_right, m_bottomLeft, m_bottom, m_bottomRight;
    QPixmap m_up, m_down;
    QPixmap m_mask;
    QColor m_fill, m_fillAlt;
    QColor m_text, m_textAlt;
    bool m_noFocus = false;
    QMap<QString, QString> m_attributes;
    QMap<QString, QPixmap*> m_images;
};
