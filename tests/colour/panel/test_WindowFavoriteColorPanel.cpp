// The favourite-colour panel inside the program: this test program starts
// the application the way the program's entry does, with every library it
// links (the colour library installs the shell's favoriteColor kind as it
// loads), makes the panel through that kind as the shell would, and drives
// its pots and spectrum with real input on the program's project. The first
// test runs before any project exists.

#include "app/VZSCoreConfig.h"
#include "app/VZSGUIConfig.h"
#include "app/VZSProjectServices.h"
#include "app/document/VZSDocument.h"
#include "app/shell/TUI_Localizer.h"
#include "app/shell/VZSApplication.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "colour/favourites/CUI_ColorSampling.h"
#include "colour/favourites/CUI_FavoriteColor.h"
#include "colour/favourites/CUI_FavoriteColorDlg.h"
#include "colour/favourites/CUI_MainColorPickerMgr.h"
#include "colour/picker/CUI_ColorPickerCtrl.h"
#include "colour/picker/CUI_ColorPickerQt.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_ConfigStrings.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/project/AS_CommandScene.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "app/shell/MainMainWindow.h"
#include "gui/commands/GUT_Action.h"
#include "gui/kit/DUV_Localizer.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "views/canvas/CCanvasView.h"
#include "support/UndoRoundTrip.h"
#include "support/WaitFor.h"
#include "vector/graphics/CPenStyle.h"

#include <QColorDialog>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Installs the configurations, the localizer, the project services and the component factory's
// defaults before constructing the application, so that its constructor and everything after it
// find them in place. QApplication keeps the reference to argc, so the caller's variable must
// outlive the returned object.
QApplication* VzMakeTestApplication(int& argc, char** argv)
{
    UT_Config<UT_ConfigCore>::Register(new VZSCoreConfig);
    UT_Config<GUT_ConfigGUI>::Register(new VZSGUIConfig);
    UT_Config<UT_ConfigStrings>::Register(new UT_ConfigStrings);
    DUV_Localizer::Register(new TUI_Localizer);
    VZSProjectServices::Install();
    VZS_ComponentFactory::Instance().InstallShellDefaults();
    auto* app = new VZSApplication(argc, argv);
    QCoreApplication::setOrganizationName("Vorl Zask Animation");
    QCoreApplication::setApplicationName("Vorl Zask Studio 5.0");
    return app;
}

