#include "gui/commands/GUT_CommandRouter.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QWidget>

#include <stdexcept>

namespace {

QObject* s_activeDocument = nullptr;
FocusSniffer* s_sniffer = nullptr;

const char* const kDelegateSlot = "1GetDelegate(QObject**)";

// Walks the receivers of a command: an explicit target alone, or the chain
// from the focus widget (else the active document, else the application).
class ChainOfCommandIterator {
public:
    explicit ChainOfCommandIterator(QObject* target)
    {
        if (target) {
            m_current = target;
            m_explicit = true;
        } else if (QObject* focus = GUT_NullTarget::GetFocusWidget()) {
            m_current = focus;
        } else if (s_activeDocument) {
            m_current = s_activeDocument;
        } else {
            m_current = qApp;
        }
        findDelegate();
    }

    // The first candidate: the starting object.
    QObject* Begin() { return m_current; }

    // The next candidate, null at the end: after an object comes its
    // delegate (never asked for a delegate of its own), then the next object.
    QObject* Step()
    {
        if (!m_current)
            return nullptr;
        if (m_delegate) {
            QObject* delegate = m_delegate;
            m_delegate = nullptr;
            return delegate;
        }
        advance();
        return m_current;
    }

private:
    void findDelegate()
    {
        m_delegate = nullptr;
        if (!m_current || !GUT_NullTarget::RespondsToSlot(m_current, kDelegateSlot))
            return;
        QObject* delegate = nullptr;
        GUT_NullTarget::PerformSlotWithArg(m_current, kDelegateSlot, static_cast<void*>(&delegate));
        m_delegate = delegate;
    }

    void advance()
    {
        QObject* app = qApp;
        if (m_explicit || m_current == app)
            m_current = nullptr;
        else if (m_current == s_activeDocument)
            m_current = app;
        else if (QObject* parent = m_current->parent())
            m_current = parent;
        else
            m_current = s_activeDocument ? s_activeDocument : app;
        findDelegate();
    }

    QObject* m_current = nullptr;
    QObject* m_delegate = nullptr;
    bool m_explicit = false;
};

// The first candidate along the walk from target that has the slot.
QObject* FindReceiver(QObject* target, const char* slot)
{
    ChainOfCommandIterator it(target);
    for (QObject* candidate = it.Begin(); candidate; candidate = it.Step())
        if (GUT_NullTarget::RespondsToSlot(candidate, slot))
            return candidate;
    return nullptr;
}

QByteArray MethodName(const char* signature)
{
    QByteArray s(signature + 1);
    const int paren = s.indexOf('(');
    return paren < 0 ? s : s.left(paren);
}

QByteArray ArgumentType(const char* signature)
{
    const QByteArray s(signature);
    const int open = s.indexOf('(');
    const int close = s.lastIndexOf(')');
    if (open < 0 || close < open)
        return {};
    return s.mid(open + 1, close - open - 1);
}

[[noreturn]] void Refused(const QObject* object, const QByteArray& method)
{
    throw std::invalid_argument(std::string(object->metaObject()->className()) + "::" + method.toStdString() +
                                " slot not reconized");
}

} // namespace

// ---- GUT_ActionTarget ----

GUT_ActionTarget::GUT_ActionTarget() { GUT_ActionTargetList::GetInstance()->m_live.insert(this); }

GUT_ActionTarget::GUT_ActionTarget(const char* name) : m_name(name ? name : "")
{
    GUT_ActionTargetList::GetInstance()->m_live.insert(this);
}

GUT_ActionTarget::GUT_ActionTarget(QObject* object)
    : m_object(object), m_name(object ? object->objectName().toUtf8() : QByteArray())
{
    GUT_ActionTargetList::GetInstance()->m_live.insert(this);
}

GUT_ActionTarget::GUT_ActionTarget(const GUT_ActionTarget& other) : m_object(other.m_object), m_name(other.m_name)
{
    GUT_ActionTargetList::GetInstance()->m_live.insert(this);
}

