// Element edits of the timeline: adding elements of every kind (never past
// 10000 in a scene), deleting, renaming, cloning, duplicating and detaching
// them, editing an element's note and deleting the selected cells. Each is
// one command on the project's undo manager.

#include "timeline/binding/TL_WebVorlLayerList.h"

#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "exposuresheet/dialogs/DS_ElementDialogs.h"
#include "sheetcommands/DC_AbstractFileImporter.h"
#include "sheetcommands/DC_CreateEffectCommand.h"
#include "sheetcommands/DC_DrawingNoteCommands.h"
#include "sheetcommands/DC_LevelCommands.h"
#include "sheetcommands/cells/DC_CellCommands.h"
#include "timeline/layers/TL_Layer.h"

#include <QApplication>

#include <algorithm>
#include <memory>

namespace {

// The importer used while no import subsystem has installed one: it makes
// elements (effects through the effect command) and imports no file.
class ElementOnlyImporter : public DC_AbstractFileImporter {
public:
    // Matches the import methods below, which all report failure without touching their arguments.
    bool IsFormatSupported(const UT_String&, int) override { return false; }
    bool AddElement(unsigned int count, const UT_String& name, const AS_DopeSheetLevelType& kind, bool annotation,
                    int kindParameter, const AS_CellIterator& iterator, bool notify, UT_ComplexCommand* command,
                    bool insertBefore) override
    {
        // Kinds 6 to 8 are the effects that AddColorFxElement, AddClipFxElement and
        // AddDropShadowFxElement ask for. All other kinds go to the base class unchanged.
        const int k = kind;
        if (k < 6 || k > 8)
            return DC_AbstractFileImporter::AddElement(count, name, kind, annotation, kindParameter, iterator, notify,
                                                       command, insertBefore);
        // Cleared first, so that each early return below leaves a count of zero and not that of an
        // earlier call.
        SetNumberOfAddedLevels(0);
        CDopeSheetObj* scene = iterator.GetDopeSheet();
        if (!scene || !CAnimationSetObj::s_pAS)
            return false;
        // With nothing selected there is no current row to insert at, so the effect goes to
        // position 0 of the whole order.
        const AS_COVisIdx column = iterator.IsEmptySelection() ? AS_COVisIdx(AS_COVisIdx::AllGroup, 0)
                                                               : iterator.GetCurrentPos().m_visIdx;
        DC_CreateEffectCommand create(CAnimationSetObj::s_pAS, notify, name, static_cast<int>(count), k, column,
                                      scene->GetDopeSheetId());
        // Execute makes the change at once and returns its reverse. Null means no effect was
        // created.
        UT_Command* inverse = create.Execute();
        if (!inverse)
            return false;
        // The caller's command takes ownership of the reverse. Without one the reverse is deleted,
        // and the new effect stays without an undo entry from here.
        if (command)
            command->AddCommand(inverse);
        else
            delete inverse;
        SetNumberOfAddedLevels(static_cast<int>(count));
        return true;
    }
    bool ImportImageFile(const std::vector<PL_FileSpec>&, AS_CellIterator&, UT_ComplexCommand*, bool, UT_Progress*,
                         bool) override
    {
        return false;
    }
    bool ImportSoundFile(const std::vector<PL_FileSpec>&, AS_CellIterator&, UT_ComplexCommand*, bool,
                         UT_Progress*) override
    {
        return false;
    }
    bool ImportFlashFile(const std::vector<PL_FileSpec>&, AS_CellIterator&, UT_ComplexCommand*, bool,
                         UT_Progress*) override
    {
        return false;
    }
    bool ImportMovieFile(const std::vector<PL_FileSpec>&, AS_CellIterator&, UT_ComplexCommand*, float, UT_Progress*,
                         bool, bool, bool) override
    {
        return false;
    }
};

// The installed importer is looked up at each call, so one that is installed later replaces the
// fallback without further setup. The fallback is built once, on first use.
DC_AbstractFileImporter& importer()
{
    static ElementOnlyImporter fallback;
    return DC_AbstractFileImporter::_instance ? *DC_AbstractFileImporter::_instance : fallback;
}

// May be null when no window of the application is active; the dialogs then open without a parent.
QWidget* dialogParent() { return QApplication::activeWindow(); }

} // namespace

