#pragma once
// Visitors that give each drawable level kind one operation at a frame
// without the level classes knowing the renderers: draw the level's picture,
// measure its box, test it against a path. Vector, bitmap and page levels are
// visited as drawing levels, media links as media links, other elements as
// base elements and any other level (pegs, cameras) as a dope-sheet level.
// Each visitor is a stack object for one use.
//
// Media links are drawn, measured and hit through AS_MediaLinkVisitHook,
// which the media decorators install; without it a media link draws nothing,
// hits nothing and measures as the single point at the origin.

#include "document/elements/AS_Visitor.h"
#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/geometry/GR_Geometry.h"

class AS_BaseLevelElement;
class AS_DopeSheetLevelObj;
class AS_DrawingLevelObj;
class AS_MediaLinkLevelObj;
class CGraphicOps;
class SP_Cube;

class AS_MediaLinkVisitHook {
public:
    virtual ~AS_MediaLinkVisitHook();
    // The media sequence exposed at the frame, drawn; nothing without one.
    virtual void Draw(AS_MediaLinkLevelObj& level, CGraphicOps& ops, int frame) = 0;
    virtual void GetBoundingCube(AS_MediaLinkLevelObj& level, int frame, SP_Cube& cube) = 0;
    // False when no media sequence is exposed at the frame.
    virtual bool IsIntersecting(AS_MediaLinkLevelObj& level, int frame, const GR_BezierPath2d& path) = 0;

    // Not owned; null until installed.
    static AS_MediaLinkVisitHook* _instance;
};

class AS_DopeSheetLevelDrawVisitor : public BaseVisitor,
                                     public Visitor<AS_DopeSheetLevelObj, void>,
                                     public Visitor<AS_DrawingLevelObj, void>,
                                     public Visitor<AS_MediaLinkLevelObj, void> {
public:
    AS_DopeSheetLevelDrawVisitor(CGraphicOps& ops, int frame) : m_ops(&ops), m_frame(frame) {}

    void Visit(AS_DopeSheetLevelObj&) override {}
    // The drawing at the frame; as an outline in the colour of colour 0 when
    // the context draws outlines (onion skin).
    void Visit(AS_DrawingLevelObj& level) override;
    void Visit(AS_MediaLinkLevelObj& level) override;

private:
    CGraphicOps* m_ops;
    int m_frame;
};

class AS_BaseLevelElementGetBBoxVisitor : public BaseVisitor,
                                          public Visitor<AS_BaseLevelElement, void>,
                                          public Visitor<AS_MediaLinkLevelObj, void>,
                                          public Visitor<AS_DrawingLevelObj, void> {
public:
    explicit AS_BaseLevelElementGetBBoxVisitor(int frame) : m_frame(frame) {}

    void Visit(AS_BaseLevelElement&) override {}
    void Visit(AS_MediaLinkLevelObj& level) override;
    // The drawing's world box at the frame; empty for an empty cell.
    void Visit(AS_DrawingLevelObj& level) override;

    const GR_Box2d& GetBox() const { return m_box; }

    GR_Box2d m_box;
    int m_frame;
};

class AS_BaseLevelElementIsIntersectingVisitor : public BaseVisitor,
                                                 public Visitor<AS_BaseLevelElement, void>,
                                                 public Visitor<AS_MediaLinkLevelObj, void>,
                                                 public Visitor<AS_DrawingLevelObj, void> {
public:
    AS_BaseLevelElementIsIntersectingVisitor(int frame, const GR_BezierPath2d& path) : m_frame(frame), m_path(path) {}

    void Visit(AS_BaseLevelElement&) override {}
    void Visit(AS_MediaLinkLevelObj& level) override;
    void Visit(AS_DrawingLevelObj& level) override;

    bool GetResult() const { return m_result; }

    bool m_result = false;
    int m_frame;
    GR_BezierPath2d m_path;
};
