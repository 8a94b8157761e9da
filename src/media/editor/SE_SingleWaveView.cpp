/*
 * Shows the selected clip's sound as a scrollable strip and turns mouse input into pointer moves,
 * scrubbing or edits of the clip. SetDisplayData hands new data to the wave view; UpdateDisplay
 * then fits the ruler's range and the image width to it. A press on the wave picks one drag
 * operation, and while it lives the wave view reads times and envelope from it instead of the edit
 * data. Both kinds of drag advance on pulses that poll the cursor, and end on release. Hit tests
 * and drawing repeat the same pixel arithmetic, so they must change together.
 */
#include "media/editor/SE_SingleWaveView.h"

#include "core/platform/PL_DeviceContext.h"
#include "document/sound/MMX_SoundTrack.h"
#include "media/editor/SE_Ruler.h"
#include "media/editor/SE_SoundLevelDlgData.h"
#include "media/editor/SE_SoundLevelView.h"
#include "media/sound/MMX_SoundBufferDataIterator.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr unsigned long Rgb(int r, int g, int b)
{
    // Red sits in the lowest byte and blue in the third: Rgb(0, 0, 255) gives 0xFF0000.
    return static_cast<unsigned long>(r) | (static_cast<unsigned long>(g) << 8) |
           (static_cast<unsigned long>(b) << 16);
}

constexpr unsigned long kEnvelopeBlue = Rgb(0, 0, 255);

// A white square handle of +-4 pixels framed in the pen's colour.
void Handle(PL_DeviceContext& ctx, int x, int y)
{
    const UT_Rect box(x - 4, y - 4, x + 4, y + 4);
    ctx.ChangeBrush(Rgb(255, 255, 255));
    // The frame goes on after the fill, which would otherwise paint over it.
    ctx.FillRect(box);
    ctx.FrameRect(box);
}

void Line(PL_DeviceContext& ctx, int x0, int y0, int x1, int y1)
{
    ctx.MoveTo(UT_Point(x0, y0));
    ctx.LineTo(UT_Point(x1, y1));
}

} // namespace

// ---- SE_SingleWaveView ----

SE_SingleWaveView::SE_SingleWaveView(int stripHeight) : m_stripHeight(stripHeight)
{
    m_id = kSingleWaveId;
}

SE_SingleWaveView::~SE_SingleWaveView()
{
    // Playback is ended through the player's own stop call while the player still exists, not just
    // by destroying it.
    StopScrubbing();
    m_data = nullptr;
}

void SE_SingleWaveView::OnCreateInit()
{
    m_ruler = new SE_Ruler(nullptr);
    m_ruler->SetSuperView(this);
    m_ruler->CreateInit();
    FitRuler();
    m_wave = new SE_WaveViewWithSel();
    m_wave->SetSuperView(this);
    m_wave->CreateInit();
    // The wave view starts below the ruler; its height is what remains of the strip once the
    // ruler's height is taken off.
    m_wave->MoveViewBy(0, SE_SoundLevelView::kRulerGap);
    m_wave->SetDisplayData(nullptr);
    m_wave->ResizeViewTo(m_wave->GetWidth(), m_stripHeight - SE_Ruler::kHeight);
    SetScrollUnit(UT_Point(20, 0));
}

void SE_SingleWaveView::SetDisplayData(SE_SoundLevelDlgData* data)
{
    m_data = data;
    m_pointerTime = -1;
    // The refresh comes before the test for a wave view, so data set before OnCreateInit is kept
    // but not passed on.
    Refresh(true);
    if (!m_wave)
        return;
    // The wave view needs the new data before it is resized, because its width is computed from
    // the selection. The scroll position then returns to the origin, as the old one belonged to
    // another clip.
    m_wave->SetDisplayData(data);
    m_wave->UpdateDisplaySize(m_stripHeight - SE_Ruler::kHeight);
    ScrollImageTo(0, 0);
}

