// The editors and panels of a working document: the environments and panels
// made in their fixed order with recording doubles for every kind, the
// panels of each layout mode, their deletion in order, factories called on
// existing panels, a form that does not load, the catalog on the first run,
// the delayed refresh on real timers, the titles and the two gateways.
#include "app/editors/EditorDoubles.h"

#include "app/shell/MainMainWindow.h"

#include "app/document/VZSDocument.h"
#include "app/workspace/TUI_Layout.h"
#include "app/workspace/TUI_LayoutManagerInterface.h"
#include "app/workspace/TUI_Window.h"
#include "core/base/UT_Progress.h"
#include "core/settings/PR_Preferences.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/project/PR_UserColorSettings.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/dialogs/GUT_ProgressWnd.h"
#include "motion/SPO_Settings.h"
#include "render/VL_View.h"
#include "render/VZSAppRenderInterface.h"
#include "support/LogCapture.h"

#include <QElapsedTimer>

namespace {

// Each search starts where the previous match ended, so other console output may lie between the
// expected lines but none may come early. The appended newline ties the match to the end of a
// line, not to its start. A failed ASSERT in this void helper leaves the helper only; the calling
// test runs on.
void ExpectInOrder(const std::string& console, const std::vector<std::string>& lines)
{
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = console.find(line + "\n", at);
        ASSERT_NE(found, std::string::npos) << "\"" << line << "\" missing or out of order in:\n" << console;
        // Steps past the match and its newline, so a line listed twice has to appear twice in the
        // console.
        at = found + line.size() + 1;
    }
}

// The tests compare whole lists as one string, so a failure prints both texts in full instead of
// the first differing element.
QString Joined(const QStringList& lines)
{
    return lines.join('\n');
}

// The lines between two markers of the log (the first included, the second
// not).
QStringList Between(const QString& from, const QString& to)
{
    // Both markers must equal a whole log entry, and the search for the end begins at the start
    // marker, so an earlier entry with the same text as the end is passed over. An empty end
    // marker means up to the end of the log. A marker that is not found gives a one-line list
    // naming both, which then fails the caller's comparison with a readable reason.
    const QStringList& log = EditorLog();
    const qsizetype a = log.indexOf(from);
    const qsizetype b = to.isEmpty() ? log.size() : log.indexOf(to, a);
    if (a < 0 || b < 0)
        return {QStringLiteral("markers missing: ") + from + " / " + to};
    // Half-open range: with the start at index 3 and the end at index 7, entries 3 to 6 are
    // returned.
    return log.mid(a, b - a);
}

// Adds nothing to the fixture; it gives these tests a suite name of their own, next to the
// parameterised one further down.
class EditorPanels : public EditorTest {};

// Checks the same start-up twice: loosely through the console text, then exactly through the log
// of the recording doubles, and last through the objects the application holds.
TEST_F(EditorPanels, CommonCtrlMakesThePlaybackControlAndTheFourEnvironmentsInOrder)
{
    // Docking mode is needed here, because the colour, cell and pen windows named in the console
    // list are not made in floating mode.
    const std::string console = NewDocument(TUI_Layout::kDocking);
    ExpectInOrder(console, {"CreateCommonCtrl", "CreateApplicationCrtl", "Creating Colour Window",
                            "Creating ElementCell Window", "Creating Pen Window", "Creating SceneLis Window",
                            "Creating ImageAcquisitionDlg Window", "Done Application Ctrl", "Create Windows"});

    // The library is the first panel made after the environments, so its entry closes the stretch
    // that belongs to the common controls. What follows it is checked per layout mode in
    // EditorPanelModes.
    const QStringList common = Between("playback control made", "library made");
    const QStringList expected = {
        "playback control made",
        "canvas view DrawingView",
        "environment Drawing View with drawing tools in DrawingView",
        "canvas view CameraView",
        "environment Camera View with drawing tools and scene tools in CameraView",
        "canvas view TopView",
        "environment Top View with drawing tools and scene tools in TopView",
        "canvas view SideView",
        "environment Side View with drawing tools and scene tools in SideView",
        "scene tools camera view CameraView",
        "scene tools top view TopView",
        "scene tools side view SideView",
        "DrawingView environment Drawing View",
        "CameraView environment Camera View",
        "TopView environment Top View",
        "SideView environment Side View",
        "drawing tools draw in DrawingView",
        "canvas window DrawingViewWindow",
        "DrawingViewWindow shows Drawing View",
        "canvas window CameraViewWindow",
        "CameraViewWindow shows Camera View",
        "canvas window TopViewWindow",
        "TopViewWindow shows Top View",
        "canvas window SideViewWindow",
        "SideViewWindow shows Side View",
    };
    // An exact comparison: an extra entry fails it as much as a missing or swapped one. The order
    // it holds is views and environments first, then the links between tools, views and
    // environments, then the canvas windows that show them.
    EXPECT_EQ(Joined(common).toStdString(), Joined(expected).toStdString());

    // What the environments hold afterwards.
    ASSERT_NE(App()->DrawingEnvironment(), nullptr);
    // The drawing environment gets drawing tools alone; the camera, top and side environments get
    // the scene tools as well, as the log entries above state.
    EXPECT_EQ(App()->DrawingEnvironment()->GetScenePlanningToolManager(), nullptr);
    EXPECT_NE(App()->DrawingEnvironment()->GetDrawingToolManager(), nullptr);
    // The cast gives null for any other kind of view, and the field size is read through the
    // result, so the next check has to be an ASSERT.
    auto* drawingView = dynamic_cast<VL_DrawingView*>(App()->DrawingEnvironment()->GetView());
    ASSERT_NE(drawingView, nullptr);
    EXPECT_EQ(drawingView->m_fieldSize, 5000);
    EXPECT_NE(dynamic_cast<VL_CameraView*>(App()->CameraEnvironment()->GetView()), nullptr);
    EXPECT_NE(dynamic_cast<VL_TopView*>(App()->TopEnvironment()->GetView()), nullptr);
    EXPECT_NE(dynamic_cast<VL_SideView*>(App()->SideEnvironment()->GetView()), nullptr);
    // The scene tools are one object shared between environments, not one per view. This matches
    // the single "scene tools deleted" entry expected on closing.
    EXPECT_EQ(App()->CameraEnvironment()->GetScenePlanningToolManager(),
              App()->SideEnvironment()->GetScenePlanningToolManager());
    ASSERT_NE(App()->PlaybackControl(), nullptr);
    EXPECT_EQ(App()->DocumentParts().playbackControl->objectName(), "InteractivePlaybackControl");
    EXPECT_EQ(App()->CanvasWindows().size(), 4u);
    EXPECT_EQ(App()->DocumentParts().canvasWindows.size(), 4);
    // The drawing view takes commands by name; a new project's display
    // settings stay unchanged.
    GUT_ActionTarget target("DrawingView");
    // Resolving fills the target with the object registered under its name. The next check
    // compares that object with the canvas view of the drawing environment, so a different object
    // under the right name fails too.
    EXPECT_TRUE(GUT_ActionTargetList::GetInstance()->ResolveTarget(target));
    EXPECT_EQ(target.GetObject(), AsObject(App()->DrawingEnvironment()->GetCanvasView()));
    CAnimationSetObj* project = VZSWorkingDocument::Get()->GetAnimationSet();
    EXPECT_FALSE(project->GetTimelineSettings()->GetShowThumbnail());
    EXPECT_FALSE(project->GetTimelineSettings()->IsModified());
    // The application follows both channels while the document is open.
    const auto& observers = AS_GlobalCellIteratorObservable.GetObservers();
    // Counted rather than merely found, so that registering the application twice fails as well.
    // The cast gives the address of the observer base, which is what the list stores.
    EXPECT_EQ(std::count(observers.begin(), observers.end(), static_cast<AS_CellIteratorObserverInterface*>(App())),
              1);
}

