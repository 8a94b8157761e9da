#pragma once
// The function-curve editor window as the program makes it, on a peg, a
// second peg starting at frame 0 and a camera of the open project, with the
// helpers the editing tests share: mouse gestures on the graph with modifier
// keys held on the X server (the graph reads them live), the beep counted,
// functions stored to bytes, and the drawn curve checked column by column
// against the function through the mapping written out in GraphView.
#include "PanelsTestSupport.h"

#include "support/UndoRoundTrip.h"
#include "support/WaitFor.h"

#include "app/shell/VZS_ComponentFactory.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/C3DFunctionAdapter.h"
#include "panels/controls/CProjectionReshape.h"
#include "panels/controls/CToolsDlg.h"
#include "panels/controls/CValuesDlg.h"
#include "panels/curves/CRuler.h"
#include "panels/curves/CViewArea.h"
#include "panels/editor/SUI_FunctionEditorWnd.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace curve_editing {

inline std::string S(const UT_String& s) { return s.ToQString().toStdString(); }

inline std::vector<unsigned char> Bytes(const CPersistentObjBase* object)
{
    DB_MemFile file;
    {
        CPersistentStore store(&file, true);
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        store.StoreObject(object);
    }
    return std::vector<unsigned char>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

// Modifier keys held on the X server for the object's lifetime: "ctrl",
// "alt", "shift" (xdotool key names). Waits until the toolkit sees them.
class HeldKeys {
public:
    explicit HeldKeys(std::vector<std::string> keys) : m_keys(std::move(keys))
    {
        for (const std::string& k : m_keys)
            EXPECT_EQ(std::system(("xdotool keydown " + k).c_str()), 0);
        QTest::qWaitFor([&] { return QGuiApplication::queryKeyboardModifiers() == Expected(); }, 5000);
        EXPECT_EQ(QGuiApplication::queryKeyboardModifiers(), Expected());
    }
    ~HeldKeys()
    {
        for (auto it = m_keys.rbegin(); it != m_keys.rend(); ++it)
            std::system(("xdotool keyup " + *it).c_str());
        QTest::qWaitFor([] { return QGuiApplication::queryKeyboardModifiers() == Qt::NoModifier; }, 5000);
    }
    Qt::KeyboardModifiers Expected() const
    {
        Qt::KeyboardModifiers m;
        for (const std::string& k : m_keys)
            m |= k == "ctrl" ? Qt::ControlModifier : k == "alt" ? Qt::AltModifier : Qt::ShiftModifier;
        return m;
    }

private:
    std::vector<std::string> m_keys;
};

class WindowCurveEditing : public ::testing::Test {
protected:
    void SetUp() override
    {
        PR_Preferences::StoreUserPref(UT_String("Scene"), UT_String("SyncFrame"), 1);
        project = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(project.get());
        project->InitializeEmptyAnim("Scene");
        scene = project->GetCurrentDopeSheet();
        ASSERT_NE(scene, nullptr);
        peg = MakePeg("Peg", 5);
        peg2 = MakePeg("Peg2", 0);
        camera = AS_CameraLevelObj::BuildCamera(UT_String("Cam"), scene->GetNextLevelId(), 21, 640, 480);
        camera->SetConstantFOV(false);
        SetKeys(camera->GetFOVFunction(), {{0, 30.0}, {20, 60.0}});
        ASSERT_TRUE(scene->AddLevel(camera, false));
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());

        SUI_FunctionEditorWnd::Install();
        const auto& kind = VZS_ComponentFactory::Instance().functionEditor;
        ASSERT_TRUE(kind && kind->createWindow);
        window.reset(dynamic_cast<SUI_FunctionEditorWnd*>(kind->createWindow(project.get(), nullptr, nullptr)));
        ASSERT_NE(window, nullptr);
        editor = window->editor();
        editor->AddObservers();
        window->resize(1000, 640);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The toolkit follows the keyboard's modifier state through the active window.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        graph = editor->GetViewArea();
        tools = window->findChild<CToolsDlg*>();
        values = window->findChild<CValuesDlg*>();
        values1D = window->findChild<C1DValuesDlg*>();
        reshape = window->findChild<CReshapeDlg*>();
        projection = window->findChild<CProjectionDlg*>();
        constantBox = window->findChild<QCheckBox*>(QStringLiteral("constantBox"));
        previousBeep = CFunctionEditor2::SetBeepHook([this] { ++beeps; });
    }
    void TearDown() override
    {
        CFunctionEditor2::SetBeepHook(previousBeep);
        if (window)
            window->editor()->RemoveObservers();
        window.reset();
        CAnimationSetObj::SetOpenProject(nullptr);
        project.reset();
        AS_GlobalCellIteratorObservable.ResetCompOrder();
        AS_GlobalCellIteratorObservable.resetSelection();
    }

    AS_PegLevelObj* MakePeg(const char* name, int start)
    {
        AS_PegLevelObj* p = AS_PegLevelObj::BuildPeg(UT_String(name), scene->GetNextLevelId(), 26);
        EXPECT_TRUE(scene->AddLevel(p, false));
        p->SetStartFrame(start);
        SetKeys(p->GetPegRotationAngle(), {{0, 0.0}, {10, 45.0}, {20, 90.0}});
        SetKeys(p->GetPegScaleEW(), {{0, 1.0}, {20, 2.0}});
        SetKeys(p->GetPegScaleNS(), {{0, 1.0}, {20, 3.0}});
        SetKeys(p->GetPegSkewingAngle(), {{0, 0.0}, {20, 10.0}});
        SetPathKeys(p->GetPegMotionPath(),
                    {{0, C3DPoint(0, 0, 0)}, {10, C3DPoint(10, 5, 2)}, {20, C3DPoint(30, 15, 4)}});
        SetPathKeys(p->GetPegPivotPoint(), {{0, C3DPoint(1, 1, 0)}, {20, C3DPoint(2, 1, 0)}});
        return p;
    }

    void Select(AS_DopeSheetLevelObj* level, int frame)
    {
        AS_GlobalCellIteratorObservable.SetSelection(level);
        AS_GlobalCellIteratorObservable.SetCurrentFrame(frame);
        AS_CellIteratorObserverData data(AS_CellIteratorObserverData::SelectionChanged);
        AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, data);
    }

    // The element selected as the timeline does (after another, so that it
    // is loaded afresh from the model), then the kind shown.
    void Open(AS_DopeSheetLevelObj* level, enSPFunctionType kind, int frame = 0)
    {
        if (editor->GetLevel() == level)
            Select(level == peg2 ? static_cast<AS_DopeSheetLevelObj*>(peg) : peg2, frame);
        AS_GlobalCellIteratorObservable.SetSelection(level);
        AS_GlobalCellIteratorObservable.SetCurrentFrame(frame);
        AS_CellIteratorObserverData data(AS_CellIteratorObserverData::SelectionChanged);
        AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, data);
        if (editor->GetSpec().m_kind != kind)
            editor->OnCurveChanged(kind);
        ASSERT_EQ(editor->GetSpec().m_kind, kind);
        QApplication::processEvents();
    }

    CFunctionBase* F() const { return editor->CurrentFunction(); }
    int Start() const { return graph->GetStartFrame(); }

    // Device point of a key of the function shown (the graph's own mapping).
    QPoint KeyPoint(int key) const
    {
        CFunctionPoint* p = F()->GetKeyPoint(static_cast<short>(key));
        EXPECT_NE(p, nullptr);
        const VS_Vector d = graph->WtoD(Start() + p->GetFrame(), graph->FtoD(p->GetValue()));
        return QPoint(static_cast<int>(std::lround(d.x)), static_cast<int>(std::lround(d.y)));
    }
    QPoint HandlePoint(short id) const
    {
        const CUIControlPoint* h = F()->GetControlPoint(id);
        EXPECT_NE(h, nullptr);
        const VS_Vector d = graph->WtoD(Start() + h->GetFrame(), graph->FtoD(h->GetValue()));
        return QPoint(static_cast<int>(std::lround(d.x)), static_cast<int>(std::lround(d.y)));
    }
    // Device x of an absolute frame.
    int FrameX(double absoluteFrame) const
    {
        return static_cast<int>(std::lround(graph->WtoD(absoluteFrame, 0).x));
    }

    // Mouse events as the window system delivers them to the graph.
    void Press(QPoint p, Qt::KeyboardModifiers m = {}) { QTest::mousePress(graph, Qt::LeftButton, m, p); }
    void MoveTo(QPoint p, Qt::KeyboardModifiers m = {})
    {
        QMouseEvent e(QEvent::MouseMove, p, graph->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, m);
        QApplication::sendEvent(graph, &e);
    }
    void Release(QPoint p, Qt::KeyboardModifiers m = {}) { QTest::mouseRelease(graph, Qt::LeftButton, m, p); }
    void Drag(QPoint from, const std::vector<QPoint>& path, Qt::KeyboardModifiers m = {})
    {
        Press(from, m);
        for (QPoint p : path)
            MoveTo(p, m);
        Release(path.empty() ? from : path.back(), m);
    }
    void Click(QPoint p, Qt::KeyboardModifiers m = {})
    {
        Press(p, m);
        Release(p, m);
    }

    size_t UndoCount() const { return project->GetUndoRedoManager()->GetUndoCount(); }
    std::string UndoLabel() const { return S(project->GetUndoRedoManager()->GetUndoLabel()); }

    // The drawn curve against the function: in every column away from keys,
    // handles and the frame indicator, the middle of the curve's pixels lies
    // within a pixel of the value the function has there (the 2-pixel pen,
    // truncated device points), as the graph's own picture test checks it.
    void CheckDrawnCurve(const std::function<double(double)>& display = {})
    {
        SCOPED_TRACE("drawn curve");
        // The whole curve in view, whatever the edit did to its range.
        graph->ResetTransform();
        const bool ruler = graph->GetRuler()->isVisible();
        graph->GetRuler()->setVisible(false);
        const QImage image = graph->grab().toImage().convertToFormat(QImage::Format_RGB32);
        graph->GetRuler()->setVisible(ruler);
        const QRgb curve = qRgb(0, 192, 0);
        const GraphView v = ViewOf(*graph);
        CFunctionBase* f = F();
        ASSERT_NE(f, nullptr);
        auto shown = [&](double worldFrame) {
            const double stored = f->ValueAt(worldFrame - Start());
            return display ? display(stored) : graph->FtoD(stored);
        };
        std::vector<int> covered;
        std::vector<std::pair<int, int>> steps; // where a constant segment ends in a jump
        const CFunctionPointList& keys = f->GetPointList();
        ASSERT_FALSE(keys.empty());
        for (size_t i = 0; i < keys.size(); ++i) {
            const CFunctionPoint* k = keys[i];
            if (k->IsConstantKeyFrame() && i + 1 < keys.size()) {
                const int x = static_cast<int>(v.DeviceX(Start() + keys[i + 1]->GetFrame()));
                steps.emplace_back(x - 16, x + 16);
            }
            covered.push_back(static_cast<int>(v.DeviceX(Start() + k->GetFrame())));
            if (!graph->Is1DEditor())
                for (const CUIControlPoint* h : {k->GetLeftControlPoint(), k->GetRightControlPoint()})
                    if (h)
                        covered.push_back(static_cast<int>(v.DeviceX(Start() + h->GetFrame())));
        }
        if (graph->GetAbsoluteFrameNumber() >= 0)
            covered.push_back(static_cast<int>(v.DeviceX(graph->GetAbsoluteFrameNumber())));
        const double firstFrame = Start() + keys.front()->GetFrame();
        int checked = 0;
        for (int c = 0; c < image.width(); ++c) {
            if (v.WorldX(c - 1) < firstFrame)
                continue;
            if (std::any_of(covered.begin(), covered.end(), [&](int x) { return std::abs(x - c) <= 6; }) ||
                std::any_of(steps.begin(), steps.end(), [&](auto s) { return s.first <= c && c <= s.second; }))
                continue;
            double lo = 1e9, hi = -1e9;
            for (double x = c + 0.5; x <= c + 1.5 + 1e-9; x += 0.125) {
                const double y = v.DeviceY(shown(v.WorldX(x)));
                lo = std::min(lo, y - 1.0);
                hi = std::max(hi, y);
            }
            if (lo < 0 || hi >= image.height())
                continue; // leaves the picture
            int top = image.height(), bottom = -1;
            for (int r = 0; r < image.height(); ++r)
                if (image.pixel(c, r) == curve) {
                    top = std::min(top, r);
                    bottom = std::max(bottom, r);
                }
            ASSERT_GE(bottom, 0) << "no curve in column " << c;
            // Sampling and evaluation differ by up to a pixel along the
            // curve: more rows where it is steep.
            const double slack = 1.0 + 0.1 * (hi - lo);
            const double middle = (top + bottom + 1) / 2.0;
            EXPECT_GE(middle, lo - slack) << "column " << c;
            EXPECT_LE(middle, hi + slack) << "column " << c;
            ++checked;
        }
        EXPECT_GT(checked, image.width() / 8);
    }

    // Runs a gesture through the round trip (one undo step, undo and redo give
    // the project's stored bytes back) and checks the picture after each.
    UndoRoundTrip::Result RoundTrip(const std::function<void()>& gesture)
    {
        UndoRoundTripHooks hooks;
        hooks.afterDo = [this] { CheckDrawnCurve(); };
        hooks.afterUndo = [this] {
            QApplication::processEvents();
            CheckDrawnCurve();
        };
        hooks.afterRedo = [this] {
            QApplication::processEvents();
            CheckDrawnCurve();
        };
        return UndoRoundTrip(*project).Run(gesture, hooks);
    }

    std::unique_ptr<CAnimationSetObj> project;
    CDopeSheetObj* scene = nullptr;
    AS_PegLevelObj* peg = nullptr;
    AS_PegLevelObj* peg2 = nullptr;
    AS_CameraLevelObj* camera = nullptr;
    std::unique_ptr<SUI_FunctionEditorWnd> window;
    CFunctionEditor2* editor = nullptr;
    CViewArea* graph = nullptr;
    CToolsDlg* tools = nullptr;
    CValuesDlg* values = nullptr;
    C1DValuesDlg* values1D = nullptr;
    CReshapeDlg* reshape = nullptr;
    CProjectionDlg* projection = nullptr;
    QCheckBox* constantBox = nullptr;
    int beeps = 0;
    CFunctionEditor2::BeepHook previousBeep;
};

} // namespace curve_editing
