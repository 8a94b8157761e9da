// The palette panel's colour list in a real window over a real palette,
// made by class name through the form loader as the panel's form makes it:
// its rows and grid swatches against references painted here with QPainter,
// renaming in place, moving by a real drag (XTest), and the names switch.
#include "ColourTestSupport.h"
#include "PaletteTestSupport.h"

#include "colour/painters/CUI_DrawHelperQt.h"
#include "colour/palette/CUI_ColorListBox.h"
#include "colour/picker/CUI_ColorPickerCtrl.h"
#include "gui/StepScript.h"
#include "gui/XTestDriver.h"
#include "gui/fields/GUT_LineEdit.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "support/WaitFor.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace colourtest;

namespace {

// Each colour is opaque and differs from the others, so a swatch painted from the wrong row shows
// up. The index here is the list row. It matches the palette index only for 0 and 1, because SetUp
// puts a correction at palette index 2.
const std::vector<CM_Rgba> kFive = {CM_Rgba(200, 0, 0, 255), CM_Rgba(0, 180, 0, 255), CM_Rgba(0, 0, 220, 255),
                                    CM_Rgba(240, 200, 0, 255), CM_Rgba(120, 0, 160, 255)};

// Each test gets a fresh palette, list and undo manager. The list edits the palette directly, so
// tests act on the widget and then read the result back from the palette and from f.undo.
class WindowColorListBox : public ::testing::Test {
public:
    void SetUp() override
    {
        // XTest sends its events to an X server, so another platform plugin could not run the
        // drag. A failed ASSERT in SetUp also keeps the test body from running.
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest colour_window)";
        palette = f.MakePalette("Skin", kFive);
        // A correction between the second and third colours: never listed.
        correction = f.AddCorrection(palette, 0, 2);
        window = std::make_unique<QWidget>();
        window->setWindowTitle("colour list");
        auto* layout = new QVBoxLayout(window.get());
        UI_WidgetFactory factory;
        QWidget* made = factory.createWidget("CUI_ColorListBox", window.get(), "m_colorList");
        box = qobject_cast<CUI_ColorListBox*>(made);
        ASSERT_NE(box, nullptr);
        layout->addWidget(box);
        // Renames and moves must be recorded in this manager, since the tests count entries, read
        // labels and call Undo on it.
        box->SetUndoManager(&f.undo);
        box->SetPalette(f.list.get(), palette->GetPaletteId());
        // Five rows of 16 pixels take 80 pixels of height, so an empty area remains below the last
        // row. The drag test needs that area for its drop.
        window->resize(220, 200);
        window->move(120, 120);
        window->show();
        window->activateWindow();
        // Exposure alone is not enough. The rename tests need keyboard focus, which needs an
        // active window, and the highlight colour depends on the active state too.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override
    {
        // A drag that failed half way would leave the button pressed on the X server, where the
        // next test would inherit it.
        if (x.IsOpen())
            x.Release(1);
        // The list is a child of the window and goes with it, while the palette and undo manager
        // it refers to still exist. The box pointer must not be used after this.
        window.reset();
        CUI_ColorPickerCtrl::Destroy();
    }

