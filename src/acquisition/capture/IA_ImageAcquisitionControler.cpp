/*
 * Places captured pictures in the dope sheet and supplies the reference drawing to compare them
 * with. captured() creates a level first if one was asked for, moves off a filled cell, then
 * imports the picture as a bitmap or vectorises it, depending on the level type.
 * getReferenceDrawing() predicts that same target cell to choose its frame, so the two must keep
 * the same rule. Both work from the application's one global cursor, and changes of the cursor or
 * the dope sheet are turned into signals.
 */
#include "acquisition/capture/IA_ImageAcquisitionControler.h"

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_Util.h"
#include "bitmap/BM_VZTBitmap.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "import/vectorize/IM_BmpVectorizeImpl.h"
#include "sheetcommands/DC_AbstractFileImporter.h"
#include "sheetcommands/DC_LevelCommands.h"
#include "sheetcommands/DS_VectorizeCommands.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"

#include <QCoreApplication>

#include <memory>
#include <vector>

namespace {

UT_String Tr(const char* text)
{
    return UT_String(QCoreApplication::translate("IA_ImageAcquisitionControler", text));
}

AS_CellIteratorObservable& Cursor() { return AS_GlobalCellIteratorObservable; }

// The element shows nothing at the frame (only drawing elements can).
bool CellIsEmpty(AS_DopeSheetLevelObj* level, int frame)
{
    return level->IsEmpty(frame, frame);
}

// The application's next-frame action; when it leaves the cursor where it
// was (a drawing tool in use, a scene-bounded cursor at its last frame, no
// such action), the cursor moves itself: the frame must not go into the
// filled cell, where the import would push the drawings there one frame on.
void MoveOneFrameOn()
{
    AS_CellIteratorObservable& cursor = Cursor();
    const int frame = cursor.GetCurrentFrame();
    // The column is kept so that the fallback moves along the same level.
    const AS_COVisIdx column = cursor.GetCurrentPos().m_visIdx;
    // A direct call has finished when it returns, so the frame can be compared at once. If the
    // application has no such method, the invocation merely fails and the frame is unchanged.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "OnGlobalNextFrame", Qt::DirectConnection);
    if (cursor.GetCurrentFrame() != frame)
        return;
    // Read before the move, so a selection follows the cursor if there was one and is not created
    // if there was none.
    const bool hadSelection = !cursor.IsEmptySelection();
    cursor.SetCurrentPos(frame + 1, column);
    if (hadSelection)
        cursor.SetSelectionToCurrentPos();
    AS_CellIteratorObserverData data(hadSelection ? AS_CellIteratorObserverData::SelectionChanged
                                                  : AS_CellIteratorObserverData::FrameMoved);
    data.m_value = -1;
    cursor.UpdateAllObserver(nullptr, data);
}

} // namespace

IA_ImageAcquisitionControler::IA_ImageAcquisitionControler(QObject* parent)
    : IA_CaptureInterface(parent), m_project(CAnimationSetObj::s_pAS), m_referenceName("None"),
      m_captureName("None")
{
    // The cursor and the project's notifier both hold this object as an observer from here on; the
    // destructor has to take it out again.
    Cursor().AddObserver(this);
    if (m_project)
        m_project->GetDopeSheetNotifProxy()->AddObserver(this);
}

IA_ImageAcquisitionControler::~IA_ImageAcquisitionControler()
{
    Cursor().RemoveObserver(this);
    // The stored project is used only if it is still the application's current one; after a change
    // of project the old pointer is not followed.
    if (m_project && m_project == CAnimationSetObj::s_pAS)
        m_project->GetDopeSheetNotifProxy()->RemoveObserver(this);
}

// Adds a bitmap level through the undo manager, so the user can undo it, and leaves the cursor on
// it for captured().
void IA_ImageAcquisitionControler::CreateCaptureLevel()
{
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    CDopeSheetObj* scene = project ? project->GetCurrentDopeSheet() : nullptr;
    if (!scene)
        return;
    const UT_String name = scene->UniqLevelName(Tr("Image Capture"));
    // Remembered before the command runs and set again after it, so the capture lands on the frame
    // the user was on, in column 0.
    const int frame = Cursor().GetCurrentFrame();
    const AS_COVisIdx column(AS_COVisIdx::AllGroup, 0);
    DC_CreateLevelCommand create(project, true, 1, name, AS_DopeSheetLevelType::kBitmap, false, column, 1,
                                 scene->GetDopeSheetId(), true);
    project->GetUndoRedoManager()->ExecuteCommand(&create, Tr("Capture Image Import"));
    Cursor().SetCurrentPos(frame, column);
    Cursor().SetSelectionToCurrentPos();
}

