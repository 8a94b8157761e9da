// Workspace records: the built-in layouts, the record format (also decoded by
// an independent reader), damaged records and the borrowing of default records.

#include "app/workspace/TUI_Layout.h"

#include "core/settings/PR_Preferences.h"
#include "support/RunQueueClock.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>
#include <QDockWidget>
#include <QMainWindow>
#include <QProcess>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <random>

namespace {

// Serialises a layout through its stream operator into a fresh byte array. The tests below cut,
// flip, patch or decode these bytes and stream them back, so both directions of the format go
// through the same operators the program uses.
QByteArray Write(const TUI_Layout& layout)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << layout;
    return bytes;
}

// Builds an expected window record. The rectangle is made from two corner points, and QRect counts
// both as inside, so right and bottom are stored exactly as passed: 10 and 89 give a width of 80.
// A relative flag of true and four zero splitter sizes are the defaults, so a test for other sizes
// must pass its own list.
UI_WindowState::WindowInfo_t Rec(int id, int l, int t, int r, int b, int vis, std::vector<int> s = {0, 0, 0, 0})
{
    UI_WindowState::WindowInfo_t info;
    info.windowId = id;
    info.rect = QRect(QPoint(l, t), QPoint(r, b));
    info.relative = true;
    info.visibility = vis;
    info.splitterSizes = s;
    return info;
}

} // namespace

TEST(Layout, DefaultDockingRoundTripsInEveryField)
{
    const TUI_Layout layout = TUI_Layout::DefaultDockingLayout();
    const QByteArray bytes = Write(layout);
    // The id 77 differs from the stored 2, so the id check further down can pass only if the
    // stream replaced it.
    TUI_Layout read(77);
    QDataStream in(bytes);
    in >> read;
    EXPECT_EQ(in.status(), QDataStream::Ok);
    EXPECT_TRUE(in.atEnd());
    EXPECT_TRUE(read == layout);
    EXPECT_EQ(read.GetID(), 2);
    EXPECT_TRUE(read.IsValid());
    EXPECT_EQ(read.GetLayoutMode(), 4);
    EXPECT_EQ(read.GetName().ToQString(), QObject::tr("Default"));
    ASSERT_EQ(read.WindowInfos().size(), 16u);
    // The order of the records is checked as well as their ids. Other tests index into this list:
    // position 8 holds window 7 and position 15 holds window 0, which the decoder test below
    // prints.
    const std::vector<int> order = {6, 2, 3, 4, 5, 9, 16, 8, 7, 10, 15, 12, 14, 11, 13, 0};
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(read.WindowInfos()[i].windowId, order[i]);
    EXPECT_EQ(read.centralWindow(), 2);
    EXPECT_EQ(read.GetMainWindowState(), TUI_Layout::DefaultMainWindowState());
    EXPECT_FALSE(read.GetMainWindowState().isEmpty());
    EXPECT_EQ(read.GetOverWritedLayout(), -1);
    ASSERT_EQ(read.FloatingBars().size(), 2u);
    // The extra parentheses are needed because the preprocessor does not treat braces as grouping:
    // without them the commas in the initialiser would split it into several macro arguments.
    EXPECT_EQ(read.FloatingBars()[0], (TUI_Layout::FloatingBarState_t{5, 124, true, "drawing_toolbar"}));
    EXPECT_EQ(read.FloatingBars()[1], (TUI_Layout::FloatingBarState_t{5, 384, true, "scene-operation_toolbar"}));
}

