// Window records without a display: the stream format (round trip, an
// independent reader in Python, damaged bytes), the percent conversions and
// the name rules and order of the file dialogs, the remembered folders, the
// progress dialog's arithmetic, the advanced progress's logger and the
// message handler's console fallback.
#include "core/settings/PL_UserSettings.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/RM_CoreResource.h"
#include "core/store/DB_Exception.h"
#include "gui/dialogs/GUT_FileDialog.h"
#include "gui/dialogs/GUT_MessageHandler.h"
#include "gui/dialogs/GUT_ProgressWnd.h"
#include "gui/dialogs/UI_WindowState.h"
#include "gui/dialogs/WM_NestedDialog.h"
#include "support/TempDir.h"
#include "support/RunQueueClock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Info = UI_WindowState::WindowInfo_t;

// Writes with QDataStream's default byte order, which is big-endian. Decode keeps the same
// default, so the two helpers agree without setting it.
QByteArray Encode(const Info& info)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << info;
    return bytes;
}

Info Decode(const QByteArray& bytes)
{
    // QBuffer takes a pointer to a modifiable array, so the const argument is copied. The copy has
    // to outlive the buffer and the stream that read from it.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    Info info;
    in >> info;
    return info;
}

// Values picked to strain the format: a negative left edge, five splitter sizes where a fresh
// record has four, and a -1 and a 0 among them, so neither the sign nor the count can get lost
// unnoticed.
Info Sample()
{
    Info info;
    info.windowId = 9;
    info.rect = QRect(QPoint(-40, 25), QPoint(1300, 799));
    info.relative = true;
    info.visibility = UI_WindowState::kMaximized;
    info.splitterSizes = {120, -1, 0, 77, 3};
    return info;
}

TEST(WindowStateRecord, DefaultAndFilledRecordsSurviveTheStream)
{
    Info blank;
    blank.windowId = 3;
    blank.visibility = UI_WindowState::kNormal;
    EXPECT_TRUE(blank.rect.isNull());
    // A null QRect holds right = left - 1, here -1. The stream therefore has to carry negative
    // corners even for a record that was never filled.
    EXPECT_EQ(blank.rect.right(), -1);
    EXPECT_EQ(blank.splitterSizes, std::vector<int>(4, 0));

    for (const Info& info : {blank, Sample()}) {
        const Info back = Decode(Encode(info));
        // Equality covers the splitter vector's length too: the blank record comes back with four
        // zeros and the sample with five sizes.
        EXPECT_EQ(back, info);
    }
    // id, four rectangle numbers, one byte, visibility, count, sizes.
    EXPECT_EQ(Encode(blank).size(), 4 + 16 + 1 + 4 + 4 + 4 * 4);
}

// A round trip alone would pass if writer and reader shared the same mistake, so Python unpacks
// the raw bytes by fixed offsets: id and corners from 0, the flag byte at 20, visibility and count
// at 21, sizes from 29.
TEST(WindowStateRecord, BytesDecodedByAnIndependentReader)
{
    TestTempDir tmp;
    const QString path = QString::fromStdString(tmp.file("record.bin"));
    for (auto order : {QDataStream::BigEndian, QDataStream::LittleEndian}) {
        QFile file(path);
        // Both byte orders reuse the same path, so the previous record is truncated away first.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QDataStream out(&file);
        out.setByteOrder(order);
        out << Sample();
        // Closing flushes QFile's buffer. Without it the Python process could find an empty or
        // partial file.
        file.close();

        const char* script =
            "import struct,sys\n"
            "d=open(sys.argv[1],'rb').read(); e='>' if sys.argv[2]=='big' else '<'\n"
            "i,l,t,r,b=struct.unpack_from(e+'5i',d,0); rel=d[20]; v,n=struct.unpack_from(e+'2i',d,21)\n"
            "s=struct.unpack_from(e+str(n)+'i',d,29); assert len(d)==29+4*n\n"
            "print(i,l,t,r,b,rel,v,n,*s)\n";
        QProcess python;
        python.start("python3", {"-c", script, path, order == QDataStream::BigEndian ? "big" : "little"});
        ASSERT_TRUE(vztest::WaitForFinished(python, 20000));
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        // The rectangle appears as left, top, right, bottom, not as width and height: 1300 and 799
        // are the corner given in Sample.
        EXPECT_EQ(python.readAllStandardOutput().trimmed().toStdString(), "9 -40 25 1300 799 1 3 5 120 -1 0 77 3");
    }
}

