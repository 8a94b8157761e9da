/*
 * Turns the sorted points of motion functions into one answer per frame, either singly through
 * NextSymbol or in bulk through NextSymbols. A cursor holds the point in force, an iterator to the
 * next one and the frame it will answer for, and both calls move this same state, so they can be
 * mixed but only run forwards. Bulk reading asks NextSymbol for one frame, then lets fillRun write
 * the equal answers up to the next point. The child-peg cursor runs a set of these cursors in step
 * and keeps only their keys.
 */
#include "timeline/layers/TL_FrameTypeCursors.h"

#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/project/AS_CompositionOrder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {
// Fills out from i with the answers of the frames before the next point
// becomes current, when nothing else can happen before it; returns the new i.
// frame is the cursor's frame (the frame out[i] answers for).
template <class Point>
int fillRun(int i, int count, unsigned char* out, int& frame, const Point* current, bool atEnd, double nextFrame,
            bool constant)
{
    if (current && current->GetFrame() == frame)
        return i; // a key lies on this frame
    long long limit = count - i;
    if (!atEnd) {
        // Rounding up keeps a point at a fractional frame out of the run: one at 5.5 is first
        // taken on frame 6. With frame = 4 and the next point at 10, the run covers the six frames
        // 4 to 9.
        const double next = std::ceil(nextFrame);
        if (next <= frame)
            return i; // a point is due now
        limit = std::min<long long>(limit, static_cast<long long>(next) - frame);
    }
    // Before the first key there is no current point, so the run is 0, as it is while a constant
    // key holds.
    const unsigned char value = current && !constant ? 1 : 0;
    std::memset(out + i, value, static_cast<size_t>(limit));
    // frame refers to the cursor's own counter; without this step the next NextSymbol would answer
    // for a frame already written.
    frame += static_cast<int>(limit);
    return i + static_cast<int>(limit);
}

const CFunctionPointList& noPoints()
{
    // Static because the cursor keeps iterators into the list after its constructor returns.
    static const CFunctionPointList empty;
    return empty;
}
const C3DFunctionPointList& noPathPoints()
{
    static const C3DFunctionPointList empty;
    return empty;
}
} // namespace

// ---- function cursor ----

TL_FrameTypeCursor2D::TL_FrameTypeCursor2D(CFunctionBase* function, int firstFrame) : m_frame(firstFrame)
{
    const CFunctionPointList& points = function ? static_cast<const CFunctionBase*>(function)->GetPointList()
                                                : noPoints();
    m_position = points.begin();
    m_end = points.end();
    // Leaves the last point at or before firstFrame current. Points at 1, 5 and 9 with firstFrame
    // 6 give 5 as current and 9 as next. The cursor holds iterators and a point pointer, so the
    // list must stay alive and unchanged while it is used.
    while (m_position != m_end && (*m_position)->GetFrame() <= firstFrame) {
        m_current = *m_position;
        ++m_position;
    }
}

// Interpolating keys at 2 and 5, read from frame 0, give 0 0 2 1 1 2 0. If the key at 2 is
// constant, frames 3 and 4 give 0 instead.
int TL_FrameTypeCursor2D::NextSymbol()
{
    if (!m_current && m_position == m_end)
        return 0;
    if (m_position != m_end && (*m_position)->GetFrame() <= m_frame) {
        m_current = *m_position;
        ++m_position;
    }
    int result = 0;
    if (m_current) {
        if (m_current->GetFrame() == m_frame) {
            result = 2;
            if (m_position == m_end)
                m_current = nullptr; // nothing follows the last key
        } else {
            result = m_current->IsConstantKeyFrame() ? 0 : 1;
        }
    }
    ++m_frame;
    return result;
}

void TL_FrameTypeCursor2D::NextSymbols(int count, unsigned char* out)
{
    int i = 0;
    while (i < count) {
        if (!m_current && m_position == m_end) {
            std::memset(out + i, 0, static_cast<size_t>(count - i));
            return;
        }
        out[i] = static_cast<unsigned char>(NextSymbol());
        ++i;
        // An exhausted cursor is left to the memset at the top of the loop. The end test inside
        // the call keeps the end iterator from being dereferenced.
        if (i < count && !(!m_current && m_position == m_end))
            i = fillRun(i, count, out, m_frame, m_current, m_position == m_end,
                        m_position == m_end ? 0.0 : (*m_position)->GetFrame(),
                        m_current && m_current->IsConstantKeyFrame());
    }
}

// ---- path cursor ----

