/*
 * Drives the drawing view of a new project and judges screenshots of it by colour. The free
 * functions count or box pixels near the ink colour, and two of them choose that colour in the
 * palette panel. AcCanvas starts the program, chooses the ink and keeps the view's node, whose
 * rect turns local points into screen points and bounds the shots. Its Look methods wait for the
 * view to settle before they take a picture, so tests compare finished drawings.
 */
#include "acceptance/journeys/AcCanvas.h"

#include <cstdlib>

// Each channel may differ by 40 from (158, 11, 14), so red 118 to 198, green up to 51 and blue up
// to 54 pass.
bool AcIsInk(QRgb c)
{
    return std::abs(qRed(c) - kAcInk.red()) <= 40 && std::abs(qGreen(c) - kAcInk.green()) <= 40 &&
           std::abs(qBlue(c) - kAcInk.blue()) <= 40;
}

namespace {

bool IsInk(QRgb c) { return AcIsInk(c); }

} // namespace

// The square has 2 * radius + 1 pixels a side, 81 in all for radius 4. Pixels outside the shot are
// skipped.
int AcInkCount(const QImage& shot, QPoint p, int radius)
{
    int count = 0;
    for (int y = p.y() - radius; y <= p.y() + radius; ++y)
        for (int x = p.x() - radius; x <= p.x() + radius; ++x)
            if (shot.valid(x, y) && IsInk(shot.pixel(x, y)))
                ++count;
    return count;
}

// Columns outside the shot hold no ink and so count as a gap: keep p at least reach pixels from
// the left and right edges.
bool AcGapNear(const QImage& shot, QPoint p, int reach)
{
    for (int x = p.x() - reach; x <= p.x() + reach; ++x) {
        bool ink = false;
        for (int y = p.y() - 4; y <= p.y() + 4 && !ink; ++y)
            ink = shot.valid(x, y) && IsInk(shot.pixel(x, y));
        if (!ink)
            return true;
    }
    return false;
}

int AcReddishCount(const QImage& shot, QPoint p, int radius)
{
    int count = 0;
    for (int y = p.y() - radius; y <= p.y() + radius; ++y)
        for (int x = p.x() - radius; x <= p.x() + radius; ++x)
            if (shot.valid(x, y)) {
                const QRgb c = shot.pixel(x, y);
                // Red must lead both other channels by more than 40. Ink mixed half with white,
                // about (206, 133, 134), leads by 73 and 72 and counts, though AcIsInk rejects it.
                count += qRed(c) - qGreen(c) > 40 && qRed(c) - qBlue(c) > 40 ? 1 : 0;
            }
    return count;
}

