#pragma once
// The application's style: Fusion with four changes. Tool-bar icons are 32
// pixels; sub-menus are forgiving of a diagonal pointer path; the brush-shape
// combo box drops its list as a list; the docking tab bars draw their labels
// left-aligned and their base tiled from "MacTabBarBG.png".
//
// Widgets of the docking layer and of higher libraries are recognised by class
// name ("GUT_MainWindowTabBar", "GTL_ShapeComboBox"), so this library needs
// none of them.

#include <QProxyStyle>

class UI_VorlZaskStyle : public QProxyStyle {
    Q_OBJECT
public:
    UI_VorlZaskStyle();

    QRect itemPixmapRect(const QRect& rect, int alignment, const QPixmap& pixmap) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

    // The size hint of a default check box, measured once per run on first
    // use, for items that draw check boxes themselves.
    static QSize CheckBoxSizeHint();

private:
    void DrawDockTabLabel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
};
