/*
 * Carries a drag from press to release without touching the edit data: each MouseDragged works out
 * provisional frames, GetStartAndStopFrame hands them out for drawing, and MouseUp writes the
 * result. The edge drags hold one frame limited by the edit data's own clip rules, while the
 * whole-clip drag lays out the full row anew. Clips the drag does not affect are read live, so the
 * clip list must keep its size and order while an operation exists.
 */
#include "media/editor/SE_SoundLevelDragOperation.h"

#include "media/editor/SE_SoundLevelDlgData.h"

#include <map>

// ---- start frame ----

SE_SoundLevelDragStartFrame::SE_SoundLevelDragStartFrame(SE_SoundLevelDlgData* data, int index, long frame)
    : SE_SoundLevelDragOperation(data, index), m_current(frame)
{
}

void SE_SoundLevelDragStartFrame::MouseDragged(long frame) { m_current = m_data->ClipStartFrame(m_index, frame); }

void SE_SoundLevelDragStartFrame::MouseUp() { m_data->SetStartFrame(m_index, m_current); }

void SE_SoundLevelDragStartFrame::GetStartAndStopFrame(long index, long& start, long& stop) const
{
    start = index == m_index ? m_current : m_data->GetStartFrame(int(index));
    stop = m_data->GetStopFrame(int(index));
}

// ---- stop frame ----

SE_SoundLevelDragStopFrame::SE_SoundLevelDragStopFrame(SE_SoundLevelDlgData* data, int index, long frame)
    : SE_SoundLevelDragOperation(data, index), m_current(frame)
{
}

void SE_SoundLevelDragStopFrame::MouseDragged(long frame) { m_current = m_data->ClipStopFrame(m_index, frame); }

void SE_SoundLevelDragStopFrame::MouseUp() { m_data->SetStopFrame(m_index, m_current); }

void SE_SoundLevelDragStopFrame::GetStartAndStopFrame(long index, long& start, long& stop) const
{
    start = m_data->GetStartFrame(int(index));
    stop = index == m_index ? m_current : m_data->GetStopFrame(int(index));
}

// ---- whole clip ----

SE_SoundLevelDragClip::SE_SoundLevelDragClip(SE_SoundLevelDlgData* data, int index, long frame)
    : SE_SoundLevelDragOperation(data, index), m_grab(frame - data->GetStartFrame(index))
{
    // Fills m_dragged and m_others at once, so that GetStartAndStopFrame has values before the
    // first pulse.
    Arrange(data->GetStartFrame(index));
}

void SE_SoundLevelDragClip::Arrange(long start)
{
    // Rebuilt from the edit data each time: the drag never accumulates.
    m_others.clear();
    for (int i = 0; i < m_data->GetNbOfBuffer(); ++i) {
        const long s = m_data->GetStartFrame(i);
        const long length = m_data->GetStopFrame(i) - s;
        if (i == m_index)
            m_dragged = {int32_t(s), int32_t(length)};
        else
            m_others.push_back({int32_t(s), int32_t(length)});
    }
    m_dragged.start = int32_t(start < 0 ? 0 : start);
    // Takes the others by reference and may shift them, which is why MouseUp compares every clip
    // and not just the dragged one.
    SpanLayout::ArrangeSpan(m_others, m_dragged);
}

void SE_SoundLevelDragClip::MouseDragged(long frame) { Arrange(frame - m_grab); }

void SE_SoundLevelDragClip::MouseUp()
{
    // Collected first and sent together: MoveSounds checks the final arrangement, whereas single
    // moves could collide halfway.
    std::map<int, long> moves;
    for (int i = 0; i < m_data->GetNbOfBuffer(); ++i) {
        long start = 0, stop = 0;
        GetStartAndStopFrame(i, start, stop);
        if (start != m_data->GetStartFrame(i))
            moves[i] = start;
    }
    // A clip brought back to its old place gives an empty map, so nothing is written.
    if (!moves.empty())
        m_data->MoveSounds(moves);
}

void SE_SoundLevelDragClip::GetStartAndStopFrame(long index, long& start, long& stop) const
{
    // m_others lacks the dragged clip, so later clips sit one place lower. With m_index 1, clip 0
    // is entry 0, clip 2 is entry 1 and clip 3 is entry 2.
    const SpanLayout::Span* span = &m_dragged;
    if (index > m_index)
        span = &m_others.at(size_t(index - 1));
    else if (index < m_index)
        span = &m_others.at(size_t(index));
    start = span->start;
    stop = span->end();
}
