#pragma once
// Marks a track draws in one cell: effect keyframes, drawing starts and
// repetitions, the four channels of a peg's motion and the outline of a
// selected exposure block. One symbol object serves every cell that shows the
// same mark: the layer positions it and sets its selection before each draw.
// Colours are 0x00BBGGRR.

#include "timeline/toolkit/TL_VisualControl.h"

class TL_FrameSymbol : public TL_GenericVisualControl {
public:
    explicit TL_FrameSymbol(TL_VisualControl* parent = nullptr) : TL_GenericVisualControl(parent) {}
    TL_FrameSymbol(const TL_FrameSymbol&) = default;

    void SetSelectMode(bool selected) { m_selected = selected; }
    bool IsSelected() const { return m_selected; }

private:
    bool m_selected = false;
};

// A 6-pixel block in the middle of a 19-pixel cell.
class TL_KeyFrameSymbol : public TL_FrameSymbol {
public:
    explicit TL_KeyFrameSymbol(TL_VisualControl* parent = nullptr) : TL_FrameSymbol(parent) {}
    TL_KeyFrameSymbol(const TL_KeyFrameSymbol&) = default;
    void Draw(TL_GraphicToolbox* toolbox, int x, int y, int, int, int width, int height) override;
};

class TL_DrawingSymbol : public TL_FrameSymbol {
public:
    enum Type { kNone = 0, kDrawingStart = 1, kRepetition = 2 };
    explicit TL_DrawingSymbol(TL_VisualControl* parent = nullptr, int type = kNone)
        : TL_FrameSymbol(parent), m_type(type) {}
    TL_DrawingSymbol(const TL_DrawingSymbol&) = default;
    int GetType() const { return m_type; }
    void Draw(TL_GraphicToolbox* toolbox, int x, int y, int, int, int width, int height) override;

private:
    int m_type;
};

class TL_PegSymbol : public TL_FrameSymbol {
public:
    enum FrameType { kNothing = 0, kInBetween = 1, kKeyFrame = 2 };
    TL_PegSymbol(TL_VisualControl* parent, FrameType path, FrameType rotation, FrameType scale, FrameType childPeg)
        : TL_FrameSymbol(parent), m_path(path), m_rotation(rotation), m_scale(scale), m_childPeg(childPeg) {}
    TL_PegSymbol(const TL_PegSymbol&) = default;

    FrameType GetPathType() const { return m_path; }
    FrameType GetRotationType() const { return m_rotation; }
    FrameType GetScaleType() const { return m_scale; }
    FrameType GetChildPegType() const { return m_childPeg; }
    void Draw(TL_GraphicToolbox* toolbox, int x, int y, int, int, int width, int height) override;

private:
    FrameType m_path;
    FrameType m_rotation;
    FrameType m_scale;
    FrameType m_childPeg;
};

// One frame of an exposure block; drawn (in white) only while selected, so
// that the symbols of a selected block outline it with ticks between frames.
class TL_ExposureSymbol : public TL_GenericVisualControl {
public:
    enum SymbolType { kNone = 0, kInside = 1, kFirst = 2, kLast = 3, kSingle = 4 };
    explicit TL_ExposureSymbol(TL_VisualControl* parent = nullptr, SymbolType type = kNone)
        : TL_GenericVisualControl(parent), m_type(type) {}
    TL_ExposureSymbol(const TL_ExposureSymbol&) = default;

    void SetSelectMode(bool selected) { m_selected = selected; }
    bool IsSelected() const { return m_selected; }
    SymbolType GetType() const { return m_type; }
    void Draw(TL_GraphicToolbox* toolbox, int x, int y, int, int, int width, int height) override;

private:
    bool m_selected = false;
    SymbolType m_type;
};
