// The property bar and the properties window as the shell gets them from its
// component factory, over a project holding one element of every kind: the
// page and the tab group follow the kind of the selection (a path point
// first, several kinds at once change nothing), reselecting within one kind
// rebuilds nothing, no document leaves the blank page, every hosted panel
// (the drop shadow's too) is bound to the document, and a form that gives no
// panel leaves a blank page and a console line.
#include "PropertyHostsTestSupport.h"

#include "app/editors/VZS_EditorInterfaces.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "core/settings/RM_CoreResource.h"
#include "exposuresheet/infopanel/DS_ElementInfoTabDlg.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "panels/effects/FXUI_ColorTransform.h"
#include "panels/effects/FXUI_DropShadow.h"
#include "panels/fonts/FUI_FontTabDlg.h"
#include "panels/pens/CPenStyleEditorDlg.h"
#include "panels/propertybar/CPropertyBar.h"
#include "panels/propertybar/CPropertyTabsWindow.h"
#include "panels/scene/CCameraTabDlg.h"
#include "panels/scene/CElementTabDlg.h"
#include "panels/scene/CPegTabDlg.h"
#include "panels/scene/CSplineTabDlg.h"
#include "support/LogCapture.h"

#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <memory>
#include <string>

namespace {

using Bar = CPropertyBar;
using Tabs = CPropertyTabsWindow;

// Each test gets its own scene, while the panels it builds are locals of the test body. Those
// locals are destroyed before TearDown runs, so no bar or window outlives the document it was
// bound to.
class WindowPropertyHosts : public ::testing::Test {
protected:
    // The kinds are the ones this library installed as it loaded.
    void SetUp() override { scene = std::make_unique<EveryKindScene>(); }
    void TearDown() override { scene.reset(); }

    // The shell's two kinds, made as the shell makes them.
    static std::unique_ptr<GUT_PropertyPanel> MakeBar()
    {
        // The entry is made without a parent, so the returned pointer is the sole owner. It has
        // the general panel type; tests cast it down to reach the page stack and the kinds.
        const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
        EXPECT_TRUE(factory.propertyBar && factory.propertyBar->create);
        return std::unique_ptr<GUT_PropertyPanel>(factory.propertyBar->create(nullptr, nullptr));
    }
    static std::unique_ptr<CPropertyTabsWindowInterface> MakeTabs()
    {
        const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
        EXPECT_TRUE(factory.propertyTabs && factory.propertyTabs->create);
        return std::unique_ptr<CPropertyTabsWindowInterface>(factory.propertyTabs->create(nullptr, nullptr));
    }

    std::unique_ptr<EveryKindScene> scene;
};

} // namespace

namespace {

// Table rows name levels by string, which the compiler cannot check, so a misspelt name is
// reported here as a test failure.
AS_DopeSheetLevelObj* LevelOf(EveryKindScene& s, const std::string& name)
{
    if (name == "vector") return s.vector;
    if (name == "vector2") return s.vector2;
    if (name == "bitmap") return s.bitmap;
    if (name == "peg") return s.peg;
    if (name == "camera") return s.camera;
    if (name == "sound") return s.sound;
    if (name == "media") return s.media;
    if (name == "shadow") return s.shadow;
    if (name == "colour") return s.colour;
    if (name == "clip") return s.clip;
    if (name == "group") return s.group;
    ADD_FAILURE() << "no level " << name;
    return nullptr;
}

// "camera": the level; "point vector": its control point; "frame peg": a
// frame point of its path; "several vector+sound": both levels; "nothing".
void Apply(EveryKindScene& s, const std::string& step)
{
    // Handled before the split: "nothing" has no space and would otherwise be looked up as a level
    // name.
    if (step == "nothing")
        return EveryKindScene::SelectNothing();
    const size_t space = step.find(' ');
    if (space == std::string::npos)
        return s.Select(LevelOf(s, step));
    // For "frame peg" the space is at 5, so the verb is "frame", the rest is "peg", and
    // SelectPoint gets the peg with framePoint true.
    const std::string verb = step.substr(0, space);
    const std::string rest = step.substr(space + 1);
    if (verb == "point" || verb == "frame")
        return s.SelectPoint(LevelOf(s, rest), verb == "frame");
    if (verb == "several") {
        // Takes exactly two levels. For "vector+sound" the plus is at 6, giving "vector" and
        // "sound"; the first one also decides the group SelectSeveral looks the second up in.
        const size_t plus = rest.find('+');
        return s.SelectSeveral({LevelOf(s, rest.substr(0, plus)), LevelOf(s, rest.substr(plus + 1))});
    }
    ADD_FAILURE() << "no step " << step;
}

} // namespace

