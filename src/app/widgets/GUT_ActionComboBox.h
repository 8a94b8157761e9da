#pragma once
// A combo box whose list holds ordinary choices and, under a separator,
// commands: each command row shows a GUT_Action's icon and text (without
// "&"), is validated every time the list opens and is performed when
// clicked. A command row can never become the box's value; a disabled one
// neither closes the list nor runs. Forms name the class
// "GUT_ActionComboBox".

#include "gui/fields/TUComboBox.h"

#include <QListWidget>

#include <list>

class GUT_Action;
class GUT_ActionComboBoxListView;
class SU_FileLabelWidget;

class GUT_ActionComboBoxItem : public QWidget {
    Q_OBJECT
public:
    enum elemType { kAction = 0, kSeparator = 1 };

    GUT_ActionComboBoxItem(QWidget* parent, elemType kind, const QString& text, GUT_Action* action);
    ~GUT_ActionComboBoxItem() override;
    void FinishCreate();

    elemType Kind() const { return m_kind; }
    GUT_Action* Action() const { return m_action; }
    SU_FileLabelWidget* Label() const { return m_label; }
    bool Hovered() const { return m_hovered; }

signals:
    void actionActivated();

public slots:
    void OnToggleAction(int);
    void OnToggleAction();

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    elemType m_kind;
    GUT_Action* m_action = nullptr;
    SU_FileLabelWidget* m_label = nullptr;
    bool m_hovered = false;
    GUT_ActionComboBoxListView* m_listView = nullptr;
};

class GUT_ActionComboBoxListView : public QListWidget {
    Q_OBJECT
public:
    explicit GUT_ActionComboBoxListView(QWidget* parent);
    ~GUT_ActionComboBoxListView() override;

    void SetItemsList(const std::list<QString>& choices);
    void UnloadActions();
    void SetActionsList(const std::list<GUT_Action*>& commands);
    void addNormalItem(const QString& text);
    void AddSeparator();

    int ChoiceCount() const { return static_cast<int>(m_choices.size()); }
    const std::list<GUT_Action*>& Commands() const { return m_commands; }

signals:
    void actionActivated();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Decorations are drawn as selected too.
    void initViewItemOption(QStyleOptionViewItem* option) const override;

private:
    void Rebuild();

    std::list<QString> m_choices;
    std::list<GUT_Action*> m_commands;
};

class GUT_ActionComboBox : public TUComboBox {
    Q_OBJECT
public:
    explicit GUT_ActionComboBox(QWidget* parent);
    ~GUT_ActionComboBox() override;

    void SetItemsList(const std::list<QString>& choices);
    void SetActionsList(const std::list<GUT_Action*>& commands);
    void addNormalItem(const QString& text);
    // The number of ordinary choices.
    int itemCount() const;
    GUT_ActionComboBoxListView* ListView() const;

public slots:
    void OnActionSelected();
};
