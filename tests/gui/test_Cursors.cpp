// Cursors: the table of values, the images under "cursors/macos/", loading
// on first use only, and the wait cursor that changes nothing.
#include "core/platform/PL_DeviceContext.h"
#include "gui/GuiTestSupport.h"
#include "gui/resource/RM_CursorManager.h"
#include "gui/resource/RM_GuiResource.h"

#include <QBitmap>
#include <QDir>
#include <QGuiApplication>
#include <QWidget>

#include <map>
#include <set>

namespace {

using C = RM_CursorManagerInterface;

// A row holds either a stock Qt shape with a null file, or Qt::BitmapCursor with a file name. The
// table test branches on the file alone, so a row that sets one without the other would skip the
// image checks or fail the shape check.
struct Expected {
    int value;
    Qt::CursorShape shape; // Qt::BitmapCursor for an image
    const char* file;
    // Pixel position counted from the image's top left corner. It is compared only for rows with a
    // file; the zeros in stock rows are never read.
    int hotX, hotY;
};

// The cursor table as users of the cursor values rely on it.
const Expected kTable[] = {
    {1, Qt::ArrowCursor, nullptr, 0, 0},
    {2, Qt::BitmapCursor, "select.png", 1, 1},
    {3, Qt::BitmapCursor, "drag.png", 7, 7},
    {4, Qt::BitmapCursor, "drag_copy.png", 7, 7},
    {5, Qt::BitmapCursor, "rotate_c.png", 4, 7},
    {6, Qt::SizeFDiagCursor, nullptr, 0, 0},
    {7, Qt::SizeHorCursor, nullptr, 0, 0},
    {8, Qt::SizeBDiagCursor, nullptr, 0, 0},
    {9, Qt::SizeVerCursor, nullptr, 0, 0},
    {11, Qt::BitmapCursor, "handclose.png", 7, 6},
    {12, Qt::BitmapCursor, "handopen.png", 8, 8},
    {13, Qt::BitmapCursor, "rectangl.png", 6, 7},
    {14, Qt::BitmapCursor, "line.png", 7, 7},
    {15, Qt::CrossCursor, nullptr, 0, 0},
    {16, Qt::BitmapCursor, "ellipse.png", 6, 6},
    {17, Qt::BitmapCursor, "cutter.png", 1, 11},
    {18, Qt::BitmapCursor, "stroke.png", 8, 7},
    {19, Qt::BitmapCursor, "poly_drag.png", 1, 1},
    {20, Qt::BitmapCursor, "poly_end.png", 4, 1},
    {21, Qt::BitmapCursor, "poly_snap.png", 4, 1},
    {22, Qt::BitmapCursor, "poly_del.png", 4, 1},
    {23, Qt::BitmapCursor, "poly_add.png", 4, 1},
    {24, Qt::BitmapCursor, "poly.png", 4, 1},
    {25, Qt::BitmapCursor, "pick_col.png", 1, 14},
    {26, Qt::BitmapCursor, "paint_un.png", 3, 3},
    {27, Qt::BitmapCursor, "persp.png", 0, 0},
    {28, Qt::BitmapCursor, "pers_rst.png", 0, 0},
    {29, Qt::BitmapCursor, "pers_act.png", 2, 1},
    {30, Qt::BitmapCursor, "persp_on.png", 0, 0},
    {31, Qt::BitmapCursor, "paint_cu.png", 12, 14},
    {32, Qt::BitmapCursor, "auto_paint.png", 11, 14},
    {33, Qt::BitmapCursor, "auto_unpaint.png", 12, 15},
    {34, Qt::BitmapCursor, "unpaint.png", 12, 14},
    {35, Qt::BitmapCursor, "contour.png", 2, 1},
    {36, Qt::BitmapCursor, "contour_action.png", 2, 1},
    {37, Qt::BitmapCursor, "contour_reset.png", 2, 1},
    {38, Qt::BitmapCursor, "handle_close.png", 2, 1},
    {39, Qt::BitmapCursor, "contour_break.png", 2, 1},
    {40, Qt::BitmapCursor, "handle_open.png", 2, 1},
    {41, Qt::BitmapCursor, "contour_plus.png", 2, 1},
    {42, Qt::BitmapCursor, "contour_on.png", 2, 1},
    {43, Qt::BitmapCursor, "zoomout.png", 6, 6},
    {44, Qt::BitmapCursor, "zoomin.png", 6, 6},
    {45, Qt::BitmapCursor, "rotate.png", 7, 8},
    {46, Qt::BitmapCursor, "eraser.png", 4, 14},
    {47, Qt::BitmapCursor, "ink_curs.png", 0, 0},
    {48, Qt::BitmapCursor, "select_lasso.png", 3, 14},
    {49, Qt::BitmapCursor, "AddKeyPoint.png", 8, 7},
    {50, Qt::BitmapCursor, "add_control_point.png", 8, 7},
    {51, Qt::BitmapCursor, "resize0.png", 8, 7},
    {52, Qt::BitmapCursor, "resize15.png", 7, 7},
    {53, Qt::BitmapCursor, "resize30.png", 8, 7},
    {54, Qt::BitmapCursor, "resize45.png", 7, 7},
    {55, Qt::BitmapCursor, "resize60.png", 8, 7},
    {56, Qt::BitmapCursor, "resize75.png", 7, 7},
    {57, Qt::BitmapCursor, "resize90.png", 7, 7},
    {58, Qt::BitmapCursor, "resizem15.png", 8, 5},
    {59, Qt::BitmapCursor, "resizem30.png", 8, 8},
    {60, Qt::BitmapCursor, "resizem45.png", 7, 7},
    {61, Qt::BitmapCursor, "resizem60.png", 8, 7},
    {62, Qt::BitmapCursor, "resizem75.png", 7, 7},
    {63, Qt::BitmapCursor, "tl_left_right.png", 9, 8},
    {64, Qt::BitmapCursor, "fe_add_control_point.png", 0, 0},
    {65, Qt::BitmapCursor, "fe_delete_control_point.png", 0, 0},
    {66, Qt::BitmapCursor, "text_add.png", 8, 8},
    {67, Qt::BitmapCursor, "text_edit.png", 8, 8},
    {68, Qt::PointingHandCursor, nullptr, 0, 0},
};

// The root macro must expand to a string literal, because it is joined to the rest at compile
// time. The trailing slash is needed: file names are appended directly.
const QString kSourceCursors = QStringLiteral(VZ_SOURCE_ROOT "/resources/cursors/macos/");

// The fixture holds nothing. What the tests share is the static m_instance, so a test that builds
// its own manager relies on that manager putting the old pointer back at the end of its scope.
class Cursors : public ::testing::Test {};

} // namespace

