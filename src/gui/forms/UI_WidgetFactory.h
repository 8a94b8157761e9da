#pragma once
// The form loader. Beyond the toolkit's classes it builds the program's own
// widgets by class name: those of this library, and those of higher
// libraries, which register a constructor here when they load (a
// registration also replaces the own line edit, spin box and combo box built
// for "QLineEdit", "QSpinBox", "GUT_SpinBox" and "TUComboBox"). After
// loading, the widget kit's elements are polished and the actions they use
// validated at idle time until their widget dies.

#include <QString>
#include <QUiLoader>

#include <functional>

class UI_WidgetFactory : public QUiLoader {
    Q_OBJECT
public:
    // parent and the object name from the form.
    using Constructor = std::function<QWidget*(QWidget* parent, const QString& name)>;

    UI_WidgetFactory();
    ~UI_WidgetFactory() override;

    QWidget* createWidget(const QString& className, QWidget* parent = nullptr, const QString& name = QString()) override;
    // Null when the form cannot be read.
    QWidget* load(QIODevice* device, QWidget* parent = nullptr);
    void AddWidgetFactory() {}

    // Replaces what was registered under className; an empty constructor removes it.
    static void RegisterClass(const QString& className, Constructor constructor);
    static bool IsRegistered(const QString& className);

    // Class names asked for during this factory's loads that nothing could build.
    const QStringList& UnknownClasses() const { return m_unknown; }

private:
    QStringList m_unknown;
};
