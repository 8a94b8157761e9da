#pragma once
// What a click or a hover in a scene view found, as the scene tools see it:
// it makes a tool select what it stands for (through the tool's selection
// slot for its kind) and names the hover cursor the tool shows over it. The
// scene renderers register one per drawn pickable thing; the picking colour
// transform owns them.

#include "views/scene/CScenePickableInterface.h"

class SP_CanvasTool;

class SP_PickableObject : public CScenePickableInterface {
public:
    ~SP_PickableObject() override;
    // Makes the tool select what this object stands for; nothing for a null tool.
    virtual void PerformSelection(SP_CanvasTool* tool) = 0;
    // The cursor number the tool shows over this object; 1 for a null tool.
    virtual int GetHoverCursor(SP_CanvasTool* tool) = 0;
};
