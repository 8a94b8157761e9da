/*
 * Shows a sound element's clips as a scrolling strip under a ruler and turns mouse input into clip
 * drags, playback pointer moves and scrubbing. A press on a clip view selects the clip and starts
 * a drag in the strip; pulses then feed it the cursor's frame, and the release writes to the edit
 * data, whose notice lays the clips out again. Clip frames count from 0 but ruler, pointer and
 * labels from 1, so a clip starting at frame f is drawn from pixel (f + 1) x pixels per frame.
 * OnCreateInit must run first, because it makes the ruler and registers the strip as observer.
 */
#include "media/editor/SE_SoundLevelView.h"

#include "core/platform/PL_DeviceContext.h"
#include "document/sound/AS_SoundLevel.h"
#include "document/sound/MMX_SoundTrack.h"
#include "media/editor/SE_Ruler.h"
#include "sheetcommands/sound/SE_SoundLevelEditing.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr unsigned long Rgb(int r, int g, int b)
{
    // Red goes in the lowest byte, the 0x00BBGGRR order of the edit data's colours: Rgb(255, 255,
    // 0) gives 0x0000FFFF.
    return static_cast<unsigned long>(r) | (static_cast<unsigned long>(g) << 8) |
           (static_cast<unsigned long>(b) << 16);
}

// A label box with its text: a filled box and the text on it.
void Label(PL_DeviceContext& ctx, const QString& text, int left, int top, int right, int bottom, int textY)
{
    // Filled with the brush the caller set last, so a label has the colour of its marker.
    ctx.FillRect(UT_Rect(left, top, right, bottom));
    ctx.DrawText(UT_String(text), UT_Point(left + 2, textY), 0);
}

} // namespace

// Both x values are image coordinates. The result tells the caller whether the image moved and so
// needs a full redraw.
bool SE_ScrollForPointer(SE_View& strip, int oldX, int x, int scrollType)
{
    const UT_Point at = strip.GetImagePosition();
    // The image moves by as much as the pointer does, which leaves the pointer at the same place
    // in the widget.
    if (scrollType == ePointerKeepsPlace)
        return strip.ScrollPinnedImageBy(x - oldX, 0);
    const int left = at.x;
    const int right = at.x + strip.GetWidth();
    if (x < left)
        return strip.ScrollPinnedImageTo(x, at.y);
    // With the image at 100 and a strip 300 wide, x = 450 scrolls to 150 for the near edge,
    // putting the pointer at the right border, and otherwise to 450, putting it at the left
    // border.
    if (x > right)
        return strip.ScrollPinnedImageTo(scrollType == ePointerToNearEdge ? x - strip.GetWidth() : x, at.y);
    return false;
}

// ---- SE_SoundLevelView ----

SE_SoundLevelView::SE_SoundLevelView(SE_SoundLevelDlgData* data, int stripHeight)
    : m_data(data), m_stripHeight(stripHeight)
{
    m_id = kSoundLevelId;
}

SE_SoundLevelView::~SE_SoundLevelView()
{
    // The player goes first, while the edit data is still set. The edit data must outlive this
    // view, since the observer is removed from it here; m_observing is false if OnCreateInit never
    // registered.
    StopScrubbing();
    if (m_data && m_observing)
        m_data->RemoveObserver(this);
    m_data = nullptr;
}

void SE_SoundLevelView::OnCreateInit()
{
    m_ruler = new SE_Ruler(m_data);
    m_ruler->SetSuperView(this);
    m_ruler->CreateInit();
    if (!m_data)
        return;
    m_data->AddObserver(this);
    m_observing = true;
    const float ppf = m_data->GetPixelPerFrame();
    // Leaves 100 frames free behind the last clip as room to move clips into: a last stop of 50 at
    // 10 pixels per frame makes the image 1500 pixels wide.
    ResizeImageTo(int(float(m_data->GetLastStopFrame() + 100) * ppf), m_imageHeight);
    // At least 20 pixels, so that scrolling still advances noticeably at a small zoom.
    SetScrollUnit(UT_Point(std::max(int(ppf), 20), 0));
    m_ruler->ResizeViewTo(m_imageWidth, SE_Ruler::kHeight);
    // The markers count from 1: clips covering 0 to 24 give the range 1 to 25. Without clips both
    // arguments are 1, and SetRange makes that 1 to 2.
    m_data->SetRange(float(m_data->GetFirstStartFrame() + 1), float(m_data->GetLastStopFrame() + 1));
    m_ruler->EnableRange(true);
    // Must be set before ReInitDisplay, which passes it to every clip view it makes.
    m_clipHeight = m_stripHeight - SE_Ruler::kHeight;
    ReInitDisplay();
}

