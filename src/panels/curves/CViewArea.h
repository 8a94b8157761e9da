#pragma once
// The graph of the function-curve editor: one function of frame, frames from
// left to right and values from bottom to top. A world window with zoom and
// pan becomes two single-precision matrices between world (absolute frame,
// displayed value) and device pixels; the graph fits the window to the curve,
// converts stored values to the user's unit, chooses grid and ruler steps and
// paints the curve, its keys and the selected key's handles. A function
// without samples keeps the current window when fitting or adjusting.

#include "core/geometry/VS_Matrix.h"
#include "core/strings/UT_String.h"
#include "panels/curves/SUI_FECommon.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

class C3DFunction;
class C3DFunctionAdapter;
class CDiscretizedCurve;
class CFunctionBase;
class CRuler;
class QPainter;
class QPolygon;
class QRubberBand;

// What the graph asks of the editor that hosts it: told before and after
// each drag step and at the end of a drag, and asked to add or delete a key.
class CViewAreaOwner {
public:
    virtual ~CViewAreaOwner() = default;
    virtual void ViewAreaSelectionWillMove(bool move) = 0;
    virtual void ViewAreaSelectionHasMoved(bool move) = 0;
    virtual void ViewAreaSelectionEndMove(bool checkLastKey) = 0;
    virtual void OnToolBtnClicked(SUI_FECommon::enFEDTools_t tool) = 0;
};


// Keeps the points right of the device's left edge, replacing a point left of
// it that is followed by one right of it by the crossing at x = 0.
void clipPolygon(QPolygon& polygon);

class CViewArea : public QWidget {
    Q_OBJECT
public:
    // Selection kinds.
    enum { kSelectNothing = 0, kSelectKey = 1, kSelectFrame = 2, kSelectHandle = 3 };

    CViewArea(CRuler* ruler, QWidget* editor, const char* name = nullptr);
    ~CViewArea() override;

    // The graph with a ruler for both axes in its own layout, over the whole
    // graph, as the editor places them.
    static CViewArea* CreateWithRuler(QWidget* editor);
    CRuler* GetRuler() const { return m_ruler; }

    void SetAdapter(CFunctionBase* function);
    CFunctionBase* GetAdapter() const { return m_function; }
    void Set1DEditor(bool oneDimensional);
    bool Is1DEditor() const { return m_oneDimensional; }
    void SetStartFrame(int frame) { m_startFrame = frame; }
    int GetStartFrame() const { return m_startFrame; }
    void SetTool(SUI_FECommon::enFEDTools_t tool);
    SUI_FECommon::enFEDTools_t GetTool() const { return m_tool; }
    void SetGrid(bool on);
    void Refresh();
    void InitArea(bool keepSelection);

    void SetWindowPosition(double x, double y, double width, double height);
    void GetWindowPosition(double& x, double& y, double& width, double& height) const;
    void SetScale(double x, double y);
    void GetScale(double& x, double& y) const;
    void SetTranslate(double x, double y);
    void GetTranslate(double& x, double& y) const;
    void ResetZoom();
    void ResetCenter();
    void ResetTransform(double& x, double& y, double& width, double& height);
    void ResetTransform();
    void AdjustWindowPosition();
    void Zoom(bool out, bool keepTranslation);
    void CenterOnMouse();
    void GetPixelStats(int& pixelWidth, int& pixelHeight, double& worldWidth, double& worldHeight) const;

    void SetConversionParameter(bool on, short storedUnit, short displayUnit);
    void SetUseAngleForConversion(bool angle) { m_angleConversion = angle; }
    double FtoD(double stored) const;
    double DtoF(double displayed) const;
    void SetPegOffset(double stored);
    void AddPegOffset() {}
    void RemovePegOffset() {}
    double GetPegOffset() const { return m_pathOffset; }
    void SetNegPosLabel(bool on, const UT_String& negative, const UT_String& positive);
    // Whether values are labelled by sign, and the two labels.
    bool GetNegPosLabel(UT_String& negative, UT_String& positive) const
    {
        negative = m_negativeLabel;
        positive = m_positiveLabel;
        return m_signLabels;
    }
    void ActivateVRuler(const UT_String& title);
    void ActivateHRuler(const UT_String& title);