TL_FrameTypeCursor3D::TL_FrameTypeCursor3D(C3DFunction* path, int firstFrame) : m_frame(firstFrame)
{
    const C3DFunctionPointList& points = path ? static_cast<const C3DFunction*>(path)->GetPointList()
                                              : noPathPoints();
    m_position = points.begin();
    m_end = points.end();
    while (m_position != m_end && (*m_position)->GetFrame() <= firstFrame) {
        m_current = *m_position;
        advance();
    }
}

// Must not be called at the end of the list, since it steps before it tests. With locked points at
// 1 and 8 and an unlocked one at 4, frames 2 to 7 form one in-between run.
void TL_FrameTypeCursor3D::advance()
{
    ++m_position;
    // Points that are not locked in time only shape the path.
    while (m_position != m_end && !(*m_position)->GetLockedInTime())
        ++m_position;
}

int TL_FrameTypeCursor3D::NextSymbol()
{
    if (!m_current && m_position == m_end)
        return 0;
    if (m_position != m_end && (*m_position)->GetFrame() <= m_frame) {
        m_current = *m_position;
        advance();
    }
    int result = 0;
    if (m_current) {
        if (m_current->GetFrame() == m_frame) {
            result = 2;
            if (m_position == m_end)
                m_current = nullptr;
        } else {
            result = m_current->IsConstant() ? 0 : 1;
        }
    }
    ++m_frame;
    return result;
}

void TL_FrameTypeCursor3D::NextSymbols(int count, unsigned char* out)
{
    int i = 0;
    while (i < count) {
        if (!m_current && m_position == m_end) {
            std::memset(out + i, 0, static_cast<size_t>(count - i));
            return;
        }
        out[i] = static_cast<unsigned char>(NextSymbol());
        ++i;
        if (i < count && !(!m_current && m_position == m_end))
            i = fillRun(i, count, out, m_frame, m_current, m_position == m_end,
                        m_position == m_end ? 0.0 : (*m_position)->GetFrame(), m_current && m_current->IsConstant());
    }
}

// ---- child-peg cursor ----

TL_FrameTypeChildPegCursor::TL_FrameTypeChildPegCursor(AS_CompositionOrder* order, AS_PegLevelBase* peg)
{
    if (!order || !peg)
        return;
    const int index = order->GetIdxFromLevelId(peg->GetLevelId());
    if (index < 0)
        return;
    const int pegStart = peg->GetStartFrame();
    AS_CompositionOrder::AllChildScanner scanner(*order, index);
    for (int child = order->GetNextChild(scanner); !scanner.IsScanComplete() && child >= 0;
         child = order->GetNextChild(scanner)) {
        auto* childPeg = dynamic_cast<AS_PegLevelBase*>(order->GetLevelPtr(static_cast<unsigned>(child)));
        if (!childPeg)
            continue;
        // Converts the peg's frame 0 to the child's own count: with the peg starting at 5 and the
        // child at 3, the child is read from its frame 2.
        const int offset = pegStart - childPeg->GetStartFrame();
        m_paths.emplace_back(childPeg->GetPegMotionPath(), offset);
        m_functions.emplace_back(childPeg->GetPegRotationAngle(), offset);
        m_functions.emplace_back(childPeg->GetPegSkewingAngle(), offset);
        m_functions.emplace_back(childPeg->GetPegScaleEW(), offset);
        m_functions.emplace_back(childPeg->GetPegScaleNS(), offset);
    }
}

int TL_FrameTypeChildPegCursor::NextSymbol()
{
    bool key = false;
    // The call stands left of the || so that it runs even when a key has been found; the other way
    // round, short-circuiting would leave the remaining cursors a frame behind.
    for (TL_FrameTypeCursor3D& cursor : m_paths)
        key = cursor.NextSymbol() == 2 || key;
    for (TL_FrameTypeCursor2D& cursor : m_functions)
        key = cursor.NextSymbol() == 2 || key;
    return key ? 2 : 0;
}

void TL_FrameTypeChildPegCursor::NextSymbols(int count, unsigned char* out)
{
    std::memset(out, 0, static_cast<size_t>(std::max(count, 0)));
    // One buffer serves all cursors because each overwrites all count entries. Clamping keeps a
    // negative count from becoming a huge size.
    std::vector<unsigned char> one(static_cast<size_t>(std::max(count, 0)));
    auto merge = [&] {
        // Only keys are taken over, so a child's in-between answer of 1 leaves the result at 0.
        for (int i = 0; i < count; ++i)
            out[i] = one[static_cast<size_t>(i)] == 2 ? 2 : out[i];
    };
    for (TL_FrameTypeCursor3D& cursor : m_paths) {
        cursor.NextSymbols(count, one.data());
        merge();
    }
    for (TL_FrameTypeCursor2D& cursor : m_functions) {
        cursor.NextSymbols(count, one.data());
        merge();
    }
}