void SE_SoundLevelView::ReInitDisplay()
{
    // Loops over a copy, so a view that leaves m_subViews while being deleted cannot disturb the
    // iteration.
    for (SE_View* sub : std::vector<SE_View*>(m_subViews))
        if (sub != m_ruler)
            delete sub;
    if (!m_data)
        return;
    for (int i = 0; i < m_data->GetNbOfBuffer(); ++i) {
        auto* clip = new SE_WaveViewForSoundLevel(m_clipHeight);
        clip->SetSuperView(this);
        clip->MoveViewBy(0, kRulerGap);
        // Comes last: it places the view at once, which needs the parent to find the strip and
        // keeps the vertical position set by MoveViewBy.
        clip->SetDisplayData(i);
    }
}

void SE_SoundLevelView::UpdateDisplay()
{
    if (!m_data)
        return;
    // During a drag the image and ruler keep their size, as the edit data still holds the old
    // frames; only the clip views follow. StopDrag calls this again once the drag is gone.
    if (!InDrag()) {
        const float ppf = m_data->GetPixelPerFrame();
        const long last = m_data->GetLastStopFrame();
        ResizeImageTo(int(ppf * float(last + 100)), m_imageHeight);
        SetScrollUnit(UT_Point(std::max(int(ppf), 20), 0));
        if (m_ruler) {
            m_ruler->ResizeViewTo(m_imageWidth, SE_Ruler::kHeight);
            m_ruler->SetRulerData(0, float(last + 100), ppf, 1, 0);
        }
    }
    // The cast is unchecked, so any child other than the ruler has to be an
    // SE_WaveViewForSoundLevel.
    for (SE_View* sub : m_subViews)
        if (sub != m_ruler)
            static_cast<SE_WaveViewForSoundLevel*>(sub)->UpdateDisplay();
}

void SE_SoundLevelView::ExtendPlaybackRange()
{
    if (!m_data)
        return;
    float start = 0, end = 0;
    m_data->GetRange(start, end);
    const float first = float(m_data->GetFirstStartFrame() + 1);
    const float last = float(m_data->GetLastStopFrame() + 1);
    // Only widens the range: 3 to 20 with clips covering 0 to 30 becomes 1 to 31, while 1 to 40
    // stays as it is.
    const float newStart = std::min(start, first);
    const float newEnd = std::max(end, last);
    if (newStart != start || newEnd != end) {
        m_data->SetRange(newStart, newEnd);
        if (m_ruler)
            m_ruler->EnableRange(true);
    }
}

void SE_SoundLevelView::OnUpdateSoundData(SE_UpdateData const& data)
{
    // Compares the whole word instead of testing a bit: the value 8 alone causes a new layout, and
    // selection or zoom notices pass by.
    if (data.GetFlags() == SE_UpdateData::eClipFrames)
        UpdateDisplay();
}

void SE_SoundLevelView::ResizeImageBy(int dw, int dh)
{
    // The ruler follows the width only; its height is fixed. It may not exist yet when the image
    // is resized.
    SE_View::ResizeImageBy(dw, dh);
    if (m_ruler)
        m_ruler->ResizeViewBy(dw, 0);
}

int SE_SoundLevelView::PointerX(int frame) const
{
    // The middle of the frame's cell: frame 5 at 10 pixels per frame lies at 55, inside the cell
    // from 50 to 60.
    return int((float(frame) + 0.5f) * GetPixelPerFrame());
}