    VS_Vector DtoW(double x, double y) const;
    VS_Vector WtoD(double x, double y) const;
    void computeMatrices();
    const VS_Matrix& GetWorldToDevice() const { return m_worldToDevice; }
    const VS_Matrix& GetDeviceToWorld() const { return m_deviceToWorld; }
    double GetHorizontalStep() const { return m_hStep; }
    double GetVerticalStep() const { return m_vStep; }
    const QRect& GetArea() const { return m_area; }

    unsigned GetSelectionType() const { return static_cast<unsigned>(m_selectionType); }
    int GetAbsoluteFrameNumber() const { return m_selectedFrame; }
    int GetRelativeFrameNumber() const { return m_selectedFrame - m_startFrame; }
    int GetPointNumber() const { return m_selectedKey; }
    int GetControlPointNumber() const { return m_selectedHandle; }
    // Selection states the interaction sets: a key (its frame becomes the
    // selected frame), a frame, or nothing.
    void SelectKeyPoint(int key);
    void SelectFrame(int absoluteFrame);
    void ClearSelection();
    // Marks a drag of the selected key as under way (the guide line shows).
    void SetDragged(bool dragged) { m_dragged = dragged; }

    // Bounding box of the function in world coordinates, tangent handles
    // included outside one-dimensional mode. The box passed in is kept when
    // the function yields no sample; false then.
    bool findFunctionBBox(double& xmin, double& xmax, double& ymin, double& ymax);
    bool findFunctionEnhancedBBox(double& xmin, double& xmax, double& ymin, double& ymax);
    double findBestHAxisStep() const;
    double findBestVAxisStep() const;
    bool stepValid(const VS_Vector& point, double minimum, double step, const QSize& textSize,
                   bool horizontal) const;
    static void getTextExtentOfValue(double v, QSize& size);
    int findNearestFrame(double deviceX) const;

    // Pan to the device position (x, y) from the last mouse position, and the
    // zoom tool's band zoom (on release: apply the band).
    void handleGrabberTool(double x, double y);
    void handleRubberBandZoomTool(bool dragging, const QRect& band);
    // The zoom tool's band following the mouse from the press (dragging), or
    // applied at the release; nothing while Option is held.
    void handleRubberBandZoomTool(bool dragging, const QPoint& position);
    void handleSingleZoomTool();
    QRubberBand* GetRubberBand() const { return m_rubberBand; }

    // The editor told about drags; the parent widget when it is one, unless set.
    void SetOwner(CViewAreaOwner* owner) { m_owner = owner; }

    // Modifier tests, read live from the keyboard at the moment of use.
    static bool key_addKeyPoint();
    static bool key_deleteKeyPoint();
    static bool key_zoomOut();
    static bool key_forceMovePoint();
    static bool key_givePriorityToKeyPoint();

    // Hit tests in device pixels. The key test gives the key within the
    // tolerance (hit set), else the key on the nearest frame (hit clear),
    // else -1; the handle test the selected key's number when one of its
    // handles is under the mouse (the handle becomes the selected one).
    int hitTestKeyPoint(const QPoint& point, int tolerance, bool& hit);
    int hitTestKeyPoint(const VS_Vector& point, int tolerance, bool& hit);
    int hitTestControlPoint(const QPoint& point);
    int hitTest(const QPoint& point, int tolerance, bool keyPriority);
    int hitTest(const VS_Vector& point, int tolerance, bool keyPriority);
    void CheckSelection(const QPoint& point, int tolerance, bool keyPriority, bool fromSweep);
    void CheckSelection(const VS_Vector& point, int tolerance, bool keyPriority, bool fromSweep);
    // The editor's selection: the key on the frame, else the frame.
    void SetSelection(double frame, double value, bool useValue);
    bool IsHandleHit() const { return m_handleHit; }
    bool IsSweeping() const { return m_sweeping; }
    bool IsDragged() const { return m_dragged; }

