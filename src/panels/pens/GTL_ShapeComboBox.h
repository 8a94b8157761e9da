#pragma once
// The brush-tip shape picker of the pen-style editor: a small square box
// that paints a sample of the current pen and drops down a grid of the tip
// shapes the brush renderer knows, one sample each, in the order of their
// values, so that a sample's row in the grid is its shape value.

#include "vector/graphics/CPenStyle.h"

#include <QComboBox>
#include <QListWidget>
#include <QWidget>

// The grid the box drops down: samples flow left to right and wrap.
class PenShapeListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit PenShapeListWidget(QWidget* parent);

protected:
    // The list view's options with the decoration shown as selected too.
    void initViewItemOption(QStyleOptionViewItem* option) const override;
};

// One tip shape drawn at full size without taper.
class GTL_BrushShapePreview : public QWidget {
    Q_OBJECT
public:
    GTL_BrushShapePreview(CPenStyle::PenStyleEnum shape, QWidget* parent);
    CPenStyle::PenStyleEnum Shape() const { return m_shape; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CPenStyle::PenStyleEnum m_shape;
};

class GTL_ShapeComboBox : public QComboBox {
    Q_OBJECT
public:
    // Preview side and spacing of the grid.
    static constexpr int kPreviewSide = 25;
    static constexpr int kSpacing = 0;

    GTL_ShapeComboBox(QWidget* parent, const char* name);

    // Line-style mode shows the pen without taper and its default tip, and
    // disables the box.
    void setLinStyleMode(bool on);
    bool linStyleMode() const { return m_lineStyleMode; }
    PenShapeListWidget* ShapeList() const { return m_list; }

    // The grid's size for a number of shapes: two rows of whole pairs.
    static QSize GridSize(int shapes);

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fitPopupFrame();

    PenShapeListWidget* m_list = nullptr;
    bool m_lineStyleMode = false;
};