void SE_SoundLevelView::SetPlaybackPointer(int frame, int scrollType)
{
    frame = std::max(frame, 1);
    // Done before m_pointer changes, because it needs the old position. It also runs for an
    // unchanged frame, which can bring a pointer outside the visible part back into view.
    const bool scrolled = SE_ScrollForPointer(*this, PointerX(m_pointer), PointerX(frame), scrollType);
    if (frame != m_pointer) {
        m_pointer = frame;
        if (!scrolled)
            Refresh(false);
        // Told only when the frame really changes; a controller that is no listener, or none at
        // all, is passed over.
        if (auto* listener = dynamic_cast<SE_FramePointerListener*>(m_controller))
            listener->SetFramePointer(frame);
    }
    if (scrolled)
        Refresh(true);
}

void SE_SoundLevelView::SetSelection(int index)
{
    if (m_data)
        m_data->SetSelection(index);
}

bool SE_SoundLevelView::BufferIsSelected(int index) const
{
    return m_data && m_data->GetSelection() == index;
}

void SE_SoundLevelView::GetStartAndStopFrame(int index, long& start, long& stop) const
{
    // A running drag shows its own values; the edit data keeps those of the press.
    if (m_drag) {
        m_drag->GetStartAndStopFrame(index, start, stop);
        return;
    }
    start = m_data->GetStartFrame(index);
    stop = m_data->GetStopFrame(index);
}

void SE_SoundLevelView::GetStartAndStopTime(int index, float& start, float& stop) const
{
    // Neither this nor GetLooping tests m_data; the clip views check GetData() before they call.
    start = m_data->GetStartTime(index);
    stop = m_data->GetStopTime(index);
}

long SE_SoundLevelView::GetLooping(int index) const
{
    return m_data->GetLooping(index);
}

long SE_SoundLevelView::GetFrameRate() const
{
    return m_data ? m_data->GetFrameRate() : 12;
}

float SE_SoundLevelView::GetPixelPerFrame() const
{
    return m_data ? m_data->GetPixelPerFrame() : 1.0f;
}

unsigned long SE_SoundLevelView::GetVorlZaskSoundColor() const
{
    return m_data ? m_data->GetVorlZaskSoundColor() : 0;
}

void SE_SoundLevelView::DrawWave(int index, PL_DeviceContext& ctx, float pps, const UT_Point& origin,
                                 const UT_Size& size, float from, float to) const
{
    if (m_data)
        m_data->DrawWave(index, ctx, pps, origin, size, from, to, 0, false);
}

// ---- scrubbing ----

void SE_SoundLevelView::StartScrubbing()
{
    // A running player is kept, so a second start has no effect until StopScrubbing.
    if (!m_data || !m_data->ScrubbingEnabled() || m_player)
        return;
    SE_SoundPlayerManagerAbstract* manager = SE_SoundPlayerManagerAbstract::m_impl;
    if (!manager)
        return;
    MMX_SoundTrackDataIterator* track = manager->CreateSoundTrackDataIterator(
        true, MMX_SoundPlayer::kSampleRate, MMX_SoundPlayer::kBits, MMX_SoundPlayer::kChannels,
        int(m_data->GetFrameRate()));
    if (!track)
        return;
    try {
        // Rebuilt at each start, so the sound matches the clips as they are now. The collection
        // stays the edit data's and must not be deleted here.
        if (AS_SoundCol* clips = m_data->InitLevelPlayBack())
            track->AddBuffers(*clips);
        m_player.reset(MMX_SoundPlayer::CreateSoundPlayer(track));
    } catch (...) {
        // A sound that cannot be decoded: the pointer moves without sound.
        m_player.reset();
        return;
    }
    if (m_player)
        m_player->StartFrameMode();
}

void SE_SoundLevelView::DoScrub(int frame)
{
    // Takes a frame counted from 0, so callers pass the pointer less 1: pointer 1 plays frame 0.
    if (m_player && m_data)
        m_player->DoFrameMode(std::max(frame, 0), float(m_data->GetFrameRate()));
}

void SE_SoundLevelView::StopScrubbing()
{
    // The release, an idle pulse and the destructor all come here, so a call without a player must
    // do nothing.
    if (!m_player)
        return;
    m_player->StopFrameMode();
    m_player.reset();
}

// ---- input ----

