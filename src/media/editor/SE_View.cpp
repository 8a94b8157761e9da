/*
 * Keeps a tree of views consistent as they are attached, resized, scrolled, switched and
 * destroyed, and carries input and drawing through it. Geometry and state changes run down to the
 * sub-views; scrolls and new image sizes are then reported up through NotifySubChange. Presses,
 * cursor queries and tool tips descend by position, while refreshes, pulses and context requests
 * climb until a view overrides them. Loops that call sub-views walk a copy of the list, since a
 * called hook can change the list itself.
 */
#include "media/editor/SE_View.h"

#include "core/platform/PL_DeviceContext.h"

#include <algorithm>

int SE_View::sClickCount = 1;
SE_View* SE_View::sLastViewClicked = nullptr;

SE_View::SE_View()
{
    Init(kDefaultId, 0, 0, UT_Point(0, 0), nullptr, 0, 0);
}

// The order matters: StopPulse climbs through m_super, so it must run before the detach. The
// sub-views are deleted while this view is still attached, because their own StopPulse calls climb
// through it.
SE_View::~SE_View()
{
    // A pulse left running would tick on a dead view.
    if (m_super)
        m_super->StopPulse(this);
    DeleteAllSubViews();
    SetSuperView(nullptr);
    if (sLastViewClicked == this)
        sLastViewClicked = nullptr;
}

void SE_View::Init(int id, int width, int height, const UT_Point& location, SE_View* super, int imageWidth,
                   int imageHeight)
{
    m_id = id;
    m_width = width;
    m_height = height;
    // Set before SetSuperView, which turns 2 into 1 under a super-view that is on; set afterwards,
    // they would leave the view latent.
    m_visible = m_active = m_enabled = 2;
    m_binding = BoolRect();
    m_subViews.clear();
    SetSuperView(super);
    // With a super-view scrolled by 40, a view given x = 0 lands at image x 40, which shows at the
    // left edge.
    UT_Point at = location;
    if (m_super) {
        at.x += m_super->m_imagePosition.x;
        at.y += m_super->m_imagePosition.y;
    }
    m_location = at;
    m_scrollUnit = UT_Point(1, 1);
    m_imageWidth = imageWidth;
    m_imageHeight = imageHeight;
    m_imagePosition = UT_Point(0, 0);
    ScrollImageBy(0, 0);
}

// Attaching again to the same super-view still has an effect: the view goes to the end of the
// list, above its siblings. Null just detaches.
void SE_View::SetSuperView(SE_View* super)
{
    if (m_super)
        m_super->RemoveSubView(this);
    m_super = super;
    if (super) {
        super->AddSubView(this);
        super->OrientSubView(this);
    }
}

void SE_View::OrientSubView(SE_View* sub)
{
    sub->SuperSetEnable(m_enabled == 1);
    sub->SuperSetActivate(m_active == 1);
    sub->SuperSetVisible(m_visible == 1);
}

// Sub-views finish their set-up before this view's OnCreateInit runs. Those the hook itself adds
// get no CreateInit from here.
void SE_View::CreateInit()
{
    for (SE_View* sub : std::vector<SE_View*>(m_subViews))
        sub->CreateInit();
    if (m_super)
        m_super->OrientSubView(this);
    OnCreateInit();
}

void SE_View::AddSubView(SE_View* sub)
{
    m_subViews.push_back(sub);
}

void SE_View::RemoveSubView(SE_View* sub)
{
    const auto it = std::find(m_subViews.begin(), m_subViews.end(), sub);
    if (it != m_subViews.end())
        m_subViews.erase(it);
}

// Deletes the newest first. Each destructor calls RemoveSubView on this view, hence the separate
// copy.
void SE_View::DeleteAllSubViews()
{
    const std::vector<SE_View*> last(m_subViews.rbegin(), m_subViews.rend());
    for (SE_View* sub : last)
        delete sub; // leaves this list on its own
    m_subViews.clear();
}

// ---- geometry ----

