#pragma once
// What a window canvas may also offer: a copy of the frame being drawn (its
// colour, depth and stencil) kept aside and put back later in place of
// redrawing it. Both calls are made between BeginDraw and EndDraw; either
// answers false when it cannot, and the caller then draws the frame itself.

class VS_BackFrameKeeper {
public:
    virtual ~VS_BackFrameKeeper() = default;
    // Copies the back frame aside, replacing any earlier copy.
    virtual bool KeepBackFrame() = 0;
    // Puts the copy back into the back frame; false without a copy of the
    // back frame's present size.
    virtual bool RestoreBackFrame() = 0;
    // Frees the copy.
    virtual void DropBackFrame() = 0;
};