void SE_SoundLevelView::MouseDown(int x, int y)
{
    // From widget to image coordinates, which the child views' positions use.
    const UT_Point p(x + m_imagePosition.x, y + m_imagePosition.y);
    if (m_data && m_ruler && FindEnabledView(p) == m_ruler) {
        const int rx = p.x - m_ruler->GetViewPosition().x;
        // The pointer is tested before the range markers, so it wins where they lie close
        // together. The added 0.5 aims at the cell's middle, where PointerX draws it.
        if (std::abs(rx - m_ruler->GetValuePosition(float(m_pointer) + 0.5f)) < kPointerGrab) {
            m_pointerDrag = true;
            StartScrubbing();
            StartPulse();
            // Sounds the frame at the press itself; it must follow StartScrubbing, which makes the
            // player.
            DoScrub(m_pointer - 1);
            sLastViewClicked = this;
            return;
        }
        float start = 0, end = 0;
        m_data->GetRange(start, end);
        // Away from both markers the press makes the pointer jump there. Near one it falls through
        // to SE_View::MouseDown.
        if (std::abs(rx - m_ruler->GetValuePosition(start)) >= kPointerGrab &&
            std::abs(rx - m_ruler->GetValuePosition(end)) >= kPointerGrab) {
            SetPlaybackPointer(int(m_ruler->CalcValue(float(rx))), ePointerToNearEdge);
            sLastViewClicked = this;
            return;
        }
    }
    SE_View::MouseDown(x, y);
}

void SE_SoundLevelView::StartDrag(int type, int index, int x)
{
    if (!m_data || !m_ruler || m_drag)
        return;
    const float ppf = GetPixelPerFrame();
    const float value = m_ruler->CalcValue(float(x - m_ruler->GetViewPosition().x));
    // Converting a NaN or infinite value to long is undefined, so such a press starts no drag.
    if (!(ppf > 0.0f) || !std::isfinite(value))
        return;
    // The ruler counts from 1, clip frames from 0.
    const long frame = long(value - 1.0f);
    // Pixels between the grabbed point and the frame's position, which OnPulse takes off again. At
    // 10 pixels per frame, a press at 53 where the ruler reads 5.3 gives frame 4 and offset 13; a
    // cursor at 57 then leads to 49 and still frame 4, one at 58 to 50 and frame 5.
    m_grabOffset = int(float(x) - float(frame) * ppf);
    switch (type) {
    case eDragStartFrame:
        m_drag = std::make_unique<SE_SoundLevelDragStartFrame>(m_data, index, frame);
        break;
    case eDragStopFrame:
        // The press falls in the last cell before the stop frame, so one cell less makes the
        // pulses yield the stop itself. For a clip from 4 to 9 drawn from 50 to 100, a press at 97
        // gives frame 8 and offset 17, now 7; the pulse then computes 97 - 7 + 5 = 95, which is
        // frame 9.
        m_grabOffset = int(float(m_grabOffset) - ppf);
        m_drag = std::make_unique<SE_SoundLevelDragStopFrame>(m_data, index, frame);
        break;
    default:
        m_drag = std::make_unique<SE_SoundLevelDragClip>(m_data, index, frame);
        break;
    }
    StartPulse();
}

void SE_SoundLevelView::StopDrag()
{
    StopPulse();
    if (!m_drag)
        return;
    // Taken out first: the edit data's notice may rebuild the clip views.
    std::unique_ptr<SE_SoundLevelDragOperation> drag = std::move(m_drag);
    // With m_drag already empty, a layout triggered by the notice reads the new frames from the
    // edit data and not from the finished drag.
    drag->MouseUp();
    drag.reset();
    // Needed even without a notice: after an unchanged or refused move the clip views must go back
    // to the edit data's frames.
    UpdateDisplay();
    Refresh(true);
}

