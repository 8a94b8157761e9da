#pragma once
// The kit's image push buttons: a normal image, an image while checked and an
// image while the pointer is over the unchecked button; the vector variant
// draws the kit's bubbles drawing ("images/bubbles.svg" in the resource
// folder) over its whole face.

#include "gui/kit/DUV_BuilderFactory.h"

#include <QPixmap>
#include <QPushButton>

class QSvgRenderer;

class DUV_Button : public QPushButton {
    Q_OBJECT
public:
    DUV_Button(QWidget* parent, const QString& name, Qt::WindowFlags flags = {});

    QPixmap normalImage() const { return m_normal; }
    QPixmap activeImage() const { return m_active; }
    QPixmap overImage() const { return m_over; }
    void setNormalImage(const QPixmap& image) { m_normal = image; }
    void setActiveImage(const QPixmap& image) { m_active = image; }
    void setOverImage(const QPixmap& image) { m_over = image; }
    bool isHovered() const { return m_hovered; }

signals:
    void DoubleClicked();

public slots:
    virtual void toggled(bool on);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool m_hovered = false;
    QPixmap m_normal, m_active, m_over;
};

class DUV_SVGButton : public DUV_Button {
    Q_OBJECT
public:
    DUV_SVGButton(QWidget* parent, const QString& name, Qt::WindowFlags flags = {});
    QSvgRenderer* renderer() const { return m_renderer; }
    // The drawing's file: "images/bubbles.svg" in the resource folder.
    static QString DrawingPath();

public slots:
    void toggled(bool on) override;
    void poluteImage();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer* m_renderer;
};

class DUV_ButtonBuilder : public DUV_WidgetBuilder {
protected:
    QWidget* _build(const QDomNode& node, const QDomElement& element, QWidget* owner, QWidget* parent,
                    const QString& name, Qt::WindowFlags flags, DUV_Style* style) override;
};