// Drives one bar through a chain of selections. The rows are not independent: a selection of mixed
// kinds is expected to keep the page of the row before it.
TEST_F(WindowPropertyHosts, ThePropertyBarShowsThePanelOfTheSelectionsKind)
{
    std::unique_ptr<GUT_PropertyPanel> made = MakeBar();
    auto* bar = dynamic_cast<Bar*>(made.get());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->windowTitle(), "Properties");
    // Built on the element panel, nothing classified yet.
    EXPECT_EQ(bar->ShownKind(), Bar::kElement);
    // The shown and the computed kind are separate values and differ only until the first
    // selection is classified; the table below expects them to agree after each step.
    EXPECT_EQ(bar->ComputedKind(), Bar::kBlank);
    EXPECT_EQ(bar->PageStack()->currentWidget(), bar->Panel(Bar::kElement));
    EXPECT_EQ(bar->BlankPage()->minimumSize(), QSize(128, 200));
    // Every hosted panel of its class, a page of the stack.
    EXPECT_NE(dynamic_cast<CElementTabDlg*>(bar->Panel(Bar::kElement)), nullptr);
    EXPECT_NE(dynamic_cast<CPegTabDlg*>(bar->Panel(Bar::kPeg)), nullptr);
    EXPECT_NE(dynamic_cast<CCameraTabDlg*>(bar->Panel(Bar::kCamera)), nullptr);
    EXPECT_NE(dynamic_cast<CSplineTabDlg*>(bar->Panel(Bar::kSplinePoint)), nullptr);
    EXPECT_NE(dynamic_cast<FXUI_ColorTransform*>(bar->Panel(Bar::kColorTransform)), nullptr);
    EXPECT_NE(dynamic_cast<FXUI_DropShadow*>(bar->Panel(Bar::kDropShadow)), nullptr);
    // indexOf gives -1 for a widget that is not in the stack, so this proves each panel is really
    // a page and not merely created. Kind 0 is left out of the loop.
    for (int k = 1; k < Bar::kPanelCount; ++k)
        EXPECT_GE(bar->PageStack()->indexOf(bar->Panel(Bar::PanelType(k))), 0) << k;

    bar->Initialize(&scene->doc);
    // The row checks use isVisible, which is true only when the ancestors are shown too, so the
    // bar must be on screen before the first step.
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));

    // Order matters. "several vector+sound" expects kCamera only because "camera" comes right
    // before it, and "several peg+camera" inherits that same page. A path point wins over the
    // level's kind for vector, bitmap and peg, but "point media" stays kElement: a media link is
    // classified by its level even when a point is selected.
    const struct {
        const char* step;
        Bar::PanelType kind;
    } rows[] = {
        {"camera", Bar::kCamera},
        {"vector", Bar::kElement},
        {"peg", Bar::kPeg},
        {"point vector", Bar::kSplinePoint},
        {"media", Bar::kElement},
        {"frame peg", Bar::kSplinePoint},
        {"point media", Bar::kElement},
        {"point peg", Bar::kSplinePoint},
        {"frame vector", Bar::kSplinePoint},
        {"sound", Bar::kBlank},
        {"shadow", Bar::kDropShadow},
        {"colour", Bar::kColorTransform},
        {"clip", Bar::kBlank},
        {"camera", Bar::kCamera},
        {"several vector+sound", Bar::kCamera},
        {"several peg+camera", Bar::kCamera},
        {"group", Bar::kBlank},
        {"bitmap", Bar::kElement},
        {"point bitmap", Bar::kSplinePoint},
        {"nothing", Bar::kBlank},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.step);
        Apply(*scene, row.step);
        EXPECT_EQ(bar->ShownKind(), row.kind);
        EXPECT_EQ(bar->ComputedKind(), row.kind);
        // The blank kind has a page of its own outside the hosted panels, so it is fetched through
        // BlankPage and not through Panel.
        QWidget* page = row.kind == Bar::kBlank ? bar->BlankPage() : bar->Panel(row.kind);
        EXPECT_EQ(bar->PageStack()->currentWidget(), page);
        EXPECT_TRUE(page->isVisible());
    }
    // An effect page asked for while the current level is no such effect
    // shows the blank page.
    scene->Select(scene->camera);
    bar->DisplayPanel(Bar::kColorTransform);
    // The shown kind records what was asked for, even though the page is blank. ShownKind alone
    // therefore does not tell which widget is on top.
    EXPECT_EQ(bar->ShownKind(), Bar::kColorTransform);
    EXPECT_EQ(bar->PageStack()->currentWidget(), bar->BlankPage());
    // A drop shadow is an effect level too, so this step shows that the page depends on the
    // effect's own type and not just on the level being an effect.
    scene->Select(scene->shadow);
    bar->DisplayPanel(Bar::kColorTransform);
    EXPECT_EQ(bar->PageStack()->currentWidget(), bar->BlankPage());
    bar->DisplayPanel(Bar::kDropShadow);
    EXPECT_EQ(bar->PageStack()->currentWidget(), bar->Panel(Bar::kDropShadow));
    // Detaches the bar while the document is still alive; the fixture destroys the document after
    // the test body.
    bar->Initialize(nullptr);
}