void SE_SingleWaveView::UpdateDisplay()
{
    if (m_data && m_ruler && m_wave) {
        const float pps = m_data->GetPixelPerSecond();
        // The ruler's range ends 100 past the last stop frame.
        m_ruler->SetRulerData(0, float(m_data->GetLastStopFrame() + 100), pps / 1000.0f, 0.001f, 3);
        // The half second of margin matches the one in the wave view's UpdateDisplaySize. At 100
        // pixels per second a sound spanning 3.5 seconds gives an image 400 pixels wide.
        ResizeImageTo(int((m_wave->GetNbOfSecondWidth() + 0.5f) * pps), m_imageHeight);
    }
    if (m_wave)
        m_wave->UpdateDisplaySize(m_stripHeight - SE_Ruler::kHeight);
}

void SE_SingleWaveView::ResizeImageBy(int dw, int dh)
{
    SE_View::ResizeImageBy(dw, dh);
    // The ruler takes the same change in width as the image. If a shrinking image leaves it
    // narrower than the view, FitRuler widens it again.
    if (m_ruler)
        m_ruler->ResizeViewBy(dw, 0);
    FitRuler();
}

void SE_SingleWaveView::ResizeViewBy(int dw, int dh)
{
    SE_View::ResizeViewBy(dw, dh);
    FitRuler();
}

void SE_SingleWaveView::FitRuler()
{
    // Before any clip the image is empty: the ruler still spans the strip,
    // so that its label 0 shows.
    if (m_ruler && m_ruler->GetWidth() < m_width)
        m_ruler->ResizeViewTo(m_width, SE_Ruler::kHeight);
}

int SE_SingleWaveView::PointerX(float time) const
{
    // Truncates to a whole pixel: 2.5 seconds at 40 pixels per second is 100. Without data the
    // result is 0.
    return int(time * (m_data ? m_data->GetPixelPerSecond() : 0.0f));
}

void SE_SingleWaveView::SetPlaybackPointer(float time, int scrollType)
{
    const int selection = m_data ? m_data->GetSelection() : -1;
    // The exact value -1 is the hidden state, not a time. A missing selection hides the pointer
    // too, and the full refresh removes its old image.
    if (time == -1 || selection < 0) {
        m_pointerTime = -1;
        Refresh(true);
        return;
    }
    const float start = m_data->GetStartTime(selection);
    const float stop = m_data->GetStopTime(selection);
    // The pointer may run through the loop passes laid end to end: start 1, stop 3 and two passes
    // give a last time of 5, so a request for 7 is cut to 5.
    const float last = start + float(m_data->GetLooping(selection)) * (stop - start);
    // The inner max keeps the upper bound from falling below the lower one, for which std::clamp
    // is undefined.
    time = std::clamp(time, start, std::max(start, last));
    // A hidden pointer has no place to keep: mode 0 then leaves the view alone.
    const int oldX = m_pointerTime == -1 ? PointerX(time) : PointerX(m_pointerTime);
    // The result decides the kind of refresh: after a scroll the whole picture has moved and is
    // redrawn, otherwise the pointer alone is updated.
    const bool scrolled = SE_ScrollForPointer(*this, oldX, PointerX(time), scrollType);
    if (time != m_pointerTime)
        m_pointerTime = time;
    Refresh(scrolled);
}

// ---- scrubbing ----

void SE_SingleWaveView::StartScrubbing(float time)
{
    // The time here counts from the start of the played part, unlike DoScrub, which takes a time
    // on the ruler and subtracts the start itself.
    if (!m_data || !m_data->ScrubbingEnabled())
        return;
    StopScrubbing();
    const int selection = m_data->GetSelection();
    if (selection < 0)
        return;
    try {
        auto* clip = new MMX_SoundBufferDataIterator(m_data->GetSoundBuffer(selection), -1);
        m_player.reset(MMX_SoundPlayer::CreateSoundPlayer(clip));
    } catch (...) {
        // A sound that cannot be decoded: the pointer moves without sound.
        m_player.reset();
    }
    // With no player the drag still works: DoScrub skips the sound and moves the pointer, while
    // IsScrubbing stays false.
    if (m_player)
        m_player->StartScrubbing(time, kScrubSeconds);
}