namespace {

// The downcast holds because VzMakeTestApplication constructs a VZSApplication.
VZSApplication* App() { return static_cast<VZSApplication*>(MainApplication::Instance()); }

// Answers every message at once with 1 and opens no window, so a message raised during a test
// cannot block it waiting for a click.
class QuietMessages : public UT_MessageHandler {
public:
    int HandleMessage(MessageType, const UT_String&, const UT_String&, const UT_String&, const UT_String&,
                      const UT_String&) override
    {
        return 1;
    }
};

// Null until the application has a working document. EnsureProject uses this both to skip a second
// startup and to know when the first one is finished.
CAnimationSetObj* Project()
{
    VZSDocument* doc = App()->GetWorkingDoc();
    return doc ? doc->GetAnimationSet() : nullptr;
}

// Starts the program's project once, and later calls return at once. The project then stays for
// the tests that follow, along with the colours and undo steps they leave in it, which is why
// tests compare with counts they took themselves rather than with fixed numbers.
void EnsureProject()
{
    if (Project())
        return;
    // Both preferences are stored before ManageStartup runs, so that the startup can see them.
    PR_Preferences::StoreUserPref(UT_String("General"), UT_String("StartupBehavior"), 4);
    PR_Preferences::StoreUserPref(UT_String("Renderer"), UT_String("Type"), 13);
    App()->ManageStartup();
    VZ_WAIT_TRUE(Project() != nullptr);
}

CM_Rgba Rgba(QRgb c) { return CM_Rgba(uchar(qRed(c)), uchar(qGreen(c)), uchar(qBlue(c)), uchar(qAlpha(c))); }
UT_Point Pt(const QPoint& p) { return UT_Point(p.x(), p.y()); }

// The value of the drawing colour (the pen in force's colour in the
// current scene's palettes).
CM_Rgba DrawingColour()
{
    CAnimationSetObj* project = Project();
    const CPenStyle* pen = GR_GlobalPenStyleObservable().m_penInForce;
    // With no project or pen the result is fully transparent black, which cannot equal an opaque
    // colour that a test expects.
    if (!project || !pen)
        return CM_Rgba(0, 0, 0, 0);
    const CM_StylizedColor c = project->GetCurrentPaletteList()->GetColor(
        project->GetCurrentDopeSheet()->GetDopeSheetId(), pen->GetColorID());
    // A palette entry need not be a plain colour, and the lookup may find none. Both cases end in
    // the same transparent black.
    const auto* colour = dynamic_cast<const CM_Color*>(c.m_color);
    return colour ? colour->GetColor(c.m_style) : CM_Rgba(0, 0, 0, 0);
}

// Sums over all palettes of the list, so a test sees that a colour was added without knowing which
// palette took it. Needs a project.
size_t PaletteColourCount()
{
    size_t n = 0;
    for (const CM_Palette* p : Project()->GetCurrentPaletteList()->GetPalettes())
        n += p->Size();
    return n;
}

// The palette list as the project stores it: palettes, styles and every
// scene's style choice.
UndoRoundTrip::Bytes StoredPalettes()
{
    CM_PaletteList* list = Project()->GetCurrentPaletteList();
    DB_MemFile file;
    {
        CPersistentStore store(&file, true);
        // The version and the colour context, which names the list and the current scene, are set
        // before the object is stored, since they apply to what is written after them.
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        store.SetColorContext(list, AS_CurrentCommandScene());
        EXPECT_TRUE(store.StoreObject(list));
    }
    return UndoRoundTrip::Bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

// A point of the spectrum whose colour no palette holds; (-1, -1) if none.
QPoint UnheldSpectrumPoint(const CUI_ColorSampling& s)
{
    const CM_PaletteList* list = Project()->GetCurrentPaletteList();
    const AS_DopeSheetId scene = Project()->GetCurrentDopeSheet()->GetDopeSheetId();
    // A coarse grid of 4 rows by 25 columns (x = 5, 12, ... 173) is enough to find a free colour
    // without looking at every pixel.
    for (int y : {8, 20, 44, 56})
        for (int x = 5; x < 175; x += 7) {
            const QRgb c = s.GetColor(QPoint(x, y));
            // A sample that is not opaque counts as held, so a spot without a full spectrum colour
            // is never returned.
            bool held = qAlpha(c) != 255;
            // Each palette is searched in the style the current scene shows for it, because the
            // same palette can hold other values in its other styles.
            for (const CM_Palette* p : list->GetPalettes())
                held = held || !p->GetColors(list->GetPaletteStyleFor(scene, p->GetPaletteId()), Rgba(c)).empty();
            if (!held)
                return QPoint(x, y);
        }
    return QPoint(-1, -1);
}

// Counts what the pen-style channel sends.
class PenRecorder : public GR_PenStyleObserverInterface {
public:
    // Counting starts at construction, so a test makes the recorder after its setup clicks. The
    // destructor unregisters it, or the global channel would keep a pointer to a dead object.
    PenRecorder() { GR_GlobalPenStyleObservable().AddObserver(this); }
    ~PenRecorder() override { GR_GlobalPenStyleObservable().RemoveObserver(this); }
    void OnUpdatePenstyleEditor(const OB_PenStyleUpdateData&) override { ++notices; }
    int notices = 0;
};

// The panel as the shell makes it, shown in a window of its own.
class Panel {
public:
    // GoogleTest's fatal assertions cannot be used in a constructor, so a failure here is reported
    // with EXPECT and leaves the panel null. Each test that makes a Panel must therefore assert
    // that the pointer is set before it uses the other methods.
    Panel()
    {
        auto& kind = VZS_ComponentFactory::Instance().favoriteColor;
        EXPECT_TRUE(kind.has_value());
        if (!kind)
            return;
        // Created without a parent, so the unique_ptr is the sole owner. A panel of another type
        // gives null from the cast and is reported below.
        panel.reset(dynamic_cast<CUI_FavoriteColorDlg*>(kind->createPanel(nullptr)));
        EXPECT_NE(panel, nullptr);
        if (!panel)
            return;
        panel->move(100, 100);
        panel->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    CUI_MainColorPickerMgrEx* Manager() const { return dynamic_cast<CUI_MainColorPickerMgrEx*>(panel->Manager()); }
    CUI_ColorSampling* Sampler() const { return panel->Sampler(); }
    CUI_FavoriteColor* Pot(int i) const { return Manager()->Pots().at(i); }
    // Presses at the first point, moves through the ones between and releases at the last. Three
    // points give one move, two give none: the button is then released at a place the mouse was
    // not seen moving to. The path must not be empty.
    void Drag(const std::vector<QPoint>& path) const
    {
        QTest::mousePress(Sampler(), Qt::LeftButton, {}, path.front());
        for (size_t i = 1; i + 1 < path.size(); ++i)
            QTest::mouseMove(Sampler(), path[i]);
        QTest::mouseRelease(Sampler(), Qt::LeftButton, {}, path.back());
    }
    std::unique_ptr<CUI_FavoriteColorDlg> panel;
};

// A user's double click: press and release, then the second press (the
// double click) and its release.
void DoubleClick(QWidget* w)
{
    // The point (12, 12) is the middle of a 24 by 24 pot.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(12, 12));
    QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(12, 12));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(12, 12));
}

// Null while there is no picker control, or when its window is not the Qt one.
CUI_ColorPickerQt* PickerWindow()
{
    CUI_ColorPickerCtrl* c = CUI_ColorPickerCtrl::Existing();
    return c ? dynamic_cast<CUI_ColorPickerQt*>(c->Window()) : nullptr;
}

// The picker opened on a pot by a double click: a colour is chosen in its
// colour dialog and its window is closed.
void ChooseInPickerAndClose(const QColor& colour)
{
    CUI_ColorPickerQt* window = PickerWindow();
    // A failed assertion leaves this helper but not the calling test, whose own checks then fail
    // as well.
    ASSERT_NE(window, nullptr);
    VZ_WAIT_TRUE(window->isVisible());
    // The colour has to be set before the window closes, because closing is what ends the edit and
    // hands the pot its final colour.
    window->ColourDialog()->setCurrentColor(colour);
    window->close();
    VZ_WAIT_TRUE(!window->isVisible());
}

// The setter is declared after the handler it points to, so it is destroyed first and the handler
// is still alive at that time.
class WindowFavoriteColorPanel : public ::testing::Test {
protected:
    QuietMessages quiet;
    UT_MsgHandlerSetter messages{&quiet};
};

TEST_F(WindowFavoriteColorPanel, WithoutAProjectTheSpectrumAndThePickerChangeThePotAndRecordNothing)
{
    // Nothing here closes the project once EnsureProject has made it, so running this test after
    // another one, for example with shuffled order, fails at this line.
    ASSERT_EQ(Project(), nullptr) << "this test runs before the program makes its project";
    Panel p;
    ASSERT_NE(p.panel, nullptr);
    CUI_FavoriteColor* pot = p.Manager()->CurrentPot();
    ASSERT_EQ(pot, p.Pot(0));
    ASSERT_EQ(p.Pot(1)->size(), QSize(24, 24)) << "the form's pots carry their skin images";
    p.Drag({{30, 20}, {50, 40}, {120, 10}});
    const QRgb spectrum = p.Sampler()->GetColor(QPoint(120, 10));
    // The release point (120, 10) decides the colour, not the move before it. The alpha byte is
    // forced to 255 because the pot holds an opaque colour.
    EXPECT_EQ(pot->GetColor(), Rgba(spectrum | 0xff000000u));
    // The indicator goes to the first point with the chosen colour, which need not be the release
    // point when the spectrum repeats a colour.
    EXPECT_EQ(p.Sampler()->GetSelectedColorPos(), p.Sampler()->GetFirstPoint(spectrum));

    DoubleClick(p.Pot(1));
    EXPECT_TRUE(p.Manager()->IsEditing());
    ChooseInPickerAndClose(QColor(0, 255, 255));
    EXPECT_FALSE(p.Manager()->IsEditing());
    EXPECT_EQ(p.Manager()->AdvancedColor(), CM_Rgba(0, 255, 255, 255));
    EXPECT_EQ(p.Manager()->CurrentPot(), p.Pot(1));
    EXPECT_EQ(p.Pot(1)->GetColor(), CM_Rgba(0, 255, 255, 255));
    // Without a project there is no undo manager, hence nowhere to record the two edits above.
    EXPECT_EQ(CUI_MainColorPickerMgr::ProjectUndoManager(), nullptr);
}

TEST_F(WindowFavoriteColorPanel, EveryPotSnapsToTheSpectrumAtConstruction)
{
    EnsureProject();
    Panel p;
    ASSERT_NE(p.panel, nullptr);
    ASSERT_EQ(p.Manager()->Pots().size(), 8);
    for (CUI_FavoriteColor* pot : p.Manager()->Pots()) {
        const CM_Rgba c = pot->GetColor();
        // Positions are searched with alpha 255, whatever the pot's own alpha is.
        const QPoint first = p.Sampler()->GetFirstPoint(qRgba(c.r, c.g, c.b, 255));
        EXPECT_NE(first, QPoint(-1, -1)) << pot->objectName().toStdString();
        EXPECT_EQ(pot->GetColorPos(), Pt(first)) << pot->objectName().toStdString();
        // The form also gives each pot where its colour lies.
        const QVariant x = pot->property("posX"), y = pot->property("posY");
        ASSERT_TRUE(x.isValid() && y.isValid()) << pot->objectName().toStdString();
        EXPECT_EQ(QPoint(x.toInt(), y.toInt()), first) << pot->objectName().toStdString();
    }
    EXPECT_TRUE(p.Pot(0)->isSelected());

    // Pots of colours the spectrum lacks show the nearest spectrum colour.
    CUI_FavoriteColorDlg own(nullptr, "");
    // The pots must exist below the dialog before FinishCreate, which is the call that moves them
    // to spectrum colours. Qt's parent ownership deletes them with the dialog.
    auto* content = new QWidget(&own);
    auto* nearBlack = new CUI_FavoriteColor(content, "nearBlack");
    nearBlack->InitColor(CM_Rgba(0, 0, 3, 255));
    auto* faintRed = new CUI_FavoriteColor(content, "faintRed");
    faintRed->InitColor(CM_Rgba(255, 0, 0, 100));
    own.FinishCreate();
    // (0, 0, 3) is not in the spectrum, so the pot's value itself changes to the nearest one, (0,
    // 0, 0).
    EXPECT_EQ(nearBlack->GetColor(), CM_Rgba(0, 0, 0, 255));
    EXPECT_EQ(nearBlack->GetColorPos(), UT_Point(0, 63)) << "the first black of the bottom row";
    EXPECT_EQ(faintRed->GetColorPos(), UT_Point(0, 31)) << "found as the opaque colour";
    // Only the search ignores alpha: the pot is placed at opaque red but keeps its 100.
    EXPECT_EQ(faintRed->GetColor(), CM_Rgba(255, 0, 0, 100));
}

TEST_F(WindowFavoriteColorPanel, ClickingAPotMakesItsColourTheDrawingColour)
{
    EnsureProject();
    ASSERT_NE(GR_GlobalPenStyleObservable().m_penInForce, nullptr);
    Panel p;
    ASSERT_NE(p.panel, nullptr);
    // An unusual colour for the third pot first (as a colours file gives
    // it), so the palettes gain it on the click.
    const CM_Rgba oddColour(201, 7, 99, 255);
    p.Pot(2)->InitColor(oddColour);
    // Giving a colour to a pot that is not current leaves the drawing colour with the first pot.
    EXPECT_EQ(DrawingColour(), p.Pot(0)->GetColor());

    // Taken after the panel and the odd colour are set up, so that the difference below comes from
    // the click alone.
    const size_t before = PaletteColourCount();
    QTest::mouseClick(p.Pot(2), Qt::LeftButton, {}, QPoint(12, 12));
    EXPECT_EQ(p.Manager()->CurrentPot(), p.Pot(2));
    EXPECT_TRUE(p.Pot(2)->isSelected());
    EXPECT_FALSE(p.Pot(0)->isSelected());
    EXPECT_EQ(DrawingColour(), oddColour);
    EXPECT_EQ(PaletteColourCount(), before + 1) << "the palettes gain the colour";

    PenRecorder pens;
    // A second click finds the colour already in the palettes and already on the pen, so it must
    // neither add it again nor notify the pen's observers.
    QTest::mouseClick(p.Pot(2), Qt::LeftButton, {}, QPoint(12, 12));
    EXPECT_EQ(PaletteColourCount(), before + 1);
    EXPECT_EQ(pens.notices, 0) << "already the drawing colour";
}

TEST_F(WindowFavoriteColorPanel, ADragRecolorsThePotLiveAndItsReleaseIsOneUndoableStep)
{
    EnsureProject();
    Panel p;
    ASSERT_NE(p.panel, nullptr);
    UT_UndoRedoManager& undo = *Project()->GetUndoRedoManager();
    // The click makes the third pot current, so the drag recolours it, and makes its green the
    // drawing colour that undo must return to.
    QTest::mouseClick(p.Pot(2), Qt::LeftButton, {}, QPoint(12, 12));
    CUI_FavoriteColor* pot = p.Pot(2);
    const CM_Rgba green = pot->GetColor();
    const UT_Point greenAt = pot->GetColorPos();
    ASSERT_EQ(DrawingColour(), green);
    const size_t steps = undo.GetUndoCount();

    CUI_ColorSampling* s = p.Sampler();
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(40, 20));
    // While the button is down only the pot previews the colour; the drawing colour and the undo
    // history wait for the release.
    QTest::mouseMove(s, QPoint(100, 40));
    EXPECT_EQ(pot->GetColor(), Rgba(s->GetColor(QPoint(100, 40))));
    EXPECT_EQ(DrawingColour(), green) << "not before the release";
    EXPECT_EQ(undo.GetUndoCount(), steps);
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(150, 10));
    const CM_Rgba chosen = Rgba(s->GetColor(QPoint(150, 10)));
    EXPECT_EQ(pot->GetColor(), chosen);
    EXPECT_EQ(DrawingColour(), chosen);
    ASSERT_EQ(undo.GetUndoCount(), steps + 1);
    EXPECT_EQ(undo.GetUndoLabel().utf8(), "Edit Colour");

    // One undo must restore the pot's colour and position, the drawing colour and the spectrum's
    // indicator together.
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(pot->GetColor(), green);
    EXPECT_EQ(pot->GetColorPos(), greenAt);
    EXPECT_EQ(DrawingColour(), green);
    EXPECT_EQ(s->GetSelectedColorPos(), QPoint(greenAt.x, greenAt.y));
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(pot->GetColor(), chosen);
    EXPECT_EQ(DrawingColour(), chosen);

    // Released over nothing: the colour from before the drag, no step.
    const size_t after = undo.GetUndoCount();
    // The release at (400, 400) lies outside the spectrum, so the preview picked up on the way has
    // to be dropped.
    p.Drag({{60, 30}, {400, 400}});
    EXPECT_EQ(pot->GetColor(), chosen);
    EXPECT_EQ(undo.GetUndoCount(), after);
}

