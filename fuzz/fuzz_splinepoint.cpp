// The motion-point clipboard item (the bytes another program may have put
// under the motion-point format): read through the clipboard gateway, then
// pasted with every value chosen onto a peg's point, undone, and checked to
// give back the peg's functions exactly; a refused item changes nothing.
#include "FuzzSupport.h"

#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/platform/PL_Clipboard.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/C3DFunction.h"
#include "motion/CFunctionBase.h"
#include "scenetools/clipboard/SP_SplinePointClipboard.h"
#include "scenetools/clipboard/SP_SplinePointPaste.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

QString formatName() { return QString::fromLatin1("Vorl Zask Studio Spline Point"); }

// Stores the five functions in a fixed order, so two equal strings mean that none of them changed.
// Both sides of a comparison must come from here.
std::string functionsOf(AS_PegLevelObj& peg)
{
    return vzfuzz::Encode([&](CPersistentStore& store) {
        peg.GetPegMotionPath()->Store(store);
        peg.GetPegPivotPoint()->Store(store);
        peg.GetPegRotationAngle()->Store(store);
        peg.GetPegScaleEW()->Store(store);
        peg.GetPegScaleNS()->Store(store);
    });
}

// Puts the marker byte 1 before the record, the same layout the target checks when it compares an
// accepted item with its input.
std::string itemOf(const SP_SplinePointClipboardInfo& info)
{
    const auto record = SP_SplinePointClipboard::Encode(info);
    return std::string(1, '\x01') + std::string(reinterpret_cast<const char*>(record.data()), record.size());
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    SP_SplinePointClipboardInfo zero;
    SP_SplinePointClipboardInfo known;
    known.m_x = 1;
    known.m_y = 2;
    known.m_z = -1.5f;
    known.m_tension = 0.5f;
    known.m_bias = -0.5f;
    known.m_pivotX = 10;
    known.m_pivotZ = 3;
    known.m_rotation = 90;
    known.m_scaleEW = 2;
    known.m_scaleNS = 0.5f;
    SP_SplinePointClipboardInfo large;
    // Values at the ends of the float range: one close to the largest finite float, one below the
    // smallest normal one.
    large.m_x = 3e38f;
    large.m_rotation = -1e30f;
    large.m_scaleNS = 1e-40f;
    // The last seed is cut to 21 bytes, the marker and 20 bytes of the record, so it is too short
    // to be accepted.
    return {itemOf(zero), itemOf(known), itemOf(large), itemOf(known).substr(0, 21)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The clipboard takes ownership of the mime object in setMimeData, so it is not deleted here.
    auto* mime = new QMimeData;
    mime->setData(formatName(), QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    QGuiApplication::clipboard()->setMimeData(mime);

    CAnimationSetObj* project = vzfuzz::NewProject();
    CDopeSheetObj* scene = project->GetCurrentDopeSheet();
    AS_PegLevelObj* peg = AS_PegLevelObj::BuildPeg(UT_String("Peg"), scene->GetNextLevelId(), 11);
    scene->AddLevel(peg, false);
    C3DFunction* path = peg->GetPegMotionPath();
    // Cleared first, so that the path holds the points added below, at frames 0, 5 and 10.
    path->clearAllPoints();
    short n = 0;
    path->AddPoint(false, C3DPoint(0, 0, 0), 0, n, true, false, 0);
    path->AddPoint(false, C3DPoint(10, 5, 0), 5, n, true, false, 0);
    path->AddPoint(false, C3DPoint(20, 0, 0), 10, n, true, false, 0);
    // Taken after the points are set and before the clipboard is read, so it is the state that
    // both a refusal and an undo must give back.
    const std::string before = functionsOf(*peg);

    SP_SplinePointClipboardInfo info;
    UT_String error;
    const SP_SplinePointClipboard::ReadResult read = SP_SplinePointClipboard::Get(info, error);
    if (read != SP_SplinePointClipboard::kRead) {
        // A refused item says why; nothing was touched.
        if (read == SP_SplinePointClipboard::kRefused && error.empty())
            std::abort();
        if (functionsOf(*peg) != before)
            std::abort();
        return 0;
    }
    // What was accepted is the item's first 48 bytes after the marker.
    const auto record = SP_SplinePointClipboard::Encode(info);
    // The size test comes first and keeps the comparison inside the input: 1 marker byte and 48
    // record bytes make 49. Longer items may be accepted, and their extra bytes are not compared.
    if (size < 49 || data[0] != 1 || std::memcmp(record.data(), data + 1, record.size()) != 0)
        std::abort();

    SP_SplinePointPasteSpec all{true, true, true, true, true, true, true, true, true, true};
    std::unique_ptr<UT_ComplexCommand> paste(
        SP_SplinePointPaste::Special(project, info, all, peg, path->GetFunctionPoint(1)));
    if (!paste)
        std::abort();
    UT_UndoRedoManager* undo = project->GetUndoRedoManager();
    // The manager is handed a raw pointer; paste keeps the command alive until the undo below is
    // over.
    undo->ExecuteCommand(paste.get(), SP_SplinePointPaste::PasteLabel());
    // The results are dropped. The calls make the functions evaluate with the pasted values, once
    // between the points at frames 0 and 5 and once on a whole frame.
    peg->GetPegMotionPath()->ValueAt(4.5);
    peg->GetPegRotationAngleValueAt(5);
    // The comparison is made only when the paste left exactly one step to undo.
    if (undo->GetUndoCount() == 1) {
        undo->Undo();
        if (functionsOf(*peg) != before)
            std::abort();
    }
    return 0;
}
