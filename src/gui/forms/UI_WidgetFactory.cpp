/*
 * Builds the widgets of a form by class name and then wires up what the widget kit left to do. The
 * toolkit's loader calls createWidget for the widgets it meets, which asks the registered
 * constructors, then the built-in table, then the toolkit. load afterwards polishes the kit's
 * elements, collects the actions that polishing marked as used, and connects them to idle-time
 * validation. The registration table is shared by all factories, while the list of unknown classes
 * belongs to one factory.
 */
#include "gui/forms/UI_WidgetFactory.h"

#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_Validators.h"
#include "gui/fields/GUT_LineEdit.h"
#include "gui/fields/GUT_SpinBox.h"
#include "gui/fields/TUComboBox.h"
#include "gui/forms/UI_ColorLabel.h"
#include "gui/kit/DUV_BuilderFactory.h"
#include "gui/kit/DUV_InterativeAnimatedElement.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "gui/widgets/UI_DragListBox.h"
#include "gui/widgets/UI_HotKeyButton.h"
#include "gui/widgets/UI_OKCancelButtons.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QListWidget>
#include <QStackedWidget>
#include <QTextEdit>

#include <map>

namespace {

// The table is made at the first call, so a library may register from its own static initialisers,
// whatever order those run in.
std::map<QString, UI_WidgetFactory::Constructor>& Registered()
{
    static std::map<QString, UI_WidgetFactory::Constructor> table;
    return table;
}

QByteArray Name8(const QString& name) { return name.toUtf8(); }

// The classes of this library, and the old compatibility classes as their
// present counterparts.
QWidget* BuildOwn(const QString& cls, QWidget* parent, const QString& name)
{
    // Holds the bytes that the constData() pointers below refer to, so it has to live through the
    // whole function.
    const QByteArray n = Name8(name);
    if (cls == "UI_OKCancelButtons")
        return new UI_OKCancelButtons(parent, n.constData());
    if (cls == "UI_ColorLabel")
        return new UI_ColorLabel(parent, n.constData());
    if (cls == "UI_DragListBox")
        return new UI_DragListBox(parent, n.constData());
    if (cls == "UI_HotKeyButton")
        return new UI_HotKeyButton(parent, n.constData());
    if (cls == "DUV_InterativeAnimatedElement")
        return new DUV_InterativeAnimatedElement(parent, n.constData());
    // Every line edit and spin box of a form keeps Return inside its panel.
    if (cls == "QLineEdit" || cls == "GUT_LineEdit")
        return new GUT_LineEdit(parent, name);
    if (cls == "QSpinBox" || cls == "GUT_SpinBox")
        return new GUT_SpinBox(parent, name);
    if (cls == "TUComboBox")
        return new TUComboBox(parent, n.constData());
    QWidget* w = nullptr;
    // The visible box and the logical group are two objects here. For a form name "mode" the box
    // is "mode" and the group, its child, "mode_group", so each can be found by name.
    if (cls == "Q3ButtonGroup") {
        auto* box = new QGroupBox(parent);
        auto* group = new QButtonGroup(box);
        group->setObjectName(name + "_group");
        w = box;
    } else if (cls == "Q3GroupBox") {
        w = new QGroupBox(parent);
    } else if (cls == "Q3Frame") {
        w = new QFrame(parent);
    } else if (cls == "Q3TextEdit") {
        w = new QTextEdit(parent);
    } else if (cls == "Q3ListBox") {
        w = new QListWidget(parent);
    } else if (cls == "Q3WidgetStack") {
        w = new QStackedWidget(parent);
    }
    if (w != nullptr)
        w->setObjectName(name);
    return w;
}

// The toolkit's loader loads every designer plug-in it finds beside the
// other plug-ins when it is made (Qt Quick's widget plug-in brings up Qt
// Quick and QML); our forms use none of them. The plug-in folders are hidden
// while the loader is made and given back right after, in the constructor.
QStringList s_libraryPaths;
// Counts the constructions under way. If a second one starts inside the first, the count goes 1,
// 2, 1, 0: the paths are saved at the first step and given back at the last.
int s_hidden = 0;

QObject* HideDesignerPlugins()
{
    if (s_hidden++ == 0) {
        // Saved only when the count leaves 0; a nested call would save the list that is already
        // emptied.
        s_libraryPaths = QCoreApplication::libraryPaths();
        QCoreApplication::setLibraryPaths({});
    }
    // The null is the loader's parent: the call stands in the base class initialiser so that it
    // runs before the QUiLoader constructor.
    return nullptr;
}

void ShowDesignerPluginFolders()
{
    if (--s_hidden == 0)
        QCoreApplication::setLibraryPaths(s_libraryPaths);
}

} // namespace

