/*
 * Shows the project's scenes as list rows and turns clicks, drags, buttons and menu entries into
 * scene commands. A gesture finds its scene, builds a command on the stack and hands it to
 * Execute, which runs it on the project's undo manager. Scene notifications arrive in
 * OnUpdateDopeSheetObj, which refills the list or only repaints it. FinishCreate supplies the
 * widgets and SetAnimationSet the project; they may come in either order, since both end in
 * RefreshContent.
 */
#include "panels/scenes/SQ_SceneListDlg.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/geometry/VS_RGBA.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_ConfigCore.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/forms/UI_DialogController.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/GUT_ResourceXml.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "gui/widgets/UI_DragListBox.h"
#include "panels/scenes/SQ_PropertiesDlg.h"
#include "panels/scenes/SQ_SceneListItem.h"
#include "panels/scenes/SQ_SceneSwitch.h"
#include "sheetcommands/DC_SceneCommands.h"
#include "sheetcommands/DC_SceneOrderCommands.h"

#include <QCursor>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <exception>
#include <map>
#include <memory>

namespace {

const std::vector<CDopeSheetObj*>& ScenesOf(const CAnimationSetObj* project)
{
    // The result is a reference, so an unbound panel gets a static empty vector that callers can
    // count or loop over without a null test.
    static const std::vector<CDopeSheetObj*> none;
    return project ? project->GetDopeSheetOrder() : none;
}

} // namespace

SQ_SceneListDlg::SQ_SceneListDlg(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Scene Manager"));
}

// Leaves the notification proxy so that it keeps no pointer to a destroyed panel. The project is
// held by raw pointer, so it must still exist here or have been unbound with
// SetAnimationSet(nullptr).
SQ_SceneListDlg::~SQ_SceneListDlg()
{
    if (m_animationSet && m_animationSet->GetDopeSheetNotifProxy())
        m_animationSet->GetDopeSheetNotifProxy()->RemoveObserver(this);
}

void SQ_SceneListDlg::FinishCreate()
{
    // Once the form stands a second call does nothing; after a failed load m_form is still null,
    // so a later call tries again.
    if (m_form)
        return;
    const UT_String path = RM_CoreResource::RM_GetResourcePath(UT_String("forms/SQ_SceneListDlg.ui"));
    QFile file(path.ToQString());
    if (!path.empty() && file.open(QIODevice::ReadOnly)) {
        UI_WidgetFactory factory;
        m_form = factory.load(&file, this);
    }
    if (!m_form) {
        qWarning("Scene Manager: the form \"forms/SQ_SceneListDlg.ui\" cannot be built");
        return;
    }
    UI_DialogController::LoadToolTips(m_form);
    m_form->setFocusPolicy(Qt::StrongFocus);

    setWindowTitle(tr("Scene Manager"));
    m_form->setWindowTitle(tr("Scene Manager"));
    setWindowIcon(QIcon(
        RM_CoreResource::RM_GetResourcePath(UT_CoreConfig::GetConfig(UT_ConfigCore::kString13_SmallAppIcon)).ToQString()));

    // The list keeps its colours while the window is not the active one.
    QPalette palette = m_form->palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = static_cast<QPalette::ColorRole>(role);
        palette.setBrush(QPalette::Inactive, r, palette.brush(QPalette::Active, r));
    }
    m_form->setPalette(palette);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_form);

    m_addButton = m_form->findChild<QToolButton*>("m_addButton");
    m_eraseButton = m_form->findChild<QToolButton*>("m_eraseButton");
    m_contextButton = m_form->findChild<QToolButton*>("m_contextButton");
    m_sceneList = m_form->findChild<UI_DragListBox*>("m_sceneList");
    if (m_sceneList) {
        m_sceneList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_sceneList->setSelectionMode(QAbstractItemView::SingleSelection);
        m_sceneList->setItemDelegate(new SQ_SceneListDelegate(m_sceneList));
        m_sceneList->setContextMenuPolicy(Qt::CustomContextMenu);
    }

    // Loaded before the first RefreshContent, because each row keeps the address of this pixmap
    // and not a copy.
    m_currentScenePixmap = QPixmap::fromImage(RM_RenderResource::RM_LoadImage(UT_String("icons/SequenceUI/current.png")));

    const unsigned int button = m_form->palette().color(QPalette::Current, QPalette::Button).rgb();
    const std::pair<QToolButton*, const char*> icons[] = {
        {m_addButton, "icons/add.png"}, {m_eraseButton, "icons/delete.png"}, {m_contextButton, "icons/context.png"}};
    for (const auto& [b, icon] : icons)
        if (b) {
            b->setText(QString());
            b->setIcon(RM_GuiResource::RM_LoadFadeWhiteIconSet(UT_String(icon), button));
        }

    GUT_ActionTargetList::GetInstance()->RegisterTarget(this);
    CreateMenus();

    if (m_sceneList) {
        // Mouse events of an item view arrive at its viewport, so the filter sits there and not on
        // the list itself.
        m_sceneList->viewport()->installEventFilter(this);
        connect(m_sceneList, &QListWidget::itemDoubleClicked, this, &SQ_SceneListDlg::OnSceneListDoubleClicked);
        connect(m_sceneList, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
            OnContextMenuRequested(m_sceneList->itemAt(pos), m_sceneList->viewport()->mapToGlobal(pos));
        });
        connect(m_sceneList, &UI_DragListBox::ItemMoved, this, &SQ_SceneListDlg::OnSceneListItemMoved);
    }
    if (m_addButton)
        connect(m_addButton, &QToolButton::clicked, this, &SQ_SceneListDlg::OnButtonAdd);
    if (m_eraseButton)
        connect(m_eraseButton, &QToolButton::clicked, this, &SQ_SceneListDlg::OnButtonErase);
    if (m_contextButton)
        connect(m_contextButton, &QToolButton::clicked, this, &SQ_SceneListDlg::OnButtonContext);
    RefreshContent();
}