void SE_View::MoveViewBy(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    // Sub-views sit in this view's image coordinates: they follow without
    // being moved themselves.
    m_location.x += dx;
    m_location.y += dy;
}

void SE_View::ResizeViewBy(int dw, int dh)
{
    m_width += dw;
    m_height += dh;
    for (SE_View* sub : std::vector<SE_View*>(m_subViews))
        sub->UpdateStateSuperSize(dw, dh);
    ReconcileFrameAndImage();
}

// If the super-view grows by 20, a view bound left and right grows by 20, one bound only right
// moves by 20, and one bound only left or not at all stays as it is.
void SE_View::UpdateStateSuperSize(int dw, int dh)
{
    int grow = 0, move = 0, growY = 0, moveY = 0;
    if (m_binding.right) {
        if (m_binding.left)
            grow = dw;
        else
            move = dw;
    }
    if (m_binding.bottom) {
        if (m_binding.top)
            growY = dh;
        else
            moveY = dh;
    }
    if (grow != 0 || growY != 0)
        ResizeViewBy(grow, growY);
    MoveViewBy(move, moveY);
}

// Example: a scroll by 50 moves a bound view from x 10 to 60, and 60 - 50 keeps it at 10 in the
// frame.
void SE_View::UpdateStateSuperScroll(int dx, int dy)
{
    // A bound view keeps its place in the super-view's frame: in the
    // super-view's image it moves the way the image position did.
    const int mx = (m_binding.left || m_binding.right) ? dx : 0;
    const int my = (m_binding.top || m_binding.bottom) ? dy : 0;
    MoveViewBy(mx, my);
}

// The amount is taken as given; ScrollPinnedImageBy is the variant that clamps it first.
void SE_View::ScrollImageBy(int dx, int dy)
{
    m_imagePosition.x += dx;
    m_imagePosition.y += dy;
    for (SE_View* sub : std::vector<SE_View*>(m_subViews))
        sub->UpdateStateSuperScroll(dx, dy);
    if (m_super)
        m_super->NotifySubChange(this);
}

namespace {

// Returns the part of delta that can be carried out, not the new position. Position 90, delta 30,
// image 200 and frame 100 give the target 120, cut to 100, so the result is 10. An image smaller
// than its frame is held at 0. The 64-bit sum keeps a huge delta from overflowing.
int Pinned(int position, int delta, int image, int frame)
{
    const long long target = (long long)position + delta;
    const long long high = std::max(image - frame, 0);
    return int(std::clamp<long long>(target, 0, high)) - position;
}

} // namespace

bool SE_View::ScrollPinnedImageBy(int dx, int dy)
{
    const int sx = Pinned(m_imagePosition.x, dx, m_imageWidth, m_width);
    const int sy = Pinned(m_imagePosition.y, dy, m_imageHeight, m_height);
    if (sx == 0 && sy == 0)
        return false;
    ScrollImageBy(sx, sy);
    return true;
}

// Repeated calls with a point held outside walk the image to its end, where the result turns
// false. A point exactly on an edge scrolls nothing.
bool SE_View::AutoScrollImage(const UT_Point& p)
{
    int dx = 0, dy = 0;
    if (p.x < 0)
        dx = -m_scrollUnit.x;
    else if (p.x > m_width)
        dx = m_scrollUnit.x;
    if (p.y < 0)
        dy = -m_scrollUnit.y;
    else if (p.y > m_height)
        dy = m_scrollUnit.y;
    return ScrollPinnedImageBy(dx, dy);
}

// Acts when the frame reaches past the image's end. Image 500, frame 200 and position 350 end at
// 550, so the target is 300 and the image scrolls by -50. Going through ScrollImageBy takes bound
// sub-views along.
void SE_View::ReconcileFrameAndImage()
{
    UT_Point target = m_imagePosition;
    if (m_imagePosition.x + m_width > m_imageWidth)
        target.x = std::max(m_imageWidth - m_width, 0);
    if (m_imagePosition.y + m_height > m_imageHeight)
        target.y = std::max(m_imageHeight - m_height, 0);
    if (target != m_imagePosition)
        ScrollImageBy(target.x - m_imagePosition.x, target.y - m_imagePosition.y);
}