GUT_ActionTarget& GUT_ActionTarget::operator=(const GUT_ActionTarget& other)
{
    m_object = other.m_object;
    m_name = other.m_name;
    return *this;
}

GUT_ActionTarget::~GUT_ActionTarget() { GUT_ActionTargetList::GetInstance()->m_live.erase(this); }

// ---- GUT_ActionTargetList ----

GUT_ActionTargetList* GUT_ActionTargetList::GetInstance()
{
    // Never destroyed: targets held by static objects may outlive any order.
    static GUT_ActionTargetList* instance = new GUT_ActionTargetList;
    return instance;
}

void GUT_ActionTargetList::RegisterTarget(QObject* object)
{
    if (!object)
        return;
    const QByteArray name = object->objectName().toUtf8();
    m_targets.insert(name, object);
    m_names.insert(object, name);
    connect(object, &QObject::destroyed, this, &GUT_ActionTargetList::TargetDestroyed, Qt::UniqueConnection);
}

void GUT_ActionTargetList::UnregisterTarget(QObject* object)
{
    if (!object)
        return;
    unregister(object, object->objectName().toUtf8());
}

void GUT_ActionTargetList::unregister(QObject* object, const QByteArray& name)
{
    m_targets.remove(name);
    m_names.remove(object);
    for (GUT_ActionTarget* target : m_live)
        if (target->m_object == object)
            target->m_object = nullptr;
}

bool GUT_ActionTargetList::IsRegistred(QObject* object) const
{
    return object && m_targets.contains(object->objectName().toUtf8());
}

bool GUT_ActionTargetList::ResolveTarget(GUT_ActionTarget& target) const
{
    if (target.m_object || target.m_name.isEmpty())
        return true;
    QObject* object = nullptr;
    if (target.m_name == "qApp")
        object = qApp;
    else
        object = m_targets.value(target.m_name, nullptr);
    if (!object)
        return false;
    target.m_object = object;
    return true;
}

void GUT_ActionTargetList::TargetDestroyed(QObject* object)
{
    // The object is half destroyed: its name is the one it registered with.
    unregister(object, m_names.value(object, object->objectName().toUtf8()));
    // An entry left under an earlier name must not outlive it either.
    m_targets.removeIf([object](const auto& entry) { return entry.value() == object; });
}

// ---- GUT_NullTarget ----

void GUT_NullTarget::SetActiveDocument(QObject* document) { s_activeDocument = document; }

QObject* GUT_NullTarget::GetActiveDocument() { return s_activeDocument; }

void GUT_NullTarget::Init()
{
    if (!s_sniffer && qApp)
        s_sniffer = new FocusSniffer(qApp);
}

QObject* GUT_NullTarget::GetFocusWidget() { return s_sniffer ? s_sniffer->GetFocusWidget() : nullptr; }

bool GUT_NullTarget::RespondsToSlot(const QObject* object, const char* signature)
{
    if (!object || !signature || signature[0] != '1')
        return false;
    const QMetaObject* meta = object->metaObject();
    const char* text = signature + 1;
    // Every pass asks this for every item at every step of the chain; the
    // answer per class and signature never changes, so it is kept.
    static QHash<const QMetaObject*, QHash<QByteArray, bool>> known;
    QHash<QByteArray, bool>& answers = known[meta];
    const QByteArray key = QByteArray::fromRawData(text, qsizetype(qstrlen(text)));
    auto found = answers.constFind(key);
    if (found != answers.cend())
        return found.value();
    // indexOfSlot finds any spelling of the same slot; the text must still
    // match the declaration exactly.
    const int index = meta->indexOfSlot(text);
    const bool responds = index >= 0 && meta->method(index).methodSignature() == text;
    answers.insert(QByteArray(text), responds);
    return responds;
}