// Loads the menu file and keeps the menu found under the translated "context". An exception is
// only logged; if the menu is not in the map, m_contextMenu is null and the handlers that would
// open it do nothing.
void SQ_SceneListDlg::CreateMenus()
{
    static const UI_Accelerators noActions;
    const UI_Accelerators* registry = UI_Accelerators::GetInstance();
    std::map<UT_String, RM_GuiResource::tMenuBarElem> menus;
    try {
        RM_GuiResource::RM_LoadMenus(UT_String("scene_manager_menus.xml"), registry ? *registry : noActions, this,
                                     &menus);
    } catch (const std::exception& e) {
        qWarning("Scene Manager: %s", e.what());
    }
    const auto found = menus.find(UT_String(GUT_Translate("Menu", QStringLiteral("context"))));
    m_contextMenu = found != menus.end() ? found->second.menu : nullptr;
}

// The old proxy is left before the new one is joined, so the panel follows one project at a time
// and binding the same project again does not register it twice.
void SQ_SceneListDlg::SetAnimationSet(CAnimationSetObj* project)
{
    if (m_animationSet && m_animationSet->GetDopeSheetNotifProxy())
        m_animationSet->GetDopeSheetNotifProxy()->RemoveObserver(this);
    m_animationSet = project;
    if (m_animationSet && m_animationSet->GetDopeSheetNotifProxy())
        m_animationSet->GetDopeSheetNotifProxy()->AddObserver(this);
    RefreshContent();
}

int SQ_SceneListDlg::SelectedIndex() const
{
    if (!m_sceneList)
        return -1;
    const QList<QListWidgetItem*> selected = m_sceneList->selectedItems();
    return selected.isEmpty() ? -1 : m_sceneList->row(selected.front());
}

// A row of -1, which SelectedIndex() gives without a selection, yields null, so callers test only
// the returned item.
SQ_SceneListItem* SQ_SceneListDlg::SceneItem(int row) const
{
    return m_sceneList ? dynamic_cast<SQ_SceneListItem*>(m_sceneList->item(row)) : nullptr;
}

// Counts rows, not scenes, so it has to be called after the rows have changed.
void SQ_SceneListDlg::UpdateEraseButton()
{
    if (m_eraseButton)
        m_eraseButton->setEnabled(m_sceneList && m_sceneList->count() > 1);
}

