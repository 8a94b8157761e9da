// The edit transform tool in the editor window, on areas filled with
// gradients and textures by the paint tool: a click shows the handles of the
// fill's placement (the screen beside a QPainter drawing of the same marks),
// drags write the new placement in one step undone and redone byte for byte
// (Shift held at the X server constrains), what changes nothing, a second
// area of the same or another kind, cursors by handle, and the texture-matrix
// clipboard against xclip reading and writing entries from outside.
#include "views/gl/PaintToolSupport.h"

#include "support/UndoRoundTrip.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_Exception.h"
#include "core/store/DB_MemFile.h"
#include "drawtools/paint/DT_BasePaintTool.h"
#include "edittools/transform/DT_EditTransformTool.h"
#include "gui/commands/GUT_CmdUI.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/graphics/GR_Color.h"
#include "views/canvas/CCanvasView.h"
#include "views/tools/DT_ToolsSettings.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <typeinfo>
#include <vector>

using namespace painttest;

namespace {

// Works the edit transform tool with mouse events, Shift at the X server and a real clipboard, on
// areas the paint tool has filled. TransformSetup draws four boxes; a test paints some, chooses
// the tool and clicks inside one, which gives the tool a current manipulator holding the stored
// placement and a preview that a drag moves. Handle and HandleF read that current manipulator to
// find where to press, so they need the click first. Item and Written build clipboard bytes to
// compare with, or hand to, xclip. Whether something changed is judged by placement, undo count
// and stored record.
const bool s_shared = [] {
    // Has to be set before the application object exists, hence during static initialisation.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

using TM = DT_TransformManipulator;
// Has to equal the tool's own format name to the letter: xclip asks for and offers entries under
// it. The last clipboard test compares the two.
const QString kFormat = QStringLiteral("Vorl Zask Studio Texture Mapping 3.5");

// xclip on the clipboard selection, run while the event loop serves it.
QByteArray XclipRead(const QString& target)
{
    QProcess p;
    p.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-o", "-t", target});
    // This process owns the clipboard, so xclip's request is answered by the event loop here. A
    // blocking wait would stop that loop and leave each side waiting for the other; qWaitFor keeps
    // events running until xclip ends.
    const bool done = QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000);
    EXPECT_TRUE(done) << "xclip did not finish";
    if (!done)
        p.kill();
    // Collects the ended or killed process before its output is read. After a timeout the caller
    // still gets whatever arrived, with the failure already recorded.
    p.waitForFinished(1000);
    return p.readAllStandardOutput();
}

QStringList XclipTargets()
{
    // TARGETS is the X selection target that lists the formats on offer. xclip prints one per
    // line, and the empty piece after the last newline is dropped.
    return QString::fromLatin1(XclipRead(QStringLiteral("TARGETS"))).split('\n', Qt::SkipEmptyParts);
}

// xclip takes the clipboard with one entry; returns once the toolkit sees it.
bool XclipWrite(const QString& target, const QByteArray& bytes)
{
    QProcess p;
    p.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", target, "-i"});
    if (!p.waitForStarted(10000))
        return false;
    p.write(bytes);
    // End of input tells xclip that the entry is complete; without it xclip would go on reading.
    p.closeWriteChannel();
    // xclip puts a copy of itself in the background to serve the entry, so the end of the started
    // process means that the clipboard has been taken, not that the entry is gone.
    if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000))
        return false;
    return QTest::qWaitFor(
        [&] {
            // The change of owner reaches Qt later, as an event. The bytes are compared as well as
            // the format, because successive entries use the same format and the one before would
            // otherwise pass for the new one.
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            return data && data->hasFormat(target) && data->data(target) == bytes;
        },
        20000);
}

// Returns the bytes that a callback writes through a store, so expected and real payloads pass
// through the same serialisation.
QByteArray Written(const std::function<void(CPersistentStore&)>& write)
{
    DB_MemFile file;
    {
        // The store's life ends with this block, before the buffer is read, so nothing it might
        // hold back is missed.
        CPersistentStore store(&file, true);
        write(store);
    }
    // This constructor copies the bytes, so the result outlives file.
    return QByteArray(reinterpret_cast<const char*>(file.GetBuffer()), qsizetype(file.GetLength()));
}

// A clipboard item: the marker byte, then a header, a flag and, with the
// flag 1, six doubles.
QByteArray Item(const char* header, int32_t present, const std::vector<double>& values)
{
    // The values are written as given and not checked against the flag, which lets tests build
    // damaged entries. Item(header, 0, {}) ends right after the flag.
    return QByteArray(1, char(1)) + Written([&](CPersistentStore& s) {
               s << UT_String(header) << present;
               for (double v : values)
                   s << v;
           });
}

// The order in which the entry stores them: first axis (a, b), second axis (c, d), origin (e, f).
std::vector<double> Values(const GR_Matrix2x3& m) { return {m.a, m.b, m.c, m.d, m.e, m.f}; }

// Calls an update handler through a member pointer. The command starts enabled, so false means the
// handler switched it off; text, when given, receives the menu label the handler left.
bool Enabled(void (DT_DrawingToolManager::*update)(GUT_CmdUI*), DT_DrawingToolManager& manager, UT_String* text = nullptr)
{
    GUT_CmdUI cmd;
    cmd.SetEnabled(true);
    (manager.*update)(&cmd);
    if (text)
        *text = cmd.GetText();
    return cmd.IsEnabled();
}

// Plain is a solid colour, which has no placement to edit; None makes Paint return at once and
// leaves the box unfilled.
enum class Fill { Linear, Radial, Texture, Plain, None };

// Areas boxed in ink on the canvas (320 x 240), filled by the paint tool.
struct TransformSetup {
    // Builds the drawing first, then the colours the fills need, then the boxes. The backend can
    // be chosen because one test runs on both.
    explicit TransformSetup(EditorFixture::Backend backend = EditorFixture::Backend::Painter) : editor(backend)
    {
        editor.Goto(editor.Vector(), 0);
        drawing = editor.MakeDrawing();
        ink = AddColour(editor, CM_Rgba(0, 0, 0, 255))->GetColorId();
        plain = AddColour(editor, CM_Rgba(230, 20, 20, 255))->GetColorId();
        linear = AddColour(editor, CM_Rgba(255, 0, 0, 255), CM_Color::LinearGradient)->GetColorId();
        radial = AddColour(editor, CM_Rgba(0, 200, 0, 255), CM_Color::RadialGradient)->GetColorId();
        texture = AddTexture(editor, 4, 3, true)->GetColorId();
        std::vector<GR_StrokeData> art;
        for (const QRect& r : kBoxes)
            AddBox(editor, art, r, ink);
        AddStrokes(editor, art);
        // With gap closing off, the boxes' own outlines decide what the paint tool fills.
        Context(editor).GetSettings()->m_gapValue = DT_ToolsSettings::kGapDisabled;
        // Drops the steps made while building the art, so that undo in a test cannot reach back
        // into it.
        Undo().ClearAll();
    }