void SE_SingleWaveView::DoScrub(float time)
{
    // The player gets the time relative to the selection's start; the pointer below gets the ruler
    // time unchanged.
    if (m_player && m_data && m_data->GetSelection() >= 0)
        m_player->DoScrubbing(time - m_data->GetStartTime(m_data->GetSelection()));
    SetPlaybackPointer(time, ePointerToNearEdge);
}

void SE_SingleWaveView::StopScrubbing()
{
    // Having no player is normal here, so callers may stop more than once or without having
    // started.
    if (!m_player)
        return;
    m_player->StopScrubbing();
    m_player.reset();
}

// ---- input ----

void SE_SingleWaveView::MouseDown(int x, int y)
{
    if (!m_data || m_data->GetSelection() < 0)
        return;
    // Adding the scroll offset turns the position in the visible area into one in the image, where
    // the subviews are placed.
    const UT_Point p(x + m_imagePosition.x, y + m_imagePosition.y);
    if (m_ruler && FindEnabledView(p) == m_ruler) {
        const int rx = p.x - m_ruler->GetViewPosition().x;
        // The limit is exclusive: with the pointer at 100, a press at 111 grabs it and one at 112
        // moves it there instead. A hidden pointer can't be grabbed.
        if (m_pointerTime != -1 && std::abs(rx - PointerX(m_pointerTime)) < kPointerGrab) {
            m_pointerDrag = true;
            StartScrubbing(m_pointerTime - m_data->GetStartTime(m_data->GetSelection()));
            // From here the drag is driven by OnPulse, which reads the cursor itself, so it goes
            // on even when the mouse rests.
            StartPulse();
        } else {
            SetPlaybackPointer(m_ruler->CalcValue(float(rx)), ePointerToNearEdge);
        }
        // This branch returns without the base handler, so the view records itself as the last one
        // clicked.
        sLastViewClicked = this;
        return;
    }
    SE_View::MouseDown(x, y);
}

void SE_SingleWaveView::OnPulse()
{
    if (m_pointerDrag) {
        UT_Point cursor;
        // Without a cursor position this pulse is skipped, but the drag stays alive for the next
        // one.
        if (!GetCursorPosition(cursor) || !m_ruler)
            return;
        const UT_Point p = CWnd2ViewPoint(cursor);
        DoScrub(m_ruler->CalcValue(float(p.x - m_ruler->GetViewPosition().x)));
        return;
    }
    // A pulse with neither a pointer drag nor a wave drag running has no work left, so it ends
    // itself and any leftover sound.
    if (!InDrag()) {
        StopPulse();
        StopScrubbing();
    }
}

void SE_SingleWaveView::OnMouseUp(int, int)
{
    // The flag is cleared first, so that a pulse arriving later can't begin to scrub again.
    m_pointerDrag = false;
    StopPulse();
    StopScrubbing();
}

void SE_SingleWaveView::Draw(PL_DeviceContext& ctx, bool updateOnly)
{
    // An overlay update skips the tree and draws only the pointer. On a full draw the pointer
    // comes after the subviews, so it lies on top of them.
    if (!updateOnly)
        SE_View::Draw(ctx, false);
    if (m_visible != 1 || !m_data || m_pointerTime == -1)
        return;
    FocusDraw(ctx);
    m_pointerDisplay.DrawPointer(ctx, 1, m_height - 1, PointerX(m_pointerTime), updateOnly);
}

// ---- SE_WaveViewWithSel ----

SE_WaveViewWithSel::SE_WaveViewWithSel()
{
    m_id = 0;
}

bool SE_WaveViewWithSel::HasSelection() const
{
    // The selection getters below don't repeat this test: with no drag running they use the data
    // at once, so callers must check here first.
    return m_data && m_data->GetSelection() >= 0 && m_data->GetSelection() < m_data->GetNbOfBuffer();
}

// A running drag shows its own values; the edit data keeps those of the press.
float SE_WaveViewWithSel::GetSelectionStartTime() const
{
    return m_drag ? m_drag->GetCurrentStartTime() : m_data->GetStartTime(m_data->GetSelection());
}

