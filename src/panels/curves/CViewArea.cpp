/*
 * Maps a curve's frames and values to pixels and keeps the window, zoom, pan and selection that
 * decide what is visible. The window is the world rectangle shown at scale 1 with no translation;
 * computeMatrices combines it with scale, translation and pixel area into a pair of matrices,
 * picks the axis steps from them and hands all of it to the ruler. Code that changes one of these
 * inputs must therefore call computeMatrices before repainting, and InitArea before that when the
 * size has changed. Fitting the window samples the function and measures it in displayed units.
 */
#include "panels/curves/CViewArea.h"

#include "motion/C3DFunction.h"
#include "motion/C3DFunctionAdapter.h"
#include "motion/CFunctionBase.h"
#include "panels/curves/CRuler.h"
#include "panels/curves/CurveValueUnits.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QRubberBand>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Given to the ruler as well, so the patches it paints behind its labels blend into the graph.
const QColor kBackground(255, 255, 224);

void Widen(double x, double y, double& xmin, double& xmax, double& ymin, double& ymax)
{
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
}

} // namespace

CViewArea::CViewArea(CRuler* ruler, QWidget* editor, const char* name)
    : QWidget(editor), m_editor(editor), m_sampler(new CDiscretizedCurve), m_ruler(ruler)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    m_worldToDevice.IdentityMatrix();
    m_deviceToWorld.IdentityMatrix();
    setBackgroundRole(QPalette::Window);
    QPalette pal = palette();
    // All three groups are set so that the colour stays the same when the window loses focus or is
    // disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::Window, kBackground);
    setPalette(pal);
    if (m_ruler) {
        m_ruler->setBackgroundRole(QPalette::Window);
        QPalette rulerPalette = m_ruler->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            rulerPalette.setColor(group, QPalette::Window, kBackground);
        m_ruler->setPalette(rulerPalette);
        // The ruler lies over the graph: the graph takes the mouse.
        m_ruler->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

// The sampler and the snapshots are owned here. The function is not, and the ruler belongs to its
// Qt parent.
CViewArea::~CViewArea()
{
    delete m_sampler;
    deleteSnapshots();
}

CViewArea* CViewArea::CreateWithRuler(QWidget* editor)
{
    auto* ruler = new CRuler(CRuler::kBoth, editor, "ruler");
    auto* graph = new CViewArea(ruler, editor, "graph");
    auto* box = new QVBoxLayout(graph);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    // Adding the ruler to the graph's layout makes it a child of the graph, although it was
    // created under the editor. It therefore fills the graph, moves with it and is painted on top.
    box->addWidget(ruler);
    return graph;
}

void CViewArea::SetAdapter(CFunctionBase* function)
{
    m_function = function;
    // The old function's samples (and a path they point at) go with it.
    Set1DEditor(m_oneDimensional);
}

// Replaces the sampler even when the mode is unchanged; SetAdapter relies on this to drop the
// samples of the previous function.
void CViewArea::Set1DEditor(bool oneDimensional)
{
    m_oneDimensional = oneDimensional;
    delete m_sampler;
    m_sampler = oneDimensional ? new CDiscretized3DCurveAdapter : new CDiscretizedCurve;
}

// Samples the function anew on each call and returns the number of points, 0 without a function.
// The points stay in m_sampler until the next call, so callers read them from there.
int CViewArea::sample()
{
    if (!m_function)
        return 0;
    if (auto* adapted = dynamic_cast<CDiscretized3DCurveAdapter*>(m_sampler))
        adapted->SetAdaptedCurve(nullptr); // forgets the last path without touching it
    else
        m_sampler->ClearAll();
    m_function->DiscretizeCurve(*m_sampler, 35.0);
    return m_sampler->GetCurveLength();
}

void CViewArea::SetTool(SUI_FECommon::enFEDTools_t tool)
{
    m_tool = tool;
    UpdateCursor();
}

void CViewArea::SetGrid(bool on)
{
    m_showGrid = on;
    Refresh();
}

void CViewArea::Refresh()
{
    // The ruler is a widget of its own and has to be asked for a repaint separately.
    update();
    if (m_ruler)
        m_ruler->update();
}

void CViewArea::InitArea(bool keepSelection)
{
    // Leaves 10 pixels free on each side. computeMatrices reads this rectangle, so it has to be
    // called afterwards, as resizeEvent does.
    m_area = rect().adjusted(10, 10, -10, -10);
    m_dragged = false;
    if (!keepSelection)
        ClearSelection();
    if (m_ruler)
        m_ruler->InitArea();
}

void CViewArea::resizeEvent(QResizeEvent*)
{
    InitArea(true);
    computeMatrices();
}

void CViewArea::enterEvent(QEnterEvent*) { m_mouseInside = true; }

void CViewArea::leaveEvent(QEvent*) { m_mouseInside = false; }

void CViewArea::SelectKeyPoint(int key)
{
    CFunctionPoint* point = m_function && key >= 0 ? m_function->GetKeyPoint(static_cast<short>(key)) : nullptr;
    if (!point) {
        ClearSelection();
        return;
    }
    m_selectedKey = key;
    // A key's frame counts from the function's start, while the selection holds an absolute frame.
    // With a start frame of 10, a key at 4 selects frame 14.
    m_selectedFrame = m_startFrame + static_cast<int>(point->GetFrame());
    m_selectedHandle = -1;
    m_selectionType = kSelectKey;
    Refresh();
}

void CViewArea::SelectFrame(int absoluteFrame)
{
    m_selectedKey = -1;
    m_selectedHandle = -1;
    m_selectedFrame = absoluteFrame;
    // A negative frame means that nothing is selected.
    m_selectionType = absoluteFrame >= 0 ? kSelectFrame : kSelectNothing;
    Refresh();
}

// Just resets the fields; a caller that wants the change shown must call Refresh itself.
void CViewArea::ClearSelection()
{
    m_selectedFrame = -1;
    m_selectedKey = -1;
    m_selectedHandle = -1;
    m_selectionType = kSelectNothing;
}

// ---------------------------------------------------------------- window, zoom and pan

void CViewArea::SetWindowPosition(double x, double y, double width, double height)
{
    // Frames before the function's first frame are never of interest.
    m_windowX = std::max(x, -0.25);
    m_windowY = y;
    // The width is not shortened when the left edge is held back: x = -2 with width 10 shows -0.25
    // to 9.75.
    m_windowW = width;
    m_windowH = height;
    computeMatrices();
    Refresh();
}

void CViewArea::GetWindowPosition(double& x, double& y, double& width, double& height) const
{
    x = m_windowX;
    y = m_windowY;
    width = m_windowW;
    height = m_windowH;
}

void CViewArea::SetScale(double x, double y)
{
    m_scaleX = x;
    m_scaleY = y;
    computeMatrices();
    Refresh();
}

void CViewArea::GetScale(double& x, double& y) const
{
    x = m_scaleX;
    y = m_scaleY;
}

void CViewArea::SetTranslate(double x, double y)
{
    m_translateX = x;
    m_translateY = y;
    computeMatrices();
    Refresh();
}

void CViewArea::GetTranslate(double& x, double& y) const
{
    x = m_translateX;
    y = m_translateY;
}

// Common end of the zoom, pan and fit operations. The matrices come first, so that receivers of
// the signal already convert with the new view. SetWindowPosition, SetScale and SetTranslate
// update the view without sending this signal.
void CViewArea::afterViewChange()
{
    computeMatrices();
    Refresh();
    emit ViewAreaExpand();
}

void CViewArea::ResetZoom()
{
    if (!m_function)
        return;
    m_scaleX = m_scaleY = 1.0;
    afterViewChange();
}

void CViewArea::ResetCenter()
{
    if (!m_function)
        return;
    m_translateX = m_translateY = 0.0;
    afterViewChange();
}

// Fits the window to the function, drops zoom and pan, and returns the resulting window through
// the arguments. Without a function the view stays as it is and the current window is returned.
void CViewArea::ResetTransform(double& x, double& y, double& width, double& height)
{
    if (!m_function) {
        GetWindowPosition(x, y, width, height);
        return;
    }
    // A function without samples fits to the window it has now.
    double xmin = m_windowX, xmax = m_windowX + m_windowW;
    double ymin = m_windowY, ymax = m_windowY + m_windowH;
    // A curve that is flat or has one key gets an extent of at least 4 here; computeMatrices would
    // refuse a window of zero width or height.
    findFunctionEnhancedBBox(xmin, xmax, ymin, ymax);
    m_windowX = xmin;
    m_windowY = ymin;
    m_windowW = xmax - xmin;
    m_windowH = ymax - ymin;
    m_scaleX = m_scaleY = 1.0;
    m_translateX = m_translateY = 0.0;
    afterViewChange();
    GetWindowPosition(x, y, width, height);
}

void CViewArea::ResetTransform()
{
    double x, y, w, h;
    ResetTransform(x, y, w, h);
}

// Makes room for a function that has grown, without ever shrinking the window's width or height or
// touching zoom and pan. With a window of 0 to 100 and a function from 20 to 130, the left edge
// stays at 0 and the width becomes 130.
void CViewArea::AdjustWindowPosition()
{
    if (!m_function)
        return;
    double xmin = m_windowX, xmax = m_windowX + m_windowW;
    double ymin = m_windowY, ymax = m_windowY + m_windowH;
    findFunctionBBox(xmin, xmax, ymin, ymax);
    const double x = std::min(m_windowX, xmin);
    const double y = std::min(m_windowY, ymin);
    double width = m_windowW, height = m_windowH;
    if (xmax > x + width)
        width = xmax - x;
    if (ymax > y + height)
        height = ymax - y;
    SetWindowPosition(x, y, width, height);
    Refresh();
}

void CViewArea::Zoom(bool out, bool keepTranslation)
{
    // The factors are reciprocal, so one step out undoes one step in.
    const double factor = out ? 0.8 : 1.25;
    const double cx = factor * m_scaleX, cy = factor * m_scaleY;
    // Both axes are refused together when either would reach a limit (1/30 or 30), which keeps
    // their ratio.
    const bool refused = out ? (cx <= 1.0 / 30.0 || cy <= 1.0 / 30.0) : (cx >= 30.0 || cy >= 30.0);
    // Taken before the scale changes. DtoW works with the stored matrices, which are not rebuilt
    // until afterViewChange.
    const VS_Vector w = DtoW(m_lastMouse.x(), m_lastMouse.y());
    if (!refused) {
        m_scaleX = cx;
        m_scaleY = cy;
    }
    if (!keepTranslation) {
        const double cx0 = m_windowX + m_windowW / 2.0, cy0 = m_windowY + m_windowH / 2.0;
        // Places w where it would lie at scale 1 without translation. With a window centre of 50,
        // w at 70 and a new scale of 2, the translation is 50 - (70 - 10) = -10, and w appears (70
        // - 50 - 10) * 2 = 20 units right of the centre.
        m_translateX = cx0 - (w.x - (w.x - cx0) / m_scaleX);
        m_translateY = cy0 - (w.y - (w.y - cy0) / m_scaleY);
    }
    afterViewChange();
}

// Pans so that the world point under the last mouse position ends up under (x, y). Both points
// must be converted before the view changes.
void CViewArea::handleGrabberTool(double x, double y)
{
    const VS_Vector a = DtoW(m_lastMouse.x(), m_lastMouse.y());
    const VS_Vector b = DtoW(x, y);
    m_translateX += static_cast<double>(b.x) - a.x;
    m_translateY += static_cast<double>(b.y) - a.y;
    // The next move is measured from here, so the steps of a drag add up.
    m_lastMouse = QPoint(DevicePixel(x), DevicePixel(y));
    afterViewChange();
}

void CViewArea::CenterOnMouse()
{
    if (!m_function || !m_mouseInside)
        return;
    m_lastMouse = mapFromGlobal(QCursor::pos());
    // Acts as a drag from the mouse to the middle of the widget. The last mouse position is then
    // that middle, so a following Zoom works around the same point.
    handleGrabberTool(width() / 2, height() / 2);
}

// While dragging, this just shows the band, which is created on first use. On release the band is
// hidden and the view is fitted to it, each axis with its own scale.
void CViewArea::handleRubberBandZoomTool(bool dragging, const QRect& band)
{
    m_zoomBand = band.normalized();
    if (dragging) {
        if (!m_rubberBand)
            m_rubberBand = new QRubberBand(QRubberBand::Rectangle, this);
        m_rubberBand->setGeometry(m_zoomBand);
        m_rubberBand->show();
        return;
    }
    if (m_rubberBand)
        m_rubberBand->hide();
    const VS_Vector a = DtoW(m_zoomBand.left(), m_zoomBand.bottom());
    const VS_Vector b = DtoW(m_zoomBand.right(), m_zoomBand.top());
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    // A plain click gives a band without extent, which must not reach the divisions below.
    if (!(dx > 0.0 && dy > 0.0))
        return;
    // A band may zoom out further than the zoom steps, never further in.
    m_scaleX = std::min(m_windowW / dx, 30.0);
    // A band covering a quarter of the window's height gives a scale of 4.
    m_scaleY = std::min(m_windowH / dy, 30.0);
    // Moves the band's centre to the window's centre: with a window centre of 50 and a band from
    // 10 to 35, the translation is 50 - 22.5 = 27.5.
    m_translateX = (m_windowX + m_windowW / 2.0) - (a.x + dx / 2.0);
    m_translateY = (m_windowY + m_windowH / 2.0) - (a.y + dy / 2.0);
    afterViewChange();
}

// Pixel counts include both edges. The world sizes run from the first pixel to the last, with
// bottom and top ordered so that the height comes out positive.
void CViewArea::GetPixelStats(int& pixelWidth, int& pixelHeight, double& worldWidth, double& worldHeight) const
{
    pixelWidth = m_area.right() - m_area.left() + 1;
    pixelHeight = m_area.bottom() - m_area.top() + 1;
    const VS_Vector bl = DtoW(m_area.left(), m_area.bottom());
    const VS_Vector tr = DtoW(m_area.right(), m_area.top());
    worldWidth = static_cast<double>(tr.x) - bl.x;
    worldHeight = static_cast<double>(tr.y) - bl.y;
}

// ---------------------------------------------------------------- conversion and rulers

void CViewArea::SetConversionParameter(bool on, short storedUnit, short displayUnit)
{
    // Stored for later conversions only. A peg offset set earlier keeps its old conversion until
    // SetPegOffset is called again.
    m_conversionOn = on;
    m_storedUnit = storedUnit;
    m_displayUnit = displayUnit;
}

double CViewArea::FtoD(double stored) const
{
    return ConvertValue(stored, m_conversionOn, m_angleConversion, m_storedUnit, m_displayUnit);
}

// Reverses FtoD by swapping the two units.
double CViewArea::DtoF(double displayed) const
{
    return ConvertValue(displayed, m_conversionOn, m_angleConversion, m_displayUnit, m_storedUnit);
}

void CViewArea::SetPegOffset(double stored)
{
    // Kept in displayed units, because the ruler adds it to values that are already converted.
    m_pathOffset = FtoD(stored);
    if (m_ruler)
        m_ruler->SetPegOffset(CRuler::kVertical, m_pathOffset);
}

void CViewArea::SetNegPosLabel(bool on, const UT_String& negative, const UT_String& positive)
{
    m_signLabels = on;
    m_negativeLabel = negative;
    m_positiveLabel = positive;
    if (m_ruler)
        m_ruler->SetNegPosLabel(CRuler::kVertical, on, negative, positive);
}

void CViewArea::ActivateVRuler(const UT_String& title)
{
    if (!m_ruler)
        return;
    m_ruler->InitArea();
    m_ruler->SetText(CRuler::kVertical, title);
    m_ruler->SetNegPosLabel(CRuler::kVertical, m_signLabels, m_negativeLabel, m_positiveLabel);
}

void CViewArea::ActivateHRuler(const UT_String& title)
{
    if (!m_ruler)
        return;
    m_ruler->InitArea();
    m_ruler->SetText(CRuler::kHorizontal, title);
}

// ---------------------------------------------------------------- matrices and steps

VS_Vector CViewArea::DtoW(double x, double y) const
{
    return m_deviceToWorld.TransformVector(VS_Vector(static_cast<float>(x), static_cast<float>(y), 0.0f));
}

VS_Vector CViewArea::WtoD(double x, double y) const
{
    return m_worldToDevice.TransformVector(VS_Vector(static_cast<float>(x), static_cast<float>(y), 0.0f));
}

// Builds the world-to-device matrix and its inverse, then derives the axis steps. A scale above 1
// enlarges around the view centre, which is the window's centre less the translation.
void CViewArea::computeMatrices()
{
    const double W = m_windowW, H = m_windowH;
    const double cx = m_windowX + W / 2.0 - m_translateX;
    const double cy = m_windowY + H / 2.0 - m_translateY;
    const double aw = m_area.right() - m_area.left() + 1;
    const double ah = m_area.bottom() - m_area.top() + 1;
    // A window or area that maps to nothing keeps the last matrices.
    if (!(W > 0.0 && H > 0.0 && std::isfinite(W) && std::isfinite(H) && aw > 30.0 && ah > 30.0 &&
          std::isfinite(cx) && std::isfinite(cy) && m_scaleX > 0.0 && m_scaleY > 0.0))
        return;
    VS_Matrix m;
    m.IdentityMatrix();
    // The view centre goes to the origin before scaling. The window's top left corner is then
    // moved there, and y is flipped because device y grows downward.
    m.Translate(static_cast<float>(-cx), static_cast<float>(-cy), 0.0f);
    m.Scale(static_cast<float>(m_scaleX), static_cast<float>(m_scaleY), 1.0f);
    m.Translate(static_cast<float>(W / 2.0), static_cast<float>(-H / 2.0), 0.0f);
    m.Scale(1.0f, -1.0f, 1.0f);
    // 30 pixels at the left and top stay free for the axes. A window of 0 to 100 in an area
    // starting at pixel 10 and 230 wide gets (230 - 30) / 100 = 2 pixels per frame, so frame 0
    // lies at 40 and frame 100 at 240.
    m.Scale(static_cast<float>((aw - 30.0) / W), static_cast<float>((ah - 30.0) / H), 1.0f);
    m.Translate(static_cast<float>(m_area.left() + 30), static_cast<float>(m_area.top() + 30), 0.0f);
    m_worldToDevice = m;
    VS_Matrix inverse;
    inverse.IdentityMatrix();
    if (!inverse.MatrixInverse(m))
        return;
    m_deviceToWorld = inverse;
    if (m_ruler)
        m_ruler->SetMatrices(m_deviceToWorld, m_worldToDevice);
    // The steps are measured through DtoW and WtoD, so they must be found after both matrices are
    // in place.
    m_hStep = findBestHAxisStep();
    m_vStep = findBestVAxisStep();
    if (m_ruler) {
        m_ruler->SetStep(CRuler::kHorizontal, m_hStep);
        m_ruler->SetStep(CRuler::kVertical, m_vStep);
        m_ruler->SetPegOffset(CRuler::kVertical, m_pathOffset);
    }
}

void CViewArea::getTextExtentOfValue(double v, QSize& size)
{
    // Rounds away from zero so that the measured text is not too short: 99.2 is measured as 100,
    // with three digits.
    const double whole = v >= 0.0 ? std::ceil(v) : std::floor(v);
    const QString text = QString::number(static_cast<long long>(whole));
    const QFontMetrics fm(QApplication::font());
    size = QSize(fm.horizontalAdvance(text), fm.height());
}

// A step is usable when it is no smaller than the minimum, which limits how many labels an axis
// gets, and when neighbouring labels keep a small gap. Labels sit side by side on the frame axis,
// so their width counts there; on the value axis it is their height.
bool CViewArea::stepValid(const VS_Vector& point, double minimum, double step, const QSize& textSize,
                          bool horizontal) const
{
    if (minimum > step)
        return false;
    const VS_Vector p0 = WtoD(point.x, point.y);
    if (horizontal) {
        const VS_Vector p1 = WtoD(point.x + step, point.y);
        return std::fabs(static_cast<double>(p1.x) - p0.x) > textSize.width() + 5;
    }
    const VS_Vector p1 = WtoD(point.x, point.y + step);
    return std::fabs(static_cast<double>(p1.y) - p0.y) > textSize.height() + 2;
}

double CViewArea::findBestHAxisStep() const
{
    static const double steps[] = {1, 2, 5, 10, 25, 50, 100, 250, 500, 1000, 2500};
    const QRect r = rect();
    const VS_Vector a = DtoW(r.left(), r.bottom());
    const VS_Vector b = DtoW(r.right(), r.bottom());
    // Allows about a dozen labels. For 240 visible frames the minimum is floor(240 / 11) = 21, so
    // 25 is the first step considered.
    const double minimum = std::floor((static_cast<double>(b.x) - a.x) / 11.0);
    QSize text;
    getTextExtentOfValue(b.x, text);
    // The table must stay in ascending order, since the first usable step is taken.
    for (double step : steps)
        if (stepValid(a, minimum, step, text, true))
            return step;
    return 5000;
}

double CViewArea::findBestVAxisStep() const
{
    static const double degreeSteps[] = {1, 2, 5, 10, 15, 30, 45, 90, 180, 360, 720, 1440, 2880, 5760};
    static const double plainSteps[] = {1, 2, 5, 10, 25, 50, 100, 250, 500, 1000, 2500, 5000};
    const QRect r = rect();
    const VS_Vector t = DtoW(r.left(), r.top());
    const VS_Vector b = DtoW(r.left(), r.bottom());
    const double minimum = std::floor((static_cast<double>(t.y) - b.y) / 12.0);
    QSize text;
    getTextExtentOfValue(t.y, text);
    // Degrees use divisions of a full turn. For a visible range of 200 the minimum is 16, so the
    // search begins at 30 here and at 25 in the plain table.
    if (m_angleSteps) {
        for (double step : degreeSteps)
            if (stepValid(b, minimum, step, text, false))
                return step;
        return 11520;
    }
    for (double step : plainSteps)
        if (stepValid(b, minimum, step, text, false))
            return step;
    return 10000;
}

int CViewArea::findNearestFrame(double deviceX) const
{
    // The matrices do not rotate, so any device y gives the same frame. The result is zero-based,
    // one less than the ruler's label.
    return DevicePixel(std::round(DtoW(deviceX, 0.0).x));
}

// ---------------------------------------------------------------- bounding box

bool CViewArea::findFunctionBBox(double& xmin, double& xmax, double& ymin, double& ymax)
{
    const int n = sample();
    // The arguments are left untouched here, so callers fill them with the current window
    // beforehand and keep it when there is nothing to measure.
    if (n <= 0)
        return false;
    CCurvePoint p;
    m_sampler->GetCurvePoint(0, p);
    // The first sample starts the box and replaces the window values passed in; otherwise the box
    // could never be smaller than the old window.
    xmin = xmax = m_startFrame + p.GetEW();
    ymin = ymax = FtoD(p.GetNS());
    for (int i = 1; i < n; ++i) {
        m_sampler->GetCurvePoint(i, p);
        Widen(m_startFrame + p.GetEW(), FtoD(p.GetNS()), xmin, xmax, ymin, ymax);
    }
    // Handles may lie outside the curve and have to stay reachable. The first key's left handle
    // and the last key's right handle are skipped, since no segment lies on those sides.
    if (!m_oneDimensional) {
        const CFunctionPointList& keys = m_function->GetPointList();
        for (size_t i = 0; i < keys.size(); ++i) {
            CFunctionPoint* key = keys[i];
            if (i > 0)
                if (const CUIControlPoint* h = key->GetLeftControlPoint())
                    Widen(m_startFrame + h->GetFrame(), FtoD(h->GetValue()), xmin, xmax, ymin, ymax);
            if (i + 1 < keys.size())
                if (const CUIControlPoint* h = key->GetRightControlPoint())
                    Widen(m_startFrame + h->GetFrame(), FtoD(h->GetValue()), xmin, xmax, ymin, ymax);
        }
    }
    return true;
}

bool CViewArea::findFunctionEnhancedBBox(double& xmin, double& xmax, double& ymin, double& ymax)
{
    const bool found = findFunctionBBox(xmin, xmax, ymin, ymax);
    // Widens evenly around the middle: 10 to 11 becomes 8.5 to 12.5. This also applies when no
    // samples were found.
    if (xmax - xmin < 4.0) {
        const double half = (4.0 - (xmax - xmin)) / 2.0;
        xmin -= half;
        xmax += half;
    }
    if (ymax - ymin < 4.0) {
        const double half = (4.0 - (ymax - ymin)) / 2.0;
        ymin -= half;
        ymax += half;
    }
    return found;
}
