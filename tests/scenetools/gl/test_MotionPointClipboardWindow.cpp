// The motion-point clipboard item as other programs see it: under Xvfb with
// the xcb platform, xclip reads the copied record and writes a damaged item
// that the paste refuses.
#include "SceneWindowsFixture.h"

#include "core/settings/UT_MessageHandler.h"
#include "motion/C3DFunction.h"
#include "scenetools/clipboard/SP_SplinePointClipboard.h"
#include "scenetools/motion/SP_CanvasControlPointTool.h"
#include "support/UndoRoundTrip.h"
#include "support/WaitFor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class Errors : public UT_MessageHandler {
public:
    int HandleMessage(MessageType type, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
                      const UT_String&) override
    {
        if (type == kError)
            seen.push_back(text.utf8());
        return 1;
    }
    std::vector<std::string> seen;
};

const char* kTarget = "Vorl Zask Studio Spline Point";

void SelectPoint(SceneWindows& w, AS_PegLevelObj* peg, int point)
{
    w.s.Select(peg);
    AS_GlobalCellIteratorObservable.SelectSplinePoint(peg, point);
}

} // namespace

TEST(MotionPointClipboardWindow, AnotherProgramReadsTheRecordAndItsDamagedItemIsRefused)
{
    SceneWindows w;
    w.manager->SelectTool(SP_ScenePlanningToolManager::kMotionPoints);
    ASSERT_NE(dynamic_cast<SP_CanvasControlPointTool*>(w.manager->GetSelectedTool()), nullptr);
    AS_PegLevelObj* peg = w.peg1;
    C3DFunction* path = peg->GetPegMotionPath();
    // Three points; the middle one at frame 5 holds known values.
    path->clearAllPoints();
    short n = 0;
    path->AddPoint(false, C3DPoint(0, 0, 0), 0, n, true, false, 0);
    path->AddPoint(false, C3DPoint(5, -5, 0), 5, n, true, false, 0);
    path->AddPoint(false, C3DPoint(10, 20, 30), 9, n, true, false, 0);
    path->DiscretizeCurve(true);
    ASSERT_EQ(path->GetPointList().size(), 3u);

    SelectPoint(w, peg, 1);
    w.manager->copy();
    SP_SplinePointClipboardInfo expected;
    ASSERT_TRUE(SP_SplinePointClipboard::MakeInfo(*peg, 1, expected));
    const auto record = SP_SplinePointClipboard::Encode(expected);

    QProcess reader;
    reader.start("xclip", {"-selection", "clipboard", "-o", "-t", kTarget});
    // The clipboard's owner is this process: its event loop must answer.
    VZ_WAIT_TRUE_T(reader.state() == QProcess::NotRunning, 20000);
    EXPECT_EQ(reader.exitCode(), 0);
    const QByteArray read = reader.readAllStandardOutput();
    ASSERT_EQ(read.size(), 49);
    EXPECT_EQ(read[0], '\x01');
    EXPECT_EQ(std::memcmp(read.constData() + 1, record.data(), 48), 0);
    // Position: the path at the point's frame plus the peg's offsets.
    float x = 0;
    std::memcpy(&x, read.constData() + 1, 4);
    EXPECT_FLOAT_EQ(x, float(peg->GetPegMotionPathValueAt(path->GetFunctionPoint(1)->GetFrame() +
                                                          peg->GetStartFrame()).x +
                             peg->GetOffsetEW()));

    // Twenty bytes from outside: refused with a message, nothing changes.
    QProcess writer;
    writer.start("xclip", {"-selection", "clipboard", "-i", "-t", kTarget});
    ASSERT_TRUE(writer.waitForStarted(10000));
    writer.write(QByteArray(20, '\x01'));
    writer.closeWriteChannel();
    VZ_WAIT_TRUE_T(writer.state() == QProcess::NotRunning, 20000);
    VZ_WAIT_TRUE_T(SP_SplinePointClipboard::IsAvailable() &&
                       QGuiApplication::clipboard()->mimeData()->data(kTarget).size() == 20,
                   20000);
    Errors errors;
    UT_MsgHandlerSetter setter(&errors);
    SelectPoint(w, peg, 1);
    const auto before = UndoRoundTrip(*w.s.project).Store();
    const size_t undo = w.s.project->GetUndoRedoManager()->GetUndoCount();
    w.manager->paste();
    EXPECT_EQ(errors.seen.size(), 1u);
    EXPECT_EQ(UndoRoundTrip(*w.s.project).Store(), before);
    EXPECT_EQ(w.s.project->GetUndoRedoManager()->GetUndoCount(), undo);
}