float SE_WaveViewWithSel::GetSelectionStopTime() const
{
    return m_drag ? m_drag->GetCurrentStopTime() : m_data->GetStopTime(m_data->GetSelection());
}

long SE_WaveViewWithSel::GetSelectionStopFrame() const
{
    return m_drag ? m_drag->GetCurrentStopFrame() : m_data->GetStopFrame(m_data->GetSelection());
}

bool SE_WaveViewWithSel::GetSelectionEnvelope(SE_EnvelopeDesc& envelope) const
{
    return m_drag ? m_drag->GetCurrentEnvelope(envelope) : m_data->GetEnvelope(m_data->GetSelection(), envelope);
}

// ---- drags ----

bool SE_SingleWaveView::InDrag() const { return m_wave && m_wave->InDrag(); }

int SE_WaveViewWithSel::UpperY(const UT_Rect& r, float level) const
{
    // For a rectangle from 8 to 121 the centre is 64 and the band 52, so level 1 lies at 8, the
    // top edge, and level 0 at 60. DrawEnvelope repeats this formula; if the two differ, handles
    // can't be grabbed where they are seen.
    const int centre = (r.Top() + r.Bottom()) / 2;
    const int band = (r.Bottom() - r.Top() - 8) / 2;
    return int(float(centre - 4) - float(band) * level);
}

int SE_WaveViewWithSel::LowerY(const UT_Rect& r, float level) const
{
    const int band = (r.Bottom() - r.Top() - 8) / 2;
    // For the same rectangle level 1 lies at 69 and level 0 at 121, the bottom edge.
    return int(float(r.Bottom()) - float(band) * level);
}

int SE_WaveViewWithSel::StopFrameX(const UT_Rect& r, float pps) const
{
    const int i = m_data->GetSelection();
    // The frame distance is divided as float to keep fractions of a second. With start frame 10,
    // stop frame 60, 25 frames and 40 pixels per second the marker is 80 pixels right of the left
    // edge. DrawStopFrame uses the same sum.
    return r.Left() + int(float(GetSelectionStopFrame() - m_data->GetStartFrame(i)) / float(m_data->GetFrameRate()) * pps);
}

bool SE_WaveViewWithSel::DoLineHitDetection(int x, int y, const UT_Point& p1, const UT_Point& p2)
{
    // The strict test also turns away a line whose ends share one x, which keeps the division
    // below from dividing by zero.
    if (!(p1.x < x && x < p2.x))
        return false;
    // The distance is measured vertically, not at right angles to the line. From (0, 60) to (100,
    // 10) the line is at 35 for x = 50, so y = 42 hits and y = 43 misses.
    const int lineY = int(float(p1.y) + float(x - p1.x) * (float(p2.y - p1.y) / float(p2.x - p1.x)));
    return std::abs(y - lineY) < kNear;
}

