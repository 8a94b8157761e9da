#pragma once
// The sound element editor's own retained view tree. A view has a frame (its
// place in the super-view's image coordinates), a scrollable image (image
// coordinates = frame coordinates + image position), sub-views it owns, and
// three-state visibility, activity and enabling: 0 off, 1 on, 2 on for the
// view itself but latent because its super-view is not on. Presses go to the
// topmost visible and enabled sub-view under the point; a view that takes a
// press receives the matching release. Pulses (10 ms ticks while a drag or a
// scrub runs), cursors, refreshes and the drawing context come from the root
// of the tree, the widget that hosts it (SE_ScrollerQt).

#include "core/geometry/UT_Rect.h"
#include "core/strings/UT_String.h"

#include <cstdint>
#include <vector>

class PL_DeviceContext;

// A four-character code read as a big-endian 32-bit number.
constexpr int32_t SE_FourCC(const char (&c)[5])
{
    return int32_t((uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
                   (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3])));
}

class SE_View {
public:
    // Which sides of its super-view a view follows when that one is resized
    // or scrolled.
    struct BoolRect {
        bool left = false;
        bool top = false;
        bool right = false;
        bool bottom = false;
    };

    static constexpr int kRootId = -1;
    static constexpr int kDefaultId = -2;
    static constexpr int kRulerId = SE_FourCC("Rulr");
    static constexpr int kSingleWaveId = SE_FourCC("SWav");
    static constexpr int kSoundLevelId = SE_FourCC("Trac");

    SE_View();
    SE_View(const SE_View&) = delete;
    SE_View& operator=(const SE_View&) = delete;
    virtual ~SE_View();

    // Sets everything anew (location in the super-view's frame coordinates)
    // and attaches the view to super.
    void Init(int id, int width, int height, const UT_Point& location, SE_View* super, int imageWidth,
              int imageHeight);

    virtual void CreateInit();
    virtual void MoveViewBy(int dx, int dy);
    virtual void ResizeViewBy(int dw, int dh);
    virtual void SetActive(bool active);
    virtual void SetEnable(bool enable);
    virtual void SetVisible(bool visible);
    virtual void ChangeCursor(int cursor);
    virtual bool GetGraphicContext(PL_DeviceContext& ctx);
    virtual void ReleaseGraphicContext(PL_DeviceContext& ctx);
    // The cursor in the hosting widget's coordinates; false without a root.
    virtual bool GetCursorPosition(UT_Point& p);
    virtual void UpdateStateSuperSize(int dw, int dh);
    virtual void UpdateStateSuperScroll(int dx, int dy);
    // In frame coordinates.
    virtual void MouseDown(int x, int y);
    // In the hosting widget's coordinates.
    virtual void MouseUp(int x, int y);
    // In frame coordinates; true when a view set a cursor.
    virtual bool AdjustCursor(int x, int y);
    // In frame coordinates; rect is in the same coordinates.
    virtual bool FindToolTip(int x, int y, UT_Rect& rect, UT_String& tip);
    virtual void Refresh(bool full);
    // updateOnly asks for overlays only (a pointer over the cached image).
    virtual void Draw(PL_DeviceContext& ctx, bool updateOnly);
    virtual UT_Point CWnd2ViewPoint(const UT_Point& p) const;
    virtual UT_Point View2CWndPoint(const UT_Point& p) const;
    virtual UT_Point Global2CWndPoint(const UT_Point& p) const;
    virtual UT_Point CWnd2GlobalPoint(const UT_Point& p) const;
    virtual void ResizeImageBy(int dw, int dh);
    virtual void ScrollImageBy(int dx, int dy);
    // Keeps the image position within [0, max(image - frame, 0)] on each
    // axis; true when anything scrolled.
    virtual bool ScrollPinnedImageBy(int dx, int dy);
    virtual void NotifySubChange(SE_View* sub);
    virtual void AddSubView(SE_View* sub);
    virtual void RemoveSubView(SE_View* sub);
    virtual void OrientSubView(SE_View* sub);
    virtual void SuperSetVisible(bool visible);
    virtual void SuperSetActivate(bool active);
    virtual void SuperSetEnable(bool enable);
    virtual void StopPulse(SE_View* view);
    virtual void StartPulse(SE_View* view);
    virtual void ReconcileFrameAndImage();