void SE_SoundLevelView::OnPulse()
{
    if (m_drag) {
        UT_Point cursor;
        if (!GetCursorPosition(cursor) || !m_ruler)
            return;
        const UT_Point p = CWnd2ViewPoint(cursor);
        const float ppf = GetPixelPerFrame();
        // The cell whose middle lies nearest to where the grabbed point is now.
        const long frame =
            long(m_ruler->CalcValue(float(int(ppf * 0.5f + float(p.x - m_grabOffset - m_ruler->GetViewPosition().x)))));
        m_drag->MouseDragged(frame);
        UpdateDisplay();
        Refresh(true);
        // The cursor is converted to a frame in image coordinates, so while the image scrolls
        // under a resting cursor, the next pulse moves the clip further.
        if (AutoScrollImage(UT_Point(p.x - m_imagePosition.x, p.y - m_imagePosition.y)))
            Refresh(true);
        return;
    }
    if (m_pointerDrag) {
        UT_Point cursor;
        if (!GetCursorPosition(cursor) || !m_ruler)
            return;
        const UT_Point p = CWnd2ViewPoint(cursor);
        // Left of the first frame the pointer stays on it.
        const int frame = std::max(int(m_ruler->CalcValue(float(p.x - m_ruler->GetViewPosition().x))), 1);
        // Pulses keep coming while the mouse rests; the sound is played only when the frame
        // changes.
        if (frame != m_pointer) {
            DoScrub(frame - 1);
            SetPlaybackPointer(frame, ePointerToNearEdge);
        }
        return;
    }
    // A pulse with nothing being dragged ends the pulse and any scrubbing left over.
    if (!InDrag()) {
        StopPulse();
        StopScrubbing();
    }
}

void SE_SoundLevelView::OnMouseUp(int, int)
{
    // Ends the pointer drag only; a clip drag ends through the clip view's OnMouseUp and StopDrag.
    m_pointerDrag = false;
    StopPulse();
    StopScrubbing();
}

// ---- drawing ----

void SE_SoundLevelView::Draw(PL_DeviceContext& ctx, bool updateOnly)
{
    // With updateOnly the clips and ruler are not drawn again, just the focus and the pointer.
    if (!updateOnly)
        SE_View::Draw(ctx, false);
    if (m_visible != 1 || !m_data)
        return;
    FocusDraw(ctx);
    m_pointerDisplay.DrawPointer(ctx, 1, m_height - 1, PointerX(m_pointer), updateOnly);
}

// ---- SE_WaveViewForSoundLevel ----

SE_WaveViewForSoundLevel::SE_WaveViewForSoundLevel(int height) : m_clipHeight(height)
{
    // Id 0 stands for no clip yet; SetDisplayData gives clip 0 the id 1. UpdateDisplay,
    // OnMouseDown and OnDraw leave a view with a negative index alone.
    m_id = 0;
    m_height = height;
}

SE_SoundLevelView* SE_WaveViewForSoundLevel::Level() const
{
    // Null when the parent is missing or of another class, so callers test the result.
    return dynamic_cast<SE_SoundLevelView*>(m_super);
}

void SE_WaveViewForSoundLevel::SetDisplayData(int index)
{
    m_id = index + 1;
    UpdateDisplay();
}

void SE_WaveViewForSoundLevel::UpdateDisplay()
{
    SE_SoundLevelView* level = Level();
    const int index = GetIndex();
    if (!level || !level->GetData() || index < 0)
        return;
    long start = 0, stop = 0;
    level->GetStartAndStopFrame(index, start, stop);
    const float ppf = level->GetPixelPerFrame();
    // The stop frame is not part of the width: a clip from 4 to 9 at 10 pixels per frame starts at
    // 50 and is 50 wide. During a drag these frames are the drag's own.
    MoveViewTo(int(float(start + 1) * ppf), m_location.y);
    ResizeViewTo(int(float(stop - start) * ppf), m_clipHeight);
}

void SE_WaveViewForSoundLevel::OnMouseDown(int x, int)
{
    SE_SoundLevelView* level = Level();
    // The second press of a double click starts no drag.
    if (sClickCount != 1 || !level || !level->GetData() || GetIndex() < 0)
        return;
    // Selecting may rebuild the clip views: only copies from here on.
    const int index = GetIndex();
    // The left edge is tested first, so where both edge zones overlap in a narrow clip the press
    // takes the start frame.
    const int type = x < kEdge ? SE_SoundLevelView::eDragStartFrame
                     : x > m_width - kEdge ? SE_SoundLevelView::eDragStopFrame
                                           : SE_SoundLevelView::eDragClip;
    // StartDrag expects a position in the strip, not in this view.
    const int stripX = x + m_location.x;
    level->SetSelection(index);
    level->StartDrag(type, index, stripX);
}

void SE_WaveViewForSoundLevel::OnMouseUp(int, int)
{
    // The release may rebuild the clip views, this one included: last.
    if (SE_SoundLevelView* level = Level())
        level->StopDrag();
}