    // The paint tool fills box i with a drag from..to (a placement), then the
    // edit transform tool is chosen.
    void Paint(int box, Fill fill, const QPoint& from, const QPoint& to)
    {
        if (fill == Fill::None)
            return;
        // Painting makes the paint tool current and leaves it so.
        editor.DrawingTools().OnPaintTool();
        const CM_ColorId_t colour = fill == Fill::Linear    ? linear
                                    : fill == Fill::Radial  ? radial
                                    : fill == Fill::Texture ? texture
                                                            : plain;
        UseColour(editor, colour);
        // Equal points mean a click, as the plain fill uses; a gradient or texture gets its
        // placement from the drag.
        if (from == to)
            Click(editor, from);
        else
            Drag(editor, from, to);
        // Reports a missed fill here, where the cause is plain. The check looks at the box's own
        // probe point, so the drag has to start in the same box.
        EXPECT_NE(ContourOf(box), nullptr) << "box " << box << " was not filled";
    }
    // Called after the last Paint, since each Paint switches back to the paint tool.
    void ChooseTool() { editor.DrawingTools().OnEditTextureTool(); }

    // The cast to a reference throws std::bad_cast when another tool is current, so ChooseTool
    // comes first.
    DT_EditTransformTool& Tool() { return dynamic_cast<DT_EditTransformTool&>(*editor.DrawingTools().GetDrawingTool()); }
    DT_DrawingToolManager& Tools() { return editor.DrawingTools(); }
    UT_UndoRedoManager& Undo() { return *editor.Project()->GetUndoRedoManager(); }
    // A point low in the box, off the line that From and To drag along. Box 1 spans x 112 to 206
    // and y 20 to 139, so its centre is (159, 79) and this point (159, 119), 14 pixels below the
    // drag at y = 105.
    QPoint Inside(int box) const { return kBoxes[box].center() + QPoint(0, kBoxes[box].height() / 3); }
    GR_Contour* ContourOf(int box) const
    {
        // Looked up anew on each call, because an edit can rebuild the contours and leave a kept
        // pointer stale. The const_cast is there because ToModel takes a non-const editor.
        GR_Contour* c = drawing->FindContainingContour(ToModel(const_cast<EditorFixture&>(editor), Inside(box)));
        // A contour without an inside colour counts as unfilled and gives null, like no contour at
        // all.
        return c && c->GetInsideColor() ? c : nullptr;
    }
    GR_Matrix2x3 PlacementOf(int box) const
    {
        GR_Contour* c = ContourOf(box);
        // An unfilled box gives a default matrix and no error, so use the result only where the
        // box is known to be filled.
        return c ? c->GetInsideColor()->GetMatrix() : GR_Matrix2x3();
    }
    CGraphicOps& Ops() { return *Context(editor).GetGrOps(); }
    QPoint Dev(const GR_Point2d& model) { return ToDevice(editor, model); }
    // Keeps the fraction of a pixel, which the QPainter reference needs to antialias its marks at
    // the same spot. Dev is the version for mouse events.
    QPointF DevF(const GR_Point2d& model)
    {
        GR_Point2d d;
        Ops().ModelToDevice(model, d);
        return QPointF(d.x, d.y);
    }
    // Where a handle of the current placement shows, in device pixels.
    QPointF HandleF(TM::Id id)
    {
        // Null until an area with a placement has been clicked, so callers click first.
        const TM* m = Tool().GetCurrentManipulator();
        const GR_Matrix2x3& M = m->GetMatrix();
        // typeid on the object gives its exact class. A linear gradient has its move handle
        // halfway along the first axis, the other kinds at the origin: with the matrix (30, 0, 0,
        // 30, 5, 5) that is (20, 5) against (5, 5).
        const bool lin = typeid(*m) == typeid(DT_LinearGradientManipulator);
        const GR_Point2d start = M.Transform(GR_Point2d(lin ? 0.5 : 0.0, 0.0));
        switch (id) {
        case TM::kMove: return DevF(start);
        // Not a fixed point of the placement: it is derived from the move handle and the end of
        // the first axis, with the help of the current view.
        case TM::kRotate: return DevF(TM::AddedDeltaPoint(start, M.Transform(GR_Point2d(1, 0)), Ops()));
        case TM::kScaleFirst: return DevF(M.Transform(GR_Point2d(1, 0)));
        case TM::kScaleSecond: return DevF(M.Transform(GR_Point2d(0, 1)));
        case TM::kScaleBoth: return DevF(M.Transform(GR_Point2d(1, 1)));
        case TM::kSkewSecond: return DevF(M.Transform(GR_Point2d(0.5, 1)));
        // kSkewFirst ends up here, at the middle of the side that starts from the end of the first
        // axis.
        default: return DevF(M.Transform(GR_Point2d(1, 0.5)));
        }
    }
    // Where a handle of the current placement shows.
    QPoint Handle(TM::Id id)
    {
        // The same points as in HandleF, but in whole pixels for pressing the mouse. A handle
        // moved in one switch has to be moved in the other too.
        const TM* m = Tool().GetCurrentManipulator();
        const GR_Matrix2x3& M = m->GetMatrix();
        const bool lin = typeid(*m) == typeid(DT_LinearGradientManipulator);
        switch (id) {
        case TM::kMove: return Dev(M.Transform(GR_Point2d(lin ? 0.5 : 0.0, 0.0)));
        case TM::kRotate:
            return Dev(TM::AddedDeltaPoint(M.Transform(GR_Point2d(lin ? 0.5 : 0.0, 0.0)), M.Transform(GR_Point2d(1, 0)),
                                           Ops()));
        case TM::kScaleFirst: return Dev(M.Transform(GR_Point2d(1, 0)));
        case TM::kScaleSecond: return Dev(M.Transform(GR_Point2d(0, 1)));
        case TM::kScaleBoth: return Dev(M.Transform(GR_Point2d(1, 1)));
        case TM::kSkewSecond: return Dev(M.Transform(GR_Point2d(0.5, 1)));
        default: return Dev(M.Transform(GR_Point2d(1, 0.5)));
        }
    }

    // Three boxes side by side, and a fourth below the first.
    static inline const QRect kBoxes[4] = {QRect(10, 20, 95, 120), QRect(112, 20, 95, 120), QRect(214, 20, 95, 120),
                                           QRect(10, 150, 95, 80)};

    // Declared before editor so that the tool rows are added before the fixture is built; members
    // are initialised in this order.
    const bool rows = (DT_AddPaintToolRows(), DT_AddEditTransformToolRow(), true);
    EditorFixture editor;
    GR_VectorDrawingObj* drawing = nullptr;
    CM_ColorId_t ink, plain, linear, radial, texture;
};

// Placements well inside each box: a drag from 20 pixels right of the
// box's left edge, 30 pixels long to the right.
QPoint From(int box) { return TransformSetup::kBoxes[box].topLeft() + QPoint(25, 85); }
// For box 1, whose corner is (112, 20), From gives (137, 105) and To gives (172, 105): a level
// drag of 35 pixels.
QPoint To(int box) { return From(box) + QPoint(35, 0); }

// Serves radial fills as well: both kinds show these seven handles, while a linear gradient shows
// the three in the next list.
const TM::Id kTextureIds[] = {4, 1, 6, 5, 7, 3, 2};
const TM::Id kLinearIds[] = {1, 3, 2};

// ---- showing the handles ----------------------------------------------------------------------