void SE_View::ResizeImageBy(int dw, int dh)
{
    m_imageWidth += dw;
    m_imageHeight += dh;
    ReconcileFrameAndImage();
    if (m_super)
        m_super->NotifySubChange(this);
}

// A unit below 1 would stop AutoScrollImage or reverse its direction.
void SE_View::SetScrollUnit(const UT_Point& unit)
{
    m_scrollUnit = UT_Point(std::max(unit.x, 1), std::max(unit.y, 1));
    if (m_super)
        m_super->NotifySubChange(this);
}

void SE_View::NotifySubChange(SE_View*) {}

// ---- coordinates ----

UT_Point SE_View::CWnd2ViewPoint(const UT_Point& p) const
{
    // Each level adds its image position and takes off its location. Under an unscrolled root at
    // 0, a view at 10 scrolled by 30 maps widget x 15 to image x 35.
    UT_Point q(p.x + m_imagePosition.x, p.y + m_imagePosition.y);
    if (m_super)
        q = m_super->CWnd2ViewPoint(q);
    return UT_Point(q.x - m_location.x, q.y - m_location.y);
}

// The inverse of CWnd2ViewPoint: image x 35 in the example there comes back as 15.
UT_Point SE_View::View2CWndPoint(const UT_Point& p) const
{
    UT_Point q(p.x + m_location.x, p.y + m_location.y);
    if (m_super)
        q = m_super->View2CWndPoint(q);
    return UT_Point(q.x - m_imagePosition.x, q.y - m_imagePosition.y);
}

UT_Point SE_View::Global2CWndPoint(const UT_Point& p) const
{
    return m_super ? m_super->Global2CWndPoint(p) : p;
}

UT_Point SE_View::CWnd2GlobalPoint(const UT_Point& p) const
{
    return m_super ? m_super->CWnd2GlobalPoint(p) : p;
}

// ---- states ----

void SE_View::SetVisible(bool visible)
{
    // A view at 2 is already wanted on and waits for SuperSetVisible, so nothing changes for it
    // here. From 0 it goes to 1 if the super-view is on, else to 2 without OnShow.
    if (visible) {
        if (m_visible == 0) {
            if (m_super && m_super->m_visible == 1) {
                m_visible = 1;
                Refresh(true);
                OnShow();
            } else {
                m_visible = 2;
            }
        }
        if (m_visible == 1)
            for (SE_View* sub : std::vector<SE_View*>(m_subViews))
                sub->SuperSetVisible(true);
        return;
    }
    // Remembered because m_visible is overwritten before OnHide is due. A view at 2 was not
    // showing, so it gets no OnHide.
    const bool wasOn = m_visible == 1;
    if (wasOn)
        for (SE_View* sub : std::vector<SE_View*>(m_subViews))
            sub->SuperSetVisible(false);
    if (m_visible != 0) {
        Refresh(true);
        m_visible = 0;
        if (wasOn)
            OnHide();
    }
}

// State 0 is left alone, so a view switched off by itself stays off when its super-view returns.
// Showing runs from the top down, hiding from the leaves up.
void SE_View::SuperSetVisible(bool visible)
{
    if (visible) {
        if (m_visible == 2) {
            m_visible = 1;
            OnShow();
        }
        if (m_visible == 1)
            for (SE_View* sub : std::vector<SE_View*>(m_subViews))
                sub->SuperSetVisible(true);
        return;
    }
    for (SE_View* sub : std::vector<SE_View*>(m_subViews))
        sub->SuperSetVisible(false);
    if (m_visible == 1) {
        m_visible = 2;
        OnHide();
    }
}

