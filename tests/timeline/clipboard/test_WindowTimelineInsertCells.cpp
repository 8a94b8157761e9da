// Insert Cells chosen from the tracks' context menu, as a table of cases: a
// range of frames inserts numbered cells before it (blank ones in an image
// element) without asking; one frame opens the create-cell dialog, whose
// number, before/after, named and in-all-elements boxes (answered with QTest
// keys) choose the operation. Each is one undo step compared by the
// project's stored bytes; a cancelled dialog changes nothing and records
// nothing.

#include "timeline/clipboard/ClipboardTimelineFixture.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QSpinBox>

namespace {

using WindowTimelineInsertCells = ClipboardTimelineTest;

// The dialog's boxes, each as "E" enabled or "-" not, then "x" checked or "." not: named, in all, before, after.
std::string Boxes(QDialog& d)
{
    std::string out;
    for (const char* name : {"m_namedCheckBox", "m_inAllElementsCheckBox", "m_beforeButton", "m_afterButton"}) {
        auto* box = d.findChild<QAbstractButton*>(QString::fromLatin1(name));
        EXPECT_NE(box, nullptr) << name;
        if (!box)
            return out;
        out += box->isEnabled() ? 'E' : '-';
        out += box->isChecked() ? 'x' : '.';
        out += ' ';
    }
    out.pop_back();
    return out;
}

// Presses the space bar on a box or button of the dialog.
void Press(QDialog& d, const char* name)
{
    auto* box = d.findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(box, nullptr) << name;
    ASSERT_TRUE(box->isEnabled()) << name;
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
}

// Types a number of cells into the dialog's number box.
void Number(QDialog& d, int n)
{
    auto* edit = d.findChild<QSpinBox*>(QStringLiteral("m_numberEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QString::number(n));
}

struct Case {
    const char* what;
    bool bitmap;         // the image element, else the drawing element
    int first, last;     // frames selected on it
    const char* text;    // the menu item's text
    const char* boxes;   // the dialog's boxes as it opens; null: no dialog
    std::vector<const char*> presses;
    int number;          // typed into the number box (0: left at 1)
    bool ok;
    const char* label;   // empty: nothing recorded
    const char* a;       // the drawing element's frames 0..9 after
    const char* b;       // the image element's frames 0..5 after
};

} // namespace

TEST_F(WindowTimelineInsertCells, RangesInsertAtOnceAndOneFrameAsksWithTheCreateCellDialog)
{
    //                             A: 0 0 1 2 2 2 - 3 - -       B: 0 0 1 1 - -
    const Case cases[] = {
        {"three frames of a drawing element: three numbered cells before, no dialog", false, 2, 4, "Insert Cell",
         nullptr, {}, 0, true, "Create Numbered Cell", "0 0 n n n 1 2 2 2 -", "0 0 1 1 - -"},
        {"three frames of an image element: three blank cells before", true, 1, 3, "Insert Cell", nullptr, {}, 0,
         true, "Insert Blank Cell", "0 0 1 2 2 2 - 3 - -", "0 - - - 0 1"},
        {"one frame, as proposed: one numbered cell before", false, 3, 3, "Insert Cell...", "Ex E. Ex E.", {}, 0,
         true, "Create Numbered Cell", "0 0 1 n 2 2 2 - 3 -", "0 0 1 1 - -"},
        {"one frame, two numbered cells after: from the next frame", false, 3, 3, "Insert Cell...", "Ex E. Ex E.",
         {"m_afterButton"}, 2, true, "Create Numbered Cell", "0 0 1 2 n n 2 2 - 3", "0 0 1 1 - -"},
        {"one frame, named off: blank cells before", false, 3, 3, "Insert Cell...", "Ex E. Ex E.",
         {"m_namedCheckBox"}, 2, true, "Insert Blank Cell", "0 0 1 - - 2 2 2 - 3", "0 0 1 1 - -"},
        {"one frame, named off and after", false, 3, 3, "Insert Cell...", "Ex E. Ex E.",
         {"m_namedCheckBox", "m_afterButton"}, 0, true, "Insert Blank Cell", "0 0 1 2 - 2 2 - 3 -", "0 0 1 1 - -"},
        {"one frame, in all elements before: every element gets the frame", false, 2, 2, "Insert Cell...",
         "Ex E. Ex E.", {"m_inAllElementsCheckBox"}, 0, true, "Insert Blank Cell", "0 0 - 1 2 2 2 - 3 -",
         "0 0 - 1 1 -"},
        {"one frame, in all elements after", false, 2, 2, "Insert Cell...", "Ex E. Ex E.",
         {"m_inAllElementsCheckBox", "m_afterButton"}, 2, true, "Insert Blank Cell", "0 0 1 - - 2 2 2 - 3",
         "0 0 1 - - 1"},
        {"one frame of an image element: no named cells offered", true, 1, 1, "Insert Cell...", "-. E. Ex E.", {},
         0, true, "Insert Blank Cell", "0 0 1 2 2 2 - 3 - -", "0 - 0 1 1 -"},
        {"one frame, cancelled", false, 3, 3, "Insert Cell...", "Ex E. Ex E.", {"m_afterButton"}, 3, false, "",
         "0 0 1 2 2 2 - 3 - -", "0 0 1 1 - -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(A(0, 9), "0 0 1 2 2 2 - 3 - -");
        ASSERT_EQ(B(0, 5), "0 0 1 1 - -");
        const int layer = scene->Index(c.bitmap ? static_cast<AS_DopeSheetLevelObj*>(scene->bitmap)
                                                : static_cast<AS_DopeSheetLevelObj*>(scene->vector));
        SelectCells(layer, c.first, c.last);
        const int before = dialogs;
        std::string boxes;
        if (c.boxes) {
            Answer([&](QDialog& d) {
                boxes = Boxes(d);
                if (c.number)
                    Number(d, c.number);
                for (const char* name : c.presses)
                    Press(d, name);
                QTest::keyClick(&d, c.ok ? Qt::Key_Return : Qt::Key_Escape);
            });
        }
        std::string text;
        auto choose = [&] { Choose(Cell(layer, c.first), "dopesheetAddNamedCells", &text); };
        if (c.label[0]) {
            if (c.boxes) {
                Step(choose, c.label);
            } else {
                NoDialog none;
                Step(choose, c.label);
            }
        } else {
            NoStep(choose);
        }
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(dialogs - before, c.boxes ? 1 : 0);
        if (c.boxes) {
            EXPECT_EQ(dialogTitles.back(), "Add Cells");
            EXPECT_EQ(boxes, c.boxes);
        }
        EXPECT_EQ(A(0, 9), c.a);
        EXPECT_EQ(B(0, 5), c.b);
        // Back to the start for the next case.
        if (c.label[0]) {
            ASSERT_TRUE(Undo().Undo());
        }
        list().Update(true);
    }
}