// ---- adding ----

bool TL_WebVorlLayerList::AddElement(unsigned count, const UT_String& name, int kind, bool note, int last)
{
    // All the Add...Element methods and the dialog version of AddElement end here, so the limit,
    // the importer and the undo step are handled in one place.
    AS_CellIteratorObservable* cursor = GetCellIterator();
    AS_CompositionOrder* order = cursor ? cursor->GetCompositionOrder() : nullptr;
    if (!order || !undoManager())
        return false;
    // The sum is done in long long because count is unsigned and may be large. With a limit of
    // 10000, 9998 elements and a count of 5, the result is min(10000, 10003) - 9998 = 2, so the
    // request is trimmed and not refused.
    const long long existing = order->GetSize();
    const long long made =
        std::min<long long>(GetMaxNumberOfLayers(), existing + static_cast<long long>(count)) - existing;
    // Covers a count of zero, a full scene, and a scene already over the limit, where the
    // difference is negative and would turn into a huge number in the unsigned cast below.
    if (made <= 0)
        return false;
    auto complex = std::make_unique<UT_ComplexCommand>();
    // The importer makes the elements at once and collects their reverses in complex, which is why
    // the step is only recorded afterwards and not executed again.
    if (!importer().AddElement(static_cast<unsigned>(made), name, AS_DopeSheetLevelType(kind), note, last, *cursor,
                               true, complex.get(), true))
        return false;
    // The general importer's labels: elements of kinds 0 to 5, or one effect element.
    return addUndoIfAny(complex.release(), trText(kind >= 6 ? "Add an Element" : "Add new Elements"));
}

namespace {
// Without a scene the name comes back unchanged. That does no harm, as AddElement gives up by
// itself when there is no cursor.
UT_String uniqueName(AS_CellIteratorObservable* cursor, const UT_String& name)
{
    CDopeSheetObj* scene = cursor ? cursor->GetDopeSheet() : nullptr;
    return scene ? scene->UniqLevelName(name) : name;
}
} // namespace

void TL_WebVorlLayerList::AddElement()
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    CAnimationSetObj* project = GetAnimationSet();
    if (!cursor || !project)
        return;
    // The dialog proposes the first 16 characters of the project's name, made unique within the
    // scene.
    const UT_String projectName(project->Get_AnimationSet_Name().ToQString().left(16));
    CAddLevelDlg dialog(dialogParent());
    dialog.SetName(uniqueName(cursor, projectName));
    dialog.SetNumber(1);
    dialog.SetType(0);
    dialog.Attach(cursor->GetDopeSheet());
    if (!dialog.Exec())
        return;
    const int kind = dialog.GetType();
    // The kind is known only once the dialog has closed, so the template rule is tested here and
    // not before it opens. AddMediaElement applies the same rule up front.
    if (kind == AS_DopeSheetLevelType::kMediaLink && project->IsCurrDSaTemplate()) {
        UT_WarningMessage(trText("Not allowed in template edit mode."));
        return;
    }
    // A negative number becomes 0 before the unsigned cast, which would otherwise make it
    // enormous. AddElement then finds nothing to make and returns.
    AddElement(static_cast<unsigned>(std::max(dialog.GetNumber(), 0)), dialog.GetName(), kind,
               dialog.GetIsNoteLevel(), kind == AS_DopeSheetLevelType::kPeg ? 0 : 20);
}

void TL_WebVorlLayerList::AddVectorElement(bool note)
{
    // A note element is numbered, not named.
    const UT_String base = note ? UT_String("1") : trText("Drawing");
    // The name is made unique as well, so a second note element does not get the same "1" as the
    // first.
    AddElement(1, uniqueName(GetCellIterator(), base), 0, note, 10);
}

