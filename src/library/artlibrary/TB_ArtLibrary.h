#pragma once
// The art-library panel: the strip of library covers above a large-icon
// list of the chosen library, and two commands moving art between the
// current drawing and the library: a template made from the drawing
// selection, and the selected template merged into the current drawing. A
// library shown here holds at most 96 items: the export that reaches 96
// says so, and export stays off from then on.
//
// The shell offers the panel through its artLibrary kind; no step of the
// shell makes one by itself. Deleting the panel saves every open library.

#include "app/shell/VZS_ComponentFactory.h"
#include "library/items/TB_ItemId.h"

#include <QWidget>

#include <map>
#include <vector>

class CAnimationSetObj;
class DT_DrawingToolManager;
class GUT_CmdUI;
class QToolButton;
class TB_CategoriesSelector;
class TB_RightListCtrl;

class TB_ArtLibrary : public QWidget, public TB_ArtLibraryInterface {
    Q_OBJECT
public:
    static constexpr int kMaxItems = 96;

    TB_ArtLibrary(DT_DrawingToolManager* manager, QWidget* parent);
    ~TB_ArtLibrary() override;

    // TB_ArtLibraryInterface.
    QWidget* widget() override { return this; }
    void ConnectToAnimationSet(CAnimationSetObj* project) override;

    // Saves every library and marks them saved.
    void SaveTemplates();
    // True unless the item is a template whose elements hold a page; the
    // first answer for an id holds for the rest of the process.
    bool ItsVectorDrawingObjTemplate(const TB_ItemId& id);
    static void ForgetTemplateAnswers();

    TB_CategoriesSelector* GetSelector() const { return m_selector; }
    TB_RightListCtrl* GetList() const { return m_list; }
    TB_ItemCol& GetItems() { return m_items; }
    // The buttons of the panel's commands, in order: previous, next, new
    // library, export, import.
    const std::vector<QToolButton*>& GetButtons() const { return m_buttons; }

public slots:
    void UpdateAll() {}
    void UpdateFavProjects() {}
    void ExportTemplate();
    void UpdateExportTemplate(GUT_CmdUI* cmdUI);
    void ImportTemplate();
    void UpdateImportTemplate(GUT_CmdUI* cmdUI);
    // Each button follows its command's update slot.
    void UpdateButtons();

private:
    CAnimationSetObj* m_project = nullptr;
    DT_DrawingToolManager* m_tools;
    TB_ItemCol m_items;
    TB_CategoriesSelector* m_selector = nullptr;
    TB_RightListCtrl* m_list = nullptr;
    std::vector<QToolButton*> m_buttons;
};
