#pragma once
// What scene planning needs of the project, its scenes, the cell cursor and
// the vector drawing elements of the document layer, reached through one
// installable object so that parts built apart plug themselves in (Set).
// The default takes the current scene and its scene-planning order from the
// project; it knows no cursor and puts drawing pivots at the origin.

#include "core/geometry/VS_Matrix.h"

class AS_CellIteratorObserverInterface;
class AS_DopeSheetLevelObj;
class AS_SPCompositionOrder;
class CAnimationSetObj;
class CDopeSheetObj;

// The global cell cursor as scene planning uses it.
class SP_CellIterator {
public:
    virtual ~SP_CellIterator();
    // The element the cursor is on, or null.
    virtual AS_DopeSheetLevelObj* GetCurrentLevelPtr() const = 0;
    virtual void SetSelection(AS_DopeSheetLevelObj* level) = 0;
    virtual void SetEmptySelection() = 0;
    // The scene-planning order of the cursor's scene, or null.
    virtual AS_SPCompositionOrder* GetSPCompositionOrder() const = 0;
    // The cursor's observer channel.
    virtual void AddObserver(AS_CellIteratorObserverInterface* observer) = 0;
    virtual void RemoveObserver(AS_CellIteratorObserverInterface* observer) = 0;
};

class SP_SceneAccess {
public:
    virtual ~SP_SceneAccess();

    // The project's current scene, or null (also for a null project).
    virtual CDopeSheetObj* GetCurrentDopeSheet(CAnimationSetObj* project);
    // The scene's scene-planning order, or null.
    virtual AS_SPCompositionOrder* GetSPCompositionOrder(CDopeSheetObj* scene);
    // The global cell cursor, or null.
    virtual SP_CellIterator* GetGlobalCellIterator();
    // The pivot of a vector drawing element at a frame, in the element's own
    // space: the exposed drawing's pivot (x, y, 0) when that drawing has one
    // set, otherwise the element's pivot (x, y, z).
    virtual VS_Vector GetVectorDrawingPivot(AS_DopeSheetLevelObj* level, int frame);

    static SP_SceneAccess& Get();
    // Installs an implementation (not owned); null restores the default.
    static void Set(SP_SceneAccess* access);
};