void IA_ImageAcquisitionControler::captured(const QImage& image)
{
    if (image.isNull()) {
        emit NoConnection();
        return;
    }
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    if (!project)
        return;
    if (m_insertLevel) {
        // Cleared before the level is made: one request gives one level, and later captures go on
        // in it.
        m_insertLevel = false;
        CreateCaptureLevel();
    }
    // Read after the level may have been created, because that moves the cursor to the new column.
    AS_DopeSheetLevelObj* level = Cursor().GetCurrentLevelPtr();
    if (!level)
        return;
    const int kind = level->GetLevelType();
    if (kind != AS_DopeSheetLevelType::kVectorDrawing && kind != AS_DopeSheetLevelType::kBitmap)
        return;
    // With the cursor on filled frame 4 the picture goes to frame 5. The move comes before the
    // import since both branches below take their place from the cursor.
    if (!CellIsEmpty(level, Cursor().GetCurrentFrame()))
        MoveOneFrameOn();

    // The map has the image's size before the conversion fills it, and serves both branches.
    BM_PixelMap<BM_PixelRgba32> pixels(static_cast<unsigned>(image.width()), static_cast<unsigned>(image.height()));
    BM_Util::Convert(image, pixels);
    if (kind == AS_DopeSheetLevelType::kBitmap) {
        // Without an importer instance the picture is dropped silently.
        if (DC_AbstractFileImporter* importer = DC_AbstractFileImporter::_instance)
            importer->ImportImageFromBuffer(pixels, Cursor(), true, nullptr);
    } else if (CDopeSheetObj* scene = project->GetCurrentDopeSheet()) {
        // The vectoriser reads a copy; the frame's own map goes with this call.
        std::vector<BM_Bitmap*> bitmaps{&pixels};
        IM_BmpVectorizeImpl vectorizer(Cursor(), project, bitmaps, 0, 0, BM_BmpVectorizeBase::eWithTexture);
        DS_VectorizeBmpCmd command(project, true, scene->GetDopeSheetId(), Cursor(), &vectorizer, nullptr);
        // The command is executed here directly and returns its inverse, which is what the undo
        // manager receives; a null result adds no undo step.
        if (UT_Command* inverse = command.Execute())
            project->GetUndoRedoManager()->AddUndo(inverse, Tr("Bitmap Vectorization Import"));
        Cursor().SetSelectionToCurrentPos();
        AS_CellIteratorObserverData data(AS_CellIteratorObserverData::FrameMoved);
        data.m_value = -1;
        Cursor().UpdateAllObserver(nullptr, data);
    }
    if (AS_DopeSheetLevelObj* current = Cursor().GetCurrentLevelPtr())
        m_captureName = current->GetDecoratedLevelName();
}

// Returns a null image whenever there is no level order, no matching bitmap level, no drawing at
// the frame or no pixels in it.
QImage IA_ImageAcquisitionControler::getReferenceDrawing()
{
    // A copy walks over the levels, so the user's cursor stays where it is.
    AS_CellIterator walk(Cursor());
    AS_SPCompositionOrder* order = walk.GetCompositionOrder();
    if (!order || order->GetVisibleSize(AS_COVisIdx::AllGroup) <= 0)
        return QImage();
    walk.BeginFullIteration(true);
    AS_DrawingLevelObj* reference = nullptr;
    do {
        AS_DopeSheetLevelObj* level = walk.GetCurrentLevelPtr();
        // continue in a do-while goes to the condition, so the walk still moves to the next level.
        if (!level || level->GetLevelType() != AS_DopeSheetLevelType::kBitmap)
            continue;
        if (level->GetDecoratedLevelName() == m_referenceName) {
            reference = dynamic_cast<AS_DrawingLevelObj*>(level);
            break;
        }
    } while (walk.NextLevel());
    if (!reference)
        return QImage();

    int frame = Cursor().GetCurrentFrame();
    AS_DopeSheetLevelObj* current = Cursor().GetCurrentLevelPtr();
    m_captureName = current ? current->GetDecoratedLevelName() : UT_String();
    // Say the cursor is at frame 6. On another level than the reference, a filled cell gives 7 and
    // an empty one 6. On the reference level itself, an empty cell gives 5 and a filled one 6, the
    // frame before the capture's target. With a new level pending the frame stays 6.
    if (!m_insertLevel && current) {
        const bool filled = !CellIsEmpty(current, frame);
        if (reference->GetDecoratedLevelName() != m_captureName) {
            if (filled)
                ++frame; // the capture will land one frame on
        } else if (!filled) {
            --frame; // the capture fills this cell: show the one before
        }
    }
    // Frame 0 may have become -1 above; this must be caught before the cast to unsigned turns it
    // into a huge number.
    if (frame < 0)
        return QImage();
    AS_DopeSheetDrawingObj* drawing = reference->GetDrawing(static_cast<unsigned>(frame));
    auto* bitmap = drawing ? dynamic_cast<GR_BitmapDrawingObj*>(drawing->GetDrawingObj()) : nullptr;
    BM_Bitmap* pixels = bitmap && bitmap->GetBitmap() ? bitmap->GetBitmap()->GetBitmap(false) : nullptr;
    if (!pixels)
        return QImage();
    QImage result;
    BM_Util::Convert(*pixels, result);
    return result;
}

void IA_ImageAcquisitionControler::OnUpdateCellIterator(const AS_CellIteratorObserverData& data)
{
    switch (data.m_state) {
    case AS_CellIteratorObserverData::FrameMoved:
    case AS_CellIteratorObserverData::SelectionChanged:
        // The reference depends on the cursor's frame and level, so both kinds of change may call
        // for another drawing.
        emit refDrawingChanged();
        break;
    case AS_CellIteratorObserverData::PlaybackTick:
        // Sent on each tick, so receivers must expect it repeatedly during one playback.
        emit playbackStarted();
        break;
    case AS_CellIteratorObserverData::PlaybackStopped:
        emit playbackStopped();
        break;
    default:
        break;
    }
}

void IA_ImageAcquisitionControler::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    switch (data.m_kind) {
    // These kinds change which levels exist or what they are called, and the reference level is
    // found by its name; other kinds send nothing.
    case AS_DopeSheetUpdateData::LevelRemovedRefresh:
    case AS_DopeSheetUpdateData::LevelRenamed:
    case AS_DopeSheetUpdateData::LevelsAdded:
    case AS_DopeSheetUpdateData::LevelsCreated:
        emit refDopeSheetChanged();
        break;
    default:
        break;
    }
}