// Releasing on a colour no palette holds adds it ("Auto") as the pot's
// colour becomes the drawing colour: undo takes it out again and redo puts
// it back, also once the panel (and its pots) are gone while the steps stay
// in the project's history.
TEST_F(WindowFavoriteColorPanel, UndoingAPotEditGivesThePalettesBackAlsoOnceThePanelIsGone)
{
    EnsureProject();
    for (const bool closeFirst : {false, true}) {
        SCOPED_TRACE(closeFirst ? "panel closed after the edit" : "panel open");
        Panel p;
        ASSERT_NE(p.panel, nullptr);
        CUI_FavoriteColor* pot = p.Pot(5);
        QTest::mouseClick(pot, Qt::LeftButton, {}, QPoint(12, 12));
        const CM_Rgba before = pot->GetColor();
        // The point must be unheld or the palettes would not grow. The first pass ends redone with
        // its colour still in the palettes, so the second pass gets a different point.
        const QPoint at = UnheldSpectrumPoint(*p.Sampler());
        ASSERT_NE(at, QPoint(-1, -1));
        const size_t colours = PaletteColourCount();

        UndoRoundTrip trip(*Project());
        trip.SetStore(StoredPalettes);
        UndoRoundTripHooks hooks;
        hooks.afterDo = [&] {
            EXPECT_EQ(PaletteColourCount(), colours + 1) << "the palettes gained the pot's colour";
            // Destroying the panel here, between the edit and its undo, makes undo and redo run
            // without any pot. The pot pointer dangles from now on, which is why the later checks
            // on it are skipped in this pass.
            if (closeFirst)
                p.panel.reset();
        };
        hooks.afterUndo = [&] {
            if (!closeFirst) {
                EXPECT_EQ(pot->GetColor(), before);
                EXPECT_EQ(DrawingColour(), before);
            }
        };
        const UndoRoundTrip::Result r = trip.Run([&] { p.Drag({QPoint(10, 10), at}); }, hooks);
        // Shows that the edit did change the stored bytes; otherwise undo and redo could match
        // without doing anything.
        EXPECT_FALSE(r.done == r.before);
        EXPECT_EQ(PaletteColourCount(), colours + 1);
        if (!closeFirst) {
            EXPECT_EQ(DrawingColour(), Rgba(p.Sampler()->GetColor(at)));
        }
    }
}

