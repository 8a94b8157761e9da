// The pen-style editor beside the editor window: given the drawing tool
// manager, it edits in line-style mode while a tool that draws lines of one
// width is current.
#include "support/EditorFixture.h"

#include "core/settings/RM_CoreResource.h"
#include "document/project/CAnimationSetObj.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "gui/panels/TUI_DocumentInterface.h"
#include "panels/pens/CPenStyleEditorDlg.h"
#include "views/tools/DT_DrawingToolManager.h"

#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The editor window's project as the working document.
class ProjectDocument : public TUI_DocumentInterface {
public:
    explicit ProjectDocument(CAnimationSetObj* project) : m_project(project) {}
    void InitDocument() override {}
    void InitDocument(const PL_FileSpec&) override {}
    CAnimationSetObj* GetAnimationSet() override { return m_project; }
    const CAnimationSetObj* GetAnimationSet() const override { return m_project; }
    // Code that is handed this document gets no settings manager.
    SPO_SettingsMgr* GetSPOSettingMgr() override { return nullptr; }
    // Saving and closing report success without doing anything, and the document never counts as
    // changed.
    bool DoFileSave(bool, bool) override { return true; }
    bool CanCloseDocument(bool) override { return true; }
    bool IsDocumentDirty() const override { return false; }

private:
    // Borrowed, never deleted here: the editor fixture has to outlive this object. In the test it
    // is declared first and therefore destroyed last.
    CAnimationSetObj* m_project;
};

TEST(PenEditorTools, LineStyleModeFollowsTheCurrentDrawingTool)
{
    EditorFixture editor(EditorFixture::Backend::OpenGL, QSize(300, 200));
    ProjectDocument doc(editor.Project());
    QFile file(RM_CoreResource::RM_GetResourcePath(UT_String("forms/DUI_PenStyleEditor.ui")).ToQString());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    UI_WidgetFactory factory;
    std::unique_ptr<CPenStyleEditorDlg> pens(dynamic_cast<CPenStyleEditorDlg*>(factory.load(&file, nullptr)));
    ASSERT_NE(pens, nullptr);
    pens->FinishCreate();
    pens->Initialize(&doc);
    // Without a manager the slot has nothing to read.
    pens->OnDrawingToolChanged();
    EXPECT_FALSE(pens->LineStyleMode());
    pens->SetDrawingToolManager(&editor.DrawingTools());
    struct Row {
        const char* name;
        // A pointer to the manager's member function lets each row name the command that chooses
        // its tool; it is called below with the .* operator.
        void (DT_DrawingToolManager::*choose)();
        bool lineStyle;
    };
    // The expected mode goes on and off several times, so an editor that enters line-style mode
    // but never leaves it fails. Rectangle followed by ellipse covers a change of tool within the
    // mode.
    for (const Row& row : {Row{"pencil", &DT_DrawingToolManager::OnPencilTool, true},
                           Row{"brush", &DT_DrawingToolManager::OnBrushTool, false},
                           Row{"line", &DT_DrawingToolManager::OnLineTool, true},
                           Row{"paint", &DT_DrawingToolManager::OnPaintTool, false},
                           Row{"rectangle", &DT_DrawingToolManager::OnRectangleTool, true},
                           Row{"ellipse", &DT_DrawingToolManager::OnEllipseTool, true},
                           Row{"eraser", &DT_DrawingToolManager::OnEraserTool, false}}) {
        SCOPED_TRACE(row.name);
        (editor.DrawingTools().*row.choose)();
        // The slot is called directly, so the row does not depend on a signal reaching the editor.
        pens->OnDrawingToolChanged();
        EXPECT_EQ(pens->LineStyleMode(), row.lineStyle);
        QLineEdit* minimum = pens->findChild<QLineEdit*>(QStringLiteral("m_minLineEdit"));
        ASSERT_NE(minimum, nullptr);
        // A line of one width has no separate minimum, so the field is open only outside
        // line-style mode.
        EXPECT_EQ(minimum->isEnabled(), !row.lineStyle);
    }
    // Releases the document while both it and the editor still exist; the locals are destroyed
    // after this, the editor before the document.
    pens->Initialize(nullptr);
}

} // namespace