// Runs the same kind of chain through the window, which classifies more finely than the bar inside
// it. Vector, bitmap and media all leave the bar on kElement, but give the groups kDrawing,
// kBitmap and kMediaLink with different tabs.
TEST_F(WindowPropertyHosts, ThePropertiesWindowShowsTheTabGroupOfTheSelectionsKind)
{
    std::unique_ptr<CPropertyTabsWindowInterface> handle = MakeTabs();
    // The factory returns a handle and not the window itself: the document is set through the
    // handle, while tabs and groups are read from the widget behind it.
    auto* window = dynamic_cast<Tabs*>(handle->widget());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(window->windowTitle(), "Properties");
    Bar* bar = window->PropertyBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->objectName(), "propertybar");
    EXPECT_NE(dynamic_cast<CPenStyleEditorDlg*>(window->PenStyleEditor()), nullptr);
    EXPECT_NE(dynamic_cast<DS_ElementInfoTabDlg*>(window->ElementInfo()), nullptr);
    EXPECT_NE(dynamic_cast<FUI_FontTabDlg*>(window->FontPanel()), nullptr);
    // Built on the drawing group, nothing classified yet.
    EXPECT_EQ(window->ShownGroup(), Tabs::kDrawing);
    EXPECT_EQ(window->ComputedGroup(), Tabs::kNothing);
    EXPECT_EQ(window->TabTitles(), (QStringList{"Drawing", "Cells", "Text", "Pen", "Colour Palette"}));
    EXPECT_EQ(window->Tabs()->currentIndex(), 0);

    handle->SetWorkingDoc(&scene->doc);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    // These two tabs close each group except the parameter group and the empty selection, which
    // are left with one untitled tab.
    const QStringList tail{"Pen", "Colour Palette"};
    // Sound and clip have equal titles and an equal bar kind, so only the group tells them apart.
    // As in the bar's table, "several vector+sound" keeps the group of the "camera" row before it.
    const struct {
        const char* step;
        Tabs::TabGroup group;
        QStringList titles;
        Bar::PanelType barKind; // what the bar in the first tab shows
    } rows[] = {
        {"camera", Tabs::kCamera, QStringList{"Camera"} + tail, Bar::kCamera},
        {"vector", Tabs::kDrawing, QStringList{"Drawing", "Cells", "Text"} + tail, Bar::kElement},
        {"bitmap", Tabs::kBitmap, QStringList{"Image", "Cells"} + tail, Bar::kElement},
        {"peg", Tabs::kPeg, QStringList{"Peg"} + tail, Bar::kPeg},
        {"point vector", Tabs::kMotionPoint, QStringList{"Motion Point"} + tail, Bar::kSplinePoint},
        {"frame peg", Tabs::kMotionPoint, QStringList{"Motion Point"} + tail, Bar::kSplinePoint},
        {"media", Tabs::kMediaLink, QStringList{"Media"} + tail, Bar::kElement},
        {"point media", Tabs::kMediaLink, QStringList{"Media"} + tail, Bar::kElement},
        {"sound", Tabs::kSound, tail, Bar::kBlank},
        {"shadow", Tabs::kDropShadow, QStringList{"Drop Shadow"} + tail, Bar::kDropShadow},
        {"colour", Tabs::kColorTransform, QStringList{"Colour Transform"} + tail, Bar::kColorTransform},
        {"clip", Tabs::kOtherEffect, tail, Bar::kBlank},
        {"camera", Tabs::kCamera, QStringList{"Camera"} + tail, Bar::kCamera},
        {"several vector+sound", Tabs::kCamera, QStringList{"Camera"} + tail, Bar::kCamera},
        {"group", Tabs::kParamGroup, QStringList{""}, Bar::kBlank},
        {"nothing", Tabs::kNothing, QStringList{""}, Bar::kBlank},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.step);
        Apply(*scene, row.step);
        EXPECT_EQ(window->ShownGroup(), row.group);
        EXPECT_EQ(window->ComputedGroup(), row.group);
        EXPECT_EQ(window->TabTitles(), row.titles);
        EXPECT_EQ(window->Tabs()->currentIndex(), 0);
        // The window's bar follows the selection even when no tab holds it: for "sound" the tabs
        // start at the pen editor, yet the bar must still have gone to kBlank.
        EXPECT_EQ(bar->ShownKind(), row.barKind);
        // The expected first widget follows from the titles. "Peg", "Pen", "Colour Palette" are
        // three, so the first tab is the bar; the bare tail is two titles starting with "Pen", so
        // it is the pen editor; a single empty title means the blank page.
        QWidget* first = window->Tabs()->widget(0);
        // The property tabs show the window's own bar; the others hold their panels.
        const bool propertyTab = row.titles.size() > 2 || (row.titles.size() == 2 && row.titles[0] != "Pen");
        if (row.titles == QStringList{""})
            EXPECT_EQ(first, window->BlankPage());
        else if (propertyTab)
            EXPECT_EQ(first, bar);
        else
            EXPECT_EQ(first, window->PenStyleEditor());
        // indexOf gives -1 for the untitled groups, which skips the check. Otherwise the palette
        // sits directly after the pen: 3 and 4 for the drawing group, 1 and 2 for the camera.
        const int pen = static_cast<int>(row.titles.indexOf("Pen"));
        if (pen >= 0) {
            EXPECT_EQ(window->Tabs()->widget(pen), window->PenStyleEditor());
            QWidget* palette = window->Tabs()->widget(pen + 1);
            // The palette may be absent, as its form is optional here; its tab must then still
            // exist and hold a filler page, recognised by its minimum size.
            if (window->ColourPalette())
                EXPECT_EQ(palette, window->ColourPalette());
            else
                EXPECT_EQ(palette->minimumSize(), QSize(128, 200));
        }
        // Drawing and bitmap groups share this one panel, so it has to survive being taken out of
        // the tabs and put back when the group changes.
        const int cells = static_cast<int>(row.titles.indexOf("Cells"));
        if (cells >= 0)
            EXPECT_EQ(window->Tabs()->widget(cells), window->ElementInfo());
        const int text = static_cast<int>(row.titles.indexOf("Text"));
        if (text >= 0)
            EXPECT_EQ(window->Tabs()->widget(text), window->FontPanel());
        EXPECT_TRUE(first->isVisible());
    }
    handle->SetWorkingDoc(nullptr);
}