// Builds all rows anew, since they hold raw scene pointers that a change of the project may have
// made stale. The selected row is read first because clear() drops the selection.
void SQ_SceneListDlg::RefreshContent()
{
    if (!m_sceneList)
        return;
    int index = SelectedIndex();
    const std::vector<CDopeSheetObj*>& order = ScenesOf(m_animationSet);
    CDopeSheetObj* remembered = index >= 0 && index < static_cast<int>(order.size()) ? order[index] : nullptr;
    m_sceneList->clear();
    for (size_t i = 0; i < order.size(); ++i) {
        new SQ_SceneListItem(m_sceneList, m_animationSet, order[i], m_currentScenePixmap);
        if (order[i] == remembered)
            index = static_cast<int>(i);
    }
    // Keeps the row inside the new list: with row 2 selected and three scenes cut to two, min(2,
    // 1) gives 1. No selection ends at 0, the first scene; in an empty list item(0) is null and
    // nothing is selected.
    index = std::min(index, m_sceneList->count() - 1);
    if (index < 0)
        index = 0;
    if (QListWidgetItem* item = m_sceneList->item(index)) {
        m_sceneList->setCurrentItem(item);
        item->setSelected(true);
    }
    UpdateEraseButton();
}

void SQ_SceneListDlg::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    if (data.m_category != AS_DopeSheetUpdateData::SceneCategory)
        return;
    switch (static_cast<int>(data.m_kind)) {
    case AS_DopeSheetUpdateData::SceneAdded:
    case AS_DopeSheetUpdateData::SceneRemoved:
    case 3:
    case AS_DopeSheetUpdateData::SceneReordered:
    case AS_DopeSheetUpdateData::SceneVisibilityChanged:
    case AS_DopeSheetUpdateData::SceneRenamed:
        RefreshContent();
        break;
    // A repaint is enough because each row asks the project for its current scene as it paints.
    case AS_DopeSheetUpdateData::CurrentSceneChanged:
        // Only the current-scene mark moves.
        if (m_sceneList)
            m_sceneList->viewport()->update();
        break;
    default:
        break;
    }
}

// Tries 2, 3, 4 and so on until the project accepts the name: if Scene-2 and Scene-3 are refused,
// the result is Scene-4. A translation of the format must keep its %i, or each turn would test the
// same name.
UT_String SQ_SceneListDlg::NewSceneName(const CAnimationSetObj& project)
{
    const QByteArray format = tr("Scene-%i").toUtf8();
    for (int n = 2;; ++n) {
        const UT_String name = UT_FormatMessage(format.constData(), n);
        if (project.ValidateDopeSheetName(name))
            return name;
    }
}

// Turns a command's exception into an error message, so callers get no sign of a refusal; one that
// needs to know must look at the project afterwards, as OnButtonAdd does with the scene count.
// Without a project or undo manager the command is not run.
void SQ_SceneListDlg::Execute(UT_Command& command, const QString& label)
{
    if (!m_animationSet || !m_animationSet->GetUndoRedoManager())
        return;
    try {
        m_animationSet->GetUndoRedoManager()->ExecuteCommand(&command, UT_String(label));
    } catch (const std::exception& e) {
        UT_ErrorMessage(UT_String(QString::fromUtf8(e.what())));
    }
}

// ---- gestures ----