void TL_WebVorlLayerList::AddImageElement() { AddElement(1, uniqueName(GetCellIterator(), trText("Image")), 1, false, 10); }
void TL_WebVorlLayerList::AddSoundElement() { AddElement(1, uniqueName(GetCellIterator(), trText("Sound")), 2, false, 10); }
void TL_WebVorlLayerList::AddColorFxElement()
{
    AddElement(1, uniqueName(GetCellIterator(), trText("Effect")), 6, false, 20);
}
void TL_WebVorlLayerList::AddClipFxElement()
{
    AddElement(1, uniqueName(GetCellIterator(), trText("Effect")), 7, false, 20);
}
void TL_WebVorlLayerList::AddDropShadowFxElement()
{
    AddElement(1, uniqueName(GetCellIterator(), trText("Effect")), 8, false, 20);
}
void TL_WebVorlLayerList::AddPegElement() { AddElement(1, uniqueName(GetCellIterator(), trText("Peg")), 3, false, 0); }
void TL_WebVorlLayerList::AddCameraElement()
{
    AddElement(1, uniqueName(GetCellIterator(), trText("Camera")), 4, false, 10);
}

void TL_WebVorlLayerList::AddMediaElement()
{
    // Tested before the name is worked out, with the same message the dialog path shows when the
    // media kind is picked there.
    if (GetAnimationSet() && GetAnimationSet()->IsCurrDSaTemplate()) {
        UT_WarningMessage(trText("Not allowed in template edit mode."));
        return;
    }
    AddElement(1, uniqueName(GetCellIterator(), trText("Media")), 5, false, 10);
}

// Gives each selected element a new peg of its own, named after it. The pegs are created one at a
// time, so ids are used to find the elements again, and all the reverses end up in a single undo
// step.
void TL_WebVorlLayerList::AddPegReparent()
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    AS_SPCompositionOrder* order = cursor ? cursor->GetCompositionOrder() : nullptr;
    CDopeSheetObj* scene = cursor ? cursor->GetDopeSheet() : nullptr;
    if (!order || !scene || !undoManager())
        return;
    AS_COVisIdxCol tops;
    if (!GetSelectedLayerRange(tops, false, true, true, false) || tops.empty())
        return;
    // Every level first: each new peg shifts the indices of those after it.
    std::vector<DopeSheetLevelId> levels;
    for (const AS_COVisIdx& top : tops)
        levels.push_back(order->GetLevelId(order->GetIdxFromVisIdx(top)));
    // All or nothing, unlike AddElement: with 9999 elements and two selected the total would be
    // 10001, so no peg is made at all.
    if (order->GetSize() + static_cast<int>(levels.size()) > GetMaxNumberOfLayers())
        return;
    auto complex = std::make_unique<UT_ComplexCommand>();
    const int frame = cursor->GetCurrentFrame();
    for (const DopeSheetLevelId& id : levels) {
        // Looked up afresh on each pass, since the pegs made earlier in this loop have moved the
        // elements. The row further down is fetched again for the same reason.
        const int index = order->GetIdxFromLevelId(id);
        AS_DopeSheetLevelObj* level = internalLevel(index);
        if (!level)
            continue;
        UT_String base = level->GetLevelName();
        base += "-P";
        // An element "Arm" asks for "Arm-P". The name is settled inside the loop, after the
        // earlier pegs exist, so two pegs of this same edit cannot be given one name.
        const UT_String name = scene->UniqLevelName(base);
        const AS_COVisIdx row = order->GetVisIdxFromLevelId(AS_COVisIdx::AllGroup, id);
        // The command works on a copy of the cursor narrowed to this element's row at the current
        // frame. The user's own selection has to stay as it is for the next pass.
        AS_CellIterator at = *cursor;
        at.SetSelection(AS_COVisIdx::AllGroup, frame, row.GetIndex(), frame, row.GetIndex());
        at.SetCurrentPos(frame, row);
        DC_CreateLevelReparentCommand create(GetAnimationSet(), true, name, AS_DopeSheetLevelType(3), row, 0, at,
                                             scene->GetDopeSheetId());
        complex->AddCommand(create.Execute());
    }
    // The order listeners are told only if something was recorded; an empty step changed no order.
    if (addUndoIfAny(complex.release(), trText("Add new Elements")))
        afterOrderChange();
}