// Watches a standalone bar and the window together on the same cursor, and counts Qt signals,
// because a rebuild that ends in the same state would not show in the final titles or index.
TEST_F(WindowPropertyHosts, ReselectingALevelOfTheSameKindChangesNoPageAndNoTab)
{
    std::unique_ptr<GUT_PropertyPanel> made = MakeBar();
    auto* bar = dynamic_cast<Bar*>(made.get());
    std::unique_ptr<CPropertyTabsWindowInterface> handle = MakeTabs();
    auto* window = dynamic_cast<Tabs*>(handle->widget());
    ASSERT_TRUE(bar && window);
    bar->Initialize(&scene->doc);
    handle->SetWorkingDoc(&scene->doc);
    bar->show();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    // The pairs cover another level of the same kind, the very same level again, points on levels
    // of different kinds (both count as a motion point), and a media link followed by its own
    // point.
    const struct {
        const char* first;
        const char* again;
    } pairs[] = {
        {"vector", "vector2"},   {"vector2", "vector"},   {"shadow", "shadow"},
        {"point vector", "point peg"}, {"sound", "sound"}, {"media", "point media"},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.again);
        // Starting from the camera makes the first selection of each pair a real change of kind,
        // whatever the previous round left behind.
        Apply(*scene, "camera");
        Apply(*scene, pair.first);
        // The spies are created after the first selection, so they count only what the second one
        // causes.
        QSignalSpy barStack(bar->PageStack(), &QStackedWidget::currentChanged);
        QSignalSpy windowBarStack(window->PropertyBar()->PageStack(), &QStackedWidget::currentChanged);
        QSignalSpy tabs(window->Tabs(), &QTabWidget::currentChanged);
        // QTabWidget keeps its pages in an inner QStackedWidget. Listening to its removals catches
        // tabs that are taken out and put back with the same titles. findChild prefers the nearest
        // match, so it finds this stack and not the one of the bar nested in a tab.
        QSignalSpy removed(window->Tabs()->findChild<QStackedWidget*>(), &QStackedWidget::widgetRemoved);
        const QStringList titles = window->TabTitles();
        Apply(*scene, pair.again);
        EXPECT_EQ(barStack.count(), 0);
        EXPECT_EQ(windowBarStack.count(), 0);
        EXPECT_EQ(tabs.count(), 0);
        EXPECT_EQ(removed.count(), 0);
        EXPECT_EQ(window->TabTitles(), titles);
        // The spies hear a change of kind.
        Apply(*scene, "camera");
        // Guards the zero counts above: a spy attached to the wrong object would also report zero,
        // but it would fail here.
        EXPECT_GT(barStack.count(), 0);
        EXPECT_GT(windowBarStack.count(), 0);
        EXPECT_GT(tabs.count(), 0);
        EXPECT_GT(removed.count(), 0);
    }
    // Moving the frame or a notification other than a new selection touches nothing.
    QSignalSpy tabs(window->Tabs(), &QTabWidget::currentChanged);
    QSignalSpy stack(bar->PageStack(), &QStackedWidget::currentChanged);
    // Set without Tell, so the cursor holds the sound while the hosts last heard of the camera. A
    // host that reclassified on either notification below would leave the camera page and fail the
    // checks.
    AS_GlobalCellIteratorObservable.SetSelection(scene->sound);
    for (auto state : {AS_CellIteratorObserverData::FrameMoved, AS_CellIteratorObserverData::SceneReset}) {
        AS_CellIteratorObserverData data(state);
        AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, data);
    }
    EXPECT_EQ(tabs.count(), 0);
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(bar->ShownKind(), Bar::kCamera);
    EXPECT_EQ(window->ShownGroup(), Tabs::kCamera);
    bar->Initialize(nullptr);
    handle->SetWorkingDoc(nullptr);
}