bool SQ_SceneListDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (m_sceneList && watched == m_sceneList->viewport()) {
        // A double click sends press, release, double click, release. The third event is not a
        // MouseButtonPress, so m_pressed stays false and the last release is not reported: a
        // double click on the check box toggles visibility once.
        if (event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            m_pressedItem = m_sceneList->itemAt(e->position().toPoint());
            m_pressed = true;
        } else if (event->type() == QEvent::MouseButtonRelease && m_pressed) {
            auto* e = static_cast<QMouseEvent*>(event);
            m_pressed = false;
            QListWidgetItem* item = m_sceneList->itemAt(e->position().toPoint());
            // The stored pointer is only compared, not followed. Press and release on empty space
            // match as null; the row is then -1 and OnSceneListClicked drops the click.
            if (item == m_pressedItem) {
                // Reported once the list has had the release: a toggle
                // refills the list.
                const int row = item ? m_sceneList->row(item) : -1;
                const int button = static_cast<int>(e->button());
                const QPoint global = e->globalPosition().toPoint();
                // The row number travels instead of the item pointer, because the list may be
                // refilled, and its items deleted, before the queued call runs. With the panel as
                // context object, the call is dropped if the panel is destroyed first.
                QMetaObject::invokeMethod(
                    this,
                    [this, row, button, global] {
                        OnSceneListClicked(button, m_sceneList ? m_sceneList->item(row) : nullptr, global);
                    },
                    Qt::QueuedConnection);
            }
            m_pressedItem = nullptr;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SQ_SceneListDlg::OnSceneListClicked(int button, QListWidgetItem* item, const QPoint& global)
{
    auto* scene = dynamic_cast<SQ_SceneListItem*>(item);
    if (button != Qt::LeftButton || !scene || !scene->OnVisibilityPixmap(global))
        return;
    ToggleVisibility(scene->GetDopeSheet());
}

void SQ_SceneListDlg::ToggleVisibility(CDopeSheetObj* scene)
{
    if (!m_animationSet || !scene)
        return;
    // Chosen before the command flips the state, so a visible scene gives "Hide Scene".
    const QString label = scene->IsVisible() ? tr("Hide Scene") : tr("Show Scene");
    DC_ToggleSceneVisibility command(m_animationSet, scene->GetDopeSheetId());
    Execute(command, label);
}

void SQ_SceneListDlg::OnSceneListDoubleClicked(QListWidgetItem* item)
{
    if (auto* scene = dynamic_cast<SQ_SceneListItem*>(item))
        MakeCurrent(scene->GetDopeSheet());
}

void SQ_SceneListDlg::MakeCurrent(CDopeSheetObj* scene) { SQ_MakeSceneCurrent(m_animationSet, scene); }

void SQ_SceneListDlg::OnSceneListItemMoved(int from, int to)
{
    // Negative rows are turned away before the casts: -1 as a 32-bit unsigned int would become
    // 4294967295.
    if (!m_animationSet || !m_sceneList || from < 0 || to < 0)
        return;
    // The refill below clears the list, so the scroll positions are read first and put back last.
    // It runs even after a refused command, which brings the rows back to the project's order.
    const int vertical = m_sceneList->verticalScrollBar()->value();
    const int horizontal = m_sceneList->horizontalScrollBar()->value();
    DC_ReorderScene command(m_animationSet, static_cast<unsigned int>(from), static_cast<unsigned int>(to), this);
    Execute(command, tr("Reorder Scene"));
    RefreshContent();
    m_sceneList->verticalScrollBar()->setValue(vertical);
    m_sceneList->horizontalScrollBar()->setValue(horizontal);
}

// ---- commands ----

void SQ_SceneListDlg::OnButtonAdd()
{
    if (!m_animationSet)
        return;
    CAnimationSetObj* project = m_animationSet;
    // The scene gets its id, name, palettes and default levels before the command sees it. This
    // object is freed once the command has run, so the new row must point at order.back(), the
    // project's scene.
    auto scene = std::make_unique<CDopeSheetObj>();
    scene->Initialize(project->GetNextDopeSheetId(), NewSceneName(*project), project->GetMainPaletteList());
    scene->AddDefaultLevelsForNewScene(project->GetCameraWidth(), project->GetCameraHeight());
    const size_t before = project->GetDopeSheetOrder().size();
    DC_AddSceneCommand command(project, 1000000, scene.get(), this);
    Execute(command, tr("Add Scene"));
    scene.reset();
    // The panel hears nothing of its own change; a refused addition appends nothing.
    const std::vector<CDopeSheetObj*>& order = project->GetDopeSheetOrder();
    if (m_sceneList && order.size() > before)
        new SQ_SceneListItem(m_sceneList, project, order.back(), m_currentScenePixmap);
    UpdateEraseButton();
}

void SQ_SceneListDlg::OnNewScene() { OnButtonAdd(); }

void SQ_SceneListDlg::OnButtonErase()
{
    const int index = SelectedIndex();
    SQ_SceneListItem* item = SceneItem(index);
    if (!m_animationSet || !item || !item->GetDopeSheet())
        return;
    DC_DeleteSceneCommand command(m_animationSet, item->GetDopeSheet()->GetDopeSheetId(), true, this);
    Execute(command, tr("Delete Scene"));
    if (QListWidgetItem* select = m_sceneList->item(std::min(index, m_sceneList->count() - 1))) {
        m_sceneList->setCurrentItem(select);
        select->setSelected(true);
    }
    UpdateEraseButton();
}

// The menu command counts the scenes itself, where the button relies on being disabled; with fewer
// than two scenes, or no project, nothing happens.
void SQ_SceneListDlg::OnDeleteScene()
{
    if (ScenesOf(m_animationSet).size() >= 2)
        OnButtonErase();
}

void SQ_SceneListDlg::OnUpdateDeleteScene(GUT_CmdUI* cmd)
{
    if (cmd)
        cmd->SetEnabled(m_animationSet && m_animationSet->GetDopeSheetOrder().size() > 1);
}

void SQ_SceneListDlg::OnMakeCurrent()
{
    if (SQ_SceneListItem* item = SceneItem(SelectedIndex()))
        MakeCurrent(item->GetDopeSheet());
}

// Without a selected scene the entry's state is left untouched. With a project bound, the entry is
// disabled just for the scene that is already current.
void SQ_SceneListDlg::OnUpdateMakeCurrent(GUT_CmdUI* cmd)
{
    SQ_SceneListItem* item = SceneItem(SelectedIndex());
    if (!cmd || !item)
        return;
    cmd->SetEnabled(!m_animationSet || item->GetDopeSheet() != m_animationSet->GetCurrentDopeSheet());
}

// Needs a selection, as the properties, delete and make-current commands act on the selected row.
void SQ_SceneListDlg::OnButtonContext()
{
    if (m_contextMenu && SelectedIndex() >= 0)
        m_contextMenu->popup(QCursor::pos());
}

void SQ_SceneListDlg::OnContextMenuRequested(QListWidgetItem* item, const QPoint& global)
{
    if (m_contextMenu && item)
        m_contextMenu->popup(global);
}

void SQ_SceneListDlg::OnProperties()
{
    SQ_SceneListItem* item = SceneItem(SelectedIndex());
    if (!m_animationSet || !item || !item->GetDopeSheet())
        return;
    CAnimationSetObj* project = m_animationSet;
    // The id outlives the dialog's nested event loop and the command, either of which may refill
    // the list and so delete the item, or remove the scene.
    const AS_DopeSheetId id = item->GetDopeSheet()->GetDopeSheetId();
    CDopeSheetObj* scene = item->GetDopeSheet();
    std::unique_ptr<SQ_PropertiesDlg> dialog;
    try {
        dialog = std::make_unique<SQ_PropertiesDlg>(m_form ? m_form : this, "SQ_PropertiesDlg");
    } catch (const std::exception&) {
        return; // the user was told the form is missing
    }
    dialog->SetDope(scene);
    const UT_String oldName = scene->GetName();
    const VS_RGBA background = scene->GetBackgroundColor();
    const QColor shown(background.red, background.green, background.blue, 255);
    dialog->SetName(oldName);
    dialog->SetBackgroundColor(shown);

    bool colourChanged = false;
    for (;;) {
        if (dialog->Exec() != 1)
            break;
        const QColor edited = dialog->GetBackgroundColor();
        if (edited != shown)
            colourChanged = true;
        const UT_String name = dialog->GetName();
        bool nameChanged = false;
        if (!ValidateVZSName(name)) {
            UT_MessageBox(UT_MessageHandler::kWarning, UT_String(tr("Error")),
                          UT_String(tr("This name contains invalid characters; please choose a different one.")),
                          UT_String(), UT_String(), UT_String());
            continue;
        }
        // An unchanged name skips the uniqueness test, so a scene's own name is not held against
        // it when only the colour was edited.
        if (name != oldName) {
            if (!project->ValidateDopeSheetName(name)) {
                UT_MessageBox(UT_MessageHandler::kWarning, UT_String(tr("Error")),
                              UT_String(tr("This name is already used by another scene; please choose a different one.")),
                              UT_String(), UT_String(), UT_String());
                continue;
            }
            nameChanged = true;
        }
        // Name and colour go into one command, hence one undo step; with neither changed no
        // command runs.
        if (colourChanged || nameChanged) {
            DC_ChangeSceneProperties command(project, id, name, QColorToCOLORREF(edited));
            Execute(command, tr("Change Scene Properties"));
        }
        break;
    }
    // Reached after a cancelled dialog too. The scene is looked up again by id and, if it still
    // exists, announced as SceneRenamed, the kind on which this panel refills its list.
    if (CDopeSheetObj* still = project->GetDopeSheet(id))
        if (AS_DopeSheetNotifProxy* proxy = project->GetDopeSheetNotifProxy())
            proxy->NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::SceneRenamed, *still);
}
