// Journey: the camera and scanner commands of the timeline's menus. The
// drawing element's track menu holds Import and Vectorize, whose last
// entries are From Camera..., From Scanner... and Select Scanner...
//
// With a test-picture camera and SANE's "test" device: From Camera... opens
// the capture dialog, where the camera comes on; Select Scanner... offers the
// test device; From Scanner... opens the scanner's window. Closing each
// leaves the project as it was. An image element's Import Images >
// From Camera... captures into it as one undo step. The capture plug-ins
// are loaded once in the whole run.
//
// With no scanner and a camera that cannot be opened: From Scanner... says
// the connection failed; From Camera... opens the dialog, the camera chosen
// there is refused with a warning naming it and the list goes back to
// "None". Nothing changes: no undo step, the timeline as before.
#include "acceptance/journeys/AcJourneys.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

class TimelineAcquire : public ::testing::TestWithParam<AcBackend> {};

// The current-frame head (the red marker in the ruler) in a shot of the timeline.
QRect Head(const QImage& shot)
{
    QRect head;
    for (int y = 0; y < shot.height() / 2; ++y) {
        QRect row;
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                row |= QRect(x, y, 1, 1);
        }
        // The head, not the thin line that runs down from it.
        if (row.width() >= 4)
            head |= row;
    }
    return head;
}

// The first frame of the first element's track (the new project's drawing
// element), in screen coordinates: under the head, on the first row below
// the ruler.
QPoint FirstTrackCell(AcSession& s, const AcNode& timeline)
{
    const QRect head = Head(s.Shot(timeline.rect));
    if (head.isEmpty())
        return QPoint();
    return timeline.rect.topLeft() + QPoint(head.center().x(), head.bottom() + 14);
}

// The first frame of the selected element's track: under the head, on the
// row the layer list highlights.
QPoint SelectedTrackCell(AcSession& s, const AcNode& timeline)
{
    const QImage shot = s.Shot(timeline.rect);
    const QRect head = Head(shot);
    if (head.isEmpty())
        return QPoint();
    QRect band;
    for (int y = head.bottom() + 1; y < shot.height(); ++y) {
        int blue = 0;
        for (int x = 30; x < head.left() - 30; ++x) {
            const QColor c = shot.pixelColor(x, y);
            blue += c.blue() > 150 && c.red() < 100;
        }
        if (blue > (head.left() - 60) / 2)
            band |= QRect(0, y, 1, 1);
    }
    if (band.isEmpty())
        return QPoint();
    return timeline.rect.topLeft() + QPoint(head.center().x(), band.center().y());
}

// Rows of Import and Vectorize (a drawing element's) and of Import Images
// (an image element's), from their foot.
enum FromFoot { kSelectScanner = 1, kFromScanner = 2, kFromCamera = 3 };
// Import and Vectorize in a drawing track's menu, tenth row from its foot;
// Import Images in an image track's, twelfth (above Import Movie and Vectorise).
constexpr int kImportAndVectorize = 10;
constexpr int kImportImages = 12;

// Chooses an entry of the track menu's import submenu.
bool ChooseFromTrackMenu(AcSession& s, QPoint cell, FromFoot entry, const QString& name,
                         int submenu = kImportAndVectorize)
{
    s.Click(cell);
    const AcMenuEntry item = AcCellImportItem(s, cell, submenu, entry, name);
    if (!item.IsValid())
        return false;
    EXPECT_TRUE(item.enabled) << name.toStdString() << " is disabled";
    s.Click(item.at);
    return true;
}

struct CaptureWindow {
    AcNode dialog, devices, capture, close;
    bool IsValid() const { return dialog.IsValid() && devices.IsValid() && capture.IsValid() && close.IsValid(); }
};

// A list is known by the text it shows: the device list is the one showing
// "None" that is enabled (the keying and effect lists are not, before a device).
AcNode DeviceList(AcSession& s, const AcNode& dialog)
{
    AcNode found;
    s.WaitFor(
        [&] {
            for (const AcNode& list : s.FindAll(AcQuery::Role("combo box", "None"), dialog))
                if (list.Enabled())
                    found = list;
            return found.IsValid();
        },
        20000, "the device list showing None");
    return found;
}

CaptureWindow WaitCapture(AcSession& s)
{
    CaptureWindow w;
    if (!s.WaitWindow(QRegularExpression("^Capture$"), 60000).IsValid())
        return w;
    w.dialog = s.WaitNode(AcQuery::Role("dialog", "Capture"), 20000);
    w.devices = DeviceList(s, w.dialog);
    w.capture = s.WaitNode(AcQuery::Role("push button", "Capture"), 20000, w.dialog);
    w.close = s.WaitNode(AcQuery::Role("push button", "Close"), 20000, w.dialog);
    return w;
}

// The list's first device, chosen as a user does.
void ChooseFirstDevice(AcSession& s, const CaptureWindow& w)
{
    s.Click(w.devices);
    s.Key("Down");
    s.Key("Return");
}