TEST_F(WindowFavoriteColorPanel, ADrawingColourChosenElsewhereSelectsItsPotOrRecolorsTheCurrentOne)
{
    EnsureProject();
    Panel p;
    ASSERT_NE(p.panel, nullptr);
    CAnimationSetObj* project = Project();
    CPenStyle* pen = GR_GlobalPenStyleObservable().m_penInForce;
    ASSERT_NE(pen, nullptr);
    // Plays the part of another tool choosing a colour: finds or adds it in the palettes, gives
    // its id to the pen, then notifies. The id must be set before the notification, since
    // observers read the pen when they are told.
    const auto choose = [&](const CM_Rgba& c) {
        const auto ids = project->GetCurrentPaletteList()->GetOrAddColor(project->GetCurrentDopeSheet()->GetDopeSheetId(), c);
        ASSERT_FALSE(ids.empty());
        pen->SetColorID(ids.front());
        OB_PenStyleUpdateData data;
        data.kind = OB_PenStyleUpdateData::PenColourChanged;
        GR_GlobalPenStyleObservable().UpdateAllObserver(nullptr, data);
    };
    QTest::mouseClick(p.Pot(0), Qt::LeftButton, {}, QPoint(12, 12));
    const CM_Rgba blue = p.Pot(4)->GetColor();
    choose(blue);
    EXPECT_EQ(p.Manager()->CurrentPot(), p.Pot(4)) << "the pot holding it is selected";
    EXPECT_NE(p.Sampler()->GetSelectedColorPos(), QPoint(-1, -1));

    // No pot holds this colour, so there is none to select and the current pot, the fifth, is
    // recoloured instead.
    const CM_Rgba other(13, 171, 29, 255);
    choose(other);
    EXPECT_EQ(p.Manager()->CurrentPot(), p.Pot(4));
    EXPECT_EQ(p.Pot(4)->GetColor(), other) << "the current pot takes it";

    // Brings the indicator back into view first, so that its being hidden below is a real change.
    QTest::mouseClick(p.Pot(0), Qt::LeftButton, {}, QPoint(12, 12));
    ASSERT_NE(p.Sampler()->GetSelectedColorPos(), QPoint(-1, -1));
    const CM_Rgba seeThrough(255, 0, 0, 128);
    choose(seeThrough);
    EXPECT_EQ(p.Pot(0)->GetColor(), seeThrough);
    EXPECT_EQ(p.Sampler()->GetSelectedColorPos(), QPoint(-1, -1)) << "the indicator is hidden";
}

