// The host of the three panels, and the properties window as the shell gets
// it from its component factory: the page follows the kind of the selection, the shown panel is
// bound to the document and refreshed, and an edit in it reaches the model.
#include "ScenePanelTestSupport.h"

#include "app/editors/VZS_EditorInterfaces.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/AS_PegLevelObj.h"
#include "panels/propertybar/CPropertyBar.h"
#include "panels/propertybar/CPropertyTabsWindow.h"
#include "panels/scene/CScenePanelStack.h"

#include <QStackedWidget>
#include <QTabWidget>

#include <QLabel>

namespace {

// Drives the global selection over a document with one vector element, one camera and one peg, and
// reads back what the properties widgets show. SetUp builds the three levels and hands the scene
// to the global cell iterator. Select changes that iterator's selection, notifies its observers
// and runs the event loop, so a test can read the widgets straight after it. The tests don't ask a
// widget to change its page, so a page that follows shows that the notification arrived.
class WindowScenePanelStack : public ScenePanelTest {
protected:
    void SetUp() override
    {
        ScenePanelTest::SetUp();
        element = doc.AddVector("Tree");
        // The height of 486.5 comes back in the first test, where the resolution label has to read
        // 720 x 486 and not 487.
        camera = AS_CameraLevelObj::BuildCamera(UT_String("Cam"), doc.scene->GetNextLevelId(), 10, 720, 486.5);
        ASSERT_TRUE(doc.scene->AddLevel(camera, false));
        peg = AS_PegLevelObj::BuildPeg(UT_String("Peg"), doc.scene->GetNextLevelId(), 12);
        ASSERT_TRUE(doc.scene->AddLevel(peg, false));
        // Done only once the three levels are in the scene, with the composition order taken at
        // that moment.
        AS_GlobalCellIteratorObservable.Initialize(doc.scene, doc.scene->GetSPCompositionOrder());
    }
    void Select(AS_DopeSheetLevelObj* level)
    {
        AS_GlobalCellIteratorObservable.SetSelection(level);
        AS_CellIteratorObserverData data(AS_CellIteratorObserverData::SelectionChanged);
        AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, data);
        // Pending events run here, so that page, text and visibility have settled before the test
        // looks.
        QApplication::processEvents();
    }

    AS_VectorGraphicLevelObj* element = nullptr;
    AS_CameraLevelObj* camera = nullptr;
    AS_PegLevelObj* peg = nullptr;
};

TEST_F(WindowScenePanelStack, TheShellsPropertyBarFollowsTheSelection)
{
    std::unique_ptr<GUT_PropertyPanel> bar(new CScenePanelStack(nullptr, "ElementProperties"));
    auto* stack = dynamic_cast<CScenePanelStack*>(bar.get());
    ASSERT_NE(stack, nullptr);
    bar->Initialize(&doc);
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    EXPECT_EQ(stack->CurrentPage(), CScenePanelStack::PageFor());

    struct Row {
        AS_DopeSheetLevelObj* level;
        CScenePanelStack::Page page;
        const char* label;
        QString text;
    };
    // Each row selects another kind than the row before it, so the page has to change every time.
    // The camera comes twice: the last row also shows that a page left earlier is shown and filled
    // again.
    const Row rows[] = {
        {camera, CScenePanelStack::kCamera, "resolution", "720 x 486"},
        {element, CScenePanelStack::kElement, "elementName", element->GetDecoratedLevelName().ToQString()},
        {peg, CScenePanelStack::kPeg, "name", peg->GetDecoratedLevelName().ToQString()},
        {camera, CScenePanelStack::kCamera, "name", camera->GetDecoratedLevelName().ToQString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        Select(row.level);
        ASSERT_EQ(stack->CurrentPage(), row.page);
        GUT_PropertyPanel* shown = stack->PanelOf(row.page);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(shown->GetWorkingDoc(), &doc);
        EXPECT_EQ(shown->findChild<QLabel*>(row.label)->text(), row.text);
        for (auto other : {CScenePanelStack::kElement, CScenePanelStack::kCamera, CScenePanelStack::kPeg})
            if (other != row.page)
                EXPECT_FALSE(stack->PanelOf(other)->isVisible());
    }

    // An edit in the hosted peg panel reaches the peg.
    Select(peg);
    // panel and sink belong to the base fixture. They are pointed at the hosted peg page and at a
    // line edit in the same window before Type is called.
    host.reset();
    panel = stack->PanelOf(CScenePanelStack::kPeg);
    sink = new QLineEdit(bar.get());
    sink->show();
    bar->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(bar.get()));
    UndoRoundTrip(*doc.project).Run([&] { Type("rotation", "33"); });
    EXPECT_EQ(peg->GetPegStaticRotation(), 33);
    // The peg page dies with bar at the end of this test, so the fixture must not keep a pointer
    // to it.
    panel = nullptr;
    bar->Initialize(nullptr);
}

TEST_F(WindowScenePanelStack, TheShellsPropertiesWindowHostsThePanelsInItsPropertyBar)
{
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    ASSERT_TRUE(factory.propertyTabs && factory.propertyTabs->create);
    std::unique_ptr<CPropertyTabsWindowInterface> tabs(factory.propertyTabs->create(nullptr, "ElementProperties"));
    ASSERT_NE(tabs, nullptr);
    auto* window = dynamic_cast<CPropertyTabsWindow*>(tabs->widget());
    ASSERT_NE(window, nullptr);
    CPropertyBar* bar = window->PropertyBar();
    tabs->SetWorkingDoc(&doc);
    tabs->widget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tabs->widget()));
    Select(element);
    EXPECT_EQ(window->Tabs()->currentWidget(), bar);
    EXPECT_EQ(bar->PageStack()->currentWidget(), bar->Panel(CPropertyBar::kElement));
    EXPECT_EQ(bar->Panel(CPropertyBar::kElement)->GetWorkingDoc(), &doc);
    EXPECT_EQ(bar->Panel(CPropertyBar::kElement)->findChild<QLabel*>("elementName")->text(),
              element->GetDecoratedLevelName().ToQString());
    // Clearing the document on the window has to reach the page inside it, which would otherwise
    // go on pointing at the document.
    tabs->SetWorkingDoc(nullptr);
    EXPECT_EQ(bar->Panel(CPropertyBar::kElement)->GetWorkingDoc(), nullptr);
}

} // namespace