TEST_F(Cursors, TheLibraryInstallsOneManager)
{
    // This test builds no manager, so the pointer has to be set before the body runs.
    ASSERT_NE(C::m_instance, nullptr);
    EXPECT_NE(dynamic_cast<RM_CursorManager*>(C::m_instance), nullptr);
}

// Runs each row through the installed manager on a fresh widget, then compares the set of files
// met on the way with the folder, so that neither the table nor the folder can grow alone.
TEST_F(Cursors, EveryTableEntryGivesItsShapeOrImageWithItsHotSpot)
{
    ASSERT_NE(C::m_instance, nullptr);
    std::set<QString> tableFiles;
    for (const Expected& e : kTable) {
        // Adds the cursor value to any failure message raised in this pass of the loop.
        SCOPED_TRACE("value " + std::to_string(e.value));
        QWidget w;
        // The busy shape serves as a marker. No row expects it, so a call that leaves the widget
        // alone fails the shape check, even for the arrow, which a new widget would show anyway.
        w.setCursor(Qt::BusyCursor);
        C::m_instance->ChangeCursor(static_cast<C::Cursor>(e.value), &w);
        EXPECT_EQ(w.cursor().shape(), e.shape);
        if (!e.file)
            continue;
        tableFiles.insert(e.file);
        // The image of the source tree, as the build copied it for the program.
        QImage source(kSourceCursors + e.file);
        // An ASSERT leaves the whole test, not just this pass, so one image that can't be opened
        // also keeps the later rows and the folder comparison from being checked.
        ASSERT_FALSE(source.isNull()) << e.file << " does not open";
        // Without an alpha channel every pixel would read as opaque, and the visibility check of
        // the hot spot below would pass for any position.
        ASSERT_TRUE(source.hasAlphaChannel()) << e.file;
        EXPECT_EQ(w.cursor().hotSpot(), QPoint(e.hotX, e.hotY));
        // All image rows share the shape Qt::BitmapCursor, so only the picture itself can show
        // that a value loaded the wrong file.
        EXPECT_EQ(ImageDifference(w.cursor().pixmap().toImage(), source), "") << e.file;
        // The hot spot lies on the pointer's visible part.
        ASSERT_TRUE(source.rect().contains(e.hotX, e.hotY)) << e.file;
        // For "cutter.png" the pixel at x 1, y 11 must have an alpha above 0. The bounds check
        // comes first because reading a pixel outside the image gives no valid result.
        EXPECT_GT(qAlpha(source.pixel(e.hotX, e.hotY)), 0) << e.file;
    }
    // The table has 67 rows, 7 of them stock shapes, which leaves 60 images. As this is a set, a
    // file name used by two rows would lower the count.
    EXPECT_EQ(tableFiles.size(), 60u);
    // No image in the folder is left out of the table, but for those a
    // window loads by name (the capture window's cross).
    const std::set<QString> loadedByName = {"cc_cursor.png"};
    // entryList gives bare names without the folder, which is why they can be looked up in the
    // table's names directly.
    const QStringList onDisk = QDir(kSourceCursors).entryList({"*.png"}, QDir::Files);
    // 60 table images and one loaded by name make 61. A new image needs a table row or an entry in
    // loadedByName, and the counts here changed with it.
    EXPECT_EQ(onDisk.size(), 60 + int(loadedByName.size()));
    for (const QString& f : onDisk)
        EXPECT_TRUE(tableFiles.count(f) || loadedByName.count(f)) << f.toStdString();
}