// Follows the document pointer through both hosts: into each panel on attach, out again on detach,
// and back on a second attach.
TEST_F(WindowPropertyHosts, EveryHostedPanelIsBoundToTheDocumentAndNoDocumentLeavesTheBlankPage)
{
    std::unique_ptr<GUT_PropertyPanel> made = MakeBar();
    auto* bar = dynamic_cast<Bar*>(made.get());
    std::unique_ptr<CPropertyTabsWindowInterface> handle = MakeTabs();
    auto* window = dynamic_cast<Tabs*>(handle->widget());
    ASSERT_TRUE(bar && window);

    bar->Initialize(&scene->doc);
    handle->SetWorkingDoc(&scene->doc);
    // The standalone bar gets the document directly, the other one through the window, so this
    // also checks that the window passes it on to its own bar.
    for (Bar* each : {bar, window->PropertyBar()})
        for (int k = 1; k < Bar::kPanelCount; ++k)
            EXPECT_EQ(each->Panel(Bar::PanelType(k))->GetWorkingDoc(), &scene->doc) << k;
    EXPECT_EQ(window->PenStyleEditor()->GetWorkingDoc(), &scene->doc);
    EXPECT_EQ(window->ElementInfo()->GetWorkingDoc(), &scene->doc);
    EXPECT_EQ(window->PropertyBar()->GetWorkingDoc(), &scene->doc);
    // The font panel keeps no document.
    EXPECT_EQ(window->FontPanel()->GetWorkingDoc(), nullptr);

    // The drop-shadow panel reads its effect through the document it was given.
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
    scene->Select(scene->shadow);
    ASSERT_EQ(bar->PageStack()->currentWidget(), bar->Panel(Bar::kDropShadow));
    auto* alpha = bar->Panel(Bar::kDropShadow)->findChild<QLineEdit*>("_alphaLineEdit");
    ASSERT_NE(alpha, nullptr);
    // The scene's shadow has opacity 1.0, which the field shows on a scale of 0 to 255: 1.0 * 255
    // = 255.
    EXPECT_EQ(alpha->text(), "255");

    // No document: the blank page, one tab with an empty title.
    scene->Select(scene->camera);
    // The camera is still selected in the cursor, so the blank page has to come from the missing
    // document and not from an empty selection.
    bar->Initialize(nullptr);
    handle->SetWorkingDoc(nullptr);
    EXPECT_EQ(bar->ShownKind(), Bar::kBlank);
    EXPECT_EQ(bar->ComputedKind(), Bar::kBlank);
    EXPECT_EQ(bar->PageStack()->currentWidget(), bar->BlankPage());
    EXPECT_EQ(window->ShownGroup(), Tabs::kNothing);
    EXPECT_EQ(window->TabTitles(), QStringList{""});
    EXPECT_EQ(window->Tabs()->widget(0), window->BlankPage());
    // The panels must drop the pointer as well as the hosts; one that kept it would refer to a
    // document that may be destroyed next.
    for (Bar* each : {bar, window->PropertyBar()})
        for (int k = 1; k < Bar::kPanelCount; ++k)
            EXPECT_EQ(each->Panel(Bar::PanelType(k))->GetWorkingDoc(), nullptr) << k;
    EXPECT_EQ(window->PenStyleEditor()->GetWorkingDoc(), nullptr);
    EXPECT_EQ(window->ElementInfo()->GetWorkingDoc(), nullptr);
    // The next selection of the same kind as before the detach shows it again.
    handle->SetWorkingDoc(&scene->doc);
    bar->Initialize(&scene->doc);
    // The level is the one selected before the detach. Had the hosts kept kCamera as their
    // computed kind, this would look like a reselection and change nothing; the reset to blank
    // makes it a change.
    scene->Select(scene->camera);
    EXPECT_EQ(bar->ShownKind(), Bar::kCamera);
    EXPECT_EQ(window->ShownGroup(), Tabs::kCamera);
    bar->Initialize(nullptr);
    handle->SetWorkingDoc(nullptr);
}

