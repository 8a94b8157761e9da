#pragma once
// The kit's image tool button: it shows its icon's active-mode image while the
// pointer is over it (unless checked) and returns to its saved icon on leave.

#include "gui/kit/DUV_BuilderFactory.h"

#include <QIcon>
#include <QToolButton>

class DUV_ToolButton : public QToolButton {
    Q_OBJECT
public:
    DUV_ToolButton(QWidget* parent, const char* name, Qt::WindowFlags flags = {});
    // Saves the icon (the one shown after the pointer leaves) and shows it.
    void setIcons(const QIcon& icon);
    QIcon savedIcon() const { return m_saved; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QIcon m_saved;
};

class DUV_ToolButtonBuilder : public DUV_WidgetBuilder {
protected:
    QWidget* _build(const QDomNode& node, const QDomElement& element, QWidget* owner, QWidget* parent,
                    const QString& name, Qt::WindowFlags flags, DUV_Style* style) override;
};