// ---- the selection's elements ----

void TL_WebVorlLayerList::DeleteSelection()
{
    if (!undoManager())
        return;
    TL_Selection selection = GetInternalSelection();
    // Works on a local copy of the selection: the children are added so that they go with their
    // parent, while the selection shown in the timeline is left alone.
    AddChildsToSelection(selection);
    std::vector<DopeSheetLevelId> levels;
    // GetNextLayer returns -1 after the last layer. Ids are gathered before anything is removed,
    // because indices no longer match once an element is gone.
    for (int i = selection.GetFirstLayer(); i != -1; i = selection.GetNextLayer()) {
        if (AS_DopeSheetLevelObj* level = internalLevel(i))
            levels.push_back(level->GetLevelId());
    }
    if (levels.empty())
        return;
    // Here the manager both runs the command and files the undo step. This differs from
    // addUndoIfAny, which records work that is already done.
    DC_RemoveLevelCommand command(GetAnimationSet(), true, currentSceneId(), levels);
    undoManager()->ExecuteCommand(&command, trText("Delete Element"));
}

// The text serves RenameSelection twice, as the dialog's title and as the label of the undo step.
// A kind without a case gives an empty string.
UT_String TL_WebVorlLayerList::RenameTitleForKind(int kind)
{
    switch (kind) {
    case AS_DopeSheetLevelType::kVectorDrawing: return UT_String(tr("Rename Drawing Element"));
    case AS_DopeSheetLevelType::kBitmap: return UT_String(tr("Rename Image Element"));
    case AS_DopeSheetLevelType::kSound: return UT_String(tr("Rename Sound Element"));
    case AS_DopeSheetLevelType::kPeg: return UT_String(tr("Rename Peg Element"));
    case AS_DopeSheetLevelType::kCamera: return UT_String(tr("Rename Camera Element"));
    case AS_DopeSheetLevelType::kMediaLink: return UT_String(tr("Rename Media Element"));
    case AS_DopeSheetLevelType::kEffect: return UT_String(tr("Rename Effect Element"));
    default: return UT_String();
    }
}

void TL_WebVorlLayerList::RenameSelection()
{
    TL_Selection selection = GetInternalSelection();
    // Only the first selected element is renamed, however many are selected. An empty selection
    // yields -1, for which internalLevel returns null.
    AS_DopeSheetLevelObj* level = internalLevel(selection.GetFirstLayer());
    if (!level || !undoManager())
        return;
    const UT_String title = RenameTitleForKind(level->GetLevelType());
    CRenameDlg dialog(title, dialogParent());
    dialog.SetName(level->GetLevelName());
    // The cursor needs no test of its own here: internalLevel could not have returned an element
    // without one.
    dialog.Attach(GetCellIterator()->GetDopeSheet());
    // The command identifies the element by id, so the level pointer is not needed once the dialog
    // has run.
    const DopeSheetLevelId id = level->GetLevelId();
    if (!dialog.Exec())
        return;
    DC_RenameLevelCommand command(GetAnimationSet(), true, id, dialog.GetName(), currentSceneId());
    undoManager()->ExecuteCommand(&command, title);
}

void TL_WebVorlLayerList::CloneSelection()
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    if (!cursor || !undoManager())
        return;
    // Acts on the cursor's current element and not on the layer selection that DeleteSelection and
    // DetachSelection read.
    DC_CloneLevelCommand command(GetAnimationSet(), true, *cursor, currentSceneId(), cursor->GetCurrentLevelId());
    undoManager()->ExecuteCommand(&command, trText("Clone Element"));
}