    // Hooks; all do nothing by default.
    virtual void OnCreateInit() {}
    virtual void OnActive() {}
    virtual void OnDeactivate() {}
    virtual void OnEnabled() {}
    virtual void OnDisable() {}
    virtual void OnShow() {}
    virtual void OnHide() {}
    virtual void OnDraw(PL_DeviceContext&) {}
    // Image coordinates.
    virtual void OnMouseDown(int, int) {}
    virtual void OnMouseUp(int, int) {}
    virtual void OnMouseEnter() {}
    virtual void OnMouseLeave() {}
    virtual void OnMouseWithin(int, int) {}
    virtual bool OnAdjustCursor(int, int) { return false; }
    virtual bool OnFindToolTip(int, int, UT_Rect&, UT_String&) { return false; }
    virtual void OnPulse() {}

    void SetSuperView(SE_View* super);
    SE_View* GetSuperView() const { return m_super; }
    const std::vector<SE_View*>& GetSubViews() const { return m_subViews; }
    void DeleteAllSubViews();
    void SetBinding(const BoolRect& binding) { m_binding = binding; }
    const BoolRect& GetBinding() const { return m_binding; }

    void MoveViewTo(int x, int y) { MoveViewBy(x - m_location.x, y - m_location.y); }
    void ResizeViewTo(int w, int h) { ResizeViewBy(w - m_width, h - m_height); }
    void ResizeImageTo(int w, int h) { ResizeImageBy(w - m_imageWidth, h - m_imageHeight); }
    void ScrollImageTo(int x, int y) { ScrollImageBy(x - m_imagePosition.x, y - m_imagePosition.y); }
    bool ScrollPinnedImageTo(int x, int y) { return ScrollPinnedImageBy(x - m_imagePosition.x, y - m_imagePosition.y); }
    // p in frame coordinates: one scroll unit towards it when it lies outside.
    bool AutoScrollImage(const UT_Point& p);
    void SetScrollUnit(const UT_Point& unit);
    const UT_Point& GetScrollUnit() const { return m_scrollUnit; }

    void StartPulse() { StartPulse(this); }
    void StopPulse() { StopPulse(this); }

    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    const UT_Point& GetImagePosition() const { return m_imagePosition; }
    void GetImageSize(int& w, int& h) const { w = m_imageWidth; h = m_imageHeight; }
    int GetImageWidth() const { return m_imageWidth; }
    int GetImageHeight() const { return m_imageHeight; }
    void GetViewSize(int& w, int& h) const { w = m_width; h = m_height; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    const UT_Point& GetViewPosition() const { return m_location; }
    bool IsVisible() const { return m_visible == 1; }
    int VisibleState() const { return m_visible; }
    int ActiveState() const { return m_active; }
    int EnabledState() const { return m_enabled; }

    // Puts the context's origin where this view's image coordinates land.
    void FocusDraw(PL_DeviceContext& ctx) const;

    // 1 for a single press, 2 for a double click (set before dispatch).
    static int sClickCount;
    // The view that took the last press; it receives the matching release.
    static SE_View* sLastViewClicked;

protected:
    // The topmost sub-view, visible and enabled, whose frame holds the
    // image point p (left and top edges in, right and bottom out).
    SE_View* FindEnabledView(const UT_Point& p) const;

    int m_id = kDefaultId;
    int m_width = 0;
    int m_height = 0;
    UT_Point m_location;
    BoolRect m_binding;
    SE_View* m_super = nullptr;
    int m_visible = 2;
    int m_active = 2;
    int m_enabled = 2;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    UT_Point m_imagePosition;
    UT_Point m_scrollUnit{1, 1};
    std::vector<SE_View*> m_subViews;
};

// The root of a view tree: it holds one installed view as its sub-view.
class SE_ScrollerInterf : public SE_View {
public:
    virtual void InstallView(SE_View* view) = 0;
    virtual void EnableScroller(bool enable) = 0;
    SE_View* GetInstalledView() const { return m_installed; }

protected:
    SE_View* m_installed = nullptr;
};