// Which panels exist in each layout mode, which windows are registered, and
// what the deletion reaches.
struct ModeCase {
    // Becomes the last part of the test name, so it has to be unique and made of letters, digits
    // and underscores, as GoogleTest demands.
    const char* name;
    int mode;
    // Selects the expected lists and must agree with mode; nothing derives one from the other.
    bool docking;
};

// A separate fixture class, because GoogleTest does not allow TEST_F and TEST_P on the same one.
class EditorPanelModes : public EditorTest, public ::testing::WithParamInterface<ModeCase> {};

// Follows one document from opening to closing: the order of making, the panels and windows
// present in between, the order of deletion, and what is left afterwards.
TEST_P(EditorPanelModes, ApplicationCtrlMakesThePanelsOfItsModeInOrderAndDeletesThemInOrder)
{
    const ModeCase& c = GetParam();
    // On a first run the library logs one more entry, for the product catalog, and the exact list
    // below would no longer match. Both the member and the stored setting are put to false before
    // the document is opened.
    PR_Preferences::GetInstance()->m_firstRun = false;
    PR_Preferences::GetInstance()->StoreFirstRunSettings();
    NewDocument(c.mode);

    // The part common to both modes. The timeline handler comes first in its group because the
    // timeline and its dock are made on it; the scene and the scene tools are connected once all
    // three exist.
    QStringList expected = {
        "library made",
        "library caption Library",
        "library connected project",
        "curve editor window made",
        "curve editor observers added",
        "timeline handler made",
        "timeline made on the handler",
        "handler timeline set",
        "timeline dock made on the handler",
        "dock reference set",
        "dock create",
        "timeline connected project cursor settings",
        "handler scene set",
        "timeline scene mode switch",
        "timeline scene tools set",
        "scene tools timeline handler set",
        "exposure sheet made",
        "exposure sheet light table of the drawing view",
    };
    // Docking mode has separate panels for properties, text, colour, cells and pen; floating mode
    // has a single tabbed property window in their place.
    if (c.docking)
        expected << "property bar made on the main window"
                 << "FUI_FontDlg made"
                 << "FUI_FontDlg finished"
                 << "CUI_ColorDlg made without parent"
                 << "CUI_ColorDlg finished"
                 << "DS_ElementInfoTabDlg made without parent"
                 << "DS_ElementInfoTabDlg finished"
                 << "CPenStyleEditorDlg made without parent"
                 << "CPenStyleEditorDlg finished";
    else
        expected << "property tabs made on the main window"
                 << "property tabs document set";
    expected << "scene list made on the main window"
             << "scene list finished"
             << "scene list project"
             << "capture made on the main window";
    // With no end marker the range runs to the end of the log, so anything logged after the
    // capture dialog is made fails the comparison.
    EXPECT_EQ(Joined(Between("library made", "")).toStdString(), Joined(expected).toStdString());

    // The panels of the mode, attached to the document, hidden.
    EXPECT_EQ(App()->PropertyBar() != nullptr, c.docking);
    EXPECT_EQ(App()->TextPanel() != nullptr, c.docking);
    EXPECT_EQ(App()->ColourPanel() != nullptr, c.docking);
    EXPECT_EQ(App()->CellsPanel() != nullptr, c.docking);
    EXPECT_EQ(App()->PenPanel() != nullptr, c.docking);
    EXPECT_EQ(App()->PropertyTabsWindow() != nullptr, !c.docking);
    // In floating mode these four are null and are skipped, so the loop has something to check in
    // docking mode only. The absence itself was tested just above.
    for (GUT_PropertyPanel* p : {App()->PropertyBar(), App()->ColourPanel(), App()->CellsPanel(), App()->PenPanel()})
        if (p)
            EXPECT_EQ(p->GetWorkingDoc(), VZSWorkingDocument::Get());
    EXPECT_NE(App()->SceneListDialog(), nullptr);
    EXPECT_NE(App()->GetTemplateBrowserPtr(), nullptr);
    ASSERT_NE(App()->ImageAcquisitionDialog(), nullptr);

    // The windows: 2 to 10 always, 11 to 15 docking, 16 floating; the
    // exposure sheet and the timeline name the scene (and frame) they show.
    TUI_LayoutManagerInterface* layout = App()->LayoutManager();
    // Traced for window 12: it is not within 2 to 10, so the mode decides; docking gives 12 <= 15,
    // true, and floating gives 12 == 16, false. Window 16 comes out the other way round.
    for (int id = 2; id <= 16; ++id)
        EXPECT_EQ(layout->HasWindow(id), id <= 10 || (c.docking ? id <= 15 : id == 16)) << "window " << id;
    // One table serves both modes. Numbers 11 and 16 carry the same object name and title, since
    // they are the property window of docking and of floating mode and are not registered
    // together.
    const struct {
        int id;
        const char* name;
        const char* title;
    } windows[] = {
        {2, "DrawingViewWindow", "Drawing View"},   {3, "CameraViewWindow", "Camera View"},
        {4, "TopViewWindow", "Top View"},           {5, "SideViewWindow", "Side View"},
        {6, "DopeSheetWindow", "Exposure Sheet [Scene-1]"}, {7, "TemplateBrowserWindow", "Library"},
        {8, "SceneListWindow", "Scene Manager"},    {9, "FonctionEditorWindow", "Function Editor"},
        {10, "TimeLineWindow", "Timeline [Scene-1] - [Frame 1]"}, {11, "ElementPropertiesWindow", "Properties"},
        {12, "FontWindow", "Text"},                 {13, "CellsWindow", "Cells"},
        {14, "PenWindow", "Pen"},                   {15, "ColorWindow", "Colour Palette"},
        {16, "ElementPropertiesWindow", "Properties"},
    };
    for (const auto& w : windows) {
        // A null here means a window of the other mode. Skipping it hides no loss, because the
        // loop above has already tested which numbers are registered.
        TUI_Window* window = layout->GetWindow(w.id);
        if (!window)
            continue;
        EXPECT_EQ(window->objectName(), w.name);
        EXPECT_EQ(window->title().ToQString(), w.title) << w.name;
        EXPECT_EQ(window->windowType(), w.id == 2 ? 1 : 0) << w.name;
    }
    // The timeline window has to hold the native widget of the timeline, not a wrapper around it.
    EXPECT_EQ(layout->GetWindow(10)->internalWidget()->objectName(), "timeline native window");

    // Starts the log afresh, so that the lists below see entries of the closing alone.
    EditorLog().clear();
    CloseDocument();
    // Panels are cut off from the document before they go: the observers are removed, the library
    // and the timeline are connected to null, and only then is each deleted. The handler goes
    // after the timeline and the dock that were made on it.
    QStringList deletion = {
        "curve editor observers removed",
        "curve editor window deleted",
        "library connected null",
        "library deleted",
        "timeline connected null no cursor no settings",
        "handler scene none",
        "timeline deleted",
        "timeline dock deleted",
        "timeline handler deleted",
    };
    if (c.docking)
        deletion << "property bar deleted detached"
                 << "FUI_FontDlg deleted"
                 << "CUI_ColorDlg deleted detached"
                 << "DS_ElementInfoTabDlg deleted detached"
                 << "CPenStyleEditorDlg deleted detached";
    else
        deletion << "property tabs document none"
                 << "property tabs deleted";
    deletion << "scene list null"
             << "scene list deleted"
             << "capture deleted";
    // The end marker is the first environment to be deleted. Everything between the curve editor
    // and that point must therefore be a panel, in just this order.
    EXPECT_EQ(Joined(Between("curve editor observers removed", "environment Drawing View deleted")).toStdString(),
              Joined(deletion).toStdString());
    // The exposure sheet went before, the environments, their views and the
    // tools after, the playback control last.
    const QStringList order = LogLinesStarting({"exposure sheet deleted", "canvas window", "curve editor window",
                                                "environment", "drawing tools deleted", "scene tools deleted",
                                                "playback control deleted"});
    // The environments go before the scene tools and drawing tools they were made with, and the
    // playback control, which was made first, goes last.
    const QStringList expectedOrder = {
        "exposure sheet deleted",
        "canvas window DrawingViewWindow deleted",
        "canvas window CameraViewWindow deleted",
        "canvas window TopViewWindow deleted",
        "canvas window SideViewWindow deleted",
        "curve editor window deleted",
        "environment Drawing View deleted",
        "environment Camera View deleted",
        "environment Top View deleted",
        "environment Side View deleted",
        "scene tools deleted",
        "drawing tools deleted",
        "playback control deleted",
    };
    EXPECT_EQ(Joined(order).toStdString(), Joined(expectedOrder).toStdString());

    // Every member is null again, no window is left registered.
    EXPECT_TRUE(App()->DocumentParts().IsEmpty());
    EXPECT_EQ(App()->PropertyBar(), nullptr);
    EXPECT_EQ(App()->PropertyTabsWindow(), nullptr);
    EXPECT_EQ(App()->TextPanel(), nullptr);
    EXPECT_EQ(App()->ColourPanel(), nullptr);
    EXPECT_EQ(App()->SceneListDialog(), nullptr);
    EXPECT_EQ(App()->ImageAcquisitionDialog(), nullptr);
    EXPECT_EQ(App()->Timeline(), nullptr);
    EXPECT_EQ(App()->TimelineDockWindow(), nullptr);
    EXPECT_EQ(App()->TimelineCommandHandler(), nullptr);
    EXPECT_EQ(App()->FunctionEditorWindow(), nullptr);
    EXPECT_EQ(App()->GetTemplateBrowserPtr(), nullptr);
    EXPECT_TRUE(App()->CanvasWindows().empty());
    EXPECT_TRUE(App()->CanvasWindowMap().empty());
    // The layout manager was fetched before the document was closed and is asked again here, so it
    // has to outlive the document; only the registered windows go.
    for (int id = 2; id <= 16; ++id)
        EXPECT_FALSE(layout->HasWindow(id)) << "window " << id;
}

