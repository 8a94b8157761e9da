#pragma once
// Frame-type cursors: walk the points of a motion function in step with the
// frames of a track and answer, one call per frame, 0 (nothing: before the
// first key, after the last, or holding a constant key), 1 (in between keys
// that interpolate) or 2 (a key lies exactly on the frame).

#include "motion/C3DFunction.h"
#include "motion/CFunctionBase.h"

#include <vector>

class AS_CompositionOrder;
class AS_PegLevelBase;

// A function of frame (rotation, skew, scale, ...).
class TL_FrameTypeCursor2D {
public:
    // firstFrame: the frame the first NextSymbol answers for. A null function has no points.
    TL_FrameTypeCursor2D(CFunctionBase* function, int firstFrame);
    int NextSymbol();
    // The answers of count NextSymbol calls, a run of equal answers at a time.
    void NextSymbols(int count, unsigned char* out);

private:
    int m_frame;
    CFunctionPointList::const_iterator m_position;
    CFunctionPointList::const_iterator m_end;
    const CFunctionPoint* m_current = nullptr;
};

// A motion path: only points locked in time become current after the first.
class TL_FrameTypeCursor3D {
public:
    TL_FrameTypeCursor3D(C3DFunction* path, int firstFrame);
    int NextSymbol();
    void NextSymbols(int count, unsigned char* out);

private:
    void advance();

    int m_frame;
    C3DFunctionPointList::const_iterator m_position;
    C3DFunctionPointList::const_iterator m_end;
    const C3DFunctionPoint* m_current = nullptr;
};

// Every peg below a peg, read at the frames that line up with the peg's own
// frame 0, 1, 2, ...: 2 where any of their functions has a key, else 0.
class TL_FrameTypeChildPegCursor {
public:
    TL_FrameTypeChildPegCursor(AS_CompositionOrder* order, AS_PegLevelBase* peg);
    int NextSymbol();
    void NextSymbols(int count, unsigned char* out);
    int GetNumberOfCursors() const { return static_cast<int>(m_paths.size() + m_functions.size()); }

private:
    std::vector<TL_FrameTypeCursor3D> m_paths;
    std::vector<TL_FrameTypeCursor2D> m_functions;
};
