#include "app/widgets/GUT_ActionComboBox.h"

#include "app/startup/SU_FileLabelWidget.h"
#include "gui/commands/GUT_Action.h"
#include "gui/forms/UI_WidgetFactory.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTimer>

namespace {

const bool s_registered = [] {
    UI_WidgetFactory::RegisterClass("GUT_ActionComboBox", [](QWidget* parent, const QString& name) -> QWidget* {
        auto* box = new GUT_ActionComboBox(parent);
        box->setObjectName(name);
        return box;
    });
    return true;
}();

} // namespace

// ---------------------------------------------------------------- rows

GUT_ActionComboBoxItem::GUT_ActionComboBoxItem(QWidget* parent, elemType kind, const QString& text, GUT_Action* action)
    : QWidget(parent), m_kind(kind), m_action(action)
{
    setAutoFillBackground(true);
    // A press on a disabled row must not reach the list, which would take
    // the row under the pointer as the box's value and close.
    setAttribute(Qt::WA_NoMousePropagation);
    for (QWidget* w = parent; w != nullptr && m_listView == nullptr; w = w->parentWidget())
        m_listView = qobject_cast<GUT_ActionComboBoxListView*>(w);
    if (m_kind == kAction && m_action != nullptr) {
        m_label = new SU_FileLabelWidget(this);
        const QPixmap icon = m_action->iconSet().pixmap(16, 16);
        m_label->Initialize(1, UT_String(text), UT_String(m_action->toolTip()), UT_String(m_action->statusTip()),
                            &icon);
        m_label->show();
        connect(m_label, &SU_FileLabelWidget::Clicked, this, qOverload<int>(&GUT_ActionComboBoxItem::OnToggleAction));
    }
}

GUT_ActionComboBoxItem::~GUT_ActionComboBoxItem() = default;

void GUT_ActionComboBoxItem::FinishCreate()
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addSpacing(3);
    if (m_label != nullptr)
        layout->addWidget(m_label, 1);
    layout->addStretch();
}

void GUT_ActionComboBoxItem::OnToggleAction(int) { OnToggleAction(); }

void GUT_ActionComboBoxItem::OnToggleAction()
{
    if (m_action == nullptr || !m_action->isEnabled())
        return;
    // The action outlives the row: closing the list may rebuild the rows.
    GUT_Action* action = m_action;
    emit actionActivated();
    action->activateAction();
}

void GUT_ActionComboBoxItem::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_kind != kAction || m_action == nullptr)
        return;
    m_action->validateAction();
    const bool enabled = m_action->isEnabled();
    setEnabled(enabled);
    if (m_label != nullptr)
        m_label->setEnabled(enabled);
}

void GUT_ActionComboBoxItem::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // After the list's own mouse handling.
    if (m_kind == kAction)
        QTimer::singleShot(0, this, qOverload<>(&GUT_ActionComboBoxItem::OnToggleAction));
    update();
}

void GUT_ActionComboBoxItem::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void GUT_ActionComboBoxItem::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
}

void GUT_ActionComboBoxItem::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
}

void GUT_ActionComboBoxItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colours = m_listView != nullptr ? m_listView->palette() : palette();
    painter.fillRect(rect(), colours.color(QPalette::Base));
    if (m_kind == kSeparator) {
        painter.setPen(QPen(colours.color(QPalette::Dark), 1, Qt::SolidLine));
        painter.drawLine(5, 2, width() * 3 / 4, 2);
        return;
    }
    if (m_hovered && isEnabled()) {
        painter.setPen(QPen(colours.color(QPalette::Mid), 1, Qt::DotLine));
        painter.drawRect(0, 0, width() - 1, height() - 2);
    }
}

// ---------------------------------------------------------------- the list

GUT_ActionComboBoxListView::GUT_ActionComboBoxListView(QWidget* parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("actionsListView"));
    setFrameStyle(QFrame::StyledPanel);
    setResizeMode(QListView::Adjust);
}

