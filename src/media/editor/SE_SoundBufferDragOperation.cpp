/*
 * Turns mouse positions on the sound strip into pending values for one sound: seconds for the
 * played part, a frame for the stop marker, a copied envelope for its points. MouseDragged works
 * each pending value out afresh from a fixed base, the edit data or the envelope kept at the
 * press. The overridden getters show it, and the base getters read the edit data for whatever a
 * drag leaves alone.
 */
#include "media/editor/SE_SoundBufferDragOperation.h"

#include "media/editor/SE_SoundLevelDlgData.h"

#include <algorithm>
#include <cmath>

// ---- base ----

float SE_SoundBufferDragOperation::GetCurrentStopTime() const { return m_data->GetStopTime(m_index); }

float SE_SoundBufferDragOperation::GetCurrentStartTime() const { return m_data->GetStartTime(m_index); }

long SE_SoundBufferDragOperation::GetCurrentStopFrame() const { return m_data->GetStopFrame(m_index); }

bool SE_SoundBufferDragOperation::GetCurrentEnvelope(SE_EnvelopeDesc& envelope) const
{
    return m_data->GetEnvelope(m_index, envelope);
}

// ---- played part ----

SE_SoundBufferDragStartStopTime::SE_SoundBufferDragStartStopTime(SE_SoundLevelDlgData* data, int index,
                                                                 Drag_Type type, int pressX)
    : SE_SoundBufferDragOperation(data, index), m_type(type),
      m_grabTime(float(pressX) / data->GetPixelPerSecond()), m_start(data->GetStartTime(index)),
      m_stop(data->GetStopTime(index))
{
}

// At 100 pixels per second a press at x 200 stores a grab time of 2.0, so a move to x 250 gives an
// offset of 0.5 seconds.
void SE_SoundBufferDragStartStopTime::MouseDragged(UT_Point const& p)
{
    const float offset = float(p.x) / m_data->GetPixelPerSecond() - m_grabTime;
    // The first sideways move settles the edge for the rest of the drag; turning back later does
    // not switch to the other one.
    if (m_type == eEitherEdge && offset != 0.0f)
        m_type = offset < 0.0f ? eStart : eStop;
    // From the stored values each time: the drag never accumulates.
    m_start = m_data->GetStartTime(m_index);
    m_stop = m_data->GetStopTime(m_index);
    switch (m_type) {
    case eStop:
        m_stop = m_data->ClipStopTime(m_index, m_stop + offset);
        break;
    case eStart:
        m_start = m_data->ClipStartTime(m_index, m_start + offset);
        break;
    case eMove: {
        const float length = m_stop - m_start;
        SE_SoundData::SoundFormat format;
        m_data->GetSoundFormat(m_index, format);
        const float duration = float(format.m_duration);
        m_start += offset;
        m_stop += offset;
        // The length survives at both ends: in a 10 second sound, 2 to 5 moved by 7 becomes 7 to
        // 10, and moved by -3 becomes 0 to 3.
        if (m_start < 0.0f) {
            m_start = 0.0f;
            m_stop = length;
        } else if (m_stop > duration) {
            m_stop = duration;
            m_start = std::max(0.0f, duration - length);
        }
        break;
    }
    case eEitherEdge:
        break;
    }
}

void SE_SoundBufferDragStartStopTime::MouseUp() { m_data->SetStartTimeStopTime(m_index, m_start, m_stop); }

// ---- stop frame ----

SE_SoundBufferDragStopFrame::SE_SoundBufferDragStopFrame(SE_SoundLevelDlgData* data, int index)
    : SE_SoundBufferDragOperation(data, index), m_stop(data->GetStopFrame(index))
{
}

void SE_SoundBufferDragStopFrame::MouseDragged(UT_Point const& p)
{
    const float pps = m_data->GetPixelPerSecond();
    // Half a frame's width makes the truncation below pick the nearest frame. With 100 pixels per
    // second, 10 per frame, 10 frames per second, start time 0 and start frame 4, x 57 gives 10.2,
    // so frame 10; without it, 9.
    const float seconds = (float(p.x) + m_data->GetPixelPerFrame() * 0.5f) / pps - GetCurrentStartTime();
    const long stop = long(float(m_data->GetStartFrame(m_index)) + float(m_data->GetFrameRate()) * seconds);
    m_stop = m_data->ClipStopFrame(m_index, stop);
}

void SE_SoundBufferDragStopFrame::MouseUp() { m_data->SetStopFrame(m_index, m_stop); }

// ---- envelope point ----

SE_SoundBufferDragEnvelopePoint::SE_SoundBufferDragEnvelopePoint(SE_SoundLevelDlgData* data, int index,
                                                                 int pointIndex, bool firstChannel, int pressX,
                                                                 const UT_Rect& allPasses)
    : SE_SoundBufferDragOperation(data, index), m_firstChannel(firstChannel),
      m_grabTime(float(pressX) / data->GetPixelPerSecond() - data->GetStartTime(index)), m_point(pointIndex),
      m_allPasses(allPasses)
{
    data->GetEnvelope(index, m_atPress);
    // The new point's index is found by its exact press time. If none is added or found, m_point
    // stays -1 and the drag changes nothing.
    if (m_point == -1 && m_atPress.AddPoint(m_grabTime)) {
        const auto& points = m_atPress.GetPoints();
        for (size_t i = 0; i < points.size(); ++i)
            if (points[i].m_time == m_grabTime) {
                m_point = int(i);
                break;
            }
    }
    m_working = m_atPress;
}

void SE_SoundBufferDragEnvelopePoint::MouseDragged(UT_Point const& p)
{
    if (m_point == -1)
        return;
    // m_point is an index into m_atPress, so each move must start from that copy; removing from
    // m_working twice would hit another point.
    m_working = m_atPress;
    // Far outside the rectangle the point goes; back inside it comes back.
    if (p.y < m_allPasses.Top() - kRemoveDistance || p.y > m_allPasses.Bottom() + kRemoveDistance) {
        m_working.RemovePoint(static_cast<unsigned long>(m_point));
        return;
    }
    // Each channel has its own half, 8 pixels apart: a rectangle from 0 to 208 gives 0 to 100 and
    // 108 to 208. In the first, y 25 means level 0.75.
    const int centre = (m_allPasses.Top() + m_allPasses.Bottom()) / 2;
    const float top = float(m_firstChannel ? m_allPasses.Top() : centre + 4);
    const float bottom = float(m_firstChannel ? centre - 4 : m_allPasses.Bottom());
    const float level = bottom > top ? 1.0f - (float(p.y) - top) / (bottom - top) : 1.0f;
    m_working.MovePoint(static_cast<unsigned long>(m_point),
                        float(p.x) / m_data->GetPixelPerSecond() - m_data->GetStartTime(m_index), level,
                        m_firstChannel);
}

void SE_SoundBufferDragEnvelopePoint::MouseUp()
{
    if (m_point != -1)
        m_data->SetEnvelope(m_index, m_working);
}

bool SE_SoundBufferDragEnvelopePoint::GetCurrentEnvelope(SE_EnvelopeDesc& envelope) const
{
    envelope = m_working;
    return !m_working.GetPoints().empty();
}