UI_WidgetFactory::UI_WidgetFactory() : QUiLoader(HideDesignerPlugins())
{
    // The base is complete here, and with it the search for plug-ins, so the folders can come
    // back.
    ShowDesignerPluginFolders();
}
UI_WidgetFactory::~UI_WidgetFactory() = default;

void UI_WidgetFactory::RegisterClass(const QString& className, Constructor constructor)
{
    if (constructor)
        Registered()[className] = std::move(constructor);
    else
        Registered().erase(className);
}

bool UI_WidgetFactory::IsRegistered(const QString& className) { return Registered().count(className) != 0; }

QWidget* UI_WidgetFactory::createWidget(const QString& className, QWidget* parent, const QString& name)
{
    QWidget* w = nullptr;
    const auto it = Registered().find(className);
    // A registered constructor that returns null does not fall back to BuildOwn; the toolkit is
    // asked next.
    if (it != Registered().end())
        w = it->second(parent, name);
    else
        w = BuildOwn(className, parent, name);
    if (w != nullptr) {
        // A constructor may ignore the name it is given; later lookups by object name still need
        // it.
        if (w->objectName().isEmpty())
            w->setObjectName(name);
        return w;
    }
    w = QUiLoader::createWidget(className, parent, name);
    // Appended at each failure, so a class used twice in a form is listed twice.
    if (w == nullptr)
        m_unknown.append(className);
    return w;
}

QWidget* UI_WidgetFactory::load(QIODevice* device, QWidget* parent)
{
    QWidget* root = QUiLoader::load(device, parent);
    if (root == nullptr)
        return nullptr;
    // Drops uses left over from earlier building, so that the map read below holds those of this
    // form's polishing.
    DUV_BuilderFactory::clearActionUsed();
    for (DUV_InterativeAnimatedElement* e : root->findChildren<DUV_InterativeAnimatedElement*>())
        DUV_BuilderFactory::polishWidget(e, "animatedElement");
    // Matched by class name through the meta-object, so the class itself need not be known here.
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->inherits("CUI_FavoriteColor"))
            DUV_BuilderFactory::polishWidget(w, "favoriteColor");

    DUV_BuilderFactory::UsedActionMap used;
    DUV_BuilderFactory::getActionUsed(used);
    const UI_Accelerators* registry = UI_Accelerators::GetInstance();
    for (auto it = used.cbegin(); it != used.cend(); ++it) {
        // Only the name is taken from the kit's entry; the action comes from the accelerator
        // registry, and names it does not know are passed over.
        GUT_Action* action = registry != nullptr ? registry->GetAction(it.key()) : nullptr;
        if (action == nullptr)
            continue;
        GUT_IdleTimeValidator::GetInstance()->ConnectItem(action, SLOT(validateAction()));
        // The string form of connect finds toolbarDestroyed at run time; the action is told when
        // the widget using it goes away.
        if (QWidget* widget = it.value().second)
            connect(widget, SIGNAL(destroyed(QObject*)), action, SLOT(toolbarDestroyed(QObject*)));
    }
    return root;
}