// Same scheme as SetVisible, without a refresh. Under a latent super-view 0 becomes 2; once that
// one turns on, SuperSetActivate makes it 1 and calls OnActive.
void SE_View::SetActive(bool active)
{
    if (active) {
        if (m_active == 0) {
            if (m_super && m_super->m_active == 1) {
                m_active = 1;
                OnActive();
            } else {
                m_active = 2;
            }
        }
        if (m_active == 1)
            for (SE_View* sub : std::vector<SE_View*>(m_subViews))
                sub->SuperSetActivate(true);
        return;
    }
    const bool wasOn = m_active == 1;
    if (wasOn)
        for (SE_View* sub : std::vector<SE_View*>(m_subViews))
            sub->SuperSetActivate(false);
    if (m_active != 0) {
        m_active = 0;
        if (wasOn)
            OnDeactivate();
    }
}

// The hooks mark entering and leaving state 1, so a repeated call runs neither again.
void SE_View::SuperSetActivate(bool active)
{
    if (active) {
        if (m_active == 2) {
            m_active = 1;
            OnActive();
        }
        if (m_active == 1)
            for (SE_View* sub : std::vector<SE_View*>(m_subViews))
                sub->SuperSetActivate(true);
        return;
    }
    for (SE_View* sub : std::vector<SE_View*>(m_subViews))
        sub->SuperSetActivate(false);
    if (m_active == 1) {
        m_active = 2;
        OnDeactivate();
    }
}

// FindEnabledView passes over a view that is not at 1, so presses on a disabled view go to
// whatever lies beneath it.
void SE_View::SetEnable(bool enable)
{
    if (enable) {
        if (m_enabled == 0) {
            if (m_super && m_super->m_enabled == 1) {
                m_enabled = 1;
                OnEnabled();
            } else {
                m_enabled = 2;
            }
        }
        if (m_enabled == 1)
            for (SE_View* sub : std::vector<SE_View*>(m_subViews))
                sub->SuperSetEnable(true);
        return;
    }
    const bool wasOn = m_enabled == 1;
    if (wasOn)
        for (SE_View* sub : std::vector<SE_View*>(m_subViews))
            sub->SuperSetEnable(false);
    if (m_enabled != 0) {
        m_enabled = 0;
        if (wasOn)
            OnDisable();
    }
}

void SE_View::SuperSetEnable(bool enable)
{
    if (enable) {
        if (m_enabled == 2) {
            m_enabled = 1;
            OnEnabled();
        }
        if (m_enabled == 1)
            for (SE_View* sub : std::vector<SE_View*>(m_subViews))
                sub->SuperSetEnable(true);
        return;
    }
    for (SE_View* sub : std::vector<SE_View*>(m_subViews))
        sub->SuperSetEnable(false);
    if (m_enabled == 1) {
        m_enabled = 2;
        OnDisable();
    }
}

// ---- input ----

SE_View* SE_View::FindEnabledView(const UT_Point& p) const
{
    // Backwards, since later sub-views are drawn over earlier ones. A frame at 10 with width 5
    // takes x 10 to 14.
    for (auto it = m_subViews.rbegin(); it != m_subViews.rend(); ++it) {
        SE_View* sub = *it;
        if (sub->m_visible != 1 || sub->m_enabled != 1)
            continue;
        if (p.x >= sub->m_location.x && p.x < sub->m_location.x + sub->m_width && p.y >= sub->m_location.y &&
            p.y < sub->m_location.y + sub->m_height)
            return sub;
    }
    return nullptr;
}

// Example: frame x 5 in a view scrolled by 100 is image x 105, and a sub-view located at 80
// receives 25.
void SE_View::MouseDown(int x, int y)
{
    const UT_Point p(x + m_imagePosition.x, y + m_imagePosition.y);
    if (SE_View* sub = FindEnabledView(p)) {
        sub->MouseDown(p.x - sub->m_location.x, p.y - sub->m_location.y);
        return;
    }
    // Set before the hook: if the hook destroys the view, the destructor can still clear the
    // pointer.
    sLastViewClicked = this;
    OnMouseDown(p.x, p.y);
}

