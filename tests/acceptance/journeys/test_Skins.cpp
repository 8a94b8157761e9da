// Journey: the skins. Each skin of the program's resources dresses the whole
// program: a menu and a panel's label read at a text contrast of at least
// 4.5:1 against their own background, the tool palette's icons stand out
// from their buttons, and the Dark skin is dark, from the first window on:
// its timeline rows, exposure-sheet cells and view surround too, with
// readable text on them, the camera view around its frame and the field
// guide.
#include "acceptance/journeys/AcCanvas.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

double Luminance(QRgb c)
{
    auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
}

double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// An area as a user reads it: its background (the commonest colour) and its
// text (the colour of at least `least` pixels that stands out most from it).
struct Reading {
    QRgb background = 0, text = 0;
    double contrast = 0;
};

Reading Read(const QImage& shot, int least = 12)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            ++counts[shot.pixel(x, y) | 0xff000000u];
    Reading r;
    int most = 0;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > most) {
            most = it.value();
            r.background = it.key();
        }
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() >= least && Contrast(it.key(), r.background) > r.contrast) {
            r.contrast = Contrast(it.key(), r.background);
            r.text = it.key();
        }
    return r;
}

std::string Describe(const Reading& r)
{
    return QStringLiteral("text %1 on %2, contrast %3:1")
        .arg(QColor(r.text).name(), QColor(r.background).name())
        .arg(r.contrast, 0, 'f', 2)
        .toStdString();
}

// The last rows of a timeline pane: up its column x from the foot (above
// the scroll bar), past the pane's empty area, to the first other pixel (the
// last row's foot); the band above it holds the last row and part of the one
// before.
QRect LastRows(const QImage& shot, int x)
{
    const int foot = shot.height() - 24;
    const QRgb empty = shot.pixel(x, foot);
    int bottom = foot;
    while (bottom > 30 && shot.pixel(x, bottom) == empty)
        --bottom;
    return QRect(0, bottom - 30, shot.width(), 30);
}

struct SkinCase {
    const char* name;     // as View > Skin lists it
    const char* folder;   // the preference's value
    bool dark;
};

class Skins : public ::testing::TestWithParam<AcBackend> {};