// The marks as QPainter draws them (antialiased, at the same device
// points) over the frame shown before: blue guide lines, then 6-pixel
// squares and circles, white inside a blue outline.
QImage Marks(const QImage& before, const std::vector<std::pair<QPointF, QPointF>>& lines,
             const std::vector<std::pair<QPointF, bool>>& handles)
{
    // Works on a converted copy, so the frame passed in stays as it was for the other comparisons.
    QImage out = before.convertToFormat(QImage::Format_RGB32);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(64, 128, 255), 1.0));
    // The lines go first, so that the white handles cover their ends.
    for (const auto& [a, b] : lines)
        p.drawLine(a, b);
    p.setBrush(Qt::white);
    for (const auto& [c, square] : handles) {
        // Centred on the handle: 3 pixels to each side, the same reach as the circle's radius
        // below.
        if (square)
            p.drawRect(QRectF(c.x() - 3, c.y() - 3, 6, 6));
        else
            p.drawEllipse(c, 3.0, 3.0);
    }
    return out;
}

// Pixels of two frames that agree (each channel within tol) in a box.
double Agreement(const QImage& a, const QImage& b, const QRect& box, int tol = 70)
{
    int same = 0, n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            // Pixels outside the first image are left out of the count, so a box over the edge is
            // judged by its visible part. The second image is taken to be at least as large.
            if (x < 0 || y < 0 || x >= a.width() || y >= a.height())
                continue;
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            ++n;
            // One channel beyond tol makes the pixel differ: with tol 70, red 255 against 200
            // agrees, 255 against 180 does not.
            same += std::abs(qRed(p) - qRed(q)) <= tol && std::abs(qGreen(p) - qGreen(q)) <= tol &&
                    std::abs(qBlue(p) - qBlue(q)) <= tol;
        }
    // No pixel in common gives 0.0, which avoids a division by zero and fails the checks that ask
    // for a minimum.
    return n ? double(same) / n : 0.0;
}

TEST(WindowEditTransformTool, AClickOnAGradientOrTextureFillShowsItsHandlesAsQPainterDrawsThem)
{
    const struct {
        Fill fill;
        const std::type_info& type;
        const char* name;
    } cases[] = {
        {Fill::Texture, typeid(DT_TextureManipulator), "texture"},
        {Fill::Linear, typeid(DT_LinearGradientManipulator), "linear"},
        {Fill::Radial, typeid(DT_RadialGradientManipulator), "radial"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TransformSetup s;
        s.Paint(1, c.fill, From(1), To(1));
        s.ChooseTool();
        // Taken with the tool chosen but nothing clicked, so that what differs in the later frame
        // comes from the click. It is also the background on which the reference marks are drawn.
        const QImage before = s.editor.Grab();
        Click(s.editor, s.Inside(1));
        const TM* m = s.Tool().GetCurrentManipulator();
        ASSERT_NE(m, nullptr);
        // Compares the exact class, so a manipulator of a related class would not pass.
        EXPECT_TRUE(typeid(*m) == c.type);
        EXPECT_EQ(m->GetMatrix(), s.PlacementOf(1));
        ASSERT_NE(s.Tool().GetPreviewManipulator(), nullptr);
        EXPECT_TRUE(typeid(*s.Tool().GetPreviewManipulator()) == c.type);
        EXPECT_EQ(s.Tool().GetSelectedContour(), s.ContourOf(1));
        EXPECT_TRUE(s.Tool().SelectionExist());

        const QImage after = s.editor.Grab().convertToFormat(QImage::Format_RGB32);
        std::vector<std::pair<QPointF, bool>> handles;
        std::vector<std::pair<QPointF, QPointF>> lines;
        const GR_Matrix2x3& M = m->GetMatrix();
        if (c.fill == Fill::Linear) {
            // Of the three linear handles only the one at the end of the first axis is a square.
            for (TM::Id id : kLinearIds)
                handles.emplace_back(s.HandleF(id), id == TM::kScaleFirst);
            // Guide lines of a linear fill: a bar across each end of the first axis, reaching half
            // the second axis to either side, and a line from the origin to the rotate handle.
            lines = {{s.DevF(M.Transform(GR_Point2d(0, 0.5))), s.DevF(M.Transform(GR_Point2d(0, -0.5)))},
                     {s.DevF(M.Transform(GR_Point2d(0, 0))), s.HandleF(TM::kRotate)},
                     {s.DevF(M.Transform(GR_Point2d(1, 0.5))), s.DevF(M.Transform(GR_Point2d(1, -0.5)))}};
        } else {
            // Here it is the other way round: move and rotate are circles and the remaining five
            // are squares.
            for (TM::Id id : kTextureIds)
                handles.emplace_back(s.HandleF(id), id != TM::kMove && id != TM::kRotate);
            lines = {{s.HandleF(4), s.HandleF(1)}, {s.HandleF(4), s.HandleF(5)}, {s.HandleF(1), s.HandleF(2)},
                     {s.HandleF(5), s.HandleF(3)}};
        }
        const QImage reference = Marks(before, lines, handles);
        // Setting this variable to any value saves the three frames for viewing by eye; the checks
        // do not depend on it.
        if (qEnvironmentVariableIsSet("VZ_DUMP")) {
            after.save(QString("/tmp/e9_after_%1.png").arg(c.name));
            reference.save(QString("/tmp/e9_ref_%1.png").arg(c.name));
            before.save(QString("/tmp/e9_before_%1.png").arg(c.name));
        }
        for (const auto& [at, square] : handles) {
            const QPoint centre = at.toPoint();
            SCOPED_TRACE(testing::Message() << "handle at " << centre.x() << ", " << centre.y());
            // 9 by 9 pixels round the rounded handle position: the 6-pixel mark, its outline and a
            // thin rim of background.
            const QRect box(centre - QPoint(4, 4), QSize(9, 9));
            // The screen changed there, and now looks as QPainter draws the mark.
            EXPECT_LT(Agreement(before, after, box, 10), 0.8);
            // The check above uses a tight tolerance, so that a real change shows; this one uses
            // the loose default, so that small antialiasing differences do not. At 0.9, 73 of the
            // 81 pixels have to agree.
            EXPECT_GE(Agreement(reference, after, box), 0.9);
            // White inside, blue round it.
            const QRgb inside = after.pixel(centre);
            // Red and green tell white (255, 255, 255) from the outline's (64, 128, 255). Blue is
            // high in both and would say nothing.
            EXPECT_GT(qRed(inside), 200);
            EXPECT_GT(qGreen(inside), 200);
        }
        // Away from the marks the screen is as it was, but for the area's outline.
        EXPECT_GE(Agreement(before, after, QRect(0, 150, 320, 90), 10), 0.97);
    }
}

// Measures the same handle at three zooms, zooming in after each measurement: the placement has to
// grow on the screen while the mark does not.
TEST(WindowEditTransformTool, HandlesKeepTheirScreenSizeAtEveryZoom)
{
    TransformSetup s;
    s.Paint(1, Fill::Texture, From(1), To(1));
    s.ChooseTool();
    Click(s.editor, s.Inside(1));
    ASSERT_NE(s.Tool().GetCurrentManipulator(), nullptr);
    std::vector<int> widths;
    double first = 0.0;
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(testing::Message() << "zoom step " << step);
        const QImage shot = s.editor.Grab().convertToFormat(QImage::Format_RGB32);
        // The side of the texture grows with the zoom.
        const QPointF b = s.HandleF(TM::kMove), f = s.HandleF(TM::kScaleFirst);
        // Guards the test itself: if zooming did nothing, equal handle widths would prove nothing.
        const double side = std::hypot(f.x() - b.x(), f.y() - b.y());
        if (step == 0)
            first = side;
        else
            EXPECT_GT(side, first * 1.2);
        // The first-axis square: its blue outline spans the same pixels at every zoom.
        const QPoint c = f.toPoint();
        // The scan below reads up to 8 pixels left and right of this point, so it has to lie that
        // far inside the picture.
        ASSERT_TRUE(QRect(8, 8, shot.width() - 16, shot.height() - 16).contains(c));
        // Both start outside the range of dx, so the first blue pixel sets the two of them. If
        // none is found the width is -99 - 99 + 1 = -197 and the lower bound below fails.
        int left = 99, right = -99;
        for (int dx = -8; dx <= 8; ++dx) {
            // Two rows above the centre, which still crosses a square reaching 3 pixels up but
            // avoids its middle row, where a guide line may arrive.
            const QRgb px = shot.pixel(c.x() + dx, c.y() - 2);
            // Picks out outline pixels: (64, 128, 255) passes, while white fails because its red
            // is too high.
            if (qBlue(px) > 200 && qRed(px) < 200) {
                left = std::min(left, dx);
                right = std::max(right, dx);
            }
        }
        // Outline pixels at -3 and 3 give 3 + 3 + 1 = 7, the middle of the range allowed below.
        widths.push_back(right - left + 1);
        EXPECT_GE(widths.back(), 6);
        EXPECT_LE(widths.back(), 8);
        s.editor.View().OnCanvasZoomIn();
        // Draws a frame at the new zoom before the next round measures.
        s.editor.Grab();
    }
    // Within the pixel that antialiasing may add as the mark moves across pixels.
    EXPECT_LE(std::abs(widths.front() - widths.back()), 1);
}

