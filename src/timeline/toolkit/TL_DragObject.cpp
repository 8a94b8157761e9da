/*
 * Builds the holder of a drag payload for both ends of a drag. The dragging side fills in the
 * payload and the project; the receiving side fills in the descriptor and, at a drop, the payload
 * and the receiver too. Whatever a constructor does not set stays null.
 */
#include "timeline/toolkit/TL_DragObject.h"

#include "document/payloads/DD_DragObject.h"
#include "sheetcommands/dragdrop/DD_CellItrDragAdapter.h"

TL_DragObject::~TL_DragObject() = default;

TL_DDDragObject::TL_DDDragObject(const CDopeSheetObj& scene, const AS_SPCompositionOrder& order,
                                 const AS_COVisIdxCol& levels, int firstFrame, int lastFrame,
                                 CAnimationSetObj* project)
    : m_animationSet(project)
{
    // Only the dragged frames travel, not every drawing of the elements.
    DD_DragMode mode;
    mode.SetAllDrawings(false);
    m_nativeDragObject = std::make_unique<DD_CellItrDragAdapter>(scene, order, levels, firstFrame, lastFrame, mode);
}

TL_DDDragObject::TL_DDDragObject(std::unique_ptr<DD_DragObject> payload, CAnimationSetObj* project)
    : m_nativeDragObject(std::move(payload)), m_animationSet(project)
{
}

TL_DDDragObject::TL_DDDragObject(DD_DragObject& payload, const DD_DropReceiver& receiver)
    : m_nativeDragObject(&payload), m_descriptor(payload.GetDragObjectDescriptor()), m_dropReceiver(&receiver)
{
}

TL_DDDragObject::TL_DDDragObject(const DD_DragObjectDescriptor& descriptor) : m_descriptor(&descriptor) {}

// Defined here because the header only forward declares DD_DragObject, and the unique_ptr needs
// the full type to delete it.
TL_DDDragObject::~TL_DDDragObject() = default;

TL_DragObjectTypes::~TL_DragObjectTypes() = default;

TL_DDDragObjectTypes::~TL_DDDragObjectTypes() = default;