    // Drag modes of a key: move its value, duplicate it, re-time it. Each
    // step starts again from the snapshot taken when the mode started.
    void CheckSelectionModifier();
    void StartInteractiveMoveMode();
    void StartInteractiveDuplicateMode();
    void StartInteractiveTimingMode();
    void EndInteractiveMode();
    void handleArrowTool(double frame, double value);
    bool InMoveMode() const { return m_moveMode; }
    bool InDuplicateMode() const { return m_duplicateMode; }
    bool InTimingMode() const { return m_timingMode; }
    void UpdateCursor();
    void SetLastMousePosition(const QPoint& p) { m_lastMouse = p; }
    QPoint GetLastMousePosition() const { return m_lastMouse; }

    bool m_showGrid = false;
    bool m_angleSteps = false;

signals:
    void ViewAreaSelChanged(uint selectionType);
    void ViewAreaExpand();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void drawXGrid(QPainter& p);
    void drawYGrid(QPainter& p);
    void drawFrameIndicator(QPainter& p);
    void drawCurve(QPainter& p);
    void drawControlPoint(QPainter& p);
    void drawKeyPoints(QPainter& p);
    // Fills the sampler from the function afresh; the number of samples.
    int sample();
    const CDiscretizedCurve& GetSampler() const { return *m_sampler; }
    QPoint devicePoint(double relativeFrame, double storedValue) const;
    void afterViewChange();
    CViewAreaOwner* owner() const;
    int hitTestKeyPointAt(double x, double y, int tolerance, bool& hit);
    int hitTestAt(double x, double y, const QPoint& whole, int tolerance, bool keyPriority);
    void startMode(bool& flag, bool timed);
    void deleteSnapshots();
    // The adapter's underlying function made a fresh copy of the snapshot.
    void restoreSnapshot();
    C3DFunctionAdapter* pathAdapter() const;

    SUI_FECommon::enFEDTools_t m_tool = SUI_FECommon::kSelect;
    QWidget* m_editor;
    bool m_oneDimensional = false;
    bool m_dragged = false;
    bool m_mouseInside = false;
    bool m_buttonDown = false;
    bool m_smallZoomDrag = false;
    bool m_conversionOn = false;
    bool m_angleConversion = false;
    bool m_signLabels = false;
    bool m_sweeping = false;
    bool m_handleHit = false;
    short m_storedUnit = 0;
    short m_displayUnit = 0;
    int m_selectedFrame = -1;
    int m_selectedKey = -1;
    int m_startFrame = 0;
    int m_selectedHandle = -1;
    QRect m_area;
    QRect m_zoomBand;
    QPoint m_bandOrigin;
    QRubberBand* m_rubberBand = nullptr;
    int m_selectionType = kSelectNothing;
    CFunctionBase* m_function = nullptr;
    CDiscretizedCurve* m_sampler;
    bool m_moveMode = false, m_duplicateMode = false, m_timingMode = false;
    int m_modeFrame = -1;
    int m_modeStartFrame = 0;
    CFunctionBase* m_functionSnapshot = nullptr;
    C3DFunction* m_pathSnapshot = nullptr;
    UT_String m_negativeLabel, m_positiveLabel;
    double m_windowX = 0.0, m_windowY = 0.0, m_windowW = 1.0, m_windowH = 1.0;
    double m_scaleX = 1.0, m_scaleY = 1.0;
    double m_translateX = 0.0, m_translateY = 0.0;
    double m_hStep = 0.0, m_vStep = 0.0;
    double m_pathOffset = 0.0;
    VS_Matrix m_worldToDevice;
    VS_Matrix m_deviceToWorld;
    QPoint m_lastMouse;
    CRuler* m_ruler;
    CViewAreaOwner* m_owner = nullptr;
};