void CloseCapture(AcSession& s, const CaptureWindow& w)
{
    s.Click(w.close);
    EXPECT_TRUE(s.WaitNoWindow(QRegularExpression("^Capture$"), 30000)) << "the capture dialog stayed";
}

// A file listing the camera sources, and no scanner unless SANE's test device is asked for.
struct Devices {
    QTemporaryDir folder;
    Devices(const QByteArray& cameras, bool saneTest)
    {
        QFile list(folder.path() + "/cameras");
        if (list.open(QIODevice::WriteOnly))
            list.write(cameras);
        list.close();
        qputenv("VZ_MOVIEGRAB_DEVICES", list.fileName().toUtf8());
        QFile conf(folder.path() + "/dll.conf");
        if (conf.open(QIODevice::WriteOnly))
            conf.write(saneTest ? "test\n" : "");
        conf.close();
        qputenv("SANE_CONFIG_DIR", folder.path().toUtf8());
    }
};

} // namespace

TEST_P(TimelineAcquire, TheTrackMenuOpensTheCaptureDialogAndTheScanner)
{
    Devices devices("testsrc=size=160x120:rate=10\n", true);
    ASSERT_TRUE(devices.folder.isValid());
    // Where the device manager looks is a trace of vz.acquisition, off unless asked for.
    struct Traced {
        Traced() { qputenv("QT_LOGGING_RULES", "vz.acquisition.debug=true"); }
        ~Traced() { qunsetenv("QT_LOGGING_RULES"); }
    } traced;
    AcSession s(GetParam(), AcTestName());
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    const AcNode timeline = AcTimelinePanel(s);
    ASSERT_TRUE(timeline.IsValid());
    s.WaitStill(timeline.rect);
    const QPoint cell = FirstTrackCell(s, timeline);
    ASSERT_FALSE(cell.isNull()) << "no current-frame head in the timeline";
    const QString undoBefore = AcUndoText(s);

    // From Camera...: the capture dialog, its camera live.
    ASSERT_TRUE(ChooseFromTrackMenu(s, cell, kFromCamera, "camera"));
    const CaptureWindow capture = WaitCapture(s);
    ASSERT_TRUE(capture.IsValid()) << "no capture dialog";
    EXPECT_FALSE(capture.capture.Enabled());
    ChooseFirstDevice(s, capture);
    EXPECT_TRUE(s.WaitFor([&] { return s.Refresh(capture.capture).Enabled(); }, 60000, "the camera's first frame"));
    s.Keep("camera-live", capture.dialog.rect);
    CloseCapture(s, capture);

    // Select Scanner...: the test device offered.
    ASSERT_TRUE(ChooseFromTrackMenu(s, cell, kSelectScanner, "select"));
    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Select Source$"), 60000).IsValid()) << "no scanner choice";
    const AcNode chooser = s.WaitNode(AcQuery::Role("dialog", "Select Source"), 20000);
    EXPECT_TRUE(s.WaitNode(AcQuery::Match("list item", "\\(test(:[0-9]+)?\\)$"), 20000, chooser).IsValid())
        << "the test scanner is not offered";
    s.Keep("select-source");
    s.Key("Escape");
    EXPECT_TRUE(s.WaitNoWindow(QRegularExpression("^Select Source$"), 30000));

    // From Scanner...: the scanner's own window.
    ASSERT_TRUE(ChooseFromTrackMenu(s, cell, kFromScanner, "scanner"));
    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Scanner$"), 60000).IsValid()) << "no scanner window";
    const AcNode scanner = s.WaitNode(AcQuery::Role("dialog", "Scanner"), 20000);
    const AcNode close = s.WaitNode(AcQuery::Role("push button", "Close"), 20000, scanner);
    ASSERT_TRUE(close.IsValid());
    s.Keep("scanner");
    s.Click(close);
    EXPECT_TRUE(s.WaitNoWindow(QRegularExpression("^Scanner$"), 30000)) << "the scanner's window stayed";

    s.WaitStill(QRect(), 5000);
    EXPECT_EQ(AcUndoText(s), undoBefore) << "looking at the devices made a step";

    // An image element's Import Images > From Camera...: a capture goes into
    // it as one step.
    const AcNode add = s.WaitNode(AcQuery::Role("", "Add Image Element"), 20000);
    ASSERT_TRUE(add.IsValid());
    const QImage withDrawing = s.Shot(timeline.rect);
    s.Click(add);
    ASSERT_TRUE(s.WaitFor([&] { return AcChangedPixels(withDrawing, s.Shot(timeline.rect)) > 100; }, 20000,
                          "the image element in the timeline"));
    s.WaitStill(timeline.rect);
    const QString undoImage = AcUndoText(s);
    const QPoint imageCell = SelectedTrackCell(s, timeline);
    ASSERT_FALSE(imageCell.isNull()) << "no element highlighted in the timeline";
    ASSERT_TRUE(ChooseFromTrackMenu(s, imageCell, kFromCamera, "image-camera", kImportImages));
    const CaptureWindow again = WaitCapture(s);
    ASSERT_TRUE(again.IsValid()) << "no capture dialog from the image element";
    ChooseFirstDevice(s, again);
    ASSERT_TRUE(s.WaitFor([&] { return s.Refresh(again.capture).Enabled(); }, 60000, "the camera's first frame"));
    s.Click(again.capture);
    s.WaitStill(QRect(), 3000);
    ASSERT_TRUE(s.WaitFor([&] { return s.Refresh(again.capture).Enabled(); }, 60000, "the capture's end"));
    CloseCapture(s, again);
    EXPECT_TRUE(s.WaitFor([&] { return AcUndoText(s) == "Undo Camera Capture Import"; }, 20000, "the capture's step"));
    s.Key("ctrl+z");
    EXPECT_TRUE(s.WaitFor([&] { return AcUndoText(s) == undoImage; }, 20000, "one undo takes the capture back"));

    // The capture plug-ins were looked for once in the whole run (a device
    // manager says where it looks, the program's and its "Frameworks"
    // folder), however often the live pictures were shown.
    int lookups = 0;
    for (const QString& line : s.Log().split('\n'))
        lookups += line.endsWith("/Frameworks");
    EXPECT_EQ(lookups, 1) << "the capture plug-ins were loaded more than once";
    EXPECT_TRUE(s.Running());
}

