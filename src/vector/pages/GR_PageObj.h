#pragma once
// Pages of framed elements. Each element holds its own vector drawing, a
// frame from its element style and a transformation placing frame and content
// on the page; the page has a page style and a frame element of its own (the
// sheet). Elements are stacked front to back; one may be current. Borders and
// backgrounds are not stored: they are generated from the style's frame
// whenever the element or its style changes.
//
// Element record (type 207): UT_Id id; bool background (written false; when
// true a tagged drawing follows, read and dropped); bool border (the same);
// bool content; the content as a tagged drawing through a sub-store; six
// doubles (a, b, c, d, e, f); the style binding.
// Page record (type 206): uint32 S, S × (UT_Id, tagged style); uint32 E,
// E tagged elements in ascending id order; uint32 N, N ids front first; the
// frame element record untagged; the page's style binding; UT_Id current.

#include "vector/drawing/GR_DrawingObj.h"
#include "vector/pages/GR_PageElementStyle.h"

#include <cstdint>
#include <list>
#include <map>

class CGraphicOps;
class GR_DrawingAccess;
class GR_PageObj;
class GR_SnapData;
class GR_VectorDrawingObj;

class GR_PageElementObj : public CPersistentObjBase, public GR_StyleableElement {
public:
    // For the type registry: no page, an empty content drawing.
    GR_PageElementObj() : GR_PageElementObj(nullptr, nullptr) {}
    // content: taken over; a new empty drawing when null.
    GR_PageElementObj(GR_PageObj* page, GR_VectorDrawingObj* content);
    GR_PageElementObj(const GR_PageElementObj&) = delete;
    GR_PageElementObj& operator=(const GR_PageElementObj&) = delete;
    ~GR_PageElementObj() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    // A copy with its own id and no page; the style flag is cleared.
    virtual GR_PageElementObj* Dupliate() const;
    // New drawings (the caller's) of the frame's inside and of its outline,
    // in page space, built through the facade (which it leaves pointed at
    // the new drawing); null without a style.
    virtual GR_DrawingObj* GenerateBackground(GR_DrawingAccess& access);
    virtual GR_DrawingObj* GenerateBorder(GR_DrawingAccess& access);
    void OnStyleChanged(const UT_Id& oldStyleId, bool adapt) override;

    const UT_Id& GetID() const { return m_id; }
    GR_PageObj* GetOwner() const { return m_owner; }
    void SetOwner(GR_PageObj* page, bool notify);
    GR_VectorDrawingObj* GetContent() const { return m_content; }
    const GR_Matrix2x3& GetTransformation() const { return m_transformation; }

    // Drops the generated drawings; regenerates them when asked and styled.
    void SetDirty(bool regenerate);
    GR_VectorDrawingObj* GetBackground(CGraphicOps& ops);
    GR_VectorDrawingObj* GetBorder(CGraphicOps& ops);
    // The generated drawings as they are (null until generated).
    GR_VectorDrawingObj* GetCurrentBackground() const { return m_background; }
    GR_VectorDrawingObj* GetCurrentBorder() const { return m_border; }

    // The frame fills the box; the old transformation is discarded.
    void SetBBox(const GR_Box2d& box);
    // The old transformation, then m; the content follows when asked.
    void AddTransformation(const GR_Matrix2x3& m, bool applyToContent);

    GR_Box2d GetWorldBBox() const;
    GR_Box2d GetDeviceBBox(CGraphicOps& ops) const;
    // The tolerance applies in frame space.
    bool IsIntersecting(const GR_Point2d& p, double tolerance) const;
    bool IsIntersecting(const GR_BezierPath2d& path) const;

private:
    GR_VectorDrawingObj* generate(GR_DrawingAccess& access, bool border) const;
    void generateAll(CGraphicOps& ops);

    UT_Id m_id;
    GR_PageObj* m_owner = nullptr;
    GR_VectorDrawingObj* m_background = nullptr;
    GR_VectorDrawingObj* m_border = nullptr;
    GR_VectorDrawingObj* m_content = nullptr;
    GR_Matrix2x3 m_transformation;
};

class GR_PageObj : public GR_DrawingObj, public GR_StyleableElement {
public:
    enum EventKind : int32_t { Joined = 1, Left = 2 };
    struct EventData {
        int32_t kind = 0;
        GR_PageElementObj* element = nullptr;
    };
    using ZOrder = std::list<UT_Id>;
    using ElementMap = std::map<UT_Id, GR_PageElementObj*>;

    GR_PageObj();
    GR_PageObj(const GR_PageObj&) = delete;
    GR_PageObj& operator=(const GR_PageObj&) = delete;
    ~GR_PageObj() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    GR_Box2d GetWorldBBox() const override;
    GR_Box2d GetDeviceBBox(CGraphicOps& ops) const override;
    // A page is never hit as a whole; its elements are tested one by one.
    bool IsIntersecting(const GR_BezierPath2d&) const override { return false; }
    bool IsDrawingModified() const override;
    void GetSnapData(GR_SnapData& data) const override;
    // The sheet follows the page style.
    void OnStyleChanged(const UT_Id& oldStyleId, bool adapt) override;

    GR_PageElementObj* CreatePageElement(GR_VectorDrawingObj* content);
    void AddPageElement(GR_PageElementObj* element, bool toFront);
    // Forgets the element (not deleted); true for null; else whether it was mapped.
    bool RemovePageElement(GR_PageElementObj* element);
    bool DeletePageElement(GR_PageElementObj* element);
    GR_PageElementObj* GetPageElementByID(const UT_Id& id) const;
    bool SetCurrentPageElement(const GR_PageElementObj* element);
    bool SetCurrentPageElementByID(const UT_Id& id);
    GR_PageElementObj* GetCurrentPageElement() const { return GetPageElementByID(m_currentElementId); }
    const UT_Id& GetCurrentPageElementID() const { return m_currentElementId; }

    void BringToFront(GR_PageElementObj* element);
    void SendToBack(GR_PageElementObj* element);
    // One place towards the front or the back.
    void BringForward(GR_PageElementObj* element);
    void SendBackward(GR_PageElementObj* element);
    // 0 for the back element; the element count when not stacked.
    int GetPageElementZOrder(GR_PageElementObj* element) const;
    ZOrder::iterator FindInOrderList(GR_PageElementObj* element);
    ZOrder::const_iterator FindInOrderList(GR_PageElementObj* element) const;
    void StoreOrderList(CPersistentStore& store) const;
    void LoadOrderList(CPersistentStore& store);
    void UpdateOrderList(CPersistentStore& store);

    bool ContainsDrawing(const GR_VectorDrawingObj* drawing) const;
    void GetIntersectingPageElements(const GR_BezierPath2d& path, std::list<GR_PageElementObj*>& out);
    void Notify(const EventData& event);

    const ZOrder& GetZOrder() const { return m_zOrder; }
    const ElementMap& GetElements() const { return m_elements; }
    GR_PageElementObj& GetFrame() { return m_frame; }
    const GR_PageElementObj& GetFrame() const { return m_frame; }
    // The stamp element contents restamp when they change.
    GR_DrawingObjModif* GetModifCounterForChildren() { return const_cast<GR_DrawingObjModif*>(&GetModifCounter()); }

private:
    ZOrder m_zOrder;
    ElementMap m_elements;
    UT_Id m_currentElementId{0};
    GR_PageElementObj m_frame;
    uint32_t m_notifyFlags = 0;
};