// An independent reader of the record: big-endian, the toolkit's string and
// byte-array encodings, the window-record layout.
TEST(Layout, PythonDecoderReadsTheRecordBytes)
{
    TUI_Layout layout = TUI_Layout::DefaultDockingLayout();
    // A name with a letter outside ASCII makes the decoder prove the string encoding: five UTF-16
    // units, so a length prefix of 10 bytes and not 5 characters.
    layout.SetName(UT_String("Étage"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("layout.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Write(layout));
    // Closing flushes the buffered bytes to disk before the other process opens the file.
    file.close();
    const char* script = R"PY(
import struct, sys
b = open(sys.argv[1], 'rb').read(); p = 0
def i32():
    global p; v = struct.unpack_from('>i', b, p)[0]; p += 4; return v
def u32():
    global p; v = struct.unpack_from('>I', b, p)[0]; p += 4; return v
def byte():
    global p; v = b[p]; p += 1; return v
def qstr():
    global p; n = u32()
    if n == 0xFFFFFFFF: return None
    s = b[p:p+n].decode('utf-16-be'); p += n; return s
def qbytes():
    global p; n = u32()
    if n == 0xFFFFFFFF: return None
    s = b[p:p+n]; p += n; return s
assert u32() == 0xA0B0C0D0
ver = i32(); lid = i32(); valid = byte(); mode = i32(); name = qstr(); n = i32()
recs = []
for _ in range(n):
    wid = i32(); l, t, r, bt = i32(), i32(), i32(), i32(); rel = byte(); vis = i32(); c = i32()
    recs.append((wid, l, t, r, bt, rel, vis, [i32() for _ in range(c)]))
central = i32(); state = qbytes(); over = i32(); m = i32()
bars = []
for _ in range(m):
    x = i32(); y = i32(); v = byte(); bars.append((x, y, v, qstr()))
assert p == len(b)
print(ver, lid, valid, mode, name, n, central, len(state), state[:4].hex(), over, m)
print(recs[0]); print(recs[8]); print(recs[15])
print(bars)
)PY";
    QProcess python;
    python.start("python3", {"-c", script, file.fileName()});
    ASSERT_TRUE(vztest::WaitForFinished(python, 30000));
    // A failed assert in the script, such as a wrong magic or bytes left over after the last
    // palette, ends Python with a non-zero code. Its traceback then becomes the failure message.
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(python.readAllStandardOutput());
    const QStringList lines = text.split('\n');
    ASSERT_GE(lines.size(), 5) << text.toStdString();
    const QByteArray state = TUI_Layout::DefaultMainWindowState();
    // In order: format version 64, id 2, valid 1, mode 4, the name, 16 window records, central
    // window 2, the size and first four bytes of the main-window state, -1 for no overwritten
    // layout, and 2 palettes. The state's part is computed from the layout class, so a changed
    // built-in state does not need a new literal here.
    EXPECT_EQ(lines[0], QString("64 2 1 4 Étage 16 2 %1 %2 -1 2").arg(state.size()).arg(QString(state.left(4).toHex())));
    EXPECT_EQ(lines[1], "(6, 62, 41, 98, 98, 1, 2, [-1, 114, -1, 110])");
    EXPECT_EQ(lines[2], "(7, 1, 70, 60, 97, 1, 0, [200, -1, 150, -1])");
    EXPECT_EQ(lines[3], "(0, 10, 10, 89, 89, 1, 2, [0, 0, 0, 0])");
    EXPECT_EQ(lines[4], "[(5, 124, 1, 'drawing_toolbar'), (5, 384, 1, 'scene-operation_toolbar')]");
}

TEST(Layout, WrongMagicReadsInvalidAfterFourBytes)
{
    // The target starts as the floating layout (id 1, mode 2) while the bytes hold the docking one
    // (id 2, mode 4), so any field taken from the stream would show. Both have 16 window records,
    // so the count alone could not tell them apart.
    TUI_Layout layout = TUI_Layout::DefaultFloatingLayout();
    QByteArray bytes = Write(TUI_Layout::DefaultDockingLayout());
    // The stream is big-endian, so byte 0 is the highest byte of the magic number: 0xA0 becomes
    // 0x12.
    bytes[0] = char(0x12);
    // A buffer of the test's own lets it ask for the position afterwards, which shows that reading
    // stopped right after the magic.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    in >> layout;
    EXPECT_FALSE(layout.IsValid());
    EXPECT_EQ(buffer.pos(), 4);
    // The rest keeps its previous contents.
    EXPECT_EQ(layout.GetID(), 1);
    EXPECT_EQ(layout.GetLayoutMode(), 2);
    EXPECT_EQ(layout.WindowInfos().size(), 16u);
}

// Every truncation and thousands of bit flips read cleanly: either a valid
// record, or an invalid one with the stream's status set; never a crash or a
// huge allocation (the run is under ASan).
TEST(Layout, TruncatedAndFlippedRecordsFailCleanly)
{
    // Reading is all or nothing. Cut at 20 bytes, the stream has already delivered the id 2, yet
    // the target must keep its 9 and have no window records: fields may be stored in the layout
    // only once the whole record has been read.
    const TUI_Layout original = TUI_Layout::DefaultDockingLayout();
    const QByteArray bytes = Write(original);
    for (int length = 0; length < bytes.size(); ++length) {
        TUI_Layout read(9);
        QDataStream in(bytes.left(length));
        in >> read;
        EXPECT_FALSE(read.IsValid()) << length;
        EXPECT_EQ(read.GetID(), 9) << length;
        EXPECT_TRUE(read.WindowInfos().empty()) << length;
    }
    // The fixed seed makes the same flips in every run, so a failing round can be repeated.
    std::mt19937 random(1234);
    int damaged = 0;
    for (int round = 0; round < 4000; ++round) {
        QByteArray flipped = bytes;
        // One to three flips per round. The same bit may be drawn twice, which restores it, so a
        // round can also end with an undamaged record.
        const int bits = 1 + int(random() % 3);
        for (int b = 0; b < bits; ++b) {
            // A bit number over the whole record: bit 35 lies in byte 4 (35 / 8) under the mask 8
            // (1 << 3), which is inside the version field.
            const size_t bit = random() % (size_t(flipped.size()) * 8);
            flipped[qsizetype(bit / 8)] = char(flipped[qsizetype(bit / 8)] ^ (1 << (bit % 8)));
        }
        TUI_Layout read(9);
        QDataStream in(flipped);
        in >> read;
        if (in.status() != QDataStream::Ok) {
            ++damaged;
            EXPECT_FALSE(read.IsValid());
            EXPECT_EQ(read.GetID(), 9);
        } else {
            // A flip may change a value without upsetting the structure, so an accepted record is
            // not compared with the original; only the caps on its two lists are checked.
            EXPECT_LE(read.WindowInfos().size(), size_t(TUI_Layout::kMaxWindowRecords));
            EXPECT_LE(read.FloatingBars().size(), size_t(TUI_Layout::kMaxPalettes));
        }
    }
    // Guards against a loop that proves nothing: at least one round must have taken the refusing
    // branch.
    EXPECT_GT(damaged, 0);
}

TEST(Layout, NegativeAndOversizedCountsAreRefused)
{
    const QByteArray bytes = Write(TUI_Layout::DefaultDockingLayout());
    // The window count follows magic, version, id, valid, mode and the name.
    const int nameBytes = 4 + 2 * int(QObject::tr("Default").size());
    // With the untranslated name "Default" the string takes 4 + 14 = 18 bytes, which puts the
    // count at offset 35. The length comes from tr() because a translated name would move the
    // count.
    const int countAt = 4 + 4 + 4 + 1 + 4 + nameBytes;
    // One below zero, one above the cap, and the largest 32-bit value, which would ask for an
    // enormous allocation if it were believed.
    for (qint32 count : {-1, qint32(TUI_Layout::kMaxWindowRecords + 1), qint32(0x7FFFFFFF)}) {
        QByteArray damaged = bytes;
        // The stream overwrites four bytes in the middle and leaves the length as it was, so the
        // count is the sole difference from a good record. Changing the copy leaves the original
        // bytes alone for the next count.
        QDataStream patch(&damaged, QIODevice::ReadWrite);
        patch.device()->seek(countAt);
        patch << count;
        TUI_Layout read(9);
        QDataStream in(damaged);
        in >> read;
        EXPECT_NE(in.status(), QDataStream::Ok) << count;
        EXPECT_FALSE(read.IsValid()) << count;
    }
    // The palette count is the last four bytes before the palettes.
    QByteArray damaged = bytes;
    // Found by walking back from the end. Each palette takes 13 fixed bytes (x, y, visible flag,
    // name length) plus two per character: 43 for "drawing_toolbar" and 59 for
    // "scene-operation_toolbar", so the count starts 106 bytes before the end.
    int paletteCountAt = bytes.size();
    // Kept in a named variable because, before C++23, a temporary layout inside the range
    // expression would be destroyed before the loop body ran.
    const TUI_Layout docking = TUI_Layout::DefaultDockingLayout();
    for (const auto& bar : docking.FloatingBars())
        paletteCountAt -= 4 + 4 + 1 + 4 + 2 * int(bar.name.size());
    paletteCountAt -= 4;
    QDataStream patch(&damaged, QIODevice::ReadWrite);
    patch.device()->seek(paletteCountAt);
    patch << qint32(-2);
    TUI_Layout read(9);
    QDataStream in(damaged);
    in >> read;
    EXPECT_FALSE(read.IsValid());
}

TEST(Layout, BuiltInsAndModePredicates)
{
    // Ids do not equal modes: mode 2 has id 1 and mode 4 has id 2. In the four modes the bit 4
    // marks docking and the lowest bit full screen, so 5 is both.
    struct Case { TUI_Layout layout; int id; int mode; size_t records; bool docking; bool fullScreen; };
    const Case cases[] = {
        {TUI_Layout::DefaultLayout(2), 1, 2, 16, false, false},
        {TUI_Layout::DefaultLayout(3), 3, 3, 15, false, true},
        {TUI_Layout::DefaultLayout(4), 2, 4, 16, true, false},
        {TUI_Layout::DefaultLayout(5), 4, 5, 16, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.layout.GetID(), c.id);
        EXPECT_EQ(c.layout.GetLayoutMode(), c.mode);
        EXPECT_TRUE(c.layout.IsValid());
        EXPECT_EQ(c.layout.WindowInfos().size(), c.records);
        EXPECT_EQ(c.layout.IsDockingMode(), c.docking) << c.mode;
        EXPECT_EQ(c.layout.IsFullScreenMode(), c.fullScreen) << c.mode;
        EXPECT_EQ(c.layout.GetMainWindowState(), TUI_Layout::DefaultMainWindowState());
        EXPECT_EQ(c.layout.FloatingBars().size(), 2u);
    }
    // Modes outside 2 to 5 give an invalid layout with id -1. Mode 1 has the full-screen bit but
    // is still refused.
    for (int mode : {0, 1, 6, -3}) {
        const TUI_Layout none = TUI_Layout::DefaultLayout(mode);
        EXPECT_FALSE(none.IsValid());
        EXPECT_EQ(none.GetID(), -1);
    }
    UI_WindowState::WindowInfo_t info;
    ASSERT_TRUE(cases[0].layout.GetWindowInfo(0, info));
    EXPECT_EQ(info, Rec(0, 10, 10, 89, 89, 0));
    ASSERT_TRUE(cases[2].layout.GetWindowInfo(0, info));
    EXPECT_EQ(info.visibility, 2);
    ASSERT_TRUE(cases[1].layout.GetWindowInfo(2, info));
    EXPECT_EQ(info, Rec(2, 1, 5, 60, 68, 3));
    ASSERT_TRUE(cases[1].layout.GetWindowInfo(6, info));
    EXPECT_EQ(info.visibility, 0);
    ASSERT_TRUE(cases[1].layout.GetWindowInfo(10, info));
    EXPECT_EQ(info, Rec(10, 1, 66, 60, 98, 0, {250, -1, -1, 0}));
    // The full-screen floating default has no main-window record and is its own default.
    info = Rec(99, 0, 0, 1, 1, 1);
    EXPECT_FALSE(cases[1].layout.GetWindowInfo(0, info));
    EXPECT_EQ(info.windowId, 99);
    EXPECT_EQ(cases[1].layout.WindowInfos().size(), 15u);
}

TEST(Layout, EditingModeLeavesTheDockingStatesEmpty)
{
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    ASSERT_NE(prefs, nullptr);
    // The preference is a process-wide singleton, and the built-in docking layouts consult it when
    // they are built. It has to be switched off again below, or later tests would get empty
    // docking states. The checks in between are non-fatal, so the reset is reached even when one
    // fails.
    prefs->SetEditLayoutMode(true);
    EXPECT_TRUE(TUI_Layout::DefaultDockingLayout().GetMainWindowState().isEmpty());
    EXPECT_TRUE(TUI_Layout::DefaultFullScreenDockingLayout().GetMainWindowState().isEmpty());
    EXPECT_FALSE(TUI_Layout::DefaultFloatingLayout().GetMainWindowState().isEmpty());
    prefs->SetEditLayoutMode(false);
    EXPECT_FALSE(TUI_Layout::DefaultDockingLayout().GetMainWindowState().isEmpty());
}

TEST(Layout, UserLayoutBorrowsAndKeepsDefaultRecords)
{
    // Copying takes over the mode and the validity but not the identity: the user layout stays 7
    // although its source has id 2.
    TUI_Layout user(7);
    user.CopyLayoutInfo(TUI_Layout::DefaultDockingLayout());
    EXPECT_EQ(user.GetID(), 7);
    EXPECT_TRUE(user.IsValid());
    EXPECT_EQ(user.GetLayoutMode(), 4);
    // Build a mode-4 layout with records for windows 2 and 6 only.
    TUI_Layout small(12);
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The integers are cast so that each takes exactly four bytes, while the flag takes one.
        // After the two records come central window 2, a null state, which Qt writes as the length
        // 0xFFFFFFFF, no overwritten layout, and no palettes.
        out << quint32(TUI_Layout::kMagic) << qint32(64) << qint32(12) << true << qint32(4) << QString("Mine")
            << qint32(2) << Rec(2, 1, 1, 50, 50, 2) << Rec(6, 2, 2, 40, 40, 0) << qint32(2) << QByteArray()
            << qint32(-1) << qint32(0);
        QDataStream in(bytes);
        in >> small;
        ASSERT_EQ(in.status(), QDataStream::Ok);
    }
    ASSERT_TRUE(small.IsValid());
    ASSERT_EQ(small.WindowInfos().size(), 2u);
    UI_WindowState::WindowInfo_t info;
    // Window 7 has no record here, so the lookup takes the one from the built-in layout of the
    // same mode and appends it. A lookup can therefore lengthen the list, here from 2 to 3, and
    // change what is saved later.
    ASSERT_TRUE(small.GetWindowInfo(7, info));
    EXPECT_EQ(info, Rec(7, 1, 70, 60, 97, 0, {200, -1, 150, -1}));
    ASSERT_EQ(small.WindowInfos().size(), 3u);
    EXPECT_EQ(small.WindowInfos()[2], info);
    // Its own records win; an unknown window is not borrowed.
    ASSERT_TRUE(small.GetWindowInfo(2, info));
    EXPECT_EQ(info, Rec(2, 1, 1, 50, 50, 2));
    EXPECT_FALSE(small.GetWindowInfo(42, info));
    EXPECT_EQ(small.WindowInfos().size(), 3u);
    // The borrowed record is written with the layout.
    TUI_Layout back(0);
    // Passing a temporary is fine: a stream built on a constant byte array keeps its own shared
    // copy of the data.
    QDataStream in(Write(small));
    in >> back;
    EXPECT_TRUE(back == small);
}

TEST(Layout, SetWindowInfoUpdatesOrAppends)
{
    TUI_Layout layout = TUI_Layout::DefaultFloatingLayout();
    // Window 9 already has a record, so it is replaced at its position and the count stays 16. The
    // splitter list is replaced as a whole, even by a shorter one.
    layout.SetWindowInfo(Rec(9, 3, 4, 5, 6, 3, {1, 2}));
    ASSERT_EQ(layout.WindowInfos().size(), 16u);
    EXPECT_EQ(layout.WindowInfos()[5], Rec(9, 3, 4, 5, 6, 3, {1, 2}));
    layout.SetWindowInfo(Rec(40, 3, 4, 5, 6, 3));
    ASSERT_EQ(layout.WindowInfos().size(), 17u);
    EXPECT_EQ(layout.WindowInfos().back().windowId, 40);
}

TEST(Layout, FloatingBarStateInPlaceAndAppended)
{
    TUI_Layout layout = TUI_Layout::DefaultDockingLayout();
    layout.SetFloatingBarState(UT_String("drawing_toolbar"), 40, 60, false);
    ASSERT_EQ(layout.FloatingBars().size(), 2u);
    EXPECT_EQ(layout.FloatingBars()[0], (TUI_Layout::FloatingBarState_t{40, 60, false, "drawing_toolbar"}));
    layout.SetFloatingBarState(UT_String("other_toolbar"), 40, 60, false);
    ASSERT_EQ(layout.FloatingBars().size(), 3u);
    EXPECT_EQ(layout.FloatingBars()[2].name, "other_toolbar");
    // Values that no palette here has, so an untouched output can be told from one that was
    // filled.
    int x = -5, y = -5;
    bool visible = true;
    layout.GetFloatingBarState(UT_String("DRAWING_TOOLBAR"), x, y, visible);
    EXPECT_EQ(x, -5); // case-sensitive: untouched
    layout.GetFloatingBarState(UT_String("drawing_toolbar"), x, y, visible);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 60);
    EXPECT_FALSE(visible);
}

