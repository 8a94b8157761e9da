#pragma once
// What a scene view's wide picking asks of a picked scene object: how much it
// wants to win over its neighbours. The scene-planning tools' pickable objects
// implement it; any other pickable under the pointer counts as nothing picked.

#include "vector/graphics/GR_PickableObj.h"

class CScenePickableInterface : public GR_PickableObj {
public:
    ~CScenePickableInterface() override = default;
    // Higher wins when several objects lie near the pointer.
    virtual int GetPickingPriority() const { return 1; }
};