// ---- dragging ----------------------------------------------------------------------------------

TEST(WindowEditTransformTool, ADragWritesThePlacementInOneStepUndoneAndRedoneByteForByte)
{
    // Each row is a fill, a handle to grab and the pixels to drag it by. Every offset has a part
    // larger than 2 pixels, so none is taken for a release near the press.
    const struct {
        Fill fill;
        TM::Id handle;
        QPoint by;
    } rows[] = {
        {Fill::Texture, TM::kMove, QPoint(20, 15)},     {Fill::Texture, TM::kScaleBoth, QPoint(12, -9)},
        {Fill::Texture, TM::kSkewFirst, QPoint(8, 5)},  {Fill::Radial, TM::kRotate, QPoint(-6, -14)},
        {Fill::Radial, TM::kScaleSecond, QPoint(-3, -12)}, {Fill::Linear, TM::kScaleFirst, QPoint(15, 4)},
        {Fill::Linear, TM::kRotate, QPoint(0, 12)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "handle " << row.handle);
        TransformSetup s;
        s.Paint(1, row.fill, From(1), To(1));
        s.ChooseTool();
        Click(s.editor, s.Inside(1));
        ASSERT_NE(s.Tool().GetCurrentManipulator(), nullptr);
        const GR_Matrix2x3 before = s.PlacementOf(1);
        // Both points come from the shown placement, so the same pixels serve the mouse and the
        // calculation below.
        const QPoint from = s.Handle(row.handle), to = from + row.by;
        // What the drag must give, worked out by a manipulator of its own.
        GR_Matrix2x3 want;
        {
            // A separate manipulator, built from the stored placement and given the same converted
            // points as the mouse events, works out the result without touching the tool. That is
            // why the matrices can be compared exactly.
            std::unique_ptr<TM> own;
            if (row.fill == Fill::Linear)
                own = std::make_unique<DT_LinearGradientManipulator>(before);
            else
                own = std::make_unique<DT_TextureManipulator>(before);
            want = own->Drag(row.handle, ToModel(s.editor, from), ToModel(s.editor, to), false);
        }
        // A drag that gave the old placement back would let the comparisons below pass without
        // proving anything.
        ASSERT_NE(want, before);
        UndoRoundTrip trip(*s.editor.Project());
        UndoRoundTripHooks hooks;
        // The handles follow the placement undo and redo bring back.
        hooks.afterUndo = [&] {
            ASSERT_NE(s.Tool().GetCurrentManipulator(), nullptr);
            EXPECT_EQ(s.Tool().GetCurrentManipulator()->GetMatrix(), before);
        };
        hooks.afterRedo = [&] {
            ASSERT_NE(s.Tool().GetCurrentManipulator(), nullptr);
            EXPECT_EQ(s.Tool().GetCurrentManipulator()->GetMatrix(), want);
        };
        // Only the drag is inside the action; choosing the tool and clicking the area come before
        // it, so the recorded step has to be the drag's own.
        const auto result = trip.Run([&] { Drag(s.editor, from, to); }, hooks);
        EXPECT_TRUE(result.recorded);
        EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Edit Transform Tool"));
        EXPECT_EQ(s.PlacementOf(1), want);
        // The colour stays; children of the contour take the placement too.
        EXPECT_EQ(s.ContourOf(1)->GetInsideColor()->GetColorID(),
                  row.fill == Fill::Linear ? s.linear : row.fill == Fill::Radial ? s.radial : s.texture);
        EXPECT_EQ(s.Tool().GetDragState(), DT_EditTransformTool::kIdle);
        // A second drag goes on from there, one more step.
        const size_t steps = s.Undo().GetUndoCount();
        // Asked for again, because the handles have moved along with the placement.
        const QPoint again = s.Handle(TM::kMove);
        Drag(s.editor, again, again + QPoint(-10, 6));
        EXPECT_EQ(s.Undo().GetUndoCount(), steps + 1);
        EXPECT_NE(s.PlacementOf(1), want);
        // The manipulator has to follow the drawing after each drag, or a third one would start
        // from an old placement.
        EXPECT_EQ(s.Tool().GetCurrentManipulator()->GetMatrix(), s.PlacementOf(1));
    }
}

