#pragma once
// The library window: the tree of the project and its libraries, the item
// list and the preview over one shared collection of item ids, with the
// import button under the list and the library buttons under the tree. It
// imports the selected template into the current drawing as one undo step.
// The application makes one (the shell's template-library kind).

#include "app/editors/VZS_EditorInterfaces.h"
#include "core/strings/UT_String.h"
#include "library/items/TB_ItemId.h"

#include <QWidget>

class CAnimationSetObj;
class GUT_Action;
class GUT_CmdUI;
class QSplitter;
class QToolButton;
class TB_LeftTreeCtrl;
class TB_PreviewCtrl;
class TB_RightListCtrl;
class TB_VorlZaskTemplate;
class UI_MultipleListViewItem;

class TB_Frame : public QWidget, public TB_FrameInterface {
    Q_OBJECT
public:
    TB_Frame(QWidget* parent, bool compact, const UT_String& catalogName, bool withPreview, bool listOption);
    ~TB_Frame() override;

    // TB_FrameInterface.
    QWidget* widget() override { return this; }
    void ConnectToAnimationSet(CAnimationSetObj* project) override;
    void ReloadVZSTemplates() override;

    // False only for a template whose elements hold a page.
    bool ItsVectorDrawingObjTemplate(const TB_ItemId& id) const;

    TB_LeftTreeCtrl* GetTree() const { return m_tree; }
    TB_RightListCtrl* GetList() const { return m_list; }
    TB_PreviewCtrl* GetPreview() const { return m_preview; }
    TB_ItemCol& GetItems() { return m_items; }
    QToolButton* GetImportButton() const { return m_importButton; }
    // The create library, delete library and export buttons (empty when any
    // of their actions is missing).
    const std::vector<QToolButton*>& GetLibraryButtons() const { return m_libraryButtons; }
    // Frames made in this process so far.
    static int FramesMade();
    // After the global library location moved away from previous: the first
    // open global library whose folder lies directly in previous (the former
    // default library) is marked, so saves stop listing it and the next run
    // opens the new location's default library. True when one was marked.
    static bool KeepOutOfStoredLocations(const QString& previous);

public slots:
    void setCaption(const QString& caption) override;
    void OnRightDoubleClicked(UI_MultipleListViewItem* item);
    void ImportTemplate();
    void UpdateImportTemplate(GUT_CmdUI* cmdUI);

private:
    // The import of a template into the current drawing; loadDrawing: ask
    // the drawing tool manager to load the current drawing first.
    void Import(TB_VorlZaskTemplate* templ, bool loadDrawing, bool vectorDrawing, bool alwaysRecord);

    QSplitter* m_horizontal = nullptr;
    QSplitter* m_vertical = nullptr;
    TB_LeftTreeCtrl* m_tree = nullptr;
    TB_RightListCtrl* m_list = nullptr;
    TB_PreviewCtrl* m_preview = nullptr;
    CAnimationSetObj* m_project = nullptr;
    TB_ItemCol m_items;
    UT_String m_catalogName;
    GUT_Action* m_importAction = nullptr;
    QToolButton* m_importButton = nullptr;
    std::vector<QToolButton*> m_libraryButtons;
};
