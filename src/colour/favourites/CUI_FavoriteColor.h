#pragma once
// One favourite-colour pot: a button showing a masked colour under a frame
// image (another frame while selected). It shrinks a little while hovered
// and a little more while pressed. Its colour position is where the colour
// lies in the spectrum ((-1, -1) when it does not).

#include "colour/favourites/CUI_ColorPreviewBase.h"
#include "core/geometry/UT_Rect.h"
#include "document/colour/CUI_PaletteCommands.h"

#include <QAbstractButton>

class CUI_FavoriteColor : public QAbstractButton, public CUI_ColorPreviewBase, public CM_FavoriteColorBase {
    Q_OBJECT
public:
    CUI_FavoriteColor(QWidget* parent, const char* name);

    // CM_FavoriteColorBase
    void InitColor(const CM_Rgba& color) override;
    CM_Rgba GetColor() const override;
    void SetColorPos(const UT_Point& position) override { m_colorPos = position; }
    UT_Point GetColorPos() const override { return m_colorPos; }
    // Clicks the pot.
    void Activated() override;

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void SetSelectedBackgroundImage(const QPixmap& image) { m_selectedBackground = image; }
    const QPixmap& SelectedBackgroundImage() const { return m_selectedBackground; }
    bool IsHovered() const { return m_hovered; }
    bool IsPressed() const { return m_pressed; }
    // 1.0, 0.95 hovered, 0.05 less again while pressed.
    double Scale() const;

    // CUI_ColorPreviewBase
    void Update() override;
    QSize Size() override { return size(); }

    QSize sizeHint() const override;

signals:
    void doubleclicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    UT_Point m_colorPos{-1, -1};
    bool m_selected = false;
    bool m_pressed = false;
    bool m_hovered = false;
    QPixmap m_selectedBackground;
};