// Sends press, moves and release one at a time, so that the state can be examined while the button
// is still down. Runs on both backends.
TEST(WindowEditTransformTool, DuringADragThePreviewShowsAndTheDrawingWaitsForTheRelease)
{
    for (EditorFixture::Backend backend : {EditorFixture::Backend::Painter, EditorFixture::Backend::OpenGL}) {
        SCOPED_TRACE(backend == EditorFixture::Backend::Painter ? "QPainter" : "OpenGL");
        TransformSetup s(backend);
        s.Paint(1, Fill::Texture, From(1), To(1));
        s.ChooseTool();
        Click(s.editor, s.Inside(1));
        const GR_Matrix2x3 before = s.PlacementOf(1);
        const std::vector<unsigned char> record = StoredDrawingRecord(*s.drawing);
        const size_t steps = s.Undo().GetUndoCount();
        const QPoint from = s.Handle(TM::kMove), to = from + QPoint(-40, 30);
        QTest::mousePress(s.editor.Canvas(), Qt::LeftButton, {}, from);
        QTest::mouseMove(s.editor.Canvas(), from + QPoint(-20, 15));
        // The result has to follow the distance from the press and not the sum of the moves: (-40,
        // 30) here, where adding both moves up would give (-60, 45).
        QTest::mouseMove(s.editor.Canvas(), to);
        EXPECT_EQ(s.Tool().GetDragState(), DT_EditTransformTool::kDragging);
        // The preview holds the moved placement, the drawing and the current handles the old one.
        GR_Matrix2x3 moved = before;
        // The distance is taken between the two converted points, in model units, as the handle is
        // moved from one to the other.
        moved.Translate(ToModel(s.editor, to) - ToModel(s.editor, from));
        EXPECT_EQ(s.Tool().GetPreviewManipulator()->GetMatrix(), moved);
        EXPECT_EQ(s.Tool().GetCurrentManipulator()->GetMatrix(), before);
        EXPECT_TRUE(StoredDrawingRecord(*s.drawing) == record);
        // No step yet either: a step for each mouse move would bury the user's history.
        EXPECT_EQ(s.Undo().GetUndoCount(), steps);
        if (backend == EditorFixture::Backend::Painter) {
            // A canvas that draws only while painting shows the preview with the view.
            const QImage shot = s.editor.Grab().convertToFormat(QImage::Format_RGB32);
            GR_Point2d d;
            // Uses the moved matrix worked out above and not Handle, which reads the current
            // manipulator and so still gives the old place.
            s.Ops().ModelToDevice(moved.Transform(GR_Point2d(1, 0)), d);
            const QPoint c(int(std::lround(d.x)), int(std::lround(d.y)));
            // Counts outline-blue pixels in 9 by 9 round the handle. The outline of a 6-pixel
            // square is about 24 pixels long, so asking for 10 leaves room for antialiasing.
            int blue = 0;
            for (int dy = -4; dy <= 4; ++dy)
                for (int dx = -4; dx <= 4; ++dx) {
                    const QRgb px = shot.pixel(c + QPoint(dx, dy));
                    blue += qBlue(px) > 200 && qRed(px) < 200;
                }
            EXPECT_GE(blue, 10) << "the preview's first-axis handle";
        }
        // The release is what writes: one step, after which the drawing and the current
        // manipulator agree with the preview.
        QTest::mouseRelease(s.editor.Canvas(), Qt::LeftButton, {}, to);
        EXPECT_EQ(s.Undo().GetUndoCount(), steps + 1);
        EXPECT_EQ(s.PlacementOf(1), moved);
        EXPECT_EQ(s.Tool().GetCurrentManipulator()->GetMatrix(), moved);
    }
}

TEST(WindowEditTransformTool, ShiftHeldAtTheServerConstrainsTheCornerAndTheRotation)
{
    {
        SCOPED_TRACE("corner");
        TransformSetup s;
        s.Paint(1, Fill::Texture, From(1), To(1));
        s.ChooseTool();
        Click(s.editor, s.Inside(1));
        const GR_Matrix2x3 before = s.PlacementOf(1);
        const QPoint from = s.Handle(TM::kScaleBoth), to = from + QPoint(20, -5);
        QTest::mousePress(s.editor.Canvas(), Qt::LeftButton, {}, from);
        QTest::mouseMove(s.editor.Canvas(), from + QPoint(10, -3));
        // Goes down after the drag has begun and is let go after the mouse release, so the last
        // move and the release both happen with Shift held.
        XTestModifiers held(Qt::ShiftModifier);
        QTest::mouseMove(s.editor.Canvas(), to);
        QTest::mouseRelease(s.editor.Canvas(), Qt::LeftButton, Qt::ShiftModifier, to);
        held.Release();
        const GR_Matrix2x3 after = s.PlacementOf(1);
        // Both axes by one factor, the origin kept.
        const double first = std::hypot(after.a, after.b) / std::hypot(before.a, before.b);
        // hypot gives an axis its length: (30, 0) becoming (45, 0) is a factor of 1.5. The corner
        // drag itself is uneven, 20 pixels across and 5 up, so equal factors have to come from the
        // constraint.
        const double second = std::hypot(after.c, after.d) / std::hypot(before.c, before.d);
        EXPECT_GT(first, 1.2);
        EXPECT_NEAR(first, second, 1e-9);
        // Compared exactly: scaling by the corner has to leave the origin untouched, not just
        // close.
        EXPECT_EQ(after.e, before.e);
        EXPECT_EQ(after.f, before.f);
    }
    {
        SCOPED_TRACE("rotation");
        TransformSetup s;
        s.Paint(1, Fill::Linear, From(1), To(1));
        s.ChooseTool();
        Click(s.editor, s.Inside(1));
        const GR_Matrix2x3 before = s.PlacementOf(1);
        const QPoint from = s.Handle(TM::kRotate), to = from + QPoint(-4, -13);
        QTest::mousePress(s.editor.Canvas(), Qt::LeftButton, {}, from);
        QTest::mouseMove(s.editor.Canvas(), from + QPoint(-2, -6));
        XTestModifiers held(Qt::ShiftModifier);
        QTest::mouseMove(s.editor.Canvas(), to);
        QTest::mouseRelease(s.editor.Canvas(), Qt::LeftButton, Qt::ShiftModifier, to);
        held.Release();
        const GR_Matrix2x3 after = s.PlacementOf(1);
        // The change in direction of the first axis, in degrees. The turn is small, so the
        // difference does not wrap past 180.
        const double turned = (std::atan2(after.b, after.a) - std::atan2(before.b, before.a)) * 180.0 / M_PI;
        // Zero is a multiple of 15 too, so a drag that did nothing has to be ruled out first.
        // Together the two checks ask for at least 15 degrees: 30 passes as 2.0, 33 fails as 2.2.
        EXPECT_GT(std::fabs(turned), 7.5);
        EXPECT_NEAR(turned / 15.0, std::round(turned / 15.0), 1e-6) << turned;
    }
}