// Makes three forms fail to build and checks that the hosts still come up, each gap being filled
// differently: a blank page in the bar, an editor built in code for the pen, a filler page in the
// tab.
TEST_F(WindowPropertyHosts, AFormThatGivesNoPanelLeavesABlankPageAndAConsoleLine)
{
    // Forms whose top-level class builds nothing, as a damaged form does.
    auto nothing = [](QWidget*, const QString&) -> QWidget* { return nullptr; };
    // Registration is shared by the whole process and is consulted while the hosts build their
    // panels, so it has to be replaced before MakeBar and MakeTabs.
    UI_WidgetFactory::RegisterClass("FXUI_DropShadow", nothing);
    UI_WidgetFactory::RegisterClass("CPenStyleEditorDlg", nothing);
    UI_WidgetFactory::RegisterClass("DS_ElementInfoTabDlg", nothing);
    // Puts the real creators back from a destructor, so it happens even when an ASSERT leaves the
    // test early; later tests in the same process need them. Being declared before the hosts, it
    // is destroyed after them.
    struct Restore {
        ~Restore()
        {
            UI_WidgetFactory::RegisterClass("FXUI_DropShadow", [](QWidget* p, const QString& n) -> QWidget* {
                return new FXUI_DropShadow(p, n.toUtf8().constData());
            });
            UI_WidgetFactory::RegisterClass("CPenStyleEditorDlg", [](QWidget* p, const QString& n) -> QWidget* {
                return new CPenStyleEditorDlg(p, n.toUtf8().constData());
            });
            UI_WidgetFactory::RegisterClass("DS_ElementInfoTabDlg", [](QWidget* p, const QString& n) -> QWidget* {
                return new DS_ElementInfoTabDlg(p, n.toUtf8().constData());
            });
        }
    } restore;

    // The capture spans only the construction of the two hosts, since that is when the forms are
    // loaded and a failure is reported.
    LogCapture log;
    std::unique_ptr<GUT_PropertyPanel> made = MakeBar();
    std::unique_ptr<CPropertyTabsWindowInterface> handle = MakeTabs();
    log.Stop();
    const std::string console = log.Text();
    auto* bar = dynamic_cast<Bar*>(made.get());
    auto* window = dynamic_cast<Tabs*>(handle->widget());
    ASSERT_TRUE(bar && window);
    EXPECT_NE(console.find("Unable to load the panel form forms/FXUI_DropShadow.ui\n"), std::string::npos) << console;
    EXPECT_NE(console.find("Unable to load the panel form forms/DS_ElementInfoTabDlg.ui\n"), std::string::npos)
        << console;
    // The message names the form file and not the class: the class replaced above as
    // CPenStyleEditorDlg is loaded from DUI_PenStyleEditor.ui.
    EXPECT_NE(console.find("Unable to load the panel form forms/DUI_PenStyleEditor.ui\n"), std::string::npos)
        << console;
    // The palette form may or may not be among the resources, so both cases are accepted. The
    // console line is expected exactly when the file is missing or the palette was not built; with
    // no file the right side is true and the line must be there.
    const bool paletteForm =
        QFile::exists(RM_CoreResource::RM_GetResourcePath(UT_String("forms/CUI_PaletteEditor.ui")).ToQString());
    EXPECT_EQ(console.find("Unable to load the panel form forms/CUI_PaletteEditor.ui\n") != std::string::npos,
              !paletteForm || !window->ColourPalette())
        << console;

    // The bar: no drop-shadow panel; a drop-shadow selection shows the blank page.
    EXPECT_EQ(bar->Panel(Bar::kDropShadow), nullptr);
    // One failed form must not keep the other panels from being built.
    ASSERT_NE(bar->Panel(Bar::kElement), nullptr);
    bar->Initialize(&scene->doc);
    handle->SetWorkingDoc(&scene->doc);
    bar->show();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    scene->Select(scene->shadow);
    // The selection is still classified as a drop shadow; only the page falls back to blank, since
    // there is no panel to show.
    EXPECT_EQ(bar->ShownKind(), Bar::kDropShadow);
    EXPECT_EQ(bar->PageStack()->currentWidget(), bar->BlankPage());
    scene->Select(scene->colour);
    EXPECT_EQ(bar->PageStack()->currentWidget(), bar->Panel(Bar::kColorTransform));

    // The window: the pen-style editor built in code; the information pages'
    // tab holds a blank page under its title.
    auto* pen = dynamic_cast<CPenStyleEditorDlg*>(window->PenStyleEditor());
    // Unlike the other two, the pen editor is never left null. The object name identifies the
    // replacement, which is bound to the document like a loaded one.
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->objectName(), "dummypenstyle");
    EXPECT_EQ(pen->GetWorkingDoc(), &scene->doc);
    EXPECT_EQ(window->ElementInfo(), nullptr);
    scene->Select(scene->vector);
    ASSERT_EQ(window->TabTitles(), (QStringList{"Drawing", "Cells", "Text", "Pen", "Colour Palette"}));
    QWidget* cells = window->Tabs()->widget(1);
    EXPECT_EQ(cells->minimumSize(), QSize(128, 200));
    // The filler is a separate widget, so the window's own blank page stays available for the
    // groups that show it as their only tab.
    EXPECT_NE(cells, window->BlankPage());
    EXPECT_EQ(window->Tabs()->widget(3), pen);
    // A tab's page is hidden until it is current, and a new group starts on tab 0, so the tab must
    // be chosen before visibility can be checked.
    window->Tabs()->setCurrentIndex(1);
    EXPECT_TRUE(cells->isVisible());
    // Checked only when the form file is absent, the one case in which the palette is sure to be
    // missing; index 4 is its place in the drawing group.
    if (!paletteForm) {
        QWidget* palette = window->Tabs()->widget(4);
        EXPECT_EQ(window->ColourPalette(), nullptr);
        EXPECT_EQ(palette->minimumSize(), QSize(128, 200));
        window->Tabs()->setCurrentIndex(4);
        EXPECT_TRUE(palette->isVisible());
    }
    bar->Initialize(nullptr);
    handle->SetWorkingDoc(nullptr);
}