TEST_F(WindowFavoriteColorPanel, APotEditedInThePickerIsOneStepWhenItsWindowCloses)
{
    EnsureProject();
    Panel p;
    ASSERT_NE(p.panel, nullptr);
    UT_UndoRedoManager& undo = *Project()->GetUndoRedoManager();
    CUI_FavoriteColor* pot = p.Pot(1);
    QTest::mouseClick(pot, Qt::LeftButton, {}, QPoint(12, 12));
    const CM_Rgba before = pot->GetColor();
    const size_t steps = undo.GetUndoCount();
    DoubleClick(pot);
    EXPECT_TRUE(p.Manager()->IsEditing());
    // While the edit runs, the shared picker reports to this panel's manager.
    EXPECT_EQ(UI_SharedColorPicker::GetInstance()->GetListener(), p.Manager());
    ChooseInPickerAndClose(QColor(0, 255, 255));
    EXPECT_FALSE(p.Manager()->IsEditing());
    EXPECT_EQ(pot->GetColor(), CM_Rgba(0, 255, 255, 255));
    EXPECT_EQ(DrawingColour(), CM_Rgba(0, 255, 255, 255));
    ASSERT_EQ(undo.GetUndoCount(), steps + 1);
    EXPECT_EQ(undo.GetUndoLabel().utf8(), "Edit Colour");
    EXPECT_EQ(p.Sampler()->GetSelectedColorPos(), p.Sampler()->GetFirstPoint(qRgba(0, 255, 255, 255)))
        << "the indicator comes back once the picker is closed";
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(pot->GetColor(), before);

    // Closed on the colour the pot already has: no step.
    DoubleClick(pot);
    // The undo above brought the count back to its starting value, so a step recorded for this
    // unchanged colour would show as one too many.
    ChooseInPickerAndClose(QColor(before.r, before.g, before.b));
    EXPECT_EQ(undo.GetUndoCount(), steps);
}