TEST_F(Cursors, ValuesWithoutCursorChangeNothing)
{
    ASSERT_NE(C::m_instance, nullptr);
    // 0 lies before the first value, 10 is the gap between 9 and 11, 69 follows the last row, and
    // 127 is far past the end. Giving one of these a cursor means taking it out of this list.
    for (int value : {0, 10, 69, 127}) {
        QWidget w;
        w.setCursor(Qt::BusyCursor);
        C::m_instance->ChangeCursor(static_cast<C::Cursor>(value), &w);
        EXPECT_EQ(w.cursor().shape(), Qt::BusyCursor) << value;
        // The same value goes through the window handle overload, which must leave the marker in
        // place as well.
        C::m_instance->ChangeCursor(static_cast<C::Cursor>(value), PL_Window(&w));
        EXPECT_EQ(w.cursor().shape(), Qt::BusyCursor) << value;
    }
    // Through the window handle as through the widget.
    QWidget w;
    // A value that does have a cursor shows that the handle overload reaches the widget; otherwise
    // the unchanged shapes above could come from an overload that does nothing.
    C::m_instance->ChangeCursor(C::kCross, PL_Window(&w));
    EXPECT_EQ(w.cursor().shape(), Qt::CrossCursor);
    C::m_instance->ChangeCursor(C::kCross, PL_Window()); // no widget: nothing to do, no crash
}