TEST(WindowEditTransformTool, ReleasesNearThePressPlainFillsEmptyAreasAndStrokesChangeNothing)
{
    TransformSetup s;
    s.Paint(0, Fill::Plain, s.Inside(0), s.Inside(0));
    s.Paint(1, Fill::Texture, From(1), To(1));
    s.ChooseTool();
    // Record and count are taken after both fills, so anything that differs later comes from the
    // edit transform tool.
    const std::vector<unsigned char> record = StoredDrawingRecord(*s.drawing);
    const size_t steps = s.Undo().GetUndoCount();
    // A release within 2 pixels of the press.
    Click(s.editor, s.Inside(1));
    ASSERT_NE(s.Tool().GetCurrentManipulator(), nullptr);
    const QPoint corner = s.Handle(TM::kScaleBoth);
    // Two pixels along each axis, about 2.8 in a straight line, still counts as no drag.
    Drag(s.editor, corner, corner + QPoint(2, -2));
    EXPECT_EQ(s.Undo().GetUndoCount(), steps);
    EXPECT_TRUE(StoredDrawingRecord(*s.drawing) == record);
    EXPECT_NE(s.Tool().GetCurrentManipulator(), nullptr) << "the handles stay";
    // A handle dragged and brought back to where it was pressed.
    QTest::mousePress(s.editor.Canvas(), Qt::LeftButton, {}, corner);
    // Goes far beyond the 2-pixel limit before coming back, so the place of the release has to
    // decide, not the path taken.
    QTest::mouseMove(s.editor.Canvas(), corner + QPoint(25, 10));
    QTest::mouseRelease(s.editor.Canvas(), Qt::LeftButton, {}, corner);
    EXPECT_EQ(s.Undo().GetUndoCount(), steps);
    EXPECT_TRUE(StoredDrawingRecord(*s.drawing) == record);

    // Box 2 starts at (214, 20), so the stroke row clicks at (214, 70), on its left edge. The
    // paper point lies to the right of and below all four boxes.
    const struct {
        const char* name;
        QPoint at;
    } nothing[] = {
        {"a plain colour fill", s.Inside(0)},
        {"an unfilled area", s.Inside(2)},
        {"a stroke", TransformSetup::kBoxes[2].topLeft() + QPoint(0, 50)},
        {"paper", QPoint(316, 236)},
    };
    for (const auto& n : nothing) {
        SCOPED_TRACE(n.name);
        // Brings the handles back each round, so that there is something for the next click to
        // drop.
        Click(s.editor, s.Inside(1));
        ASSERT_NE(s.Tool().GetCurrentManipulator(), nullptr);
        Click(s.editor, n.at);
        EXPECT_EQ(s.Tool().GetCurrentManipulator(), nullptr);
        EXPECT_EQ(s.Tool().GetPreviewManipulator(), nullptr);
        EXPECT_EQ(s.Tool().GetSelectedContour(), nullptr);
        EXPECT_FALSE(s.Tool().SelectionExist());
        // Dragging there moves nothing either.
        Drag(s.editor, n.at, n.at + QPoint(12, 9));
        EXPECT_EQ(s.Undo().GetUndoCount(), steps);
        EXPECT_TRUE(StoredDrawingRecord(*s.drawing) == record);
    }
    // Escape drops the handles.
    Click(s.editor, s.Inside(1));
    ASSERT_NE(s.Tool().GetCurrentManipulator(), nullptr);
    // The answer tells whether the tool used the key: true for Escape with handles shown, false
    // for a key that means nothing to it.
    EXPECT_TRUE(s.Tool().OnKeyDown(PL_Keyboard::Key(Qt::Key_Escape), false));
    EXPECT_EQ(s.Tool().GetCurrentManipulator(), nullptr);
    EXPECT_TRUE(s.Tool().GetSelection().IsEmpty());
    EXPECT_FALSE(s.Tool().OnKeyDown(PL_Keyboard::Key(Qt::Key_A), false));
}

TEST(WindowEditTransformTool, AnotherDrawingOrAnEditElsewhereDropsTheHandlesBeforeTheyAreUsed)
{
    TransformSetup s;
    s.Paint(1, Fill::Texture, From(1), To(1));
    s.ChooseTool();
    Click(s.editor, s.Inside(1));
    ASSERT_TRUE(s.Tool().SelectionExist());
    // Worked out while the handles are there: Handle reads the current manipulator and has nothing
    // to read once they are dropped.
    const QPoint corner = s.Handle(TM::kScaleBoth);
    const std::vector<unsigned char> record = StoredDrawingRecord(*s.drawing);
    // The next frame: another drawing is current; the handles of the first go.
    s.editor.Goto(s.editor.Vector(), 1);
    GR_VectorDrawingObj* second = s.editor.MakeDrawing();
    ASSERT_NE(second, s.drawing);
    s.ChooseTool();
    EXPECT_FALSE(s.Tool().SelectionExist());
    // The selection already answers false; drawing a frame must not bring the old handles back,
    // and the current manipulator is gone afterwards.
    s.editor.Grab();
    EXPECT_EQ(s.Tool().GetCurrentManipulator(), nullptr);
    // Counted only now, since making the second drawing may have added a step.
    const size_t made = s.Undo().GetUndoCount();
    Drag(s.editor, corner, corner + QPoint(15, 10));
    EXPECT_EQ(s.Undo().GetUndoCount(), made);
    EXPECT_TRUE(StoredDrawingRecord(*s.drawing) == record);

    // Back on the first drawing: the area's layer rebuilt by another edit
    // (its strokes replaced through the drawing access) is not used.
    s.editor.Goto(s.editor.Vector(), 0);
    s.ChooseTool();
    Click(s.editor, s.Inside(1));
    ASSERT_TRUE(s.Tool().SelectionExist());
    // The edit goes straight through the drawing access, so the tool is not told of it by any
    // action of its own.
    GR_DrawingAccess& access = Context(s.editor).GetCurrentDrawingAccess();
    std::vector<GR_StrokeData> more;
    // A 20-pixel box inside box 1, so the very area whose handles are shown has to be worked out
    // again.
    AddBox(s.editor, more, QRect(150, 30, 20, 20), s.ink);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    for (const GR_StrokeData& d : more)
        access.Insert(d, s.drawing->GetLayerAt(0u));
    access.EndOperations(true);
    // The layer's contours are built anew: the handles go.
    EXPECT_FALSE(s.Tool().SelectionExist());
    const size_t before = s.Undo().GetUndoCount();
    // Taken after the outside edit, which changes the record itself; what is tested is that the
    // drag adds nothing to it.
    const std::vector<unsigned char> rebuilt = StoredDrawingRecord(*s.drawing);
    Drag(s.editor, corner, corner + QPoint(10, 10));
    EXPECT_EQ(s.Undo().GetUndoCount(), before);
    EXPECT_TRUE(StoredDrawingRecord(*s.drawing) == rebuilt);
    // A new click on the area shows them again, over the new contour.
    Click(s.editor, s.Inside(1));
    EXPECT_TRUE(s.Tool().SelectionExist());
    // ContourOf searches again, so this shows that the tool holds the rebuilt contour and not the
    // one it had before.
    EXPECT_EQ(s.Tool().GetSelectedContour(), s.ContourOf(1));
}

TEST(WindowEditTransformTool, ASecondAreaOfTheSameKindKeepsTheManipulatorsAnotherKindReplacesThem)
{
    TransformSetup s;
    // One linear fill slopes down by 10 pixels and the next up by 10, from (35, 105) to (70, 115)
    // in box 0, so that the two placements differ.
    s.Paint(0, Fill::Linear, From(0), To(0) + QPoint(0, 10));
    s.Paint(1, Fill::Linear, From(1), To(1) - QPoint(0, 10));
    s.Paint(2, Fill::Radial, From(2), To(2));
    // From and To do not suit this box: it is 80 pixels high, and From lies 85 below the top.
    s.Paint(3, Fill::Texture, TransformSetup::kBoxes[3].topLeft() + QPoint(20, 30),
            TransformSetup::kBoxes[3].topLeft() + QPoint(50, 30));
    s.ChooseTool();
    Click(s.editor, s.Inside(0));
    // Kept to compare identity. They may be read after the next click because the same kind keeps
    // its objects, but not after the radial fill is clicked, which replaces them.
    const TM* current = s.Tool().GetCurrentManipulator();
    const TM* preview = s.Tool().GetPreviewManipulator();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetMatrix(), s.PlacementOf(0));
    Click(s.editor, s.Inside(1));
    EXPECT_EQ(s.Tool().GetCurrentManipulator(), current) << "the same objects";
    EXPECT_EQ(s.Tool().GetPreviewManipulator(), preview);
    EXPECT_EQ(current->GetMatrix(), s.PlacementOf(1));
    EXPECT_EQ(preview->GetMatrix(), s.PlacementOf(1));
    // With equal placements the checks above could not tell an updated manipulator from an
    // untouched one.
    EXPECT_NE(s.PlacementOf(0), s.PlacementOf(1));
    Click(s.editor, s.Inside(2));
    ASSERT_NE(s.Tool().GetCurrentManipulator(), nullptr);
    EXPECT_TRUE(typeid(*s.Tool().GetCurrentManipulator()) == typeid(DT_RadialGradientManipulator));
    EXPECT_TRUE(typeid(*s.Tool().GetPreviewManipulator()) == typeid(DT_RadialGradientManipulator));
    EXPECT_EQ(s.Tool().GetCurrentManipulator()->GetMatrix(), s.PlacementOf(2));
    // Radial and texture handles are of different classes too.
    Click(s.editor, s.kBoxes[3].topLeft() + QPoint(70, 60));
    ASSERT_NE(s.Tool().GetCurrentManipulator(), nullptr);
    EXPECT_TRUE(typeid(*s.Tool().GetCurrentManipulator()) == typeid(DT_TextureManipulator));
}

