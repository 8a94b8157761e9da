#pragma once
// The text tool (id 26): a click on empty paper creates a text object (and
// the drawing in an empty cell) and starts typing; a drag while creating
// gives the object a fixed width; a click on text selects in it. While an
// object is edited its box shows a width handle at the lower right corner,
// the box border moves the object, keys go to the text through the text
// access, and the caret blinks on the view's overlay window.

#include "drawtools/text/DT_TextAccess.h"
#include "views/tools/CDrawTool.h"
#include "views/tools/DT_DrawingToolManager.h"

#include <QObject>
#include <QTimer>

class DT_OverlayWindow;

class DT_TextTool : public QObject, public CDrawTool, public DT_TextToolInterface {
    Q_OBJECT
public:
    enum Mode : int { kIdle = 0, kTyping = 1, kWidthHandle = 2, kCreating = 3, kSelecting = 4, kMoving = 5 };

    explicit DT_TextTool(DT_ToolContext* context);
    ~DT_TextTool() override;

    // Adds the tool's row (vector kind, id 26) to the tool table.
    static void RegisterInToolTable();

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures,
                     unsigned count) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnLButtonDblClk(PL_Keyboard::Flags flags, const UT_Point& point) override;
    bool OnKeyDown(PL_Keyboard::Key key, bool repeat) override;
    bool OnKeyDown(PL_Keyboard::Key key, bool repeat, const UT_String& text);
    void ResetTool() override;
    void Draw(CGraphicOps& ops) override;
    int GetCursor(const UT_Point& point) override;
    void SetFontProperties(const OB_FontPropUpdateData& data) override;
    void SetPenStyle(const CPenStyle& pen, const OB_PenStyleUpdateData& data) const override;
    bool SelectionExist() const override;
    bool SelectAll() override;
    void SetEmptySelection() override;
    bool StoreSelection(CPersistentStore& store) override;
    bool RestoreSelection(CPersistentStore& store) override;

    // DT_TextToolInterface
    bool IsTyping() const override { return isTyping(); }
    bool HandleTextKey(PL_Keyboard::Key key, bool repeat, const UT_String& text) override
    {
        return OnKeyDown(key, repeat, text);
    }

    bool isTyping() const { return m_mode == kTyping; }
    void StartTyping();
    void StopTyping();
    void DrawTextCursor(DT_OverlayWindow& overlay);
    bool PointIsOnHandle(const GR_Point2d& p) const;
    bool PointIsOnBorder(const GR_Point2d& p) const;

    int GetMode() const { return m_mode; }
    DT_TextAccess* GetTextAccess() const { return m_access; }
    const GR_Point2d* GetCorners() const { return m_corners; }
    bool CaretPhase() const { return m_phase; }
    const QTimer& BlinkTimer() const { return m_blink; }

public slots:
    void OnBlinkTimeout();

protected:
    unsigned FeatureMask() const override { return kTextToolMask; }

private:
    GR_Point2d toModel(const UT_Point& point) const;
    DT_TextAccess* currentAccess() const;
    void refreshCorners();
    void invalidate() const;
    // Draws the caret now and starts its blinking over.
    void showCaretNow();

    int m_mode = kIdle;
    DT_TextAccess* m_access = nullptr;
    GR_Point2d m_corners[4];
    GR_Point2d m_anchorPoint;
    GR_Point2d m_handlePoint;
    GR_Point2d m_lastDrag;
    GR_Rect2d m_creationBox;
    QTimer m_blink;
    bool m_phase = true;
};