GUT_ActionComboBoxListView::~GUT_ActionComboBoxListView() = default;

void GUT_ActionComboBoxListView::Rebuild()
{
    clear();
    for (const QString& choice : m_choices) {
        auto* item = new QListWidgetItem(choice.trimmed(), this);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    if (m_commands.empty())
        return;
    AddSeparator();
    for (GUT_Action* command : m_commands) {
        // No flags: the row can be neither selected nor chosen as the value.
        auto* item = new QListWidgetItem(QString(), this);
        item->setFlags(Qt::NoItemFlags);
        QString text = command->text();
        text.remove(QLatin1Char('&'));
        auto* row = new GUT_ActionComboBoxItem(viewport(), GUT_ActionComboBoxItem::kAction, text, command);
        row->FinishCreate();
        item->setSizeHint(QSize(100, row->sizeHint().height()));
        setItemWidget(item, row);
        connect(row, &GUT_ActionComboBoxItem::actionActivated, this, &GUT_ActionComboBoxListView::actionActivated);
    }
}

void GUT_ActionComboBoxListView::SetItemsList(const std::list<QString>& choices)
{
    clear();
    m_choices = choices;
    m_commands.clear();
    Rebuild();
}

void GUT_ActionComboBoxListView::UnloadActions()
{
    m_commands.clear();
    Rebuild();
}

void GUT_ActionComboBoxListView::SetActionsList(const std::list<GUT_Action*>& commands)
{
    m_commands = commands;
    Rebuild();
}

void GUT_ActionComboBoxListView::addNormalItem(const QString& text)
{
    m_choices.push_back(text);
    Rebuild();
}

void GUT_ActionComboBoxListView::AddSeparator()
{
    auto* item = new QListWidgetItem(QString(), this);
    item->setFlags(Qt::NoItemFlags);
    item->setSizeHint(QSize(100, 8));
    auto* row = new GUT_ActionComboBoxItem(viewport(), GUT_ActionComboBoxItem::kSeparator, QString(), nullptr);
    row->FinishCreate();
    setItemWidget(item, row);
}

void GUT_ActionComboBoxListView::initViewItemOption(QStyleOptionViewItem* option) const
{
    QListWidget::initViewItemOption(option);
    option->showDecorationSelected = true;
}

void GUT_ActionComboBoxListView::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    for (int i = 0; i < count(); ++i)
        if (QWidget* row = itemWidget(item(i)))
            row->resize(width(), row->height());
}

// ---------------------------------------------------------------- the box

GUT_ActionComboBox::GUT_ActionComboBox(QWidget* parent) : TUComboBox(parent, nullptr)
{
    auto* view = new GUT_ActionComboBoxListView(this);
    setModel(view->model());
    setView(view);
    connect(view, &GUT_ActionComboBoxListView::actionActivated, this, &GUT_ActionComboBox::OnActionSelected);
}

GUT_ActionComboBox::~GUT_ActionComboBox() = default;

GUT_ActionComboBoxListView* GUT_ActionComboBox::ListView() const
{
    return qobject_cast<GUT_ActionComboBoxListView*>(view());
}

void GUT_ActionComboBox::SetItemsList(const std::list<QString>& choices)
{
    if (auto* list = ListView())
        list->SetItemsList(choices);
}

void GUT_ActionComboBox::SetActionsList(const std::list<GUT_Action*>& commands)
{
    if (auto* list = ListView())
        list->SetActionsList(commands);
}

void GUT_ActionComboBox::addNormalItem(const QString& text)
{
    if (auto* list = ListView())
        list->addNormalItem(text);
}

int GUT_ActionComboBox::itemCount() const
{
    const auto* list = ListView();
    return list != nullptr ? list->ChoiceCount() : 0;
}

void GUT_ActionComboBox::OnActionSelected() { hidePopup(); }
