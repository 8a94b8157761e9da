#pragma once
// The drawing editor's context around the drawing being edited, drawn under
// it in the view's overlay list: the onion skin (the current element's
// neighbouring drawings before and after the current frame, tinted and faded
// by their distance, farthest first) and the automatic light table (the other
// elements of the scene at the current frame, washed out, the first element
// of the order on top).
//
// Both read the application's render gateway (VZSAppRenderInterface: none
// installed means no playback, no onion skin, no light table), the user
// preferences and the global cell iterator afresh on every draw.

class CCanvas;
class CGraphicOps;

class COnionSkinControl {
public:
    virtual ~COnionSkinControl();
    void SetCanvas(CCanvas* canvas) { m_canvas = canvas; }
    CCanvas* GetCanvas() const { return m_canvas; }
    void Draw(CGraphicOps& ops);

    // The wash and alpha factors of a drawing n drawings away (1 for the
    // nearest), each kept within [0, 1]; a drawing whose alpha factor is 0
    // is not drawn.
    static float WashFactor(int n);
    static float AlphaFactor(int n);

private:
    CCanvas* m_canvas = nullptr; // not owned
};

class CAutoLightTableControl {
public:
    virtual ~CAutoLightTableControl();
    void SetCanvas(CCanvas* canvas) { m_canvas = canvas; }
    CCanvas* GetCanvas() const { return m_canvas; }
    void Draw(CGraphicOps& ops);

private:
    CCanvas* m_canvas = nullptr; // not owned
};
