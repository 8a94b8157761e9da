#pragma once
// The drawing tools' options that outlive a tool selection. Six are user
// preferences under "DrawingTools", written through at once; the others
// last as long as the drawing tool manager that owns the settings.

class DT_ToolsSettings {
public:
    enum enGapValues : int { kGapDisabled = 0, kGapSmall = 1, kGapMedium = 2, kGapLarge = 3 };

    // The defaults, then the stored options.
    DT_ToolsSettings();

    void SetSnapToContour(bool on);
    void SetMergeWithTopLayer(bool on);
    void SetGapValue(enGapValues gap);
    void SetAutoAlignmentSnap(bool on);
    void SetAutoSpacingSnapping(bool on);
    void SetSpacingForAutoSnap(int spacing);
    void SetDrawBehindLayer(bool on) { m_drawBehindLayer = on; }
    void SetTransformPanelContent(bool on) { m_transformPanelContent = on; }
    void SetShowStrokes(bool on) { m_showStrokes = on; }
    void SetDrawOnTop(bool on) { m_drawOnTop = on; }

    bool GetDrawOnTop() const { return m_drawOnTop; }
    bool GetAutoAlignmentSnap() const { return m_autoAlignment; }
    bool GetAutoSpacingSnapping() const { return m_autoSpacing; }
    int GetSpacingForAutoSnap() const { return m_spacing; }

    // Read directly by the tools.
    bool m_snapToContour = false;
    bool m_mergeWithTopLayer = false;
    bool m_drawBehindLayer = false;
    bool m_transformPanelContent = false;
    bool m_showStrokes = false;
    enGapValues m_gapValue = kGapLarge;
    int m_initialTool = 7;

private:
    bool m_drawOnTop = true;
    bool m_autoAlignment = true;
    bool m_autoSpacing = true;
    int m_spacing = 0;
};
