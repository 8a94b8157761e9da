#pragma once
// The transform tools in the real camera, top and side views (OpenGL under
// Xvfb): the scene of SceneWindows, the transform tool current, a command
// gateway whose focused view the test chooses, presses and drags through
// QTest, and what lies under each pixel of a view read from its picking
// raster (so that handles and gizmos are found where they are drawn).

#include "SceneWindowsFixture.h"

#include "views/ToolTestSupport.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "motion/SP_Utils.h"
#include "render/GR_PickingCanvas.h"
#include "scenetools/picking/SP_PickableLevelObj.h"
#include "scenetools/tools/SP_ToolContext.h"
#include "scenetools/transform/SP_CanvasTransformTool.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QStyleHints>

#include <cmath>
#include <functional>
#include <memory>

// What lies under each pixel of a view, read once from its picking raster.
class TransformPickMap {
public:
    explicit TransformPickMap(CSceneView* view)
    {
        EXPECT_TRUE(view->BuildPickingCanvas());
        GR_PickingCanvas* picking = view->GetPickingCanvas();
        const UT_Rect& window = view->GetGrOps()->GetWindowCoord();
        width = window.Width();
        height = window.Height();
        picking->BeginPicking(view->GetVisualPickingCanvas(), *view->GetGrOps());
        at.resize(size_t(width * height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                at[size_t(y * width + x)] = dynamic_cast<SP_PickableObject*>(picking->PickAt(x, y, 0));
        picking->EndPicking();
    }
    SP_PickableObject* Get(int x, int y) const
    {
        return x < 0 || y < 0 || x >= width || y >= height ? nullptr : at[size_t(y * width + x)];
    }
    static int HandleOf(const SP_PickableObject* o)
    {
        auto* h = dynamic_cast<const SP_PickableHandle*>(o);
        return h ? h->GetHandle() : -100;
    }
    static const AS_DopeSheetLevelObj* LevelOf(SP_PickableObject* o)
    {
        auto* l = dynamic_cast<SP_PickableLevelObj*>(o);
        return l ? l->GetLevelObj() : nullptr;
    }
    int Count(const std::function<bool(SP_PickableObject*)>& test) const
    {
        int n = 0;
        for (SP_PickableObject* o : at)
            n += test(o) ? 1 : 0;
        return n;
    }
    // The middle of the pixels that pass (false when none does).
    bool Centre(const std::function<bool(SP_PickableObject*)>& test, QPoint& out) const
    {
        long long sx = 0, sy = 0, n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (test(at[size_t(y * width + x)])) {
                    sx += x;
                    sy += y;
                    ++n;
                }
        if (!n)
            return false;
        out = QPoint(int(sx / n), int(sy / n));
        return test(Get(out.x(), out.y())) || nearest(test, out);
    }
    int HandleCount(int id) const
    {
        return Count([id](SP_PickableObject* o) { return HandleOf(o) == id; });
    }

    int width = 0, height = 0;
    std::vector<SP_PickableObject*> at;

private:
    // The passing pixel nearest to out.
    bool nearest(const std::function<bool(SP_PickableObject*)>& test, QPoint& out) const
    {
        long long best = -1;
        QPoint found;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (test(at[size_t(y * width + x)])) {
                    const long long d = (long long)(x - out.x()) * (x - out.x()) + (y - out.y()) * (y - out.y());
                    if (best < 0 || d < best) {
                        best = d;
                        found = QPoint(x, y);
                    }
                }
        if (best < 0)
            return false;
        out = found;
        return true;
    }
};

class TransformWindowTest : public ::testing::Test {
protected:
    using M = SP_ScenePlanningToolManager;

    void SetUp() override
    {
        w = std::make_unique<SceneWindows>();
        gateway.focusView = w->camera;
        UseTool(M::kStaticTransform);
    }
    void TearDown() override { w.reset(); }

    SP_CanvasTransformTool* Tool() const
    {
        return dynamic_cast<SP_CanvasTransformTool*>(w->manager->GetCurrentTool());
    }
    SP_ToolContext& Context() const { return w->manager->GetToolContext(); }
    UT_UndoRedoManager* Undo() const { return w->s.project->GetUndoRedoManager(); }
    size_t Steps() const { return Undo()->GetUndoCount(); }
    int Frame() const { return AS_GlobalCellIteratorObservable.GetCurrentFrame(); }

    void UseTool(int number)
    {
        w->manager->SelectTool(static_cast<M::ToolEnum>(number));
        if (number == M::kTransform || number == M::kStaticTransform)
            ASSERT_NE(Tool(), nullptr) << number;
        Refresh();
    }
    // The levels selected (the first current), the tool told, the views repainted.
    void Select(std::initializer_list<AS_DopeSheetLevelObj*> levels)
    {
        bool first = true;
        for (AS_DopeSheetLevelObj* level : levels) {
            if (first) {
                w->s.Select(level);
                first = false;
                continue;
            }
            AS_GlobalCellIteratorObservable.AddToSelection(w->s.Order()->GetVisIdxFromLevelId(
                AS_GlobalCellIteratorObservable.GetSelectionGroup(), level->GetLevelId()));
        }
        Refresh();
    }
    void Refresh()
    {
        if (SP_CanvasTransformTool* tool = Tool()) {
            tool->OnEnterTool();
            tool->Refresh(Context(), false);
        }
        for (CSceneView* view : {w->camera, w->top, w->side}) {
            view->InvalidateCanvas();
            view->Repaint();
        }
        QCoreApplication::processEvents();
    }
    bool IsSelected(AS_DopeSheetLevelObj* level) const
    {
        return AS_GlobalCellIteratorObservable.IsLevelSelected(level->GetLevelId());
    }

    static QPoint Device(CSceneView* view, const VS_Vector& world)
    {
        VS_Vector d;
        view->GetGrOps()->WorldToDevice(world, d);
        return QPoint(int(std::lround(d.x)), int(std::lround(d.y)));
    }
    // The world point under a device point at the depth of a world point.
    static VS_Vector World(CSceneView* view, const QPoint& p, const VS_Vector& atDepthOf)
    {
        VS_Vector d;
        view->GetGrOps()->WorldToDevice(atDepthOf, d);
        VS_Vector out;
        view->GetGrOps()->DeviceToWorld(VS_Vector(float(p.x()), float(p.y()), d.z), out);
        return out;
    }
    // Where a level's own origin lies in the world at the current frame.
    VS_Vector Origin(AS_DopeSheetLevelObj* level) const
    {
        VS_Matrix own = VS_Matrix::CreateIdentity(), parents = VS_Matrix::CreateIdentity();
        if (auto* peg = dynamic_cast<AS_PegLevelBase*>(level))
            peg->GetMatrix(own, Frame());
        SP_Utils::GetParentMatrix(parents, Frame(), level);
        return (own * parents).TransformVector(VS_Vector(0, 0, 0));
    }
    QPoint Find(CSceneView* view, const std::function<bool(SP_PickableObject*)>& test)
    {
        QPoint p(-1, -1);
        TransformPickMap map(view);
        EXPECT_TRUE(map.Centre(test, p));
        return p;
    }
    // A pixel of the level whose neighbours within 3 pixels are the level
    // too, nearest to the middle of its pixels moved by bias (the pivot
    // sits in the middle of a selected element).
    QPoint FindLevel(CSceneView* view, const AS_DopeSheetLevelObj* level, const QPoint& bias = QPoint(0, 0))
    {
        TransformPickMap map(view);
        auto is = [&map, level](int x, int y) { return TransformPickMap::LevelOf(map.Get(x, y)) == level; };
        long long sx = 0, sy = 0, n = 0;
        for (int y = 0; y < map.height; ++y)
            for (int x = 0; x < map.width; ++x)
                if (is(x, y)) {
                    sx += x;
                    sy += y;
                    ++n;
                }
        EXPECT_GT(n, 0) << "the level is not drawn in the view";
        if (!n)
            return QPoint(-1, -1);
        const QPoint target = QPoint(int(sx / n), int(sy / n)) + bias;
        long long best = -1;
        QPoint found(-1, -1);
        for (int y = 3; y < map.height - 3; ++y)
            for (int x = 3; x < map.width - 3; ++x) {
                bool solid = true;
                for (int dy = -3; dy <= 3 && solid; ++dy)
                    for (int dx = -3; dx <= 3 && solid; ++dx)
                        solid = is(x + dx, y + dy);
                if (!solid)
                    continue;
                const long long d = (long long)(x - target.x()) * (x - target.x()) +
                                    (long long)(y - target.y()) * (y - target.y());
                if (best < 0 || d < best) {
                    best = d;
                    found = QPoint(x, y);
                }
            }
        EXPECT_GE(found.x(), 0) << "no solid pixel of the level";
        return found;
    }
    // Any pixel of a level (pegs and cameras are thin gizmos).
    QPoint FindGizmo(CSceneView* view, const AS_DopeSheetLevelObj* level)
    {
        return Find(view, [level](SP_PickableObject* o) { return TransformPickMap::LevelOf(o) == level; });
    }
    // A solid pixel of an element away from its pivot and handles.
    QPoint FindArt(CSceneView* view, const AS_DopeSheetLevelObj* level) { return FindLevel(view, level, QPoint(-14, 11)); }
    QPoint FindHandle(CSceneView* view, int id)
    {
        return Find(view, [id](SP_PickableObject* o) { return TransformPickMap::HandleOf(o) == id; });
    }

    void Wait() { QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50); }
    void Press(QWidget* widget, const QPoint& p, Qt::KeyboardModifiers modifiers = {})
    {
        Wait();
        QTest::mousePress(widget, Qt::LeftButton, modifiers, p);
        QCoreApplication::processEvents();
    }
    // Through the window system, as the pointer moves (the views read the
    // position of spontaneous moves only).
    void MoveTo(QWidget* widget, const QPoint& p, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseEvent(QTest::MouseMove, widget, Qt::NoButton, modifiers, p);
        QCoreApplication::processEvents();
    }
    void Release(QWidget* widget, const QPoint& p, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseRelease(widget, Qt::LeftButton, modifiers, p);
        QCoreApplication::processEvents();
    }
    // A press, four moves on the way and a release.
    void Drag(QWidget* widget, const QPoint& from, const QPoint& to, Qt::KeyboardModifiers modifiers = {})
    {
        Press(widget, from, modifiers);
        for (int i = 1; i <= 4; ++i)
            MoveTo(widget, from + (to - from) * i / 4, modifiers);
        Release(widget, to, modifiers);
    }
    void Click(QWidget* widget, const QPoint& p, Qt::KeyboardModifiers modifiers = {})
    {
        Press(widget, p, modifiers);
        Release(widget, p, modifiers);
    }
    QWidget* CameraWidget() const { return w->camera->GetWidget(); }

    GatewayDouble gateway;
    std::unique_ptr<SceneWindows> w;
};
