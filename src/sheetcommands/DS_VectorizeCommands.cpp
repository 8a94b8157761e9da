/*
 * Runs the vectoriser inside complex commands that collect the inverses of the work. One command
 * lets the vectoriser write from the bitmaps it already holds; the other gathers bitmaps from the
 * iterator's cells, creates a vector element, gives it the old scale and offset and then
 * vectorises. The steps are applied while Execute runs, and what they return is gathered, so the
 * result undoes the whole operation. The vectoriser, the iterator and the progress object are
 * borrowed and have to stay alive until Execute has returned.
 */
#include "sheetcommands/DS_VectorizeCommands.h"

#include "bitmap/BM_BmpVectorizeBase.h"
#include "bitmap/BM_CellIteratorVectorizeCells.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/project/CDopeSheetObj.h"
#include "scenetools/DC_UpdateElementCommand.h"
#include "sheetcommands/DC_LevelCommands.h"

#include <memory>

DS_VectorizeBmpCmd::DS_VectorizeBmpCmd(CAnimationSetObj* project, bool notify, const AS_DopeSheetId& scene,
                                       AS_CellIterator& iterator, BM_BmpVectorizeBase* vectorizer,
                                       UT_Progress* progress)
    : DC_Command(project, notify, scene), m_vectorizer(vectorizer), m_iterator(iterator), m_progress(progress)
{
}

UT_Command* DS_VectorizeBmpCmd::Execute()
{
    if (!m_vectorizer || !m_vectorizer->HasBitmap()) {
        SetChangedNothing(true);
        return nullptr;
    }
    // The complex command is returned even if the vectoriser adds no step, so null here means that
    // there was no vectoriser or no bitmap.
    auto* result = new UT_ComplexCommand;
    result->AddCommand(m_vectorizer->VectorizeBmpCommand(m_progress, false));
    return result;
}

DS_VectorizeBmpLevelCmd::DS_VectorizeBmpLevelCmd(CAnimationSetObj* project, bool notify, const AS_DopeSheetId& scene,
                                                 AS_CellIterator& iterator, BM_BmpVectorizeBase* vectorizer,
                                                 UT_String name, UT_Progress* progress)
    : DC_Command(project, notify, scene), m_vectorizer(vectorizer), m_iterator(iterator), m_progress(progress),
      m_name(std::move(name))
{
}

UT_Command* DS_VectorizeBmpLevelCmd::Execute()
{
    CDopeSheetObj* scene = GetScene();
    AS_PegLevelBase* peg = m_iterator.GetCurrentPegLevelBasePtr();
    if (!m_vectorizer || !scene || !peg) {
        SetChangedNothing(true);
        return nullptr;
    }
    // Held as single precision, as the element panels show them.
    const float scaleEW = static_cast<float>(peg->GetPegStaticScaleEW());
    // All five values are read before the creation below, because afterwards the iterator stands
    // on the new element and no longer on the bitmap element.
    const float scaleNS = static_cast<float>(peg->GetPegStaticScaleNS());
    const float offsetEW = static_cast<float>(peg->GetOffsetEW());
    const float offsetNS = static_cast<float>(peg->GetOffsetNS());
    const float offsetFB = static_cast<float>(peg->GetOffsetFB());

    // The list is emptied first so that bitmaps from an earlier use are not vectorised along with
    // these. Filling it before the element is created lets a selection without bitmaps return with
    // the scene untouched.
    m_vectorizer->ClearBitmapList();
    m_vectorizer->AddSelection(BM_CellIteratorVectorizeCells(m_iterator));
    if (!m_vectorizer->HasBitmap()) {
        SetChangedNothing(true);
        return nullptr;
    }
    auto result = std::make_unique<UT_ComplexCommand>();
    const UT_String name =
        scene->UniqLevelName(m_name.empty() ? UT_LoadString(UT_String("Drawing"), nullptr) : m_name);
    const CSelection& position = m_iterator.GetCurrentPos();
    DC_CreateLevelCommand create(GetProject(), IsNotify(), 1, name,
                                 AS_DopeSheetLevelType(AS_DopeSheetLevelType::kVectorDrawing), false,
                                 position.m_visIdx, 1, GetSceneId(), true);
    UT_Command* removal = create.Execute();
    if (!removal) {
        SetChangedNothing(true);
        return nullptr;
    }
    // Added first so that it is undone last: the children run last-first, so drawings, offset and
    // scales are taken back while the element still exists.
    result->AddCommand(removal);

    // The new element took the bitmap element's place under the iterator.
    const DopeSheetLevelId vector = m_iterator.GetCurrentLevelId();
    auto update = [&](DC_UpdateElementCommand::enElementDataType kind, const DC_UpdateElementCommand::stElementData_t& data) {
        DC_UpdateElementCommand command(GetProject(), vector, kind, data, GetSceneId());
        result->AddCommand(command.Execute());
    };
    DC_UpdateElementCommand::stElementData_t data;
    // Proportion keeping goes off before the scales are written, so that EW and NS can differ: a
    // bitmap element scaled 2 by 0.5 gives a vector element scaled 2 by 0.5.
    data.keepProportions = false;
    data.value = scaleEW;
    update(DC_UpdateElementCommand::eElementKeepProportions, data);
    update(DC_UpdateElementCommand::eElementScaleEW, data);
    data.value = scaleNS;
    update(DC_UpdateElementCommand::eElementScaleNS, data);
    data.x = offsetEW;
    data.y = offsetNS;
    data.z = offsetFB;
    update(DC_UpdateElementCommand::eElementOffset, data);

    // None when the user cancelled at the start: the element stays in the step.
    result->AddCommand(m_vectorizer->VectorizeBmpCommand(m_progress, false));
    return result.release();
}