TEST(WindowStateRecord, DamagedRecordsAreRefusedAndLeaveTheRecordAlone)
{
    const QByteArray good = Encode(Sample());
    Info untouched;
    // These values differ from a fresh record and from the sample's id of 9, so a reader that
    // assigns fields before it has checked them all is caught by the comparison below.
    untouched.windowId = 42;
    untouched.visibility = 2;

    auto expectRefused = [&](const QByteArray& bytes, const std::string& what) {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        QDataStream in(&buffer);
        // Each attempt starts from a new copy of the untouched record. The read must throw
        // DB_Exception and also leave that copy equal to the original, so a reader has to decode
        // into temporaries and assign last.
        Info info = untouched;
        EXPECT_THROW(in >> info, DB_Exception) << what;
        EXPECT_EQ(info, untouched) << what;
    };
    // Every truncation, field by field.
    for (int n = 0; n < good.size(); ++n)
        expectRefused(good.left(n), "truncated to " + std::to_string(n));

    // Counts that are negative, huge, or beyond the bytes left.
    auto withCount = [&](qint32 count) {
        // The first 25 bytes are id (4), rectangle (16), flag (1) and visibility (4), which is
        // everything before the count. The lambda then appends its own count and always two sizes,
        // 8 bytes.
        QByteArray bytes = good.left(25);
        QDataStream out(&bytes, QIODevice::Append);
        out << count << qint32(1) << qint32(2);
        return bytes;
    };
    expectRefused(withCount(-1), "negative count");
    expectRefused(withCount(INT32_MIN), "most negative count");
    // 0x40000000 sizes of 4 bytes make 2^32, which wraps to 0 in 32-bit arithmetic. A length check
    // that multiplies in 32 bits would let this count through.
    expectRefused(withCount(0x40000000), "huge count");
    // Three sizes need 12 bytes and only 8 follow.
    expectRefused(withCount(3), "count beyond the bytes");
    // The matching count of 2 is accepted, which shows that the refusals above come from the count
    // and not from the way the bytes were put together.
    EXPECT_EQ(Decode(withCount(2)).splitterSizes, (std::vector<int>{1, 2}));
}

TEST(WindowStateRecord, PercentConversions)
{
    struct Case {
        QRect ref;
        int x, y, w, h;      // absolute
        int px, py, pw, ph;  // percent
    };
    // Positions are taken relative to the reference's corner, sizes are not. In the second row y =
    // 411 gives (411 - 22) * 100 / 778 = 50. In the third, x = 99 lies one pixel left of the
    // reference: -100 / 1000 becomes 0, where rounding down would give -1, and 1999 of 1000 gives
    // 199, so values above 100 are not capped.
    const Case cases[] = {
        {QRect(0, 0, 1920, 1200), 480, 300, 960, 600, 25, 25, 50, 50},
        {QRect(0, 22, 1280, 778), 640, 411, 320, 389, 50, 50, 25, 50},
        {QRect(100, 0, 1000, 1000), 99, 5, 7, 1999, 0, 0, 0, 199}, // truncation toward zero
    };
    for (const Case& c : cases) {
        int x = c.x, y = c.y, w = c.w, h = c.h;
        UI_WindowState::RelativePosFromAbsolutePos(x, y, w, h, c.ref);
        // QRect only bundles the four numbers so that one comparison covers them; the percentages
        // are not a real rectangle.
        EXPECT_EQ(QRect(x, y, w, h), QRect(c.px, c.py, c.pw, c.ph));
    }
    // Proportions kept from a 1920 x 1200 screen to a 1280 x 800 one.
    int x = 480, y = 300, w = 960, h = 600;
    // The conversions work in place, so the percentages 25, 25, 50, 50 from the first call feed
    // the second: 25% of 1280 is 320, 25% of 800 is 200, and the halves are 640 and 400.
    UI_WindowState::RelativePosFromAbsolutePos(x, y, w, h, QRect(0, 0, 1920, 1200));
    UI_WindowState::AbsolutePosFromRelativePos(x, y, w, h, QRect(0, 0, 1280, 800));
    EXPECT_EQ(QRect(x, y, w, h), QRect(320, 200, 640, 400));

    // A reference without width or height leaves the numbers alone.
    for (QRect empty : {QRect(0, 0, 0, 800), QRect(0, 0, 800, 0), QRect()}) {
        // Each direction would divide by, or scale with, a zero extent. Both are run on the same
        // variables, so a change made by either one shows in the final comparison.
        int a = 10, b = 20, c = 30, d = 40;
        UI_WindowState::RelativePosFromAbsolutePos(a, b, c, d, empty);
        UI_WindowState::AbsolutePosFromRelativePos(a, b, c, d, empty);
        EXPECT_EQ(QRect(a, b, c, d), QRect(10, 20, 30, 40));
    }
    // Extreme stored values saturate instead of overflowing.
    int big = INT32_MAX, small = INT32_MIN, ww = INT32_MAX, hh = 1;
    // INT32_MAX percent of 1920 is about 4.1e10, far outside an int. The product has to be formed
    // in a wider type and clamped at both ends.
    UI_WindowState::AbsolutePosFromRelativePos(big, small, ww, hh, QRect(0, 0, 1920, 1200));
    EXPECT_EQ(big, INT32_MAX);
    EXPECT_EQ(small, INT32_MIN);
}