QRect AcInkBox(const QImage& shot, QRect area)
{
    // Clipped because pixel() needs coordinates inside the image. Without any ink the box stays
    // null.
    area = area.isEmpty() ? shot.rect() : area & shot.rect();
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (IsInk(shot.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

bool AcChooseColourRow(AcSession& s, int row, bool* opened)
{
    // Set before any return, so the caller can read it after a failure too.
    if (opened)
        *opened = false;
    AcNode list = s.Find(AcQuery::Role("list", "Colours"));
    if (!list.IsValid() || !list.Showing()) {
        const AcNode tab = s.Find(AcQuery::Role("page tab", "Colour Palette"));
        // A tab means the panel is there behind another one, and a click raises it; otherwise the
        // menu has to show it.
        if (tab.IsValid()) {
            s.Click(tab);
        } else {
            s.Choose({"Window", "Colour Palette"});
            if (opened)
                *opened = true;
        }
        // The list is looked up again on each try, since the node found before may be invalid or
        // hidden.
        s.WaitFor([&] { return (list = s.Find(AcQuery::Role("list", "Colours"))).IsValid() && list.Showing(); },
                  20000, "the Colour Palette panel's list");
    }
    if (!list.IsValid())
        return false;
    s.WaitStill(list.rect);
    // Rows are 16 pixels high from the top of a list shown from its start
    // (as a new project shows it); a row below the fold is reached with the
    // keys from the first.
    const QPoint first = list.rect.topLeft() + QPoint(10, 9);
    // Rows count from 0. Row 16 needs a list higher than 17 * 16 + 4 = 276 pixels and is clicked 9
    // + 256 = 265 below its top.
    if (list.rect.height() > (row + 1) * 16 + 4) {
        s.Click(first + QPoint(0, row * 16));
    } else {
        // The click gives the list the keyboard focus, and Home makes the Down count start at row
        // 0.
        s.Click(first);
        s.Key("Home");
        for (int i = 0; i < row; ++i)
            s.Key("Down");
    }
    s.WaitStill(list.rect);
    return true;
}

bool AcChooseInk(AcSession& s)
{
    bool opened = false;
    if (!AcChooseColourRow(s, kAcInkRow, &opened))
        return false;
    // The view gets back the room the panel took; the pen keeps the colour.
    if (opened) {
        // The menu entry that showed the panel also hides it.
        s.Choose({"Window", "Colour Palette"});
        s.WaitFor([&] { return !s.Find(AcQuery::Role("list", "Colours")).Showing(); }, 20000,
                  "the Colour Palette panel closed");
    }
    return true;
}

AcCanvas::AcCanvas(AcSession& s, const QRegularExpression& window, const QStringList& args) : m_s(s)
{
    // An early return leaves m_view invalid, which IsValid reports to the test.
    if (!AcStartWithNewProject(s, args, window).IsValid())
        return;
    m_view = s.WaitNode(AcQuery::Role("filler", "Drawing View"));
    if (!m_view.IsValid())
        return;
    EXPECT_TRUE(AcChooseInk(s)) << "no Colour Palette panel to choose the ink in";
    // Looked up again because showing and hiding the panel can resize the view, and At and the
    // shots depend on its rect.
    m_view = s.WaitNode(AcQuery::Role("filler", "Drawing View"));
    if (m_view.IsValid())
        s.WaitStill(m_view.rect);
}

QList<QPoint> AcCanvas::At(const QList<QPoint>& local) const
{
    QList<QPoint> out;
    for (const QPoint& p : local)
        out << At(p);
    return out;
}

void AcCanvas::Tool(const QString& name)
{
    // A palette button is a "check box", checked while its tool is current;
    // one standing for a group of tools (held down, it lists them) is a
    // "button with drop down". Its tip adds the tool's key in brackets.
    auto isButton = [&](const AcNode& node) {
        // The bracket after the name keeps a tool from matching another whose name merely begins
        // the same.
        return node.name == name || node.description == name || node.description.startsWith(name + " (");
    };
    // Found buttons are kept by tool name, so only the first use searches the palette.
    auto it = m_buttons.find(name);
    if (it == m_buttons.end()) {
        AcNode button;
        m_s.WaitFor(
            [&] {
                for (const char* role : {"check box", "button with drop down", "push button"})
                    for (const AcNode& node : m_s.FindAll(AcQuery::Role(role)))
                        if (isButton(node)) {
                            button = node;
                            return true;
                        }
                return false;
            },
            20000, "the palette's button " + name);
        if (!button.IsValid())
            return;
        it = m_buttons.insert(name, button);
    }
    m_s.Click(*it);
    // AcWaitTool looks for a checked button, which a plain push button would not become.
    if (it->role != QLatin1String("push button"))
        AcWaitTool(m_s, name);
}

QImage AcCanvas::Look(const QString& name)
{
    m_s.WaitStill(m_view.rect);
    return name.isEmpty() ? m_s.Shot(m_view.rect) : m_s.Keep(name, m_view.rect);
}

QImage AcCanvas::LookChanged(const QImage& before, const QString& name, int ms)
{
    // A wait for stillness alone could end before the drawing starts to change, so the change is
    // awaited first. After a timeout the view is still returned as it is.
    m_s.WaitFor([&] { return AcChangedPixels(before, m_s.Shot(m_view.rect)) > 0; }, ms, name + ": the view changes");
    return Look(name);
}

QImage AcCanvas::LookAs(const QImage& expected, const QString& name, int ms)
{
    m_s.WaitFor([&] { return AcSameImage(m_s.Shot(m_view.rect), expected); }, ms, name + ": the view shows it");
    return Look(name);
}

// Expects frame 1 to be current at the start. Each key press is confirmed by the frame number in
// the tab's title before going on, so the shot shows frame 2 and the program ends on frame 1
// again.
QImage AcCanvas::NextFrameAndBack(const QString& name)
{
    m_s.Key("period");
    m_s.WaitFor([&] { return m_s.Find(AcQuery::Match("page tab", "\\[Frame 2\\]$")).IsValid(); }, 20000,
                "frame 2 current");
    const QImage there = Look(name + "-next");
    m_s.Key("comma");
    m_s.WaitFor([&] { return m_s.Find(AcQuery::Match("page tab", "\\[Frame 1\\]$")).IsValid(); }, 20000,
                "frame 1 current");
    return there;
}
