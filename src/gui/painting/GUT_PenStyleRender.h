#pragma once
// The preview of a pen style: its tip's stroke from the minimum to the
// maximum thickness, for the pen lists and the pen-style editor.

#include "core/geometry/UT_Rect.h"

class CPenStyle;
class PL_DeviceContext;

class GUT_PenStyleRender {
public:
    explicit GUT_PenStyleRender(const CPenStyle* pen) : m_pen(pen) {}

    // colour1 and colour2 are packed RGB (red in the low byte). The painter's
    // antialiasing is on while drawing and restored afterwards.
    void DrawInEditor(const PL_DeviceContext& dc, UT_Rect& rect, unsigned long colour1, unsigned long colour2) const;

    // The two thickness ratios the preview is drawn with: the start's and the
    // maximum's, 1 meaning thinnest.
    static void PreviewRatios(const CPenStyle& pen, float& startRatio, float& maxRatio);

private:
    const CPenStyle* m_pen;  // not owned
};
