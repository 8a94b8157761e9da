#pragma once
// The widget kit's builders: each XML tag names a builder that makes a widget
// from the element's attributes, applies a named kit style and recurses into
// child elements. The registry keeps the builders by tag, the application's
// action map (so built buttons can trigger application actions) and a record
// of which action each built or polished widget uses.

#include <QButtonGroup>
#include <QDomElement>
#include <QDomNode>
#include <QFrame>
#include <QGroupBox>
#include <QListWidget>
#include <QMap>
#include <QPair>
#include <QString>

class QAbstractScrollArea;
class QAction;
class QWidget;
class DUV_Style;

class DUV_WidgetBuilder {
public:
    DUV_WidgetBuilder() = default;
    virtual ~DUV_WidgetBuilder();
    DUV_WidgetBuilder(const DUV_WidgetBuilder&) = delete;
    DUV_WidgetBuilder& operator=(const DUV_WidgetBuilder&) = delete;

    // Builds from an element: its "name" becomes the object name, its "style"
    // names the kit style. Null when the element describes no widget.
    virtual QWidget* build(const QDomNode& node, QWidget* owner, QWidget* parent);
    // Configures a widget made elsewhere (a form loader); the base does nothing.
    virtual void polish(QWidget* widget);

    // Background, size limits and tool tip.
    static void setCommonAttributes(QWidget* widget, const QDomElement& element);
    static void setFontAttributes(QWidget* widget, const QDomElement& element);
    // The widget takes the style (and owns it from then on).
    static void setStyleAttributes(QWidget* widget, DUV_Style* style);
    static void setScrollViewAttributes(QAbstractScrollArea* view, const QDomElement& element);

protected:
    virtual QWidget* _build(const QDomNode& node, const QDomElement& element, QWidget* owner, QWidget* parent,
                            const QString& name, Qt::WindowFlags flags, DUV_Style* style) = 0;
};

class DUV_BuilderFactory {
public:
    using ActionMap = QMap<QString, QAction*>;
    using UsedActionMap = QMap<QString, QPair<QAction*, QWidget*>>;

    static void registerBuilders();
    // An existing tag keeps its builder (the new one is deleted).
    static void registerBuilder(const QString& tag, DUV_WidgetBuilder* builder);
    static QWidget* getWidget(const QDomNode& node, QWidget* owner, QWidget* parent);
    static void polishWidget(QWidget* widget, const QString& tag);

    static void setActions(const ActionMap& actions);
    static QAction* getAction(const QString& name);
    static void setActionUsed(const QString& name, QWidget* widget);
    static void getActionUsed(UsedActionMap& used); // hands the record over and empties it
    static void clearActionUsed();

    static bool hasBuilders() { return !_builders.isEmpty(); }
    static DUV_WidgetBuilder* builder(const QString& tag) { return _builders.value(tag, nullptr); }

private:
    // Owned; freed only when the program ends.
    struct BuilderMap : QMap<QString, DUV_WidgetBuilder*> {
        ~BuilderMap();
    };
    static BuilderMap _builders;
    static ActionMap _actions;
    static UsedActionMap _usedActions;
};

// Containers made by the builders; they add nothing to their toolkit bases.
class DUV_QFrame : public QFrame {
    Q_OBJECT
public:
    DUV_QFrame(QWidget* parent, const QString& name, Qt::WindowFlags flags = {});
};

// A group box whose buttons form one (by default exclusive) button group.
class DUV_QButtonGroup : public QGroupBox {
    Q_OBJECT
public:
    DUV_QButtonGroup(QWidget* parent, const QString& name);
    QButtonGroup* group() const { return m_group; }
    // Adds the box's child buttons not yet in the group.
    void collectButtons();

private:
    QButtonGroup* m_group;
};

class DUV_QListBox : public QListWidget {
    Q_OBJECT
public:
    DUV_QListBox(QWidget* parent, const QString& name, Qt::WindowFlags flags = {});
};