std::unique_ptr<SE_SoundBufferDragOperation> SE_WaveViewWithSel::ChooseDrag(int x, int y)
{
    using StartStop = SE_SoundBufferDragStartStopTime;
    // The order of the tests is their priority, as the first match wins: handles come before the
    // edges and lines they sit on, and moving the whole part comes last because its area contains
    // most of the others.
    const int i = m_data->GetSelection();
    const float pps = m_data->GetPixelPerSecond();
    UT_Rect onePass, all;
    CalcSelRect(onePass, all, pps);
    auto nearX = [&](int at) { return std::abs(x - at) < kNear; };
    auto nearXY = [&](int ax, int ay) { return nearX(ax) && std::abs(y - ay) < kNear; };

    // 1. The stop-frame marker.
    if (nearX(StopFrameX(all, pps)))
        return std::make_unique<SE_SoundBufferDragStopFrame>(m_data, i);

    // 2. The envelope's handles.
    SE_EnvelopeDesc envelope;
    const bool hasEnvelope = GetSelectionEnvelope(envelope) && !envelope.GetPoints().empty();
    const auto& points = envelope.GetPoints();
    // Envelope times count from the start of the played part, so they are offset from its left
    // edge and may reach into the later passes.
    auto pointX = [&](const SE_EnvelopeDesc::TimeAndLevels& p) { return int(float(all.Left()) + pps * p.m_time); };
    if (hasEnvelope) {
        for (size_t k = 0; k < points.size(); ++k) {
            const int px = pointX(points[k]);
            // The index names the existing point to drag; the flag is true for the upper channel's
            // level and false for the lower one's.
            if (nearXY(px, UpperY(all, points[k].m_level1)))
                return std::make_unique<SE_SoundBufferDragEnvelopePoint>(m_data, i, int(k), true, x, all);
            if (nearXY(px, LowerY(all, points[k].m_level2)))
                return std::make_unique<SE_SoundBufferDragEnvelopePoint>(m_data, i, int(k), false, x, all);
        }
    } else {
        // Without points, one handle per channel stands at level 1 on the left edge. Index -1 says
        // that no existing point was hit.
        if (nearXY(all.Left(), LowerY(all, 1.0f)))
            return std::make_unique<SE_SoundBufferDragEnvelopePoint>(m_data, i, -1, false, x, all);
        if (nearXY(all.Left(), UpperY(all, 1.0f)))
            return std::make_unique<SE_SoundBufferDragEnvelopePoint>(m_data, i, -1, true, x, all);
    }

    // 3. The played part's edges.
    const bool right = nearX(onePass.Right());
    // A short part can have both edges within reach: with edges at 100 and 106, a press at 103 is
    // near both and is passed on as eEitherEdge.
    if (nearX(onePass.Left()))
        return std::make_unique<StartStop>(m_data, i, right ? StartStop::eEitherEdge : StartStop::eStart, x);
    if (right)
        return std::make_unique<StartStop>(m_data, i, StartStop::eStop, x);

    // 4. The envelope's lines: a new point.
    auto line = [&](const UT_Point& a, const UT_Point& b) { return DoLineHitDetection(x, y, a, b); };
    if (!hasEnvelope) {
        for (const bool first : {true, false}) {
            const int ly = first ? UpperY(all, 1.0f) : LowerY(all, 1.0f);
            if (line(UT_Point(all.Left(), ly), UT_Point(all.Right(), ly)))
                return std::make_unique<SE_SoundBufferDragEnvelopePoint>(m_data, i, -1, first, x, all);
        }
    } else {
        for (size_t k = 0; k < points.size(); ++k) {
            const auto& p = points[k];
            const auto& before = k == 0 ? points[0] : points[k - 1];
            // Before the first point the line runs flat from the left edge at that point's level.
            // If the point lies on the edge itself, this piece has no width and can't be hit.
            const int bx = k == 0 ? all.Left() : pointX(before);
            if (line(UT_Point(bx, UpperY(all, before.m_level1)), UT_Point(pointX(p), UpperY(all, p.m_level1))))
                return std::make_unique<SE_SoundBufferDragEnvelopePoint>(m_data, i, -1, true, x, all);
            if (line(UT_Point(bx, LowerY(all, before.m_level2)), UT_Point(pointX(p), LowerY(all, p.m_level2))))
                return std::make_unique<SE_SoundBufferDragEnvelopePoint>(m_data, i, -1, false, x, all);
        }
        const auto& last = points.back();
        // After the last point its level holds to the end of all passes.
        if (line(UT_Point(pointX(last), UpperY(all, last.m_level1)), UT_Point(all.Right(), UpperY(all, last.m_level1))))
            return std::make_unique<SE_SoundBufferDragEnvelopePoint>(m_data, i, -1, true, x, all);
        if (line(UT_Point(pointX(last), LowerY(all, last.m_level2)), UT_Point(all.Right(), LowerY(all, last.m_level2))))
            return std::make_unique<SE_SoundBufferDragEnvelopePoint>(m_data, i, -1, false, x, all);
    }

    // 5. Inside the played part: move it.
    if (x >= onePass.Left() && x < onePass.Right() && y >= onePass.Top() && y < onePass.Bottom())
        return std::make_unique<StartStop>(m_data, i, StartStop::eMove, x);
    // Null means that the press met none of the tests, and the caller then starts no drag.
    return nullptr;
}

