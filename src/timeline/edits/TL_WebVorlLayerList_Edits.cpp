// What the binding's edits share: the undo manager, the scene they act on,
// their labels and the refresh after a change of the composition order.

#include "timeline/binding/TL_WebVorlLayerList.h"

#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"

// Null while there is no project, so callers test the result before they run a command through it.
UT_UndoRedoManager* TL_WebVorlLayerList::undoManager() const
{
    return GetAnimationSet() ? GetAnimationSet()->GetUndoRedoManager() : nullptr;
}

AS_DopeSheetId TL_WebVorlLayerList::currentSceneId() const
{
    // The scene under the cell iterator wins over the project's current scene. With neither, the
    // id is a default-constructed one.
    CDopeSheetObj* scene = GetCellIterator() ? GetCellIterator()->GetDopeSheet() : nullptr;
    if (!scene && GetAnimationSet())
        scene = GetAnimationSet()->GetCurrentDopeSheet();
    return scene ? scene->GetDopeSheetId() : AS_DopeSheetId();
}

UT_String TL_WebVorlLayerList::trText(const char* text) const { return UT_String(tr(text)); }

AS_DopeSheetLevelObj* TL_WebVorlLayerList::internalLevel(int index) const
{
    AS_CompositionOrder* order = GetCellIterator() ? GetCellIterator()->GetCompositionOrder() : nullptr;
    // Out-of-range indices give null, so callers can pass the -1 of an empty selection or a failed
    // lookup and test only the pointer.
    if (!order || index < 0 || index >= order->GetSize())
        return nullptr;
    return order->GetLevelPtr(static_cast<unsigned>(index));
}

// Takes ownership of complex on both paths, so callers pass a released pointer and must not touch
// it again. It holds the reverses of changes already made, which is why it is recorded with
// AddUndo and not executed. True means an undo step now exists.
bool TL_WebVorlLayerList::addUndoIfAny(UT_ComplexCommand* complex, const UT_String& label)
{
    // An empty step would leave an undo entry that does nothing.
    if (!complex || complex->IsEmpty() || !undoManager()) {
        delete complex;
        return false;
    }
    undoManager()->AddUndo(complex, label);
    return true;
}

void TL_WebVorlLayerList::afterOrderChange()
{
    MarkForUpdate(true);
    Update(true);
    NotifySelectionListeners();
    NotifyListeners(0);
    // Without a scene or a proxy only this last notification is skipped; the layer list has
    // already been rebuilt.
    CDopeSheetObj* scene = GetCellIterator() ? GetCellIterator()->GetDopeSheet() : nullptr;
    if (GetAnimationSet() && scene && GetAnimationSet()->GetDopeSheetNotifProxy())
        GetAnimationSet()->GetDopeSheetNotifProxy()->NotifyCompositionOrder(
            this, AS_DopeSheetUpdateData::CompositionOrderChanged, *scene);
}