// The third argument names the instances after the case, which gives Modes/EditorPanelModes with
// the endings /docking and /floating instead of /0 and /1.
INSTANTIATE_TEST_SUITE_P(Modes, EditorPanelModes,
                         ::testing::Values(ModeCase{"docking", TUI_Layout::kDocking, true},
                                           ModeCase{"floating", TUI_Layout::kFloating, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorPanels, TheFirstRunAsksTheNewLibraryBrowserOnceForTheProductCatalog)
{
    // Both rounds run the same steps and differ in the flag alone, so the extra catalog entry can
    // come from nothing else.
    for (const bool firstRun : {true, false}) {
        PR_Preferences::GetInstance()->m_firstRun = firstRun;
        PR_Preferences::GetInstance()->StoreFirstRunSettings();
        // Makes sure that the stored value is what the static check reads; without this, a round
        // could run with the wrong flag and blame the library.
        ASSERT_EQ(PR_Preferences::CheckForFirstRun(), firstRun);
        EditorLog().clear();
        NewDocument(TUI_Layout::kFloating);
        // The filter takes entries that begin with "library", so the other panels made along with
        // the document do not matter here.
        const QStringList library = LogLinesStarting({"library"});
        QStringList expected = {"library made", "library caption Library", "library connected project"};
        if (firstRun)
            expected << "library loads the product catalog";
        EXPECT_EQ(Joined(library).toStdString(), Joined(expected).toStdString()) << "first run " << firstRun;
        CloseDocument();
    }
    // The preferences are a singleton and outlast the test, so they are left as on a later run.
    PR_Preferences::GetInstance()->m_firstRun = false;
    PR_Preferences::GetInstance()->StoreFirstRunSettings();
}

// The factories take the panel pointer by reference: a value that is not null tells them that the
// panel exists. The first half covers the kinds that keep such a panel, the second half those that
// replace it.
TEST_F(EditorPanels, FactoriesOnExistingPanelsKeepOrReplaceThem)
{
    NewDocument(TUI_Layout::kDocking);

    // Kept: the scene list only gets the project again, the capture dialog
    // is only hidden again, the curve editor and exposure sheet stay.
    SQ_SceneListDlgInterface* sceneList = App()->SceneListDialog();
    IA_ImageAcquisitionDialogInterface* capture = App()->ImageAcquisitionDialog();
    SUI_FunctionEditorWndInterface* curves = App()->FunctionEditorWindow();
    CDopeSheetViewInterface* sheet = App()->DopeSheetView();
    // Shown on purpose: a dialog that was hidden from the start could not prove that the factory
    // hides it again.
    capture->widget()->show();
    EditorLog().clear();
    // A copy is passed, because the factory may overwrite its argument. Comparing the copy with
    // the application's own pointer afterwards shows that the panel was kept.
    SQ_SceneListDlgInterface* sceneListAgain = sceneList;
    App()->CreateSceneListDlg(sceneListAgain);
    IA_ImageAcquisitionDialogInterface* captureAgain = capture;
    App()->CreateImageAcquisitionDlg(captureAgain);
    SUI_FunctionEditorWndInterface* curvesAgain = curves;
    App()->CreateFctEditor(curvesAgain);
    CDopeSheetViewInterface* sheetAgain = sheet;
    App()->CreateDopeSheetView(sheetAgain);
    EXPECT_EQ(sceneListAgain, sceneList);
    EXPECT_EQ(captureAgain, capture);
    EXPECT_EQ(curvesAgain, curves);
    EXPECT_EQ(sheetAgain, sheet);
    EXPECT_FALSE(capture->widget()->isVisible());
    // A single entry for four factory calls: nothing was made or deleted, and the project was
    // handed to the scene list once.
    EXPECT_EQ(Joined(EditorLog()).toStdString(), "scene list project");

    // Replaced: the library browser and the timeline go first, then come new.
    TB_FrameInterface* browser = nullptr;
    // Works on a local pointer, so the library that belongs to the document is left alone. In
    // return the test has to delete this browser itself, as it does below.
    App()->CreateTemplateBrowser(browser, false, UT_String(""), true, false);
    ASSERT_NE(browser, nullptr);
    EditorLog().clear();
    TB_FrameInterface* first = browser;
    App()->CreateTemplateBrowser(browser, false, UT_String(""), true, false);
    EXPECT_EQ(Joined(LogLinesStarting({"library"})).toStdString(),
              "library connected null\nlibrary deleted\nlibrary made\nlibrary caption Library\n"
              "library connected project");
    // Only null is ruled out. A comparison with the first browser would prove nothing, since the
    // new one may be placed at the freed address; the log is the evidence for the replacement.
    EXPECT_NE(browser, nullptr);
    (void)first;
    App()->DeleteTemplateBrowser(browser);
    EXPECT_EQ(browser, nullptr);

    // Local pointers again, apart from the timeline of the document. The three travel together
    // through the factory and the deleter.
    TL_TimelineCommandHandlerInterface* handler = nullptr;
    TL_TimelineInterface* timeline = nullptr;
    TL_DockWindowInterface* dock = nullptr;
    App()->CreateTimelineView(handler, timeline, dock);
    EditorLog().clear();
    App()->CreateTimelineView(handler, timeline, dock);
    // Each part is deleted right before its successor is made, handler first. This differs from
    // closing a document, where the handler is the last of the three to go.
    EXPECT_EQ(Joined(LogLinesStarting({"timeline handler", "timeline deleted", "timeline made", "timeline dock"}))
                  .toStdString(),
              "timeline handler deleted\ntimeline handler made\ntimeline deleted\ntimeline made on the handler\n"
              "timeline dock deleted\ntimeline dock made on the handler");
    App()->DeleteTimelineView(handler, timeline, dock);
    EXPECT_TRUE(handler == nullptr && timeline == nullptr && dock == nullptr);

    // A deleter on null does nothing and leaves null.
    EditorLog().clear();
    // Closing a document calls for this whenever a panel was left out, for instance when its form
    // did not load.
    SQ_SceneListDlgInterface* none = nullptr;
    App()->DeleteSceneListDlg(none);
    GUT_PropertyPanel* noPanel = nullptr;
    App()->DeleteColorWnd(noPanel);
    EXPECT_TRUE(EditorLog().isEmpty());
    EXPECT_EQ(none, nullptr);
}

// Covers three ways to fail: a damaged form, a missing one, and one that loads but has the wrong
// root widget.
TEST_F(EditorPanels, AFormThatDoesNotLoadLeavesItsPanelOutAndSaysSo)
{
    // Both forms are spoiled before the document is opened, because the panels load them while it
    // opens.
    WriteDamagedForm("CUI_PaletteEditor.ui");
    ASSERT_TRUE(QFile::remove(resources.filePath("forms/DUI_PenStyleEditor.ui")));
    const std::string console = NewDocument(TUI_Layout::kDocking);
    EXPECT_NE(console.find("Unable to load the panel form forms/CUI_PaletteEditor.ui\n"), std::string::npos) << console;
    EXPECT_NE(console.find("Unable to load the panel form forms/DUI_PenStyleEditor.ui\n"), std::string::npos) << console;
    EXPECT_EQ(App()->ColourPanel(), nullptr);
    EXPECT_EQ(App()->PenPanel(), nullptr);
    // The cells panel is made after the colour panel, so its presence shows that one failed form
    // does not stop the panels that follow.
    EXPECT_NE(App()->CellsPanel(), nullptr);
    EXPECT_NE(App()->TextPanel(), nullptr);
    // A panel left out has no window either: 15 belongs to the colour panel and 14 to the pen
    // panel, while 13, the cells panel, is registered as usual.
    EXPECT_FALSE(App()->LayoutManager()->HasWindow(15));
    EXPECT_FALSE(App()->LayoutManager()->HasWindow(14));
    EXPECT_TRUE(App()->LayoutManager()->HasWindow(13));
    // A form whose root is no panel is not taken either.
    WriteForm("CUI_PaletteEditor.ui", "QLabel");
    GUT_PropertyPanel* colour = nullptr;
    {
        // The capture lives in a scope of its own, so it covers this one factory call and ends
        // before the document is closed.
        LogCapture log;
        App()->CreateColorWnd(colour);
        EXPECT_TRUE(log.Contains("Unable to load the panel form")) << log.Text();
    }
    EXPECT_EQ(colour, nullptr);
    CloseDocument();
    // The cells panel is still cleaned up on closing, although its neighbours in the order of
    // deletion do not exist.
    EXPECT_FALSE(App()->LayoutManager()->HasWindow(13));
}

// ---------------------------------------------------------------- delayed refresh

struct Views {
    // The order drawing, camera, top, side is fixed: CurrentViews fills the struct by position,
    // and Counts returns its numbers in the same order, so index 0 is the drawing view and index 3
    // the side view.
    CCanvasViewInterface* drawing;
    CCanvasViewInterface* camera;
    CCanvasViewInterface* top;
    CCanvasViewInterface* side;
};

// Reads the environments of the open document, so it needs one. The pointers belong to that
// document and must not be used after it is closed.
Views CurrentViews()
{
    return {App()->DrawingEnvironment()->GetCanvasView(), App()->CameraEnvironment()->GetCanvasView(),
            App()->TopEnvironment()->GetCanvasView(), App()->SideEnvironment()->GetCanvasView()};
}

// The tests take these numbers once before a request and compare with them later, since opening a
// document may already have repainted the views.
std::vector<int> Counts(const Views& v)
{
    return {Invalidations(v.drawing), Invalidations(v.camera), Invalidations(v.top), Invalidations(v.side)};
}

// A second request restarts the delay instead of adding another refresh, and the view that asked
// is left out because it is the same one both times.
TEST_F(EditorPanels, TwoRequestsFromOneViewRepaintTheOtherShownViewsOnce1000msAfterTheSecond)
{
    NewDocument(TUI_Layout::kFloating);
    const Views v = CurrentViews();
    const std::vector<int> before = Counts(v);
    App()->RefreshAllEditors(v.drawing);
    QTest::qWait(300);
    // The clock starts before the request does: it can only run long.
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    App()->RefreshAllEditors(v.drawing);
    EXPECT_EQ(App()->RefreshExclusion(), v.drawing);
    // By now about 1150 ms have passed since the first request but only 850 ms since the second. A
    // delay counted from the first would have run out at 1000 ms and shown up in the next check.
    QTest::qWait(850);
    if (sinceSecond.elapsed() < 1000) // a busy machine may wake later
        EXPECT_EQ(Counts(v), before) << "nothing before 1000 ms after the last request";
    // Polls instead of sleeping for a fixed time; the 2000 ms are an upper limit for slow
    // machines, and the lower limit is tested by the elapsed time on the next line.
    VZ_WAIT_TRUE_T(!App()->RefreshPending(), 2000);
    EXPECT_GE(sinceSecond.elapsed(), 1000);
    EXPECT_EQ(Counts(v), (std::vector<int>{before[0], before[1] + 1, before[2] + 1, before[3] + 1}));
    // Gives a timer left over from the first request the time to fire; the counts must stay as
    // they are.
    QTest::qWait(300);
    EXPECT_EQ(Counts(v), (std::vector<int>{before[0], before[1] + 1, before[2] + 1, before[3] + 1})) << "once";
    // The exclusion ends with the refresh, so it cannot leave a view out of the next one.
    EXPECT_EQ(App()->RefreshExclusion(), nullptr);
}

TEST_F(EditorPanels, RequestsFromTwoViewsRepaintAllFourOnce)
{
    NewDocument(TUI_Layout::kFloating);
    const Views v = CurrentViews();
    const std::vector<int> before = Counts(v);
    // Through the command gateway, the way the tools ask.
    VZSAppCommandInterface::_instance->RefreshAllEditors(v.drawing);
    // A second view asking within the delay lifts the exclusion: each of the two needs the other's
    // change, so null now stands for all four views.
    VZSAppCommandInterface::_instance->RefreshAllEditors(v.camera);
    EXPECT_EQ(App()->RefreshExclusion(), nullptr);
    // Asking from the drawing view again must not bring its exclusion back, or the change made in
    // the camera view would not reach it.
    VZSAppCommandInterface::_instance->RefreshAllEditors(v.drawing);
    EXPECT_EQ(App()->RefreshExclusion(), nullptr) << "once all, all until the refresh";
    VZ_WAIT_TRUE_T(!App()->RefreshPending(), 2500);
    // Time for a second refresh to show itself, as three requests were made and one repaint per
    // view is allowed.
    QTest::qWait(200);
    EXPECT_EQ(Counts(v), (std::vector<int>{before[0] + 1, before[1] + 1, before[2] + 1, before[3] + 1}));
}

TEST_F(EditorPanels, OnlyTheDrawingViewShownAndAskingRepaintsNothing)
{
    NewDocument(TUI_Layout::kFloating);
    const Views v = CurrentViews();
    // An environment without a host does not count as shown. This leaves the drawing view as the
    // only one that a refresh could reach.
    for (VZSEditorEnvironmentInterface* env : {App()->CameraEnvironment(), App()->TopEnvironment(),
                                               App()->SideEnvironment()})
        env->SetHost(nullptr);
    const std::vector<int> before = Counts(v);
    App()->RefreshAllEditors(v.drawing);
    // A fixed wait, longer than the delay of 1000 ms: the refresh has to come due and end without
    // repainting anything, so there is no count to wait for.
    QTest::qWait(1300);
    EXPECT_FALSE(App()->RefreshPending());
    EXPECT_EQ(Counts(v), before);
    // Asked by nobody in particular, the one shown view follows.
    App()->RefreshAllEditors(nullptr);
    VZ_WAIT_TRUE_T(!App()->RefreshPending(), 2000);
    // Null excludes nobody, but the three views without a host are still passed over, so their
    // numbers stay at the old values.
    EXPECT_EQ(Counts(v), (std::vector<int>{before[0] + 1, before[1], before[2], before[3]}));
}

// ---------------------------------------------------------------- titles

// Help > What's This? has something to say over each main view and panel.
TEST_F(EditorPanels, TheViewsAndPanelsHaveWhatsThisTexts)
{
    NewDocument(TUI_Layout::kDocking);
    // Windows 8, 12 and 13 are not held to this rule, and 16 does not exist in docking mode.
    for (const int id : {2, 3, 4, 5, 6, 7, 9, 10, 11, 14, 15}) {
        SCOPED_TRACE(id);
        TUI_Window* window = App()->LayoutManager()->GetWindow(id);
        if (!window)
            continue; // a kind this build does not install
        ASSERT_NE(window->internalWidget(), nullptr);
        EXPECT_FALSE(window->internalWidget()->whatsThis().isEmpty());
    }
    CloseDocument();
}

// The timeline's title follows the cursor whatever notice moved it.
TEST_F(EditorPanels, TheTimelineTitleFollowsTheCursorAfterEveryNotice)
{
    // The notices reach the title through the editors' status hooks, as in the program.
    VZS_ComponentFactory::Instance().InstallEditorStatus();
    NewDocument(TUI_Layout::kDocking);
    VZSDocument* doc = VZSWorkingDocument::Get();
    const QString scene = doc->GetAnimationSet()->GetCurrentDopeSheet()->GetName().ToQString();
    TUI_Window* timeline = App()->LayoutManager()->GetWindow(10);
    // The window object and the widget it currently shows are separate, and both are needed to
    // read the title.
    ASSERT_TRUE(timeline && timeline->window());
    int frame = 0;
    for (const auto state : {AS_CellIteratorObserverData::PageElementPicked, AS_CellIteratorObserverData::PlaybackTick,
                             AS_CellIteratorObserverData::FrameMoved}) {
        SCOPED_TRACE(int(state));
        // Alternates 4, 0, 4, so every notice comes with a frame that differs from the round
        // before. A title left over from the previous notice fails.
        frame = frame == 4 ? 0 : 4;
        AS_GlobalCellIteratorObservable.SetCurrentFrame(frame);
        // The notice is handed straight to the application, so each state is tested by itself.
        App()->OnUpdateCellIterator(AS_CellIteratorObserverData(state));
        // Frames count from 0 inside and from 1 in the title: frame 4 reads "[Frame 5]".
        EXPECT_EQ(timeline->window()->windowTitle().toStdString(),
                  QString("Timeline [%1] - [Frame %2]").arg(scene).arg(frame + 1).toStdString());
    }
    // The cell iterator is global and outlives the document; the title tests below expect it to
    // stand at frame 0.
    AS_GlobalCellIteratorObservable.SetCurrentFrame(0);
    CloseDocument();
    // Takes the status hooks out again, so that the tests after this one run without them.
    VZS_ComponentFactory::Instance().editorStatus.reset();
}

TEST_F(EditorPanels, TimelineAndExposureSheetTitlesNameTheSceneAndTheFrames)
{
    NewDocument(TUI_Layout::kFloating);
    VZSDocument* doc = VZSWorkingDocument::Get();
    const QString scene = doc->GetAnimationSet()->GetCurrentDopeSheet()->GetName().ToQString();
    // With an empty name the titles below would read "Timeline []" and say nothing about the
    // scene.
    ASSERT_FALSE(scene.isEmpty());
    QWidget* timeline = App()->LayoutManager()->GetWindow(10)->window();
    QWidget* sheet = App()->LayoutManager()->GetWindow(6)->window();
    ASSERT_TRUE(timeline && sheet);

    // Depends on the tests before it having put the global iterator back to 0.
    ASSERT_EQ(AS_GlobalCellIteratorObservable.GetCurrentFrame(), 0);
    App()->UpdateTimelineTitle();
    EXPECT_EQ(timeline->windowTitle().toStdString(), QString("Timeline [" + scene + "] - [Frame 1]").toStdString());

    // The free range makes the start and end set here the ones that are played. They count from 0
    // too, so 0 to 23 becomes "frames 1 to 24" in the title.
    doc->GetSPOSettingMgr()->SetPlaybackFreeRange(true);
    doc->GetSPOSettingMgr()->SetPlaybackStartFrame(0);
    doc->GetSPOSettingMgr()->SetPlaybackEndFrame(23);
    // The cast relies on the recording double being installed as the playback control. Setting its
    // flag is enough to make the application believe that it is playing; no frame moves.
    static_cast<PlaybackDouble*>(App()->PlaybackControl())->playing = true;
    App()->UpdateTimelineTitle();
    EXPECT_EQ(timeline->windowTitle().toStdString(), QString("Timeline [" + scene + "] - [Playing frames 1 to 24]").toStdString());
    static_cast<PlaybackDouble*>(App()->PlaybackControl())->playing = false;

    App()->UpdateExposureSheetTitle();
    EXPECT_EQ(sheet->windowTitle().toStdString(), QString("Exposure Sheet [" + scene + "]").toStdString());
}

TEST_F(EditorPanels, NewWindowsNameTheSceneAndTheFrameAndKeepTheNameWhenPlacedAgain)
{
    for (const int mode : {int(TUI_Layout::kFloating), int(TUI_Layout::kDocking)}) {
        SCOPED_TRACE(mode);
        NewDocument(mode);
        VZSDocument* doc = VZSWorkingDocument::Get();
        ASSERT_NE(doc, nullptr);
        const QString scene = doc->GetAnimationSet()->GetCurrentDopeSheet()->GetName().ToQString();
        // The window objects are kept, but the widgets are fetched through window() for each
        // check, because the widget is replaced further down.
        TUI_Window* timeline = App()->LayoutManager()->GetWindow(10);
        TUI_Window* sheet = App()->LayoutManager()->GetWindow(6);
        ASSERT_TRUE(timeline && sheet && timeline->window() && sheet->window());

        // No frame move yet: the windows already name the scene and frame 1.
        EXPECT_EQ(timeline->window()->windowTitle().toStdString(),
                  QString("Timeline [" + scene + "] - [Frame 1]").toStdString());
        EXPECT_EQ(sheet->window()->windowTitle().toStdString(),
                  QString("Exposure Sheet [" + scene + "]").toStdString());

        // A frame move renames the timeline; its window made anew (as a
        // workspace switch does) keeps the new name.
        AS_GlobalCellIteratorObservable.SetCurrentFrame(4);
        App()->UpdateTimelineTitle();
        const QString frame5 = "Timeline [" + scene + "] - [Frame 5]";
        EXPECT_EQ(timeline->window()->windowTitle().toStdString(), frame5.toStdString());
        // Setting the mode it already has rebuilds the widget without changing anything else. The
        // new title must therefore be held outside the widget, or the rebuilt one would fall back
        // to "[Frame 1]".
        timeline->SetWindowMode(timeline->windowMode());
        ASSERT_NE(timeline->window(), nullptr);
        EXPECT_EQ(timeline->window()->windowTitle().toStdString(), frame5.toStdString());
        sheet->SetWindowMode(sheet->windowMode());
        ASSERT_NE(sheet->window(), nullptr);
        EXPECT_EQ(sheet->window()->windowTitle().toStdString(),
                  QString("Exposure Sheet [" + scene + "]").toStdString());
        // The next round opens its document expecting frame 1 in the title, so the global iterator
        // goes back before that.
        AS_GlobalCellIteratorObservable.SetCurrentFrame(0);
        CloseDocument();
    }
}

// ---------------------------------------------------------------- gateways

TEST_F(EditorPanels, BothGatewaysAreInstalledBeforeMainAndAnswerFromTheApplication)
{
    // Read before any document is opened by this test: the gateways must be there without one and
    // answer with null or false.
    ASSERT_NE(VZSAppCommandInterface::_instance, nullptr);
    VZSAppRenderInterface* render = VZSAppRenderInterface::GetInstance();
    ASSERT_NE(render, nullptr);
    VZSAppCommandInterface* command = VZSAppCommandInterface::_instance;

    // No document: nothing to answer with.
    EXPECT_EQ(command->GetCurrentToolManager(), nullptr);
    EXPECT_EQ(command->GetDrawingToolManager(), nullptr);
    EXPECT_FALSE(command->InPlayback());
    EXPECT_FALSE(command->LibraryIsVisible());
    EXPECT_FALSE(render->isWinInFocus(nullptr));

    // Onion skin counts only while it is on.
    App()->SetOnionSkinState(false, 2, 3);
    EXPECT_EQ(render->GetOnionSkinPreviousDrawing(), 0);
    EXPECT_EQ(render->GetOnionSkinNextDrawing(), 0);
    App()->SetOnionSkinState(true, 2, 3);
    EXPECT_EQ(render->GetOnionSkinPreviousDrawing(), 2);
    EXPECT_EQ(render->GetOnionSkinNextDrawing(), 3);
    EXPECT_FALSE(render->AutoLightTableEnabled());
    App()->SetAutoLightTable(true);
    EXPECT_TRUE(render->AutoLightTableEnabled());

    NewDocument(TUI_Layout::kDocking);
    // Compares the pointers: the gateway hands out the tools of the drawing environment, not a set
    // of its own.
    EXPECT_EQ(command->GetDrawingToolManager(), App()->DrawingEnvironment()->GetDrawingToolManager());
    auto* playback = static_cast<PlaybackDouble*>(App()->PlaybackControl());
    // One flag on the double is seen through both gateways, which shows that they ask the same
    // playback control.
    playback->playing = true;
    EXPECT_TRUE(command->InPlayback());
    EXPECT_TRUE(render->InPlayback());
    playback->playing = false;
    EXPECT_FALSE(render->InPlayback());
}

TEST_F(EditorPanels, SoftenEdgesCancelledGivesNoProgressWithTheValuesSetAcceptedGivesAHiddenModalOne)
{
    VZSAppCommandInterface* command = VZSAppCommandInterface::_instance;
    // The starting values differ from the results expected after cancelling, -1 against 7 and 3
    // and true against false, so each check proves that the call wrote the value.
    int steps = -1;
    int width = -1;
    bool accepted = true;
    // The double takes its answer and the user's input from static members: 0 stands for cancel
    // and 1 for accept. They have to be set before the call, which makes the dialog, runs it and
    // deletes it.
    SoftenEdgesDouble::answer = 0;
    SoftenEdgesDouble::userSteps = 7;
    SoftenEdgesDouble::userWidth = 3;
    EXPECT_EQ(command->GetSoftenEdgesPars(steps, width, accepted), nullptr);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(steps, 7);
    EXPECT_EQ(width, 3);
    // The dialog starts from 10 steps and width 5, not from the -1 passed in. The whole log is
    // compared, so the test has to get here without opening a document.
    EXPECT_EQ(Joined(EditorLog()).toStdString(),
              "soften edges made on the main window\nsoften edges steps 10\nsoften edges width 5\n"
              "soften edges runs\nsoften edges deleted");

    SoftenEdgesDouble::answer = 1;
    SoftenEdgesDouble::userSteps = 12;
    // The caller owns the progress it gets back, hence the unique_ptr. It is destroyed at the end
    // of the test, before the main window that is its parent.
    std::unique_ptr<UT_Progress> progress(command->GetSoftenEdgesPars(steps, width, accepted));
    EXPECT_TRUE(accepted);
    EXPECT_EQ(steps, 12);
    auto* window = dynamic_cast<GUT_ProgressWnd*>(progress.get());
    ASSERT_NE(window, nullptr);
    // It comes back hidden but already modal, with the main window as parent; showing it is left
    // to whoever runs the operation.
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->isModal());
    EXPECT_EQ(window->parentWidget(), static_cast<QWidget*>(App()->MainWindow()));
    EXPECT_TRUE(EditorLog().endsWith("soften edges deleted")) << "the dialog goes before the operation starts";
    // The static answer outlives the test, so it is put back to cancel.
    SoftenEdgesDouble::answer = 0;
}

} // namespace