TEST(WindowEditTransformTool, CursorsByHandle)
{
    using C = RM_CursorManagerInterface;
    TransformSetup s;
    // Raising the end by 6 pixels over 35 tilts the first axis by about 9.7 degrees. Device y
    // grows downwards, hence the minus signs in the angle worked out below.
    s.Paint(1, Fill::Texture, From(1), To(1) + QPoint(0, -6));
    s.ChooseTool();
    EXPECT_EQ(s.Tool().GetCursor(UT_Point(150, 100)), C::kSelect) << "no handles yet";
    Click(s.editor, s.Inside(1));
    ASSERT_NE(s.Tool().GetCurrentManipulator(), nullptr);
    // Asks the tool directly, so no mouse move is needed and the answer depends on the point alone
    // while no drag is going on.
    auto cursorAt = [&](const QPoint& p) { return s.Tool().GetCursor(UT_Point(p.x(), p.y())); };
    // Takes the expected cursor from the angle of the handle in the current view, so the test
    // holds for whatever tilt the fill has.
    auto directional = [&](TM::Id id) {
        return C::GetClosestDirectionnalCursor(s.Tool().GetPreviewManipulator()->GetAngleInDegreeForManipulator(id, s.Ops()));
    };
    EXPECT_EQ(cursorAt(s.Handle(TM::kMove)), C::kDrag);
    EXPECT_EQ(cursorAt(s.Handle(TM::kRotate)), C::kRotateC);
    for (TM::Id id : {TM::kScaleFirst, TM::kScaleSecond, TM::kScaleBoth})
        EXPECT_EQ(cursorAt(s.Handle(id)), directional(id)) << id;
    // The first axis runs about 10 degrees up the screen, the second about 80.
    EXPECT_EQ(directional(TM::kScaleFirst), C::GetClosestDirectionnalCursor(-std::atan2(-6.0, 35.0) * 180 / M_PI));
    // Rules out one fixed cursor for both axes, which the loop above could not notice by itself.
    EXPECT_NE(directional(TM::kScaleFirst), directional(TM::kScaleSecond));
    EXPECT_EQ(cursorAt(s.Handle(TM::kSkewSecond)), C::kPerspectiveAction);
    EXPECT_EQ(cursorAt(s.Handle(TM::kSkewFirst)), C::kPerspectiveAction);
    // Far from every handle. The same point is asked again during the drag and after it.
    EXPECT_EQ(cursorAt(QPoint(300, 230)), C::kSelect);
    // While dragging: the dragged handle's, wherever the pointer is.
    const QPoint from = s.Handle(TM::kRotate);
    QTest::mousePress(s.editor.Canvas(), Qt::LeftButton, {}, from);
    // Moves far enough for the drag to begin; the press alone is not what the state check below is
    // about.
    QTest::mouseMove(s.editor.Canvas(), from + QPoint(0, 20));
    EXPECT_EQ(s.Tool().GetDragState(), DT_EditTransformTool::kDragging);
    EXPECT_EQ(cursorAt(QPoint(300, 230)), C::kRotateC);
    QTest::mouseRelease(s.editor.Canvas(), Qt::LeftButton, {}, from + QPoint(0, 20));
    EXPECT_EQ(cursorAt(QPoint(300, 230)), C::kSelect);
}

// ---- the clipboard ------------------------------------------------------------------------------

struct ClipSetup : TransformSetup {
    // The two fills slope differently, so pasting one's placement on the other is a visible
    // change. The clipboard belongs to the whole X session, so it is emptied before each test and
    // again afterwards.
    ClipSetup()
    {
        Paint(0, Fill::Linear, From(0), To(0) + QPoint(0, 10));
        Paint(1, Fill::Linear, From(1), To(1) - QPoint(0, 10));
        ChooseTool();
        QGuiApplication::clipboard()->clear();
    }
    // Runs before the base's members are destroyed, so the clipboard is emptied while the editor
    // still exists.
    ~ClipSetup() { QGuiApplication::clipboard()->clear(); }
};

TEST(WindowEditTransformTool, CopyGivesXclipOneEntryAndPastingItPlacesAnotherAreaInOneStep)
{
    ClipSetup s;
    Click(s.editor, s.Inside(0));
    ASSERT_TRUE(s.Tool().SelectionExist());
    UT_String text;
    EXPECT_TRUE(Enabled(&DT_DrawingToolManager::updateCopy, s.Tools(), &text));
    EXPECT_EQ(text, UT_String("&Copy Texture mapping"));
    EXPECT_FALSE(Enabled(&DT_DrawingToolManager::updateCut, s.Tools()));
    // Off because the clipboard was emptied by the setup; the same question is answered with true
    // once there is an entry to paste.
    EXPECT_FALSE(Enabled(&DT_DrawingToolManager::updatePaste, s.Tools()));
    s.Tools().copy();

    const QStringList targets = XclipTargets();
    // Exactly one: the format must be neither missing nor offered twice.
    EXPECT_EQ(targets.count(kFormat), 1) << targets.join(',').toStdString();
    const QByteArray entry = XclipRead(kFormat);
    ASSERT_GT(entry.size(), 1);
    EXPECT_EQ(entry.at(0), char(1));
    DB_MemFile file;
    // The marker byte stands before the stored payload, so the store is given the bytes from the
    // second one on.
    file.Write(entry.constData() + 1, unsigned(entry.size() - 1));
    // Writing left the position at the end, so it goes back to the start before reading.
    file.Reset();
    {
        CPersistentStore store(&file, true);
        UT_String header;
        int32_t present = 0;
        double v[6];
        // Read in the order in which Item writes: header, flag, then the six doubles.
        store >> header >> present;
        for (double& x : v)
            store >> x;
        EXPECT_EQ(header, UT_String("vzs/texturematrix"));
        EXPECT_EQ(present, 1);
        const GR_Matrix2x3 copied = s.PlacementOf(0);
        EXPECT_EQ(GR_Matrix2x3(GR_Vector2d(v[0], v[1]), GR_Vector2d(v[2], v[3]), GR_Point2d(v[4], v[5])), copied);
        // Nothing may follow the sixth double.
        EXPECT_EQ(file.Remaining(), 0u);
    }
    // Compares the whole entry and so also proves Item right, which the tests below use to make
    // entries of their own.
    EXPECT_EQ(entry, Item("vzs/texturematrix", 1, Values(s.PlacementOf(0))));

    // Pasted on the other gradient area: one step, undone and redone byte for byte.
    Click(s.editor, s.Inside(1));
    EXPECT_TRUE(Enabled(&DT_DrawingToolManager::updatePaste, s.Tools()));
    const GR_Matrix2x3 source = s.PlacementOf(0);
    // The paste has to change something, or no step would be recorded for the round trip.
    ASSERT_NE(s.PlacementOf(1), source);
    UndoRoundTrip trip(*s.editor.Project());
    const auto result = trip.Run([&] { s.Tools().paste(); });
    EXPECT_TRUE(result.recorded);
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Edit Transform Tool"));
    EXPECT_EQ(s.PlacementOf(1), source);
    EXPECT_EQ(s.Tool().GetCurrentManipulator()->GetMatrix(), source);
    // Once more: the placement is the same, so no step.
    const size_t steps = s.Undo().GetUndoCount();
    // The area already has this placement, so pasting must leave the undo history alone.
    s.Tools().paste();
    EXPECT_EQ(s.Undo().GetUndoCount(), steps);
    EXPECT_EQ(s.PlacementOf(1), source);
}