// Not dispatched by position: a drag that ends outside the frame still gets its release, with
// coordinates that can be negative or past the image.
void SE_View::MouseUp(int x, int y)
{
    const UT_Point p = CWnd2ViewPoint(UT_Point(x, y));
    OnMouseUp(p.x, p.y);
}

// The sub-view's answer is final; if it sets no cursor, this view's own hook is not asked.
bool SE_View::AdjustCursor(int x, int y)
{
    const UT_Point p(x + m_imagePosition.x, y + m_imagePosition.y);
    if (SE_View* sub = FindEnabledView(p))
        return sub->AdjustCursor(p.x - sub->m_location.x, p.y - sub->m_location.y);
    return OnAdjustCursor(p.x, p.y);
}

bool SE_View::FindToolTip(int x, int y, UT_Rect& rect, UT_String& tip)
{
    const UT_Point p(x + m_imagePosition.x, y + m_imagePosition.y);
    if (SE_View* sub = FindEnabledView(p)) {
        const UT_Point at = sub->m_location;
        if (!sub->FindToolTip(p.x - at.x, p.y - at.y, rect, tip))
            return false;
        const UT_Rect moved(rect.Left() + at.x, rect.Top() + at.y, rect.Right() + at.x, rect.Bottom() + at.y);
        rect = moved.Intersect(UT_Rect(at.x, at.y, at.x + sub->m_width, at.y + sub->m_height));
        return true;
    }
    return OnFindToolTip(p.x, p.y, rect, tip);
}

// ---- services of the root ----

void SE_View::ChangeCursor(int cursor)
{
    if (m_super)
        m_super->ChangeCursor(cursor);
}

bool SE_View::GetGraphicContext(PL_DeviceContext& ctx)
{
    return m_super && m_super->GetGraphicContext(ctx);
}

void SE_View::ReleaseGraphicContext(PL_DeviceContext& ctx)
{
    if (m_super)
        m_super->ReleaseGraphicContext(ctx);
}

bool SE_View::GetCursorPosition(UT_Point& p)
{
    return m_super && m_super->GetCursorPosition(p);
}

void SE_View::Refresh(bool full)
{
    if (m_super)
        m_super->Refresh(full);
}

// The argument climbs unchanged, so the root learns which view wants the ticks.
void SE_View::StartPulse(SE_View* view)
{
    if (m_super)
        m_super->StartPulse(view);
}

void SE_View::StopPulse(SE_View* view)
{
    if (m_super)
        m_super->StopPulse(view);
}

// ---- drawing ----

void SE_View::FocusDraw(PL_DeviceContext& ctx) const
{
    // zero is the image point at the widget's top left corner. If that is x 35, image x 0 lies at
    // -35, and the origin goes there.
    const UT_Point zero = CWnd2ViewPoint(UT_Point(0, 0));
    ctx.SetOrigin(UT_Point(-zero.x, -zero.y));
}

void SE_View::Draw(PL_DeviceContext& ctx, bool updateOnly)
{
    if (m_visible != 1)
        return;
    // A throw from OnDraw also skips this view's sub-views. A throw within a sub-view that uses
    // this Draw is caught there, so its siblings are still drawn.
    try {
        FocusDraw(ctx);
        // The frame as it lies in the image: what the widget can show of it.
        const UT_Rect frame(m_imagePosition.x, m_imagePosition.y, m_imagePosition.x + m_width,
                            m_imagePosition.y + m_height);
        if (ctx.RectIsVisible(frame))
            OnDraw(ctx);
        for (SE_View* sub : std::vector<SE_View*>(m_subViews)) {
            // The previous sub-view left the origin at its own place; setting it here lets an
            // override of Draw start in the right coordinates.
            sub->FocusDraw(ctx);
            sub->Draw(ctx, updateOnly);
        }
    } catch (...) {
        // A view that fails to draw leaves a gap; the editor stays usable.
    }
}