// What the program shows under a skin: its File menu, a label of a panel and
// the drawing tool palette, judged.
void ExpectDressed(AcSession& s, const SkinCase& skin, const QString& when)
{
    SCOPED_TRACE((QString(skin.name) + " " + when).toStdString());
    const AcWindow main = s.MainWindow();
    ASSERT_TRUE(main.IsValid());
    s.WaitStill(main.rect, 10000);
    // The menu bar and the File menu.
    const AcNode bar = s.WaitNode(AcQuery::Role("menu bar"));
    ASSERT_TRUE(bar.IsValid());
    const Reading menuBar = Read(s.Keep(when + "-menubar", bar.rect));
    EXPECT_GE(menuBar.contrast, 4.5) << "menu bar: " << Describe(menuBar);
    const AcNode file = s.MenuItem({"File"});
    ASSERT_TRUE(file.IsValid());
    s.Click(file);
    // The open menu: from its first item to its last.
    AcNode first, last;
    s.WaitFor(
        [&] {
            first = s.Find(AcQuery::Match("menu item", "^New(\\t|$)"));
            last = s.Find(AcQuery::Match("menu item", "^Quit(\\t|$)"));
            return first.IsValid() && last.IsValid() && !first.rect.isEmpty() && !last.rect.isEmpty();
        },
        10000, "the File menu open");
    ASSERT_TRUE(first.IsValid() && last.IsValid());
    const QRect menuRect = first.rect.united(last.rect);
    s.WaitStill(menuRect, 5000);
    const Reading fileMenu = Read(s.Keep(when + "-menu", menuRect));
    s.CloseMenus();
    EXPECT_GE(fileMenu.contrast, 4.5) << "File menu: " << Describe(fileMenu);
    // A panel's label: the first label of the Properties, or any label of a dock.
    AcNode label;
    for (const AcNode& l : s.FindAll(AcQuery::Role("label")))
        if (l.Showing() && !l.name.isEmpty() && l.rect.width() >= 30 && l.rect.height() >= 10 &&
            main.rect.contains(l.rect)) {
            label = l;
            break;
        }
    ASSERT_TRUE(label.IsValid()) << "no label shown";
    const Reading panel = Read(s.Keep(when + "-label", label.rect), 4);
    EXPECT_GE(panel.contrast, 4.5) << "label \"" << label.name.toStdString() << "\": " << Describe(panel);
    // The tool palette: its icons stand out from their buttons (3:1, as
    // for any shape that is not text).
    int readable = 0, buttons = 0;
    for (const QString& tool : {"Brush Tool", "Ellipse Tool", "Text Tool", "Line Tool", "Rectangle Tool"}) {
        const AcNode b = s.Find(AcQuery::Match("", "^" + tool + "( |$)"));
        if (!b.IsValid() || b.rect.isEmpty())
            continue;
        ++buttons;
        // Against the button's own colour, read at its corners.
        const QImage shot = s.Shot(b.rect.adjusted(1, 1, -1, -1));
        Reading icon = Read(shot, 6);
        QHash<QRgb, int> corners;
        for (const QPoint& p : {QPoint(1, 1), QPoint(shot.width() - 2, 1), QPoint(1, shot.height() - 2),
                                QPoint(shot.width() - 2, shot.height() - 2)})
            ++corners[shot.pixel(p) | 0xff000000u];
        icon.background = std::max_element(corners.begin(), corners.end()).key();
        // Its shape: pixels standing out from it by 3:1 (a smoothed outline
        // is many shades, so pixels are counted, not colours).
        int standing = 0;
        icon.contrast = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const double c = Contrast(shot.pixel(x, y) | 0xff000000u, icon.background);
                standing += c >= 3.0;
                if (c > icon.contrast) {
                    icon.contrast = c;
                    icon.text = shot.pixel(x, y);
                }
            }
        if (standing < 12)
            icon.contrast = std::min(icon.contrast, 2.99);
        if (icon.contrast >= 3.0)
            ++readable;
        else
            ADD_FAILURE() << tool.toStdString() << " icon: " << Describe(icon);
    }
    EXPECT_GT(buttons, 0) << "no tool buttons found";
    // What the program paints itself: the timeline's layer rows and tracks,
    // the exposure sheet's cells and the drawing view's surround.
    const AcNode layers = s.WaitNode(AcQuery::Role("", "Timeline Layers"));
    const AcNode tracks = s.WaitNode(AcQuery::Role("", "Timeline Tracks"));
    ASSERT_TRUE(layers.IsValid() && tracks.IsValid());
    const QImage layerShot = s.Keep(when + "-layers", layers.rect);
    const QImage trackShot = s.Keep(when + "-tracks", tracks.rect);
    // The layers' names (right of their icons) on their rows; the tracks'
    // rows; the ruler above them, with its frame numbers.
    const QRect nameRows = LastRows(layerShot, layerShot.width() / 2);
    const Reading layerRows = Read(layerShot.copy(nameRows.adjusted(layerShot.width() * 3 / 10, 0, -layerShot.width() * 15 / 100, 0)), 4);
    EXPECT_GE(layerRows.contrast, 4.5) << "timeline layers: " << Describe(layerRows);
    const Reading trackRows = Read(trackShot.copy(LastRows(trackShot, trackShot.width() * 3 / 4)));
    const Reading ruler = Read(trackShot.copy(12, 0, trackShot.width() - 40, 20), 4);
    const AcNode sheetTab = s.Find(AcQuery::Match("page tab", "^Exposure Sheet( |$)"));
    if (sheetTab.IsValid())
        s.Click(sheetTab);
    const AcNode cells = s.WaitNode(AcQuery::Role("", "Exposure Sheet Cells"));
    ASSERT_TRUE(cells.IsValid());
    s.WaitStill(cells.rect, 5000);
    // The first cells of the first column.
    const QRect firstCells(cells.rect.topLeft(), QSize(std::min(cells.rect.width(), 60), std::min(cells.rect.height(), 90)));
    const Reading cell = Read(s.Keep(when + "-cells", firstCells), 4);
    const AcNode view = s.WaitNode(AcQuery::Role("", "Drawing View"));
    ASSERT_TRUE(view.IsValid());
    const QImage viewShot = s.Keep(when + "-view", view.rect);
    const Reading surround = Read(viewShot);
    // The field guide on it: pixels as light as the Default skin's light
    // grey guide lines (a share of the view, which is still empty).
    int lightGuide = 0;
    for (int y = 0; y < viewShot.height(); ++y)
        for (int x = 0; x < viewShot.width(); ++x)
            lightGuide += Luminance(viewShot.pixel(x, y)) > 0.4;
    const double lightGuideShare = double(lightGuide) / std::max(1, viewShot.width() * viewShot.height());
    // A stroke exposes drawing 1 on the first frame: its number on the
    // current cell reads against the cell.
    const AcNode brush = s.Find(AcQuery::Match("", "^Brush Tool( |$)"));
    ASSERT_TRUE(brush.IsValid());
    s.Click(brush);
    s.Drag({view.Centre() - QPoint(60, 20), view.Centre(), view.Centre() + QPoint(60, 30)});
    const QRect current = AcSheetCurrentCell(s, cells);
    ASSERT_FALSE(current.isEmpty()) << "no current cell in the sheet";
    Reading numbered;
    s.WaitFor(
        [&] {
            numbered = Read(s.Shot(current), 4);
            return numbered.contrast >= 4.5;
        },
        10000, "the drawing's number in its cell");
    s.Keep(when + "-numbered", current);
    EXPECT_GE(numbered.contrast, 4.5) << "the current sheet cell: " << Describe(numbered);
    // The top view's surround.
    s.Choose({"Window", "Top View"});
    AcNode top = s.WaitNode(AcQuery::Role("filler", "Top View"));
    ASSERT_TRUE(top.IsValid());
    s.WaitFor([&] { return (top = s.Refresh(top)).rect.width() > 150 && top.rect.height() > 100; }, 10000,
              "the top view at a usable size");
    s.WaitStill(top.rect, 5000);
    const Reading topSurround = Read(s.Keep(when + "-top", top.rect));
    // The camera view: the scene's own colour inside the camera frame, the
    // program's around it.
    s.Choose({"Window", "Camera View"});
    AcNode camera = s.WaitNode(AcQuery::Role("filler", "Camera View"));
    ASSERT_TRUE(camera.IsValid());
    s.WaitFor([&] { return (camera = s.Refresh(camera)).rect.width() > 150 && camera.rect.height() > 50; }, 10000,
              "the camera view at a usable size");
    s.WaitStill(camera.rect, 5000);
    const QImage cameraShot = s.Keep(when + "-camera", camera.rect);
    // The view is wider than the frame: its left tenth lies outside, its
    // middle inside.
    const Reading cameraSurround = Read(cameraShot.copy(2, 2, std::max(1, cameraShot.width() / 10), cameraShot.height() - 4));
    const QImage paperShot =
        cameraShot.copy(cameraShot.width() * 2 / 5, cameraShot.height() / 3, cameraShot.width() / 5, cameraShot.height() / 3);
    int paperLight = 0;
    for (int y = 0; y < paperShot.height(); ++y)
        for (int x = 0; x < paperShot.width(); ++x)
            paperLight += Luminance(paperShot.pixel(x, y)) > 0.6;
    const double paperShare = double(paperLight) / std::max(1, paperShot.width() * paperShot.height());
    if (skin.dark) {
        EXPECT_LT(Luminance(layerRows.background), 0.1) << "the timeline's layers are not dark: " << Describe(layerRows);
        EXPECT_LT(Luminance(trackRows.background), 0.1) << "the timeline's rows are not dark: " << Describe(trackRows);
        EXPECT_GE(ruler.contrast, 4.5) << "the timeline's ruler: " << Describe(ruler);
        EXPECT_LT(Luminance(cell.background), 0.1) << "the sheet's cells are not dark: " << Describe(cell);
        EXPECT_LT(Luminance(surround.background), 0.1) << "the view's surround is not dark: " << Describe(surround);
        EXPECT_LT(Luminance(topSurround.background), 0.1) << "the top view is not dark: " << Describe(topSurround);
        EXPECT_LT(Luminance(cameraSurround.background), 0.1)
            << "the camera view outside the frame is not dark: " << Describe(cameraSurround);
        EXPECT_LT(lightGuideShare, 0.001) << "the field guide is drawn light on the dark view: "
                                          << lightGuideShare * 100 << " % of the view";
    } else {
        EXPECT_GT(Luminance(trackRows.background), 0.4) << Describe(trackRows);
        EXPECT_GT(Luminance(cell.background), 0.4) << Describe(cell);
        EXPECT_GT(Luminance(topSurround.background), 0.4) << Describe(topSurround);
        EXPECT_GT(Luminance(cameraSurround.background), 0.4) << Describe(cameraSurround);
    }
    // Between the field guide's lines, the scene's white.
    EXPECT_GT(paperShare, 0.2) << "the scene's colour inside the camera frame: " << paperShare * 100 << " % light";
    if (skin.dark) {
        EXPECT_LT(Luminance(fileMenu.background), 0.1) << "the File menu is not dark: " << Describe(fileMenu);
        EXPECT_LT(Luminance(menuBar.background), 0.1) << "the menu bar is not dark: " << Describe(menuBar);
        EXPECT_LT(Luminance(panel.background), 0.1) << "the panel is not dark: " << Describe(panel);
    } else {
        EXPECT_GT(Luminance(fileMenu.background), 0.4) << Describe(fileMenu);
    }
}

const SkinCase kDefault{"Default", "Default_mac", false};
const SkinCase kDark{"Dark", "Dark_mac", true};

TEST_P(Skins, EachSkinDressesTheWholeProgramFromTheStart)
{
    for (const SkinCase& skin : {kDefault, kDark}) {
        AcSession s(GetParam(), AcTestName() + "_" + skin.folder);
        s.SeedPreference("skin", "", QString(skin.folder));
        ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
        ExpectDressed(s, skin, "start");
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, Skins, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