TEST(WindowStateRecord, NullWidgetsChangeNothing)
{
    Info info = Sample();
    UI_WindowState* s = UI_WindowState::Get();
    // Saving and loading without a widget must return before touching the record, including the
    // coordinates passed to LoadState, which differ from those in the sample.
    s->SaveState(info, nullptr, true);
    s->SaveSplitterSizes(info, nullptr);
    s->LoadState(info, nullptr, 1, 2, 3, 4, UI_WindowState::kNormal, true);
    EXPECT_EQ(info, Sample());
    EXPECT_FALSE(UI_WindowState::IsMDIWindow(nullptr));
    int x = 1, y = 2, w = 3, h = 4;
    UI_WindowState::EnsureWidgetIsVisible(nullptr, x, y, w, h, 9, 9, 9, 9);
    EXPECT_EQ(QRect(x, y, w, h), QRect(1, 2, 3, 4));
}

// ---- File dialog rules ----

TEST(FileDialogNames, NamePartsReadTheFileNameOnly)
{
    struct Case {
        const char* path;
        const char* prefix;
        const char* number;
    };
    // The number is the run of digits that ends the base name, kept as text with its leading
    // zeros. A name made only of digits is all prefix. Only the last extension is dropped, so
    // frame3.tar.gz leaves frame3.tar, which ends in a letter and has no number. For .hidden the
    // last dot comes first, and nothing remains.
    const Case cases[] = {
        {"/shots/walk012.png", "walk", "012"},
        {"/shots/walk.png", "walk", ""},
        {"/shots/0007.png", "0007", ""},
        {"/shots/a.b/walk012", "walk", "012"},  // no extension, dotted folder
        {"/shots/v1.2/take", "take", ""},
        {"/shots/v1.2/17", "17", ""},
        {"/shots/v1.2/.hidden", "", ""},
        {"/shots/x7.y/frame3.tar.gz", "frame3.tar", ""},
    };
    for (const Case& c : cases) {
        UT_String prefix, number;
        EXPECT_TRUE(ExtractParts(PL_FileSpec(UT_String(c.path)), prefix, number));
        EXPECT_EQ(prefix.utf8(), c.prefix) << c.path;
        EXPECT_EQ(number.utf8(), c.number) << c.path;
    }
}

std::vector<std::string> Names(const std::vector<PL_FileSpec>& files)
{
    std::vector<std::string> names;
    for (const PL_FileSpec& f : files)
        names.push_back(f.GetName(true).utf8());
    return names;
}

std::vector<PL_FileSpec> Files(const std::string& folder, std::initializer_list<const char*> names)
{
    std::vector<PL_FileSpec> files;
    for (const char* n : names)
        files.emplace_back(UT_String(folder + "/" + n));
    return files;
}