TEST_P(TimelineAcquire, WithoutAWorkingDeviceTheUserIsToldAndNothingChanges)
{
    // A camera whose source no input can open; no scanner at all.
    Devices devices("nosuchsource\n", false);
    ASSERT_TRUE(devices.folder.isValid());
    AcSession s(GetParam(), AcTestName());
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    const AcNode timeline = AcTimelinePanel(s);
    ASSERT_TRUE(timeline.IsValid());
    s.WaitStill(timeline.rect);
    const QPoint cell = FirstTrackCell(s, timeline);
    ASSERT_FALSE(cell.isNull()) << "no current-frame head in the timeline";
    // The click selects the track and its cell: the picture to compare with
    // is the one after that selection shows, late on a loaded machine.
    const QImage unselected = s.Shot(timeline.rect);
    s.Click(cell);
    s.WaitFor([&] { return !AcSameImage(s.Shot(timeline.rect), unselected); }, 20000, "the click's selection");
    s.WaitStill(timeline.rect);
    const QImage before = s.Keep("timeline-before", timeline.rect);
    const QString undoBefore = AcUndoText(s);

    // From Scanner... with no scanner: said through the program's message.
    ASSERT_TRUE(ChooseFromTrackMenu(s, cell, kFromScanner, "scanner"));
    const AcSession::Message message = s.WaitMessage(60000);
    ASSERT_TRUE(message.IsValid()) << "no message";
    s.Keep("no-scanner");
    EXPECT_TRUE(message.text.contains("Can't establish connection. Your TWAIN device might not be ready."))
        << message.text.toStdString();
    s.Activate(message.window);
    s.Key("Return");
    EXPECT_TRUE(s.WaitFor(
        [&] {
            for (const AcWindow& w : s.Windows())
                if (w.id == message.window.id)
                    return false;
            return true;
        },
        20000, "the message closed"));

    // From Camera...: the camera is refused with a warning naming it.
    ASSERT_TRUE(ChooseFromTrackMenu(s, cell, kFromCamera, "camera"));
    const CaptureWindow capture = WaitCapture(s);
    ASSERT_TRUE(capture.IsValid()) << "no capture dialog";
    ChooseFirstDevice(s, capture);
    const AcWindow warning = s.WaitWindow(QRegularExpression("^Error$"), 60000);
    ASSERT_TRUE(warning.IsValid()) << "the camera was not refused";
    const AcNode said = s.WaitNode(AcQuery::Match("label", "^Cannot open a session"), 20000);
    EXPECT_EQ(said.name, "Cannot open a session on device nosuchsource.");
    s.Keep("camera-refused");
    s.Activate(warning);
    s.Key("Return");
    EXPECT_TRUE(s.WaitNoWindow(QRegularExpression("^Error$"), 20000)) << "the warning stayed";
    EXPECT_TRUE(DeviceList(s, capture.dialog).IsValid());
    EXPECT_FALSE(s.Refresh(capture.capture).Enabled());
    CloseCapture(s, capture);

    s.WaitStill(timeline.rect);
    EXPECT_EQ(AcUndoText(s), undoBefore) << "a failed device made a step";
    EXPECT_TRUE(AcSameImage(s.Keep("timeline-after", timeline.rect), before)) << "the timeline changed";
    EXPECT_TRUE(s.Running());
}

INSTANTIATE_TEST_SUITE_P(Backends, TimelineAcquire, ::testing::ValuesIn(AcBackends()), AcBackendRowName());