TEST_F(Cursors, AnImageIsReadOnlyOnFirstUse)
{
    // Declared before the manager, so the manager is destroyed first and the temporary resources
    // after it.
    TempResources res;
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    res.PutImage("cursors/macos/drag.png", red);
    res.PutImage("cursors/macos/zoomin.png", red);
    // A manager of its own starts with nothing loaded. The installed one may already hold these
    // images from another test in the same process.
    RM_CursorManager manager;
    ASSERT_EQ(C::m_instance, &manager);

    // The table holds the entry before any image is read.
    const RM_CursorManager::CursorDef* def = manager.GetCursorDef(C::kDrag);
    // The pointer is kept across the ChangeCursor call below, so the test also relies on the entry
    // being filled in place and not moved.
    ASSERT_NE(def, nullptr);
    // A null cursor in the entry means that its image has not been loaded yet.
    EXPECT_EQ(def->cursor, nullptr);
    EXPECT_STREQ(def->file, "drag.png");

    QWidget first;
    manager.ChangeCursor(C::kDrag, &first);
    ASSERT_NE(def->cursor, nullptr);
    // With the file gone, the second widget can get the red image only from what the first call
    // kept.
    ASSERT_TRUE(QFile::remove(res.Path("cursors/macos/drag.png")));
    QWidget second;
    manager.ChangeCursor(C::kDrag, &second);
    // A new attempt to read the missing file would give the arrow instead.
    EXPECT_EQ(second.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(ImageDifference(second.cursor().pixmap().toImage(), red), "");
    // The plain red square says nothing about a hot spot; 7, 7 comes from the table entry.
    EXPECT_EQ(second.cursor().hotSpot(), QPoint(7, 7));

    // A null widget still loads the cursor and keeps it for later.
    manager.ChangeCursor(C::kZoomIn, static_cast<QWidget*>(nullptr));
    // The file is removed before the third widget asks, so the image it shows must have been read
    // by the call with the null widget.
    ASSERT_TRUE(QFile::remove(res.Path("cursors/macos/zoomin.png")));
    QWidget third;
    manager.ChangeCursor(C::kZoomIn, &third);
    EXPECT_EQ(ImageDifference(third.cursor().pixmap().toImage(), red), "");
    EXPECT_EQ(third.cursor().hotSpot(), QPoint(6, 6));
}

TEST_F(Cursors, AnUnreadableImageGivesTheArrow)
{
    TempResources res;
    // Opening a file for writing does not create its folders, so the path has to exist first.
    QDir().mkpath(res.Path("cursors/macos"));
    QFile bad(res.Path("cursors/macos/eraser.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("garbage");
    // Closing flushes the buffered bytes, so the manager finds the bad content and not an empty
    // file.
    bad.close();
    RM_CursorManager manager;
    // A value that has a table entry but no usable image replaces the widget's cursor with the
    // arrow, unlike a value without an entry, which leaves the cursor as it was.
    for (C::Cursor value : {C::kEraser, C::kLine}) { // unreadable, missing
        QWidget w;
        w.setCursor(Qt::BusyCursor);
        manager.ChangeCursor(value, &w);
        EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor) << value;
    }
    // Called without a manager, the loader gives the arrow too, so the fallback does not depend on
    // the cursor table.
    EXPECT_EQ(RM_GuiResource::RM_LoadCursor(UT_String("absent.png"), 3, 3).shape(), Qt::ArrowCursor);
}

// Managers nest like a stack: each one takes over m_instance when built and hands back its
// predecessor when destroyed. This holds as long as they end in reverse order, which nested scopes
// ensure.
TEST_F(Cursors, AShortLivedManagerPutsBackTheOneItReplaced)
{
    RM_CursorManagerInterface* installed = C::m_instance;
    {
        RM_CursorManager outer;
        EXPECT_EQ(C::m_instance, &outer);
        {
            RM_CursorManager inner;
            EXPECT_EQ(C::m_instance, &inner);
        }
        // The end of the inner manager must bring back the outer one, not the one installed at the
        // start.
        EXPECT_EQ(C::m_instance, &outer);
    }
    EXPECT_EQ(C::m_instance, installed);
}

TEST_F(Cursors, TheWaitCursorChangesNothing)
{
    ASSERT_NE(C::m_instance, nullptr);
    QWidget w;
    w.setCursor(Qt::IBeamCursor);
    {
        // The caller owns the returned object. The block ends its life, so the checks after it
        // also cover what its destructor does.
        std::unique_ptr<GUT_WaitCursorInterface> wait = C::m_instance->SetWaitCursor();
        ASSERT_NE(wait, nullptr);
        auto* concrete = dynamic_cast<GUT_WaitCursor*>(wait.get());
        ASSERT_NE(concrete, nullptr);
        EXPECT_TRUE(concrete->IsEnabled());
        // Qt returns null here while no application-wide override cursor is set. Creating,
        // disabling, enabling and destroying the object must all leave it so.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        wait->Disable();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        wait->Enable();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(w.cursor().shape(), Qt::IBeamCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(w.cursor().shape(), Qt::IBeamCursor);
}