// The compiled state restores the default docking arrangement.
TEST(Layout, BuiltInStateRestoresTheArrangement)
{
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    const char* names[] = {"CameraViewWindow", "TopViewWindow", "SideViewWindow", "SceneListWindow",
                           "ColorWindow", "ElementPropertiesWindow", "TemplateBrowserWindow", "PenWindow",
                           "FontWindow", "CellsWindow", "TimeLineWindow", "DopeSheetWindow",
                           "FonctionEditorWindow", "drawing_toolbar", "scene-operation_toolbar"};
    // Plain pointers suffice, since the main window is the docks' parent and deletes them.
    std::map<QString, QDockWidget*> docks;
    for (const char* name : names) {
        auto* dock = new QDockWidget(name, &window);
        // restoreState finds docks by object name, so these must match the names stored in the
        // state. All docks start in the top area, so the areas checked below can only come from
        // the restored state.
        dock->setObjectName(name);
        dock->setWidget(new QWidget);
        window.addDockWidget(Qt::TopDockWidgetArea, dock);
        docks[name] = dock;
    }
    ASSERT_TRUE(window.restoreState(TUI_Layout::DefaultMainWindowState(), 0));
    for (const char* name : {"CameraViewWindow", "TopViewWindow", "SideViewWindow"}) {
        EXPECT_EQ(window.dockWidgetArea(docks[name]), Qt::LeftDockWidgetArea) << name;
        // Hidden is asked instead of visible because the main window is not shown yet, and until
        // then isVisible() is false for every dock.
        EXPECT_TRUE(docks[name]->isHidden()) << name;
    }
    // The tool palettes: shown, on the left.
    for (const char* name : {"drawing_toolbar", "scene-operation_toolbar"}) {
        EXPECT_EQ(window.dockWidgetArea(docks[name]), Qt::LeftDockWidgetArea) << name;
        EXPECT_FALSE(docks[name]->isHidden()) << name;
    }
    for (const char* name : {"SceneListWindow", "ColorWindow", "ElementPropertiesWindow", "TemplateBrowserWindow",
                             "PenWindow", "FontWindow", "CellsWindow"})
        EXPECT_EQ(window.dockWidgetArea(docks[name]), Qt::RightDockWidgetArea) << name;
    EXPECT_TRUE(docks["SceneListWindow"]->isHidden());
    for (const char* name : {"TimeLineWindow", "DopeSheetWindow", "FonctionEditorWindow"})
        EXPECT_EQ(window.dockWidgetArea(docks[name]), Qt::BottomDockWidgetArea) << name;
    auto tabs = [&](const char* name) {
        // Qt leaves the dock itself out of its tab group, so it is added back. Sorting makes the
        // comparison independent of tab order, and a dock without tabs gives a list of just its
        // own name.
        QList<QDockWidget*> group = window.tabifiedDockWidgets(docks[name]);
        group.prepend(docks[name]);
        QStringList out;
        for (QDockWidget* d : group)
            out << d->objectName();
        out.sort();
        return out;
    };
    EXPECT_EQ(tabs("ColorWindow"),
              (QStringList{"ColorWindow", "ElementPropertiesWindow", "TemplateBrowserWindow"}));
    EXPECT_EQ(tabs("PenWindow"), (QStringList{"CellsWindow", "FontWindow", "PenWindow"}));
    // The exposure sheet beside the timeline / curve editor tabs, both shown.
    EXPECT_EQ(tabs("TimeLineWindow"), (QStringList{"FonctionEditorWindow", "TimeLineWindow"}));
    EXPECT_EQ(tabs("DopeSheetWindow"), (QStringList{"DopeSheetWindow"}));
    EXPECT_FALSE(docks["DopeSheetWindow"]->isHidden());
    // The side areas own all four corners, so side docks run the full height and the bottom docks
    // fit between them.
    EXPECT_EQ(window.corner(Qt::TopLeftCorner), Qt::LeftDockWidgetArea);
    EXPECT_EQ(window.corner(Qt::BottomLeftCorner), Qt::LeftDockWidgetArea);
    EXPECT_EQ(window.corner(Qt::TopRightCorner), Qt::RightDockWidgetArea);
    EXPECT_EQ(window.corner(Qt::BottomRightCorner), Qt::RightDockWidgetArea);
    // The current tab of each group is its first dock: the visible, unhidden
    // one; the palettes beside the drawing view, the drawing tools on top.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Positions are mapped to the main window because the docks' own coordinates need not share a
    // parent. They mean something only after the window has been shown and laid out.
    const QRect drawing(docks["drawing_toolbar"]->mapTo(&window, QPoint()), docks["drawing_toolbar"]->size());
    const QRect scene(docks["scene-operation_toolbar"]->mapTo(&window, QPoint()),
                      docks["scene-operation_toolbar"]->size());
    EXPECT_EQ(drawing.x(), scene.x());
    EXPECT_LT(drawing.y(), scene.y());
    EXPECT_LE(drawing.right(), window.centralWidget()->mapTo(&window, QPoint()).x());
    for (const char* current : {"ColorWindow", "PenWindow", "TimeLineWindow"}) {
        bool found = false;
        // The tab bars are made by the main window itself and have no accessor, so they are
        // searched among its children and matched by tab text, which is the dock's title, set
        // above to the same name.
        for (QTabBar* bar : window.findChildren<QTabBar*>()) {
            for (int i = 0; i < bar->count(); ++i)
                if (bar->tabText(i) == current && bar->currentIndex() == i)
                    found = true;
        }
        EXPECT_TRUE(found) << current;
    }
}