void SE_WaveViewWithSel::OnMouseDown(int x, int y)
{
    // A second press during a drag is ignored, so the running operation isn't replaced halfway.
    if (!HasSelection() || m_drag)
        return;
    m_drag = ChooseDrag(x, y);
    if (m_drag)
        StartPulse();
}

void SE_WaveViewWithSel::OnPulse()
{
    if (!m_drag) {
        StopPulse();
        return;
    }
    UT_Point cursor;
    if (!GetCursorPosition(cursor))
        return;
    const UT_Point p = CWnd2ViewPoint(cursor);
    // The drag takes the new position first, because the width and the redraw below use the values
    // it then reports.
    m_drag->MouseDragged(p);
    UpdateDisplaySize(m_height);
    Refresh(true);
    if (m_super) {
        const UT_Point inParent = m_super->CWnd2ViewPoint(cursor);
        // The converted point is in the parent's image, so its scroll offset is taken off to get
        // the place within the visible part. A scroll calls for one more redraw.
        if (m_super->AutoScrollImage(UT_Point(inParent.x - m_super->GetImagePosition().x,
                                              inParent.y - m_super->GetImagePosition().y)))
            Refresh(true);
    }
}

void SE_WaveViewWithSel::OnMouseUp(int, int)
{
    StopPulse();
    if (!m_drag)
        return;
    // Taken out first: the strips redraw from the edit data on its notice.
    std::unique_ptr<SE_SoundBufferDragOperation> drag = std::move(m_drag);
    drag->MouseUp();
    // From here the getters read the edit data again, so the final width and picture come from
    // there and not from the drag.
    drag.reset();
    UpdateDisplaySize(m_height);
    Refresh(true);
}

bool SE_WaveViewWithSel::OnAdjustCursor(int x, int y)
{
    if (!HasSelection() || m_drag)
        return false;
    const float pps = m_data->GetPixelPerSecond();
    UT_Rect onePass, all;
    CalcSelRect(onePass, all, pps);
    auto nearX = [&](int at) { return std::abs(x - at) < kNear; };
    auto nearXY = [&](int ax, int ay) { return nearX(ax) && std::abs(y - ay) < kNear; };
    SE_EnvelopeDesc envelope;
    const bool hasEnvelope = GetSelectionEnvelope(envelope) && !envelope.GetPoints().empty();
    // Over an envelope handle the cursor is left alone, even where the handle lies on an edge.
    if (hasEnvelope)
        for (const auto& p : envelope.GetPoints()) {
            const int px = int(float(all.Left()) + pps * p.m_time);
            if (nearXY(px, UpperY(all, p.m_level1)) || nearXY(px, LowerY(all, p.m_level2)))
                return false;
        }
    bool resize = false;
    // The two default handles exist only without an envelope, so only then do they suppress the
    // resize cursor at the left edge; real handles were ruled out above.
    if (nearX(onePass.Left()))
        resize = hasEnvelope || !(nearXY(all.Left(), UpperY(all, 1.0f)) || nearXY(all.Left(), LowerY(all, 1.0f)));
    else
        resize = nearX(onePass.Right()) || nearX(StopFrameX(all, pps));
    if (resize)
        ChangeCursor(7); // horizontal resize
    return resize;
}

float SE_WaveViewWithSel::GetNbOfSecondWidth() const
{
    if (!HasSelection())
        return 0;
    const int i = m_data->GetSelection();
    SE_SoundData::SoundFormat format;
    m_data->GetSoundFormat(i, format);
    const float played = GetSelectionStopTime() - GetSelectionStartTime();
    const float loops = float(m_data->GetLooping(i));
    // The played part counts once per pass and the rest of the sound once. For 4.02 seconds of
    // sound with 1.5 played three times this is 4.5 + 2.52 = 7.02, rounded up to 7.1.
    return std::ceil(10.0f * (loops * played + (float(format.m_duration) - played))) / 10.0f;
}