void GUT_NullTarget::PerformSlot(QObject* object, const char* signature)
{
    if (!object || !signature || !*signature)
        return;
    const QByteArray name = MethodName(signature);
    if (!QMetaObject::invokeMethod(object, name.constData(), Qt::AutoConnection)) {
        const QByteArray s(signature);
        const int paren = s.indexOf('(');
        Refused(object, paren < 0 ? s : s.left(paren));
    }
}

void GUT_NullTarget::PerformSlotWithArg(QObject* object, const char* signature, void* argument)
{
    if (!object || !signature || !*signature)
        return;
    const QByteArray name = MethodName(signature);
    const QByteArray type = ArgumentType(signature);
    if (!QMetaObject::invokeMethod(object, name.constData(), Qt::AutoConnection,
                                   QGenericArgument(type.constData(), &argument)))
        Refused(object, name);
}

void GUT_NullTarget::PerformSlotWithArg(QObject* object, const char* signature, bool argument)
{
    if (!object || !signature || !*signature)
        return;
    const QByteArray name = MethodName(signature);
    if (!QMetaObject::invokeMethod(object, name.constData(), Qt::AutoConnection, Q_ARG(bool, argument)))
        Refused(object, QByteArray(signature + 1));
}

void GUT_NullTarget::ValidateAction(QObject* target, const std::string& slot, const std::string& updateSlot,
                                    GUT_CmdUI& record)
{
    QObject* receiver = FindReceiver(target, slot.c_str());
    if (!receiver)
        return;
    record.SetEnabled(true);
    if (RespondsToSlot(receiver, updateSlot.c_str()))
        PerformSlotWithArg(receiver, updateSlot.c_str(), static_cast<void*>(&record));
}

void GUT_NullTarget::PerformAction(QObject* target, const std::string& slot)
{
    if (QObject* receiver = FindReceiver(target, slot.c_str()))
        PerformSlot(receiver, slot.c_str());
}

std::string GUT_NullTarget::GenerateUpdateSlotName(const std::string& slot)
{
    if (slot.empty())
        return {};
    std::string s = slot;
    s.insert(s.size() - 1, "GUT_CmdUI*");
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    const bool onOrDo = slot.size() > 4 &&
                        ((lower(slot[1]) == 'o' && lower(slot[2]) == 'n') ||
                         (lower(slot[1]) == 'd' && lower(slot[2]) == 'o')) &&
                        !(slot[3] >= 'a' && slot[3] <= 'z');
    if (onOrDo) {
        s.insert(3, "Update");
    } else if (!(s[1] >= 'A' && s[1] <= 'Z')) {
        if (s[1] >= 'a' && s[1] <= 'z')
            s[1] = char(s[1] - 'a' + 'A');
        s.insert(1, "update");
    } else {
        s.insert(1, "Update");
    }
    return s;
}

// ---- FocusSniffer ----

FocusSniffer::FocusSniffer(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

void FocusSniffer::record(QObject* widget)
{
    if (m_focus)
        disconnect(m_focus, &QObject::destroyed, this, &FocusSniffer::focusWidgetDestroyed);
    m_focus = widget;
    if (m_focus)
        connect(m_focus, &QObject::destroyed, this, &FocusSniffer::focusWidgetDestroyed);
}

void FocusSniffer::clear() { record(nullptr); }

void FocusSniffer::focusWidgetDestroyed(QObject*) { m_focus = nullptr; }

bool FocusSniffer::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::FocusIn && type != QEvent::FocusOut && type != QEvent::Hide)
        return false;
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (type == QEvent::FocusIn) {
        auto* focus = static_cast<QFocusEvent*>(event);
        if (focus->reason() == Qt::PopupFocusReason || qobject_cast<QMenuBar*>(widget) ||
            qobject_cast<QMenu*>(widget) || widget == m_focus)
            return false;
        if (widget->isHidden())
            clear();
        else if (widget->isVisible())
            record(widget);
        return false;
    }
    if (type == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
        return false;
    if (widget == m_focus)
        clear();
    return false;
}
