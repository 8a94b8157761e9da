#include "gui/kit/DUV_Button.h"

#include "core/platform/PL_Bundle.h"
#include "gui/kit/DUV_Localizer.h"

#include <QAction>
#include <QDir>
#include <QPainter>
#include <QSvgRenderer>

DUV_Button::DUV_Button(QWidget* parent, const QString& name, Qt::WindowFlags flags) : QPushButton(parent)
{
    setObjectName(name);
    if (flags)
        setWindowFlags(flags);
}

void DUV_Button::toggled(bool on)
{
    if (on && !m_active.isNull())
        setIcon(m_active);
    else if (m_hovered && !m_over.isNull())
        setIcon(m_over);
    else
        setIcon(m_normal);
}

void DUV_Button::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    if (!m_over.isNull() && !isChecked())
        setIcon(m_over);
    QPushButton::enterEvent(event);
}

void DUV_Button::leaveEvent(QEvent* event)
{
    m_hovered = false;
    if (!m_over.isNull() && !isChecked())
        setIcon(m_normal);
    QPushButton::leaveEvent(event);
}

void DUV_Button::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit DoubleClicked();
    QWidget::mouseDoubleClickEvent(event);
}

DUV_SVGButton::DUV_SVGButton(QWidget* parent, const QString& name, Qt::WindowFlags flags)
    : DUV_Button(parent, name, flags), m_renderer(new QSvgRenderer(DrawingPath(), this))
{
    connect(m_renderer, &QSvgRenderer::repaintNeeded, this, qOverload<>(&QWidget::update));
}

QString DUV_SVGButton::DrawingPath()
{
    // The resource folder, never the process's working folder.
    return QDir(QString::fromStdString(PL_Bundle::ResourceFolder())).absoluteFilePath("images/bubbles.svg");
}

void DUV_SVGButton::toggled(bool on) { DUV_Button::toggled(on); }

void DUV_SVGButton::poluteImage() { update(); }

void DUV_SVGButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setViewport(0, 0, width(), height());
    m_renderer->render(&painter);
    update(); // the drawing is animated: keep repainting
}

QWidget* DUV_ButtonBuilder::_build(const QDomNode&, const QDomElement& e, QWidget* owner, QWidget* parent,
                                   const QString& name, Qt::WindowFlags flags, DUV_Style* style)
{
    DUV_Localizer* loc = DUV_Localizer::Instance();
    const QString actionName = e.attribute("action");
    QAction* action = DUV_BuilderFactory::getAction(actionName);
    const QString text = loc->GetString(e.attribute("text"));
    const QString image = loc->GetResourcePath(e.attribute("image"));
    if (text.isNull() && image.isNull() && !action)
        return nullptr;

    DUV_Button* button = e.attribute("svg") == "1" ? new DUV_SVGButton(parent, name, flags)
                                                   : new DUV_Button(parent, name, flags);
    setCommonAttributes(button, e);
    setStyleAttributes(button, style);
    button->setCheckable(e.attribute("toggle") == "true" || (action && action->isCheckable()));
    button->setAutoRepeat(e.attribute("autorepeat") == "true");

    if (action) {
        DUV_BuilderFactory::setActionUsed(actionName, button);
        const QIcon icon = action->icon();
        button->setIcon(icon);
        if (!icon.isNull()) {
            const QPixmap normal = icon.pixmap(button->size(), QIcon::Normal, QIcon::Off);
            button->setIcon(normal);
            button->setIconSize(normal.size());
            button->setNormalImage(normal);
            button->setActiveImage(icon.pixmap(button->size(), QIcon::Active, QIcon::On));
        } else {
            button->setText(action->text().remove('&'));
        }
        QObject::connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
    }

    bool loaded = false;
    if (!image.isNull()) {
        const QPixmap pm(image);
        if (!pm.isNull()) {
            loaded = true;
            button->setNormalImage(pm);
            if (button->isCheckable() && e.hasAttribute("active")) {
                button->setActiveImage(QPixmap(e.attribute("active")));
                QObject::connect(button, &QAbstractButton::toggled, button, &DUV_Button::toggled);
            }
            if (e.hasAttribute("over"))
                button->setOverImage(QPixmap(e.attribute("over")));
            button->setIcon(pm);
            button->setIconSize(pm.size());
            button->setText(QString());
        }
    }
    if (!loaded && !text.isNull()) {
        setFontAttributes(button, e);
        button->setText(text);
    }
    if (e.hasAttribute("slot") && owner)
        QObject::connect(button, SIGNAL(clicked()), owner,
                         QString("%1%2").arg(1).arg(e.attribute("slot")).toLatin1().constData());
    return button;
}