void TL_WebVorlLayerList::DuplicateSelection()
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    if (!cursor || !undoManager())
        return;
    // Like CloneSelection it follows the cursor's current element, and differs only in the command
    // it runs and the label.
    DC_DuplicateLevelCommand command(GetAnimationSet(), true, *cursor, currentSceneId(),
                                     cursor->GetCurrentLevelId());
    undoManager()->ExecuteCommand(&command, trText("Duplicate Element"));
}

void TL_WebVorlLayerList::DetachSelection()
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    AS_CompositionOrder* order = cursor ? cursor->GetCompositionOrder() : nullptr;
    if (!order || GetInternalSelection().GetNumberOfLayers() == 0)
        return;
    // Must come before the first ChangeParent call: it saves the order as it stands, under the
    // label "Detach". No command object is involved in this edit.
    PushCurrentCompositionOrder(trText("Detach"));
    TL_Selection selection = GetInternalSelection();
    // The depth test below compares a layer with the last one kept, so the layers have to be
    // visited from top to bottom.
    selection.AscendOrder();
    // A selected descendant goes with its detached ancestor.
    std::vector<DopeSheetLevelId> levels;
    int lastDepth = -1;
    for (int i = selection.GetFirstLayer(); i != -1; i = selection.GetNextLayer()) {
        const TL_Layer* layer = GetInternalLayer(i);
        if (!layer)
            continue;
        if (lastDepth != -1 && layer->GetDepth() > lastDepth)
            continue;
        lastDepth = layer->GetDepth();
        // Stored as an id, because changing the parent of one element can shift the indices of the
        // others.
        levels.push_back(GetLevelIds()[static_cast<size_t>(i)]);
    }
    for (const DopeSheetLevelId& id : levels) {
        // The index is looked up again for each id, and -1 means the order no longer has the
        // element. As the new parent, -1 stands for none, which puts the element at the top level.
        const int index = order->GetIdxFromLevelId(id);
        if (index != -1)
            order->ChangeParent(index, -1);
    }
    // Called directly, since the order was changed in place without a command that could announce
    // it.
    afterOrderChange();
}

void TL_WebVorlLayerList::InsertSelectionAnnotation()
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    // The note edited is that of the cursor's current element, whatever layers are selected in the
    // timeline.
    AS_DopeSheetLevelObj* level = cursor ? cursor->GetCurrentLevelPtr() : nullptr;
    if (!level || !undoManager())
        return;
    DS_AnnotationDlg dialog(dialogParent());
    dialog.SetAnnotation(level->GetAnnotation());
    const DopeSheetLevelId id = level->GetLevelId();
    if (!dialog.Exec())
        return;
    // Reached only when the dialog is accepted, so a cancelled dialog leaves neither a changed
    // note nor an undo step.
    DC_ModifyElementNoteCommand command(GetAnimationSet(), dialog.GetAnnotation(), id, currentSceneId());
    undoManager()->ExecuteCommand(&command, trText("Modify Element Note"));
}

void TL_WebVorlLayerList::DeleteSelectionContent(bool flag)
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    if (!cursor || !undoManager())
        return;
    // The layer selection is turned into a cell selection on a copy, so the shared cursor keeps
    // its own selection while the command works.
    AS_CellIterator copy = *cursor;
    SetSelectionOnIterator(GetInternalSelection(), copy, true, false, false);
    // The mode last chosen for drops on a track.
    DD_DropMode mode = GetRememberedDropMode(1);
    // Key creation and the read mode are overridden for this edit only, on the local mode.
    // Whatever else the remembered mode holds, such as its write mode, still applies.
    mode.SetCreateKeyframe(true);
    mode.SetReadMode(flag ? 0 : 1);
    DC_RemoveCellsCommand command(GetAnimationSet(), true, copy, mode, currentSceneId(), -1);
    undoManager()->ExecuteCommand(&command, trText("Delete Cells"));
}