TEST_F(WindowFavoriteColorPanel, AnotherPanelTakingThePickerEndsTheEdit)
{
    EnsureProject();
    Panel p;
    ASSERT_NE(p.panel, nullptr);
    DoubleClick(p.Pot(0));
    ASSERT_TRUE(p.Manager()->IsEditing());
    // A listener that ignores everything, standing in for another panel that takes over the shared
    // picker.
    struct Other : CUI_ColorPickerListener {
        void OnAdvancedColorPickerClosed(const CM_SingleVersionColor&) override {}
        void OnColorPickerChange(const CM_SingleVersionColor&) override {}
        void OnColorTypeChange(bool) override {}
    } other;
    UI_SharedColorPicker::GetInstance()->SetListener(&other, false);
    QTest::mouseClick(p.Pot(3), Qt::LeftButton, {}, QPoint(12, 12));
    EXPECT_FALSE(p.Manager()->IsEditing());
    const CM_Rgba c = p.Pot(3)->GetColor();
    EXPECT_EQ(p.Sampler()->GetSelectedColorPos(), p.Sampler()->GetFirstPoint(qRgba(c.r, c.g, c.b, 255)))
        << "the indicator is shown again";
    // The listener is a local object, so the shared picker must let go of it before the test
    // returns. Hiding the picker keeps its window from staying open into the next test.
    UI_SharedColorPicker::GetInstance()->SetListener(nullptr, false);
    CUI_ColorPickerCtrl::GetInstance()->Hide();
}