    // The rectangle is in viewport coordinates, so the same value serves for clicks on the
    // viewport, for cutting up its screenshot and for mapping to the screen.
    QRect Rect(int i) const { return box->visualItemRect(box->item(i)); }
    QImage Shot() const { return box->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QImage Cut(const QImage& shot, int i) const { return shot.copy(Rect(i)); }
    // Qt keeps separate highlight colours for active and inactive windows. Taking the group from
    // the window's present state keeps the reference right in both.
    QColor Group(QPalette::ColorRole role) const
    {
        return box->palette().color(box->isActiveWindow() ? QPalette::Active : QPalette::Inactive, role);
    }
    // Every pixel of the reference's opaque part equals the row's.
    static void ExpectPixels(const QImage& row, const QImage& ref, const char* what)
    {
        // Reference pixels that are not fully opaque are skipped, which is how a reference marks
        // an area it makes no claim about. The alpha byte is forced to 255 on both sides, so the
        // comparison is of red, green and blue. Counting first gives one failure per image instead
        // of one per pixel.
        int differing = 0;
        for (int y = 0; y < ref.height(); ++y)
            for (int xx = 0; xx < ref.width(); ++xx)
                if (qAlpha(ref.pixel(xx, y)) == 255 && (ref.pixel(xx, y) | 0xFF000000) != (row.pixel(xx, y) | 0xFF000000))
                    ++differing;
        EXPECT_EQ(differing, 0) << what;
    }
    // The row as it should look, text left out (transparent there).
    QImage RowReference(int width, const CM_Rgba& colour, bool selected) const
    {
        // A row is 16 pixels high: 15 of content and a black line at y 15. In an unselected row
        // the background stays transparent and so goes uncompared, which leaves the swatch and the
        // lines to be checked.
        QImage ref(width, 16, QImage::Format_ARGB32);
        ref.fill(Qt::transparent);
        QPainter p(&ref);
        if (selected) {
            // A QRect made from two points includes both, so this fills y 0 to 14 and leaves y 15
            // to the line.
            p.fillRect(QRect(QPoint(0, 0), QPoint(width - 1, 14)), Group(QPalette::Highlight));
            // The name's area: not compared.
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            // Clearing starts at x 18, so the highlight in columns 16 and 17, between the swatch's
            // edge line and the name, is still compared.
            p.fillRect(QRect(QPoint(18, 0), QPoint(width - 2, 14)), Qt::transparent);
            // Without going back to SourceOver, the swatch and lines below would erase pixels
            // instead of painting them.
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        p.drawImage(0, 0, CUI_DrawHelperQt::SolidSwatch(15, 15, colour));
        p.setPen(Qt::black);
        p.drawLine(0, 15, width - 1, 15);
        p.drawLine(width - 1, 15, width - 1, 0);
        p.drawLine(15, 0, 15, 15);
        return ref;
    }
    // Filling with the base colour first means that, unlike in RowReference, the background is
    // compared as well. A selected swatch is 10 by 9 at (3, 3), so it covers x 3 to 12 and y 3 to
    // 11 with the base colour showing around it. An unselected one fills the cell, and the black
    // lines then cover its last column.
    QImage GridReference(const CM_Rgba& colour, bool selected) const
    {
        QImage ref(16, 16, QImage::Format_ARGB32);
        ref.fill(box->palette().color(QPalette::Base));
        QPainter p(&ref);
        if (selected)
            p.drawImage(3, 3, CUI_DrawHelperQt::SolidSwatch(10, 9, colour));
        else
            p.drawImage(0, 0, CUI_DrawHelperQt::SolidSwatch(16, 15, colour));
        p.setPen(Qt::black);
        p.drawLine(0, 15, 15, 15);
        p.drawLine(15, 15, 15, 0);
        return ref;
    }
    // As the window system delivers a double click: press, release, double
    // click, release.
    void DoubleClick(QPoint at)
    {
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(box->viewport(), Qt::LeftButton, {}, at);
        // Runs the event loop briefly, so that work queued by the clicks is done before the caller
        // looks at the result.
        QTest::qWait(30);
    }
    // Goes from the row to the colour id and reads the name from the palette. A rename that
    // changed the list's text alone would therefore not pass.
    QString NameOf(int listIndex) const
    {
        auto* self = const_cast<CUI_ColorListBox*>(box);
        return palette->GetColor(self->GetColorID(listIndex))->GetName().ToQString();
    }
    void StartRename(int i)
    {
        // An offset of 40 pixels lies in the name area, which begins at x 18, and 8 is half the
        // row's height. A point over the swatch would not open the editor.
        DoubleClick(Rect(i).topLeft() + QPoint(40, 8));
        ASSERT_NE(box->NameEditor(), nullptr);
        // Focus has to have arrived before the caller goes on, or the case that ends a rename by
        // losing focus would have nothing to lose.
        VZ_WAIT_TRUE(box->NameEditor()->hasFocus());
        ASSERT_EQ(box->EditedIndex(), i);
    }

    // Members are destroyed in reverse order, so declaring the fixture first keeps the palette and
    // undo manager alive longer than the window.
    PaletteFixture f;
    CM_Palette* palette = nullptr;
    CM_BaseColorObj* correction = nullptr;
    std::unique_ptr<QWidget> window;
    CUI_ColorListBox* box = nullptr;
    XTestDriver x;
};

} // namespace

TEST_F(WindowColorListBox, ListsEveryColourButCorrectionsInPaletteOrder)
{
    ASSERT_EQ(box->GetNumItems(), 5);
    // Rows 0 and 1 are palette entries 0 and 1. Rows 2, 3 and 4 are entries 3, 4 and 5, because
    // entry 2 is the skipped correction.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(box->GetColorID(i), palette->GetColors().at(i < 2 ? i : i + 1)->GetColorId()) << i;
    EXPECT_EQ(box->GetIndex(correction->GetColorId()), -1);
    // An index just outside either end gives the id -1, the same answer as having no current item.
    EXPECT_EQ(box->GetColorID(-1), CM_ColorId_t(-1));
    EXPECT_EQ(box->GetColorID(5), CM_ColorId_t(-1));
    box->setCurrentItem(nullptr);
    EXPECT_EQ(box->GetCurrentColorID(), CM_ColorId_t(-1));
    box->RemoveItem(7); // ignored
    EXPECT_EQ(box->GetNumItems(), 5);
}

TEST_F(WindowColorListBox, RowsAndGridSwatchesMatchTheirReferences)
{
    // Making row 1 current lets one screenshot show both states, with row 0 plain and row 1
    // highlighted.
    box->setCurrentRow(1);
    QTest::qWait(50);
    const QImage shot = Shot();
    const int width = box->viewport()->width();
    for (int i : {0, 1}) {
        // The geometry is asserted first because the cut images and references are compared pixel
        // by pixel from the same origin and assume equal sizes.
        ASSERT_EQ(Rect(i).height(), 16);
        ASSERT_EQ(Rect(i).width(), width);
        ASSERT_EQ(Rect(i).top(), 16 * i);
        ExpectPixels(Cut(shot, i), RowReference(width, kFive[size_t(i)], i == 1), i == 1 ? "selected row" : "row");
    }
    // The name starts at x 18 in the text colour.
    bool text = false;
    // Row 0 is not selected, so its background is the base colour and a pixel that differs from it
    // counts as part of the name. The search stops at y 14 to keep the black line at y 15 out.
    const QImage row0 = Cut(shot, 0);
    for (int y = 0; y < 15 && !text; ++y)
        for (int xx = 18; xx < 40 && !text; ++xx)
            text = QColor(row0.pixel(xx, y)) != box->palette().color(QPalette::Base);
    EXPECT_TRUE(text) << "the name is written from x 18";

    box->ShowText(false);
    QTest::qWait(50);
    const QImage grid = Shot();
    ASSERT_EQ(Rect(1).size(), QSize(16, 16));
    EXPECT_EQ(Rect(1).topLeft(), QPoint(16, 0)); // swatches side by side
    ExpectPixels(Cut(grid, 0), GridReference(kFive[0], false), "grid swatch");
    ExpectPixels(Cut(grid, 1), GridReference(kFive[1], true), "selected grid swatch, inset by 3");
}

TEST_F(WindowColorListBox, SwitchingNamesOffAndOnKeepsTheCurrentItem)
{
    // Row 3 is used because a switch that fell back to the first row or to none would then be
    // noticed.
    box->setCurrentRow(3);
    box->ShowText(false);
    EXPECT_EQ(box->currentRow(), 3);
    box->ShowText(true);
    EXPECT_EQ(box->currentRow(), 3);
    EXPECT_EQ(box->GetCurrentColorID(), box->GetColorID(3));
}

TEST_F(WindowColorListBox, DoubleClickOnTheNameOpensTheEditorOverTheName)
{
    StartRename(2);
    const QRect r = Rect(2);
    // Row 2 spans y 32 to 47, so the editor spans y 34 to 48 and is 15 pixels high. Its right edge
    // is the viewport's width, one past the last column, because this QRect constructor includes
    // both points.
    EXPECT_EQ(box->NameEditor()->geometry(),
              QRect(QPoint(r.left() + 18, r.top() + 2), QPoint(box->viewport()->width(), r.bottom() + 1)));
    EXPECT_EQ(box->NameEditor()->text(), NameOf(2));
    // The whole name is selected, so the first key typed replaces it.
    EXPECT_EQ(box->NameEditor()->selectedText(), NameOf(2));
}

TEST_F(WindowColorListBox, DoubleClickOnTheSwatchOpensThePickerNotTheEditor)
{
    // The panel opens the picker on the list's double click.
    RecordingListener listener;
    QObject::connect(box, &QListWidget::itemDoubleClicked, box, [&](QListWidgetItem* item) {
        CM_SingleVersionColor shown(UT_String("x"), CM_Color::Solid, -1, false);
        shown.GetColor().AddColorMarker(shown.GetStyle(),
                                        CM_GradientData(0.0, f.Value(palette, size_t(box->row(item)))));
        CUI_ColorPickerCtrl::GetInstance()->SetListener(&listener, shown, false);
        CUI_ColorPickerCtrl::GetInstance()->Show();
    });
    // The spy is not cleared between the two turns, so the expected count is 1 with names on and 2
    // with names off.
    QSignalSpy doubles(box, &QListWidget::itemDoubleClicked);
    for (bool names : {true, false}) {
        box->ShowText(names);
        QTest::qWait(30);
        // Ends the picker of the previous turn. One found visible below must then have been opened
        // by this double click.
        CUI_ColorPickerCtrl::Destroy();
        DoubleClick(Rect(1).topLeft() + QPoint(names ? 7 : 8, 7));
        // The editor may not have been created yet or may exist but be hidden, and either is
        // accepted.
        EXPECT_TRUE(box->NameEditor() == nullptr || !box->NameEditor()->isVisible());
        EXPECT_EQ(box->EditedIndex(), -1);
        ASSERT_EQ(doubles.count(), names ? 1 : 2);
        auto* picker = dynamic_cast<QWidget*>(CUI_ColorPickerCtrl::GetInstance()->Window());
        ASSERT_NE(picker, nullptr);
        VZ_WAIT_TRUE(picker->isVisible());
    }
}

TEST_F(WindowColorListBox, RenameCommitsOnReturnFocusLossAndSelectionChange)
{
    // Each way of ending an edit receives the fixture as an argument, so one loop can run the same
    // checks after all three.
    struct Case {
        const char* how;
        std::function<void(WindowColorListBox&)> end;
    };
    const std::vector<Case> cases = {
        {"Return", [](WindowColorListBox& t) { QTest::keyClick(t.box->NameEditor(), Qt::Key_Return); }},
        {"focus loss",
         [](WindowColorListBox& t) {
             // The extra field belongs to the window and stays in its layout for the following
             // case. Its purpose here is to take the focus away from the name editor.
             auto* other = new QLineEdit(t.window.get());
             t.window->layout()->addWidget(other);
             other->show();
             other->setFocus();
         }},
        {"selection change", [](WindowColorListBox& t) { t.box->setCurrentRow(4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        f.undo.ClearAll();
        // The selection case leaves row 4 current. Going back to row 0 gives each case the same
        // start and makes the later change to row 4 a real change.
        box->setCurrentRow(0);
        StartRename(0);
        const QString before = NameOf(0);
        // The spy is made after StartRename, so selection signals caused by its clicks are not
        // counted.
        QSignalSpy refreshed(box, &QListWidget::itemSelectionChanged);
        box->NameEditor()->selectAll();
        QTest::keyClicks(box->NameEditor(), QString("Cheek ") + c.how);
        c.end(*this);
        // An index of -1 means that no row is being edited. The wait allows for a commit that
        // arrives through the event loop.
        VZ_WAIT_TRUE(box->EditedIndex() == -1);
        EXPECT_FALSE(box->NameEditor()->isVisible());
        EXPECT_EQ(NameOf(0), QString("Cheek ") + c.how);
        // Hiding an editor also takes its focus, so a single Return could trigger a commit twice.
        // Exactly one entry shows that the edit is recorded once.
        ASSERT_EQ(f.undo.GetUndoCount(), 1u);
        EXPECT_EQ(f.undo.GetUndoLabel().ToQString(), "Edit Colour");
        EXPECT_GE(refreshed.count(), 1);
        // Undoing also restores the old name for the next case.
        ASSERT_TRUE(f.undo.Undo());
        EXPECT_EQ(NameOf(0), before);
    }
}

TEST_F(WindowColorListBox, RenameToTheSameNameRecordsNothingAndAnEmptyNameIsANewName)
{
    box->setCurrentRow(1);
    StartRename(1);
    QTest::keyClick(box->NameEditor(), Qt::Key_Return);
    EXPECT_EQ(box->EditedIndex(), -1);
    EXPECT_EQ(f.undo.GetUndoCount(), 0u);

    StartRename(1);
    // An empty text is committed like any other name and is not taken as a cancelled edit.
    box->NameEditor()->clear();
    QTest::keyClick(box->NameEditor(), Qt::Key_Return);
    EXPECT_EQ(NameOf(1), "");
    // The total is 1 after two edits, so the unchanged one added nothing.
    EXPECT_EQ(f.undo.GetUndoCount(), 1u);
}

TEST_F(WindowColorListBox, DraggingItemOneBelowTheLastMovesItToThePaletteEndAndUndoPutsItBack)
{
    ASSERT_TRUE(x.IsOpen());
    const auto before = PaletteFixture::Ids(palette);
    const CM_ColorId_t moved = box->GetColorID(1);
    QSignalSpy drops(box, &UI_DragListBox::ItemMoved);

    StepScript script;
    const QPoint start = box->viewport()->mapToGlobal(Rect(1).center());
    // With the last row ending at y 79, the drop point is at about y 99, in the empty part of the
    // viewport. The points are mapped to the screen because XTest moves the real pointer.
    const QPoint below = box->viewport()->mapToGlobal(QPoint(Rect(4).center().x(), Rect(4).bottom() + 20));
    script.Add("move to item 1", [&] { x.MoveTo(start); });
    script.Add("press", [&] { x.Press(1); }, 60);
    // The steps go up to 16 pixels from the start and so pass Qt's drag distance, 10 by default.
    // dy is captured by value because the lambda runs after the loop variable has gone; the other
    // locals are captured by reference and must outlive the script.
    for (int dy : {4, 8, 12, 16})
        script.Add("start moving", [&, dy] { x.MoveTo(start + QPoint(2, dy)); }, 40);
    // The action is empty and the condition does the work: the pointer should not head for the
    // target until the list reports a running drag.
    script.Add("drag running", [] {}, 30, [&] { return box->IsDragging(); });
    script.Add("approach", [&] { x.MoveTo(below + QPoint(1, 1)); }, 60);
    script.Add("below the last", [&] { x.MoveTo(below); }, 60);
    script.Add("release", [&] { x.Release(1); }, 80);
    script.Add("drag over", [] {}, 30, [&] { return !box->IsDragging(); });
    script.Start(15000);
    VZ_WAIT_TRUE_T(script.Finished(), 30000);
    ASSERT_EQ(script.Failure(), "");

    ASSERT_EQ(drops.count(), 1);
    EXPECT_EQ(drops[0][0].toInt(), 1);
    // The target is counted before the item is taken out. With rows 0 to 4, a 5 means past the
    // end, and the item then becomes row 4.
    EXPECT_EQ(drops[0][1].toInt(), 5);
    EXPECT_EQ(palette->GetColors().back()->GetColorId(), moved);
    EXPECT_EQ(box->GetColorID(4), moved);
    EXPECT_EQ(box->currentRow(), 4);
    // The palette goes from 0, 1, correction, 2, 3, 4 to 0, correction, 2, 3, 4, 1. The correction
    // moves up one index but still follows colour 0.
    EXPECT_EQ(palette->GetColors().at(1)->GetColorId(), correction->GetColorId()) << "the correction keeps its place";
    ASSERT_EQ(f.undo.GetUndoCount(), 1u);
    EXPECT_EQ(f.undo.GetUndoLabel().ToQString(), "Move Colour");
    ASSERT_TRUE(f.undo.Undo());
    EXPECT_EQ(PaletteFixture::Ids(palette), before);
    ASSERT_TRUE(f.undo.Redo());
    EXPECT_EQ(palette->GetColors().back()->GetColorId(), moved);
}

TEST_F(WindowColorListBox, DropsOnItselfOrTheNextItemRecordNothingAndOthersLandBeforeTheTarget)
{
    const auto before = PaletteFixture::Ids(palette);
    // A target equal to the source, or one above it, describes the place the item already has. The
    // pair 4 and 5 is the same case at the end of the list.
    for (auto [s, d] : {std::pair{1, 1}, {1, 2}, {4, 5}, {0, 0}}) {
        box->Dropped(s, d);
        EXPECT_EQ(PaletteFixture::Ids(palette), before) << s << "->" << d;
    }
    EXPECT_EQ(f.undo.GetUndoCount(), 0u);

    // The first colour dropped on the fourth item (the palette's fifth
    // colour): it lands just before it.
    const CM_ColorId_t a = box->GetColorID(0), target = box->GetColorID(3);
    // Calling the slot directly tests the index arithmetic without a mouse. The palette becomes 1,
    // correction, 2, 0, 3, 4.
    box->Dropped(0, 3);
    const auto ids = PaletteFixture::Ids(palette);
    const auto at = std::find(ids.begin(), ids.end(), a);
    ASSERT_NE(at + 1, ids.end());
    EXPECT_EQ(*(at + 1), target);
    // Taking row 0 out moves the target from row 3 to row 2 plus one, so the dropped item itself
    // ends at row 2.
    EXPECT_EQ(box->currentRow(), 2);
    ASSERT_TRUE(f.undo.Undo());
    EXPECT_EQ(PaletteFixture::Ids(palette), before);
}
