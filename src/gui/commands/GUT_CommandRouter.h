#pragma once
// Commands are slots found by name at run time. An item names a slot
// signature ("1" followed by the signature as the meta-object writes it) and,
// optionally, a target registered by object name; otherwise the receiver is
// the first object along the command chain: the focus widget, its delegate,
// its parents, the active document, the application.

#include "gui/commands/GUT_CmdUI.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <set>
#include <string>

// Names a receiver: a registered object name ("qApp" is the application), or
// an empty name for the command chain. The resolved object is cached until
// that object is unregistered or destroyed.
class GUT_ActionTarget {
public:
    GUT_ActionTarget();
    explicit GUT_ActionTarget(const char* name);
    explicit GUT_ActionTarget(QObject* object);
    GUT_ActionTarget(const GUT_ActionTarget& other);
    GUT_ActionTarget& operator=(const GUT_ActionTarget& other);
    ~GUT_ActionTarget();

    QObject* GetObject() const { return m_object; }
    const QByteArray& GetName() const { return m_name; }

private:
    friend class GUT_ActionTargetList;
    QObject* m_object = nullptr;
    QByteArray m_name;
};

class GUT_ActionTargetList : public QObject {
    Q_OBJECT
public:
    static GUT_ActionTargetList* GetInstance();

    // Maps the object's name to it, replacing what was registered under that
    // name; the entry goes when the object is destroyed.
    void RegisterTarget(QObject* object);
    // Removes the entry under the object's name and clears every cache of it.
    void UnregisterTarget(QObject* object);
    // Whether the object's name is registered, whatever object it maps to.
    bool IsRegistred(QObject* object) const;
    bool ResolveTarget(GUT_ActionTarget& target) const;

public slots:
    void TargetDestroyed(QObject* object);

private:
    friend class GUT_ActionTarget;
    GUT_ActionTargetList() = default;
    void unregister(QObject* object, const QByteArray& name);

    QHash<QByteArray, QObject*> m_targets;
    std::set<GUT_ActionTarget*> m_live;
    // Names of registered objects as they were at registration: a destroyed
    // object can no longer tell its name.
    QHash<QObject*, QByteArray> m_names;
};

// The static router.
class GUT_NullTarget {
public:
    static void SetActiveDocument(QObject* document);
    static QObject* GetActiveDocument();
    // Makes the focus tracker (once).
    static void Init();
    // The widget the commands go to, as recorded by the focus tracker.
    static QObject* GetFocusWidget();

    static bool RespondsToSlot(const QObject* object, const char* signature);
    // The three invokers throw std::invalid_argument when the toolkit
    // refuses the call.
    static void PerformSlot(QObject* object, const char* signature);
    static void PerformSlotWithArg(QObject* object, const char* signature, void* argument);
    static void PerformSlotWithArg(QObject* object, const char* signature, bool argument);

    static void ValidateAction(QObject* target, const std::string& slot, const std::string& updateSlot,
                               GUT_CmdUI& record);
    static void PerformAction(QObject* target, const std::string& slot);

    static std::string GenerateUpdateSlotName(const std::string& slot);
};

// The focus tracker: an application event filter that records the widget
// with the keyboard focus, leaving menus and popups out.
class FocusSniffer : public QObject {
    Q_OBJECT
public:
    explicit FocusSniffer(QObject* parent);
    QObject* GetFocusWidget() const { return m_focus; }

public slots:
    void focusWidgetDestroyed(QObject* object);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void record(QObject* widget);
    void clear();
    QObject* m_focus = nullptr;
};
