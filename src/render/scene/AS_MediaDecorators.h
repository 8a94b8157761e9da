#pragma once
// Media decorators: draw, measure and hit-test the frame a media link shows,
// by composing the media's scene with a compositor of their own (flattened
// onto the picture plane) and drawing it with a scene renderer or visiting
// its drawing levels. This is the path of a media link drawn or measured as
// a single level (the level visitors reach it through AS_MediaLinkVisitHook,
// which this file installs when the library loads); inside a composed scene a
// media link is a nested group instead.
//
// Only drawing levels of the media scene are measured and hit; media nested
// in media are drawn but neither measured nor hit. A media already being
// drawn further out (a media reaching itself) draws, measures and hits
// nothing (AS_MediaNestingGuard).

#include "vector/geometry/GR_BezierPath2d.h"

class AS_MediaLinkLevelObj;
class AS_MediaObj;
class AS_MediaSequence;
class CGraphicOps;
class SP_Cube;

class AS_MediaLinkLevelObjDecorator {
public:
    explicit AS_MediaLinkLevelObjDecorator(const AS_MediaLinkLevelObj* link) : m_link(link) {}
    // Leaves the cube as it was when no media sequence is exposed at the frame.
    void GetBoundingCube(unsigned int frame, SP_Cube& cube) const;

private:
    const AS_MediaLinkLevelObj* m_link;
};

class AS_MediaSequenceRendDecorator {
public:
    explicit AS_MediaSequenceRendDecorator(const AS_MediaSequence* sequence) : m_sequence(sequence) {}
    // Frames of the media link, converted to frames inside the media.
    void Draw(CGraphicOps& ops, unsigned int frame) const;
    void GetBoundingCube(unsigned int frame, SP_Cube& cube) const;
    bool IsIntersecting(int frame, const GR_BezierPath2d& path) const;

private:
    const AS_MediaSequence* m_sequence;
};

class AS_MediaObjRendDecorator {
public:
    explicit AS_MediaObjRendDecorator(const AS_MediaObj* media) : m_media(media) {}
    // Frames inside the media.
    void Draw(CGraphicOps& ops, unsigned int frame) const;
    // Grows the cube (never resets it) by the flattened drawing levels.
    void GetBoundingCube(unsigned int frame, SP_Cube& cube) const;
    bool IsIntersecting(int frame, const GR_BezierPath2d& path) const;

private:
    const AS_MediaObj* m_media;
};
