#pragma once
// The scene manager: the project's scenes in their playing order, where the
// user adds, deletes, reorders, shows or hides, renames and recolours scenes
// and makes one current. Every change of the project is an undoable scene
// command on the project's undo manager; making a scene current is not. The
// panel follows the project's scene notifications and is the action target
// "Scene Manager" of its context menu ("scene_manager_menus.xml").

#include "app/editors/VZS_EditorInterfaces.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "gui/commands/GUT_CmdUI.h"

#include <QListWidgetItem>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

class CAnimationSetObj;
class CDopeSheetObj;
class QMenu;
class QToolButton;
class SQ_SceneListItem;
class UI_DragListBox;
class UT_Command;

class SQ_SceneListDlg : public QWidget, public AS_DopeSheetObserverInterface, public SQ_SceneListDlgInterface {
    Q_OBJECT
public:
    explicit SQ_SceneListDlg(QWidget* parent);
    ~SQ_SceneListDlg() override;

    // Builds the content from "forms/SQ_SceneListDlg.ui". A form that cannot
    // be built leaves the panel empty (and says so on the console).
    void FinishCreate() override;
    // Null unbinds.
    void SetAnimationSet(CAnimationSetObj* project) override;
    QWidget* widget() override { return this; }
    void RefreshContent();
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;

    // A free name "Scene-<n>" (n from 2), for the next new scene.
    static UT_String NewSceneName(const CAnimationSetObj& project);

    UI_DragListBox* SceneList() const { return m_sceneList; }
    QToolButton* AddButton() const { return m_addButton; }
    QToolButton* EraseButton() const { return m_eraseButton; }
    QToolButton* ContextButton() const { return m_contextButton; }
    QMenu* ContextMenu() const { return m_contextMenu; }
    CAnimationSetObj* GetAnimationSet() const { return m_animationSet; }
    // The row of the selected item, -1 when none.
    int SelectedIndex() const;
    SQ_SceneListItem* SceneItem(int row) const;

public slots:
    void OnSceneListClicked(int button, QListWidgetItem* item, const QPoint& global);
    void OnSceneListDoubleClicked(QListWidgetItem* item);
    void OnSceneListItemMoved(int from, int to);
    void OnButtonAdd();
    void OnButtonErase();
    void OnButtonContext();
    void OnContextMenuRequested(QListWidgetItem* item, const QPoint& global);
    void OnProperties();
    void OnUpdateMakeCurrent(GUT_CmdUI* cmd);
    void OnMakeCurrent();
    void OnNewScene();
    void OnUpdateDeleteScene(GUT_CmdUI* cmd);
    void OnDeleteScene();

protected:
    // The list's clicks as list boxes report them: a release on the item
    // that was pressed, with its button and the screen point.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateMenus();
    void ToggleVisibility(CDopeSheetObj* scene);
    void MakeCurrent(CDopeSheetObj* scene);
    void Execute(UT_Command& command, const QString& label);
    void UpdateEraseButton();

    QWidget* m_form = nullptr;
    QToolButton* m_addButton = nullptr;
    QToolButton* m_eraseButton = nullptr;
    QToolButton* m_contextButton = nullptr;
    UI_DragListBox* m_sceneList = nullptr;
    QMenu* m_contextMenu = nullptr;
    CAnimationSetObj* m_animationSet = nullptr;
    QPixmap m_currentScenePixmap;
    QListWidgetItem* m_pressedItem = nullptr;
    bool m_pressed = false;
};
