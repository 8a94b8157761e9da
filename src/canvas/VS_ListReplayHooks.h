#pragma once
// What a canvas may also offer around the replay of a display list drawn at
// the top level (not through another list): the list announces the replay
// and its end. A canvas that kept the frame as it stood after an earlier
// replay of the same list, over the same frame drawn so far, answers that
// it only needs the list's changes of state: it puts that frame back
// itself, and its drawing operations draw nothing until the end.

class VS_CanvasObj;
class VS_ColorTransform;
class VS_Vector;

class VS_ListReplayHooks {
public:
    virtual ~VS_ListReplayHooks() = default;
    // True: the replay that follows only changes state.
    virtual bool BeginTopReplay(const VS_CanvasObj& list, const VS_ColorTransform* transform, bool cull,
                                const VS_Vector& viewMin, const VS_Vector& viewMax, unsigned char passMask) = 0;
    virtual void EndTopReplay() = 0;
};