bool SE_WaveViewForSoundLevel::OnAdjustCursor(int x, int)
{
    SE_SoundLevelView* level = Level();
    // The resize cursor shows only on the selected clip, though a press on the edge of another
    // clip selects it and drags that edge as well.
    if (!level || level->InDrag() || !level->BufferIsSelected(GetIndex()) || !(x < kEdge || x > m_width - kEdge))
        return false;
    ChangeCursor(7); // horizontal resize
    return true;
}

void SE_WaveViewForSoundLevel::OnDraw(PL_DeviceContext& ctx)
{
    SE_SoundLevelView* level = Level();
    const int index = GetIndex();
    if (!level || !level->GetData() || index < 0)
        return;
    const bool selected = level->BufferIsSelected(index);
    const int w = m_width;
    const int h = m_height;

    if (selected) {
        ctx.ChangeBrush(level->GetVorlZaskSoundColor());
        ctx.FillRect(UT_Rect(0, 1, w, h - 1));
    }

    // Each pass of the played part, cut to what the widget shows.
    UT_Rect area;
    if (ctx.GetClipRect(area)) {
        float in = 0, out = 0;
        level->GetStartAndStopTime(index, in, out);
        const float pps = level->GetPixelPerFrame() * float(level->GetFrameRate());
        const long loops = level->GetLooping(index);
        // One pass is the played part's width. An empty played part gives 0 and ends the loop
        // before any division by pps.
        const float passWidth = (out - in) * pps;
        for (long i = 0; i < loops && passWidth > 0; ++i) {
            const float x0 = float(i) * passWidth;
            const float x1 = x0 + passWidth;
            const float left = std::max({x0, float(area.Left()), 0.0f});
            // The limit w cuts off the last pass where the clip ends before its sound does.
            const float right = std::min({x1, float(area.Right()), float(w)});
            if (!(left < right))
                continue;
            // With a played part from 1 s to 3 s at 100 pixels per second, a pass is 200 wide. A
            // visible area from 250 to 300 skips pass 0 and, in pass 1 starting at 200, draws from
            // 1.5 s to 2 s.
            const float from = in + (left - x0) / pps;
            const float to = in + (right - x0) / pps;
            // The end is held to the stop time, as float rounding could carry it slightly past.
            level->DrawWave(index, ctx, pps, UT_Point(int(left), 0), UT_Size(int(right) - int(left), h - 1), from,
                            std::min(to, out));
        }
    }

    long start = 0, stop = 0;
    // Read through the strip again, so the labels count along during a drag.
    level->GetStartAndStopFrame(index, start, stop);
    ctx.ChangePen(0, 1);
    ctx.ChangeFont(SE_Ruler::LabelFont());
    int fontHeight = 0, descent = 0;
    ctx.GetFontInfo(fontHeight, descent);
    const int textY = fontHeight + 8 - descent;

    // Start marker; its label goes outside, to the left, when the clip is
    // too narrow to hold both labels.
    const QString startText = QString::number(start + 1);
    const int startWidth = ctx.GetTextSize(UT_String(startText));
    ctx.ChangeBrush(selected ? Rgb(0, 255, 0) : Rgb(200, 200, 200));
    ctx.FillRect(UT_Rect(0, 0, 2, h));
    // With a text 20 wide, a clip under 48 pixels gets its label from -24 to 0, outside this
    // view's own area.
    if (w < 2 * startWidth + 8)
        Label(ctx, startText, -(startWidth + 4), 6, 0, fontHeight + 10, textY);
    else
        Label(ctx, startText, 1, 6, startWidth + 5, fontHeight + 10, textY);

    const QString stopText = QString::number(stop + 1);
    // Includes the padding of 4, so the test below is simply whether two such boxes fit; if not,
    // the label goes to the right of the clip.
    const int boxWidth = ctx.GetTextSize(UT_String(stopText)) + 4;
    ctx.ChangeBrush(selected ? Rgb(255, 255, 0) : Rgb(200, 200, 200));
    ctx.FillRect(UT_Rect(w - 2, 0, w, h));
    if (w < 2 * boxWidth)
        Label(ctx, stopText, w, 6, w + boxWidth, fontHeight + 10, textY);
    else
        Label(ctx, stopText, w - boxWidth, 6, w, fontHeight + 10, textY);
}