// How many pixels of the picture are within 40 of the colour in each channel.
int Near(const QImage& shot, const CM_Rgba& c)
{
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor p = shot.pixelColor(x, y);
            // The tolerance lets the blended edges of a stroke count: for (255, 0, 0), a pixel of
            // (215, 40, 40) is near and (214, 0, 0) is not. Alpha is not compared.
            n += std::abs(p.red() - c.r) <= 40 && std::abs(p.green() - c.g) <= 40 && std::abs(p.blue() - c.b) <= 40;
        }
    return n;
}

TEST_F(WindowFavoriteColorPanel, APotClickColoursTheNextBrushStrokeInTheDrawingView)
{
    EnsureProject();
    MainMainWindow* window = App()->MainWindow();
    ASSERT_NE(window, nullptr);
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    VZSEditorEnvironmentInterface* env = App()->DrawingEnvironment();
    ASSERT_NE(env, nullptr);
    auto* view = dynamic_cast<CCanvasView*>(env->GetCanvasView());
    ASSERT_NE(view, nullptr);
    QWidget* canvas = view->GetWidget();
    ASSERT_NE(canvas, nullptr);
    // The strokes reach 80 pixels to either side of the centre and lie 40 above or below it, so a
    // canvas over 200 pixels each way holds them whole.
    VZ_WAIT_TRUE(canvas->isVisible() && canvas->width() > 200 && canvas->height() > 200);
    GUT_Action* brush = App()->GetAccelerators()->GetAction("OnBrushTool");
    ASSERT_NE(brush, nullptr);
    brush->activateAction();

    Panel p;
    ASSERT_NE(p.panel, nullptr);
    const struct {
        int pot;
        int row;
    } strokes[] = {{4, -40}, {0, 40}}; // blue, then red
    for (const auto& stroke : strokes) {
        const CM_Rgba colour = p.Pot(stroke.pot)->GetColor();
        QTest::mouseClick(p.Pot(stroke.pot), Qt::LeftButton, {}, QPoint(12, 12));
        ASSERT_EQ(DrawingColour(), colour);
        const QImage before = canvas->grab().toImage();
        // The view may already show pixels of this colour, so the stroke is judged by the
        // increase.
        const int inkBefore = Near(before, colour);
        const QPoint c = canvas->rect().center() + QPoint(0, stroke.row);
        QTest::mousePress(canvas, Qt::LeftButton, {}, c - QPoint(80, 0));
        // Sixteen moves, 10 pixels apart, zigzag 3 pixels around the row. For negative x the
        // remainder is -1 instead of 1, which still counts as true, so the alternation holds
        // across the centre.
        for (int x = -70; x <= 80; x += 10)
            QTest::mouseMove(canvas, c + QPoint(x, (x / 10) % 2 ? 3 : -3));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, c + QPoint(80, 0));
        // The view may paint the stroke later than the release, so the canvas is grabbed again
        // until over 200 new pixels have the pot's colour.
        VZ_WAIT_TRUE(Near(canvas->grab().toImage(), colour) > inkBefore + 200);
    }
}

} // namespace