void SE_WaveViewWithSel::CalcSelRect(UT_Rect& onePass, UT_Rect& allPasses, float pps) const
{
    if (!HasSelection()) {
        onePass = allPasses = UT_Rect();
        return;
    }
    const float start = GetSelectionStartTime();
    const float stop = GetSelectionStopTime();
    const float loops = float(m_data->GetLooping(m_data->GetSelection()));
    const int left = int(start * pps);
    onePass = UT_Rect(left, 8, int(stop * pps + 1), m_height - 7);
    // Both rectangles share the left edge and differ only on the right. Start 1, stop 3, two
    // passes and 40 pixels per second give 40 to 121 for one pass and 40 to 201 for all.
    allPasses = UT_Rect(left, 8, int(1 + (loops * (stop - start) + start) * pps), m_height - 7);
}

void SE_WaveViewWithSel::UpdateDisplaySize(int height)
{
    if (!HasSelection())
        return;
    const int parentWidth = m_super ? m_super->GetWidth() : 0;
    // The view is never narrower than its parent, so a short sound still fills the strip.
    const int width = std::max(parentWidth, int(m_data->GetPixelPerSecond() * (GetNbOfSecondWidth() + 0.5f)));
    ResizeViewTo(width, height);
}

void SE_WaveViewWithSel::OnDraw(PL_DeviceContext& ctx)
{
    if (!HasSelection())
        return;
    const float pps = m_data->GetPixelPerSecond();
    UT_Rect onePass, allPasses;
    CalcSelRect(onePass, allPasses, pps);
    ctx.ChangeBrush(m_data->GetVorlZaskSoundColor());
    // Later steps paint over earlier ones: fill, wave, envelope, then the frame markers.
    ctx.FillRect(onePass);
    DrawWave(ctx, pps, onePass);
    DrawEnvelope(ctx, allPasses, pps);
    // Set before both markers, since they measure their text to size the label boxes.
    ctx.ChangeFont(SE_Ruler::LabelFont());
    DrawStartFrame(ctx, allPasses.Left());
    DrawStopFrame(ctx, allPasses.Left(), pps);
}

void SE_WaveViewWithSel::DrawWave(PL_DeviceContext& ctx, float pps, const UT_Rect& band)
{
    UT_Rect area;
    if (!ctx.GetClipRect(area))
        return;
    const int i = m_data->GetSelection();
    SE_SoundData::SoundFormat format;
    m_data->GetSoundFormat(i, format);
    const float duration = float(format.m_duration);
    const float start = GetSelectionStartTime();
    const float stop = GetSelectionStopTime();
    const long loops = m_data->GetLooping(i);

    // One piece of sound [from, to] drawn from x; cut to what the widget
    // shows, a piece starting left of it starts at its left edge.
    auto piece = [&](float x, float from, float to, unsigned long colour) {
        const float xEnd = x + (to - from) * pps;
        const float left = std::max({x, float(area.Left()), 0.0f});
        const float right = std::min({xEnd, float(area.Right()), float(m_width)});
        if (!(left < right))
            return;
        // The time skipped with the hidden pixels is added to the start. A piece at x = 200 from
        // second 1, with the visible area starting at 300 and 100 pixels per second, is drawn from
        // second 2.
        m_data->DrawWave(i, ctx, pps, UT_Point(int(left), band.Top()),
                         UT_Size(int(right) - int(left), band.Height()), from + (left - x) / pps, to, colour, true);
    };
    if (loops < 2) {
        piece(0, 0, duration, 0);
        return;
    }
    // The first piece covers the lead-in and the first pass. With start 1, stop 3, three passes
    // and 40 pixels per second it ends at 120, the repeats begin at 120 and 200, and the tail at
    // 280.
    piece(0, 0, stop, 0);
    const float pass = (stop - start) * pps;
    for (long n = 1; n < loops; ++n)
        piece(stop * pps + float(n - 1) * pass, start, stop, Rgb(150, 150, 150));
    // The tail is the sound after the stop time, pushed right by the extra passes. It is left out
    // when the part is played to the end.
    if (duration > stop)
        piece(stop * pps + float(loops - 1) * pass, stop, duration, 0);
}

