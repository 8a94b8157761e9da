/*
 * Builds tool buttons from XML elements and swaps their face on hover. The builder collects the
 * images into one icon and hands it to setIcons, which keeps it in m_saved; entering replaces the
 * visible icon, and leaving puts the saved one back.
 */
#include "gui/kit/DUV_ToolButton.h"

#include "gui/kit/DUV_Localizer.h"

#include <QAction>
#include <QObject>

DUV_ToolButton::DUV_ToolButton(QWidget* parent, const char* name, Qt::WindowFlags flags) : QToolButton(parent)
{
    setObjectName(QString::fromUtf8(name));
    if (flags)
        setWindowFlags(flags);
}

void DUV_ToolButton::setIcons(const QIcon& icon)
{
    m_saved = icon;
    setIcon(icon);
}

// Neither override passes the event on: the face is the icon's business here.
void DUV_ToolButton::enterEvent(QEnterEvent*)
{
    // The hover face is a new icon holding just the active-mode picture at the button's size. The
    // full icon survives in m_saved, so setting a face with setIcon alone would last only until
    // the pointer leaves.
    if (!isChecked())
        setIcon(QIcon(icon().pixmap(size(), QIcon::Active, QIcon::Off)));
}

void DUV_ToolButton::leaveEvent(QEvent*) { setIcon(m_saved); }

QWidget* DUV_ToolButtonBuilder::_build(const QDomNode&, const QDomElement& e, QWidget* owner, QWidget* parent,
                                       const QString& name, Qt::WindowFlags flags, DUV_Style* style)
{
    auto key = [](const char* s) { return QObject::tr(s); };
    DUV_Localizer* loc = DUV_Localizer::Instance();
    const QString actionName = e.attribute(key("action"));
    QAction* action = DUV_BuilderFactory::getAction(actionName);
    const QString text = loc->GetString(e.attribute(key("text")));
    const QString image = loc->GetResourcePath(e.attribute(key("image")));
    const int fixedWidth = e.attribute(key("fixedWidth")).toInt();
    const int fixedHeight = e.attribute(key("fixedHeight")).toInt();
    // With no text, image or action there is nothing to show, so no button is created. The test is
    // for null, so it depends on the localizer keeping null arguments null.
    if (text.isNull() && image.isNull() && !action)
        return nullptr;

    auto* button = new DUV_ToolButton(parent, name.toUtf8().constData(), flags);
    setCommonAttributes(button, e);
    setStyleAttributes(button, style);
    button->setAutoRepeat(e.attribute(key("autorepeat")) == key("true"));

    const bool hasImage = !image.isNull(), hasActive = e.hasAttribute(key("active")),
               hasOver = e.hasAttribute(key("over"));
    QIcon icon;
    if (hasImage)
        icon.addPixmap(QPixmap(image), QIcon::Normal, QIcon::Off);
    if (hasActive)
        icon.addPixmap(QPixmap(e.attribute(key("active"))), QIcon::Normal, QIcon::On);
    if (hasOver) {
        const QPixmap over(e.attribute(key("over")));
        icon.addPixmap(over, QIcon::Active, QIcon::Off);
        icon.addPixmap(over, QIcon::Active, QIcon::On);
    }
    button->setIcons(icon);

    if (action) {
        // setDefaultAction makes the button take over the action's icon, so images from the XML
        // are put into the action first. Without any, the action's icon is saved for the return
        // from hover.
        if (hasImage || hasActive || hasOver)
            action->setIcon(icon);
        else
            button->setIcons(action->icon());
        button->setDefaultAction(action);
        DUV_BuilderFactory::setActionUsed(actionName, button);
    }
    if (fixedWidth != 0)
        button->setFixedWidth(fixedWidth);
    if (fixedHeight != 0)
        button->setFixedHeight(fixedHeight);
    // This comes after the fixed sizes so that the icon fills the final button.
    button->setIconSize(button->size());
    // The leading 1 is the code that Qt's SLOT() macro puts before a signature: "save()" becomes
    // "1save()".
    if (e.hasAttribute(key("slot")) && owner)
        QObject::connect(button, SIGNAL(clicked()), owner,
                         QString("%1%2").arg(1).arg(e.attribute(key("slot"))).toLatin1().constData());
    return button;
}