TEST(WindowEditTransformTool, EntriesWrittenByXclipThatCarryNoUsablePlacementChangeNothing)
{
    ClipSetup s;
    Click(s.editor, s.Inside(1));
    ASSERT_TRUE(s.Tool().SelectionExist());
    const GR_Matrix2x3 placed = s.PlacementOf(1);
    const std::vector<unsigned char> record = StoredDrawingRecord(*s.drawing);
    const size_t steps = s.Undo().GetUndoCount();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Axes (30, 0) and (0, 30) with the origin at (5, 5). The NaN and infinity rows change a
    // single number of it, so the refusal has one cause.
    const std::vector<double> good = {30, 0, 0, 30, 5, 5};
    // The zero determinant is 30 * 20 - 10 * 60: the axes (30, 10) and (60, 20) are parallel and
    // no area can be mapped back through them. Thirty bytes are too few for six doubles of 8 bytes
    // each, and the last row swaps nothing but the marker.
    const struct {
        const char* name;
        QByteArray item;
    } rows[] = {
        {"another header", Item("vzs/colourmatrix", 1, good)},
        {"an absent matrix", Item("vzs/texturematrix", 0, {})},
        {"NaN", Item("vzs/texturematrix", 1, {30, 0, 0, nan, 5, 5})},
        {"an infinite origin", Item("vzs/texturematrix", 1, {30, 0, 0, 30, inf, 5})},
        {"a zero determinant", Item("vzs/texturematrix", 1, {30, 10, 60, 20, 5, 5})},
        {"all zero", Item("vzs/texturematrix", 1, {0, 0, 0, 0, 0, 0})},
        {"cut short", Item("vzs/texturematrix", 1, good).left(30)},
        {"an empty item", QByteArray()},
        {"another marker", QByteArray(1, char(2)) + Item("vzs/texturematrix", 1, good).mid(1)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Asserted, because if the clipboard were not replaced the paste would test the entry of
        // the row before.
        ASSERT_TRUE(XclipWrite(kFormat, row.item));
        s.Tools().paste();
        EXPECT_EQ(s.Undo().GetUndoCount(), steps);
        EXPECT_TRUE(StoredDrawingRecord(*s.drawing) == record);
        EXPECT_EQ(s.PlacementOf(1), placed);
        EXPECT_EQ(s.Tool().GetCurrentManipulator()->GetMatrix(), placed);
        // The tool itself answers false for the bytes after the marker (or
        // refuses damage by raising).
        if (row.item.size() > 1 && row.item.at(0) == char(1)) {
            DB_MemFile file;
            // Skips the clipboard and gives the payload to the tool itself, so its own refusal is
            // tested apart from that of the paste command.
            file.Write(row.item.constData() + 1, unsigned(row.item.size() - 1));
            file.Reset();
            CPersistentStore store(&file, true);
            // Starts as true, so that a false result has to come from the tool's answer or from
            // the exception.
            bool answer = true;
            try {
                answer = s.Tool().AddFromStore(store);
            } catch (const DB_Exception&) {
                answer = false;
            }
            EXPECT_FALSE(answer);
            EXPECT_EQ(s.Undo().GetUndoCount(), steps);
        }
    }
    // The same entry, well formed, is taken.
    ASSERT_TRUE(XclipWrite(kFormat, Item("vzs/texturematrix", 1, good)));
    // The same route and format now succeed, which shows that the entries above were refused for
    // their contents and not because pasting was off.
    s.Tools().paste();
    EXPECT_EQ(s.Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(s.PlacementOf(1), GR_Matrix2x3(30, 0, 0, 30, 5, 5));
}

TEST(WindowEditTransformTool, PasteAnswersFalseWithoutHandlesAndCopyWithoutThemWritesTheHeaderAndZero)
{
    ClipSetup s;
    // Nothing selected: the payload is the header and 0, and a paste is refused.
    const QByteArray none = QByteArray(1, char(1)) + Written([&](CPersistentStore& store) { s.Tool().SerializeToStore(store); });
    // Shows that an absent placement is written as a flag of 0 with no numbers after it, the form
    // that the paste test above expects to be refused.
    EXPECT_EQ(none, Item("vzs/texturematrix", 0, {}));
    UT_String text;
    EXPECT_FALSE(Enabled(&DT_DrawingToolManager::updateCopy, s.Tools(), &text));
    const QByteArray item = Item("vzs/texturematrix", 1, {30, 0, 0, 30, 5, 5});
    DB_MemFile file;
    file.Write(item.constData() + 1, unsigned(item.size() - 1));
    file.Reset();
    {
        CPersistentStore store(&file, true);
        // The bytes are well formed, so the refusal can only come from there being no handles.
        EXPECT_FALSE(s.Tool().AddFromStore(store));
    }
    // With handles the same bytes are taken, and the names are the tool's.
    Click(s.editor, s.Inside(0));
    // The refused attempt may have read part of the file, so it is rewound before the second try.
    file.Reset();
    {
        CPersistentStore store(&file, true);
        EXPECT_TRUE(s.Tool().AddFromStore(store));
    }
    EXPECT_EQ(s.PlacementOf(0), GR_Matrix2x3(30, 0, 0, 30, 5, 5));
    EXPECT_EQ(s.Tool().GetClipboardFormat(), UT_String(kFormat.toStdString().c_str()));
    EXPECT_EQ(DT_EditTransformTool::GetTextureClipboardFormat(), s.Tool().GetClipboardFormat());
    EXPECT_EQ(s.Tool().GetCopyClipboardName(), UT_String("vzs/texturematrix"));
    ASSERT_EQ(s.Tool().GetSupportedClipboardNames().size(), 1u);
    EXPECT_EQ(s.Tool().GetSupportedClipboardNames().front(), UT_String("vzs/texturematrix"));
    // Compares addresses: each call has to return the same list, so a caller may keep the
    // reference.
    EXPECT_EQ(&s.Tool().GetSupportedClipboardNames(), &s.Tool().GetSupportedClipboardNames());
    // Feature bits tried one at a time. Of those asked about here, only the two named below are
    // supported.
    for (unsigned f : {1u, 2u, 16u, 32u, 64u})
        EXPECT_FALSE(s.Tool().IsSupportingFeature(CDrawTool::Feature(f))) << f;
    EXPECT_TRUE(s.Tool().IsSupportingFeature(CDrawTool::kClipboard));
    EXPECT_TRUE(s.Tool().IsSupportingFeature(CDrawTool::kOwnsSelection));
}

} // namespace