TEST(FileDialogNames, GroupsByPrefixThenByNumber)
{
    struct Case {
        std::vector<PL_FileSpec> chosen;
        std::vector<std::string> expected;
    };
    // Numbers compare by value, so a2 precedes a10 although plain text order would reverse them,
    // and a name without a number precedes its numbered siblings. The third row has a dot in the
    // folder and no extensions, so a split at the last dot of the whole path would fail.
    const Case cases[] = {
        {Files("/f", {"b2.png", "a10.png", "a2.png", "b1.png"}), {"a2.png", "a10.png", "b1.png", "b2.png"}},
        {Files("/f", {"shot3.png", "shot.png"}), {"shot.png", "shot3.png"}},
        {Files("/f.d", {"walk12", "walk3", "run1"}), {"run1", "walk3", "walk12"}},
        // Prefixes compare by code unit: upper case first.
        {Files("/f", {"b1.png", "B1.png", "a1.png"}), {"B1.png", "a1.png", "b1.png"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Names(GUT_FileDialog::GroupAndOrder(c.chosen)), c.expected);
}

// Uses the system's sort -V as a second opinion. The names are plain lower-case ASCII without
// leading zeros, which keeps the comparison away from cases where the two rules might differ.
TEST(FileDialogNames, OrderAgreesWithVersionSort)
{
    const auto chosen = Files("/f", {"b2.png", "a10.png", "a2.png", "b1.png", "c100.png", "c9.png"});
    QProcess sort;
    sort.start("sort", {"-V"});
    ASSERT_TRUE(sort.waitForStarted());
    for (const PL_FileSpec& f : chosen)
        sort.write(QByteArray::fromStdString(f.GetName(true).utf8() + "\n"));
    // sort prints nothing until it has seen the end of its input, so the channel must be closed
    // before the wait or the process would never finish.
    sort.closeWriteChannel();
    ASSERT_TRUE(vztest::WaitForFinished(sort, 20000));
    std::vector<std::string> gnu;
    for (const QByteArray& line : sort.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            gnu.push_back(line.toStdString());
    EXPECT_EQ(Names(GUT_FileDialog::GroupAndOrder(chosen)), gnu);
}

TEST(FileDialogNames, FilterHyphensAndAccentsAreCleaned)
{
    // Hyphens turn into spaces throughout the text, the pattern in brackets included, and accented
    // letters are reduced to their base letter.
    EXPECT_EQ(GUT_FileDialog::CleanFilter(UT_String("Fichiers-son \u00e9dit\u00e9s (*.wav *.aif-c)")).utf8(),
              "Fichiers son edites (*.wav *.aif c)");
    EXPECT_EQ(GUT_FileDialog::CleanFilter(UT_String("Images (*.png)")).utf8(), "Images (*.png)");
}

// Points the settings stores at a temporary directory for each test, so remembered folders neither
// come from nor reach the user's own preferences. GoogleTest destroys the fixture after TearDown,
// so the stores are redirected before tmp goes away.
class RememberedFolders : public ::testing::Test {
protected:
    void SetUp() override { UserSettings::SetStoreFolders(tmp.file("prefs"), tmp.file("machine")); }
    void TearDown() override { UserSettings::SetStoreFolders("", ""); }
    TestTempDir tmp;
};

TEST_F(RememberedFolders, EachKeyKeepsItsOwnFolder)
{
    QDir().mkpath(QString::fromStdString(tmp.file("sound")));
    QDir().mkpath(QString::fromStdString(tmp.file("image")));
    const PL_FileSpec fallback{UT_String(tmp.path())};
    const PL_FileSpec sound{UT_String(tmp.file("sound"))}, image{UT_String(tmp.file("image"))};

    // Asked before anything is stored, the key yields the fallback. The last check repeats this
    // for a key that was never set, after two others were.
    EXPECT_EQ(GUT_GetUserFilePath("SoundImport", fallback), fallback);
    GUT_SetUserFilePath("SoundImport", sound);
    GUT_SetUserFilePath("ImageImport", image);
    EXPECT_EQ(GUT_GetUserFilePath("SoundImport", fallback), sound);
    EXPECT_EQ(GUT_GetUserFilePath("ImageImport", fallback), image);
    EXPECT_EQ(GUT_GetUserFilePath("MovieImport", fallback), fallback);
}

// ---- Progress without a display ----

TEST(ProgressDialog, RangeAndPositionsAreCountedFromTheLowerBound)
{
    GUT_ProgressWnd progress(nullptr, "progress", true);
    // Qt's dialog counts from 0, so the range 10 to 20 becomes a maximum of 10 and position 14 a
    // value of 4. NextStep adds the step of 2. GetPos reports this offset, 6, while GetUpper and
    // GetLower return the absolute bounds.
    progress.SetRange(10, 20, 2);
    progress.SetPos(14);
    EXPECT_EQ(progress.value(), 4);
    EXPECT_EQ(progress.maximum(), 10);
    progress.NextStep();
    EXPECT_EQ(progress.value(), 6);
    EXPECT_EQ(progress.GetPos(), 6u);
    EXPECT_EQ(progress.GetUpper(), 20u);
    EXPECT_EQ(progress.GetLower(), 10u);
    EXPECT_EQ(progress.GetStep(), 2u);
    EXPECT_EQ(progress.objectName(), "progress");
    // New values never show a hidden dialog.
    QCoreApplication::processEvents();
    EXPECT_FALSE(progress.isVisible());

    // Below the lower bound is the start; an upper bound below the lower is an empty range.
    progress.SetPos(3);
    EXPECT_EQ(progress.GetPos(), 0u);
    progress.SetRange(30, 20, 1);
    EXPECT_EQ(progress.GetUpper(), 30u);

    // Hiding resets the dialog to QProgressDialog's not-started value of -1, and showing it starts
    // again at 0. The earlier position is not restored.
    progress.Hide();
    EXPECT_EQ(progress.value(), -1);
    progress.Show();
    EXPECT_EQ(progress.value(), 0);
    EXPECT_EQ(progress.sizeHint().width(), progress.QProgressDialog::sizeHint().width() + 64);
}

// Counts notifications, so a test can tell one cancel callback from none or several.
class CountCancel : public UT_CancelObserver {
public:
    using UT_CancelObserver::UT_CancelObserver;
    void CancelCallBack() override { ++calls; }
    int calls = 0;
};

TEST(AdvancedProgress, OneLoggerAtATimeAlsoAfterAnException)
{
    // A logger left behind by an earlier test would make the checks below meaningless, so the test
    // stops here instead of going on.
    ASSERT_EQ(UT_ProgressLogger::GetImpl(), nullptr);
    try {
        GUT_AdvancedProgress outer;
        UT_ProgressLogger* first = UT_ProgressLogger::GetImpl();
        ASSERT_NE(first, nullptr);
        outer.Init(QPixmap(), UT_String("Saving"), UT_String("Start"), UT_String(), false);
        EXPECT_NE(UT_ProgressLogger::GetImpl(), nullptr);
        EXPECT_FALSE(outer.Window()->isVisible());
        UT_ProgressLogger::LogStep(UT_ProgressLogger::eDetailStep, UT_String("file 1"));
        EXPECT_TRUE(outer.Window()->isVisible()); // the first step shows it
        EXPECT_EQ(outer.Window()->stepText(), "file 1");
        {
            // Loggers do not stack: inner replaces outer, and its destructor clears the slot
            // without putting outer back. Code that nests two progresses loses logging for the
            // rest of the outer one.
            GUT_AdvancedProgress inner; // the last made wins
            EXPECT_NE(UT_ProgressLogger::GetImpl(), nullptr);
        }
        EXPECT_EQ(UT_ProgressLogger::GetImpl(), nullptr); // and its end leaves none
        // With no logger set, logging a step must be harmless and Canceled must answer false, so
        // callers need not check for a progress first.
        UT_ProgressLogger::LogStep(UT_ProgressLogger::eMainStep, UT_String("nowhere"));
        EXPECT_FALSE(UT_ProgressLogger::Canceled());
        // Unwinding destroys outer while the slot is already empty, so its destructor has to cope
        // with no longer being the current logger.
        throw std::runtime_error("load failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(UT_ProgressLogger::GetImpl(), nullptr);
    // topLevelWidgets also lists hidden windows, so this finds a progress window that outlived its
    // owner even if it is not on screen.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<GUT_AdvancedProgressWidget*>(w), nullptr);
}

TEST(AdvancedProgress, CompletionTextIsHeldOnlyInAWindowThatCameUp)
{
    for (const bool shown : {false, true}) {
        QElapsedTimer clock;
        {
            GUT_AdvancedProgress progress;
            progress.Init(QPixmap(), UT_String("Pasting"), UT_String("Pasting"), UT_String("Completed..."), false);
            if (shown)
                UT_ProgressLogger::LogStep(UT_ProgressLogger::eDetailStep, UT_String("cell 1"));
            EXPECT_EQ(progress.Window()->isVisible(), shown);
            // Started as the last statement of the scope, so the elapsed time covers just the
            // destructor, where the completion text is held.
            clock.start();
        }
        if (shown)
            EXPECT_GE(clock.elapsed(), 500) << "the completion text stays up for half a second";
        else
            EXPECT_LT(clock.elapsed(), 500) << "nothing came up, so nothing is held";
    }
}

TEST(AdvancedProgress, ThePicturesTheProgressWindowsNameAreInTheResources)
{
    for (const char* name : {"icons/progress_load.png", "icons/progress_save.png", "icons/pasting.png"}) {
        // A picture that fails to load gives a null pixmap of size 0 x 0, so the size check covers
        // both a missing resource and a wrong one.
        const QPixmap picture(RM_CoreResource::RM_GetResourcePath(UT_String(name)).ToQString());
        EXPECT_EQ(picture.size(), QSize(64, 64)) << name;
    }
}

TEST(AdvancedProgress, CancelWithoutHeadlineKeepsShowingSteps)
{
    GUT_AdvancedProgress progress;
    CountCancel observer(&progress);
    progress.Init(QPixmap(), UT_String("Import"), UT_String("Importing"), UT_String(), true);
    // Emits the window's signal directly in place of a click. One signal must set the cancelled
    // state seen through both the static logger and the object, and notify the observer exactly
    // once.
    emit progress.Window()->UserCancel();
    EXPECT_TRUE(UT_ProgressLogger::Canceled());
    EXPECT_TRUE(progress.Cancelled());
    EXPECT_EQ(observer.calls, 1);
    // Cancelling only records the request. The work may go on for a while, and its steps must
    // still reach the window.
    UT_ProgressLogger::LogStep(UT_ProgressLogger::eMainStep, UT_String("Still going"));
    EXPECT_EQ(progress.Window()->mainText(), "Still going");
}

// ---- Messages and nested dialogs ----

TEST(MessageHandlerOffscreen, WritesToTheConsoleAndAnswersTheDefault)
{
    // An assertion that ends the test, because on a platform with windows the calls below could
    // open a dialog and wait for an answer.
    ASSERT_FALSE(GUT_MessageHandler::CanShowWindows()); // the offscreen platform
    GUT_MessageHandler handler;
    EXPECT_EQ(handler.HandleMessage(UT_MessageHandler::kError, UT_String(), UT_String("Disk full"), UT_String(),
                                    UT_String(), UT_String()),
              1);
    // Starts as true so that the false below proves the handler wrote to it.
    bool dontShow = true;
    EXPECT_EQ(handler.HandleAnnoyingMessage(UT_MessageHandler::kInformation, UT_String("tip"), dontShow), 1);
    EXPECT_FALSE(dontShow);
    // The unattended answer here is 2, not the 1 of the message calls, so the default depends on
    // the question asked.
    EXPECT_EQ(handler.AskSaveChange(true, UT_String("Film"), UT_String()), 2);
    EXPECT_EQ(TranslateQResult(QMessageBox::Ok), 1);
    EXPECT_EQ(TranslateQResult(QMessageBox::Abort), 2);
    EXPECT_EQ(TranslateQResult(QMessageBox::Cancel), 0);
}

TEST(NestedDialog, EndsThenTellsItsHost)
{
    for (bool accept : {true, false}) {
        WM_NestedDialog dialog(nullptr, "nested", true);
        EXPECT_EQ(dialog.objectName(), "nested");
        // -1 is neither Accepted (1) nor Rejected (0), so a signal that never arrives fails the
        // test.
        int resultSeen = -1;
        // The result is read inside the slot, not after the call, so the dialog must store its
        // result before it emits dlgDone. A host that reacts to the signal would otherwise see an
        // outdated answer.
        QObject::connect(&dialog, &WM_NestedDialog::dlgDone, [&] { resultSeen = dialog.result(); });
        dialog.show();
        accept ? dialog.accept() : dialog.reject();
        EXPECT_EQ(resultSeen, accept ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible());
    }
}

} // namespace