void SE_WaveViewWithSel::DrawEnvelope(PL_DeviceContext& ctx, const UT_Rect& r, float pps)
{
    ctx.ChangePen(kEnvelopeBlue, 1);
    const int top = r.Top();
    const int bottom = r.Bottom();
    const int centre = (top + bottom) / 2;
    // Must stay equal to UpperY and LowerY, which find the handles drawn here.
    const int band = (bottom - top - 8) / 2;
    auto y1 = [&](float level) { return int(float(centre - 4) - float(band) * level); };
    auto y2 = [&](float level) { return int(float(bottom) - float(band) * level); };

    SE_EnvelopeDesc envelope;
    if (!GetSelectionEnvelope(envelope) || envelope.GetPoints().empty()) {
        Line(ctx, r.Left(), y2(1), r.Right(), y2(1));
        Handle(ctx, r.Left(), y1(1));
        Handle(ctx, r.Left(), y2(1));
        return;
    }
    const auto& points = envelope.GetPoints();
    for (const bool first : {true, false}) {
        auto y = [&](const SE_EnvelopeDesc::TimeAndLevels& p) { return first ? y1(p.m_level1) : y2(p.m_level2); };
        // Each channel's line starts on the left edge at the first point's level, giving the flat
        // lead-in that ChooseDrag tests for.
        ctx.MoveTo(UT_Point(r.Left(), y(points.front())));
        int lastX = r.Left();
        for (const auto& p : points) {
            lastX = int(float(r.Left()) + pps * p.m_time);
            ctx.LineTo(UT_Point(lastX, y(p)));
        }
        // The last level is held to the right edge, unless the last point already reaches it.
        if (lastX < r.Right())
            ctx.LineTo(UT_Point(r.Right(), y(points.back())));
    }
    // The handles follow both lines, so their white fill covers the lines running through them.
    for (const auto& p : points) {
        const int x = int(float(r.Left()) + pps * p.m_time);
        Handle(ctx, x, y1(p.m_level1));
        Handle(ctx, x, y2(p.m_level2));
    }
}

void SE_WaveViewWithSel::DrawStartFrame(PL_DeviceContext& ctx, int left)
{
    // Frames are counted from 0 in the data and shown from 1.
    const QString text = QString::number(m_data->GetStartFrame(m_data->GetSelection()) + 1);
    const int width = ctx.GetTextSize(UT_String(text));
    int fontHeight = 0, descent = 0;
    ctx.GetFontInfo(fontHeight, descent);
    ctx.ChangeBrush(Rgb(0, 255, 0));
    // A bar two pixels wide marks the frame, and the label box extends to its right, into the
    // played part.
    ctx.FillRect(UT_Rect(left, 8, left + 2, m_height));
    ctx.FillRect(UT_Rect(left + 1, 8, left + width + 5, fontHeight + 12));
    // In the pen the envelope left.
    ctx.DrawText(UT_String(text), UT_Point(left + 1 + 2, fontHeight + 10 - descent), 0);
}

void SE_WaveViewWithSel::DrawStopFrame(PL_DeviceContext& ctx, int left, float pps)
{
    const int i = m_data->GetSelection();
    const long start = m_data->GetStartFrame(i);
    const long stop = GetSelectionStopFrame();
    const int x = left + int(float(stop - start) / float(m_data->GetFrameRate()) * pps);
    const QString text = QString::number(stop + 1);
    const int width = ctx.GetTextSize(UT_String(text));
    int fontHeight = 0, descent = 0;
    ctx.GetFontInfo(fontHeight, descent);
    ctx.ChangeBrush(Rgb(255, 255, 0));
    ctx.FillRect(UT_Rect(x - 2, 8, x, m_height));
    // The box ends at the marker and grows leftwards with its text, the mirror image of the start
    // label.
    ctx.FillRect(UT_Rect(x - width - 4, 8, x, fontHeight + 12));
    ctx.DrawText(UT_String(text), UT_Point(x - width - 4 + 2, fontHeight + 10 - descent), 0);
}
