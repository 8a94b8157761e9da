/*
 * Keeps a track's frame range, colours and per-frame slots in step, so that a new length starts
 * with empty slots and boxes.
 */
#include "timeline/layers/TL_Track.h"

#include <algorithm>

// Read at each GetBackgroundColor call, so a new default applies at once to tracks without a
// colour of their own.
unsigned long TL_Track::ms_defaultBackgroundColor = 0xFFFFFF;

TL_Track::TL_Track(int startFrame, int numberOfFrames, unsigned long barColor, bool hasBackgroundColor,
                   unsigned long backgroundColor)
    : m_start(startFrame), m_count(numberOfFrames), m_exposureStart(startFrame), m_exposureCount(numberOfFrames),
      m_barColor(barColor), m_hasBackground(hasBackgroundColor), m_background(backgroundColor),
      m_symbols(static_cast<size_t>(std::max(numberOfFrames, 0)), nullptr),
      m_exposure(static_cast<size_t>(std::max(numberOfFrames, 0)), nullptr)
{
}

void TL_Track::SetStartFrame(int frame, bool alsoExposure)
{
    m_start = frame;
    if (alsoExposure)
        m_exposureStart = frame;
}

void TL_Track::SetNumberOfFrames(int count, bool alsoExposure)
{
    // The maximum keeps a negative count from turning into a huge size_t: -1 gives 0 slots.
    const size_t frames = static_cast<size_t>(std::max(count, 0));
    m_symbols.assign(frames, nullptr);
    m_exposure.assign(frames, nullptr);
    m_boxes.clear();
    m_count = count;
    if (alsoExposure)
        m_exposureCount = count;
}

void TL_Track::SetBackgroundColor(unsigned long colour)
{
    m_hasBackground = true;
    m_background = colour;
}

unsigned long TL_Track::GetBackgroundColor() const
{
    return m_hasBackground ? m_background : ms_defaultBackgroundColor;
}
