/*
 * Implements the picker's window in Qt: an embedded colour dialog and, below it, controls that
 * edit the controller's gradient in place. A pick in the dialog is stored in m_picked and sent on
 * by NotifyCtrl; a marker edit changes the gradient first and then calls onGradientTypeChange,
 * which sends m_picked once more so that the controller copies the gradient and tells the
 * listener. The controller writes that colour into its selected marker, so the selection, which
 * also refreshes m_picked, must be right before each such call. Two flags decide what counts as a
 * pick: m_updating while the window sets its own dialog, and m_observing between Show and Hide or
 * closing.
 */
#include "colour/picker/CUI_ColorPickerQt.h"

#include "colour/painters/CUI_DrawHelperQt.h"
#include "gui/dialogs/GUT_MainWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

CUI_ColorPickerInterf* CUI_ColorPickerInterf::CreateUI(CUI_ColorPickerCtrl* controller)
{
    // The controller owns the returned window and deletes it in its destructor, unless the window
    // is destroyed first.
    return new CUI_ColorPickerQt(controller);
}

namespace {

// The marker strip's active height: the area a marker is drawn in and hit.
constexpr float kMarkerHeight = 17.0f;

void drawFrames(QPainter& painter, const QRect& r)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 1));
    // A one pixel pen paints one pixel beyond the rectangle's width and height, hence the extra
    // -1. For a 51 by 51 view the black frame covers pixels 0 to 50 and the grey one 1 to 49.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.setPen(QPen(Qt::darkGray, 1));
    painter.drawRect(r.adjusted(1, 1, -2, -2));
}

void drawDisabled(QWidget& widget, QPainter& painter, const QRect& r)
{
    QColor fill = widget.palette().color(QPalette::Disabled, QPalette::WindowText);
    fill.setAlphaF(0.5f);
    painter.fillRect(r, fill);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::lightGray, 1));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
}

} // namespace

// ------------------------------------------------------------ gradient view

CUI_GradientView::CUI_GradientView(CUI_ColorPickerQt* parent) : QWidget(parent), m_parent(parent)
{
    setObjectName(QStringLiteral("m_gradientView"));
    // Three marker heights: the strip (a third) fits one marker.
    setFixedHeight(int(kMarkerHeight) * 3);
    setMinimumWidth(200);
    // A hidden widget gets its resize event only when it is shown, so the rectangles are filled
    // once here and are not empty before that.
    recalcRects();
}

CUI_GradientView::~CUI_GradientView() = default;

// Hides QWidget::setEnabled, which is not virtual: this sets the view's own flag and leaves the
// widget's enabled state alone. Mouse events therefore still arrive, and the press and move
// handlers have to test m_enabled themselves.
void CUI_GradientView::setEnabled(bool on)
{
    if (m_enabled == on)
        return;
    m_enabled = on;
    update();
}

void CUI_GradientView::recalcRects()
{
    const double w = width();
    const double h = height();
    // At 200 by 51 pixels h2 is 34: the bar spans x 6 to 194 and y 0 to 34, and the strip starts
    // at y 34 and is 17 high. The bar is inset by 6 pixels on both sides so that a marker at
    // either end, 4 pixels to each side of its tip, is not cut off.
    const float h2 = float(2.0 * h / 3.0);
    // Qt's y axis points down: the bar is on top, the marker strip below.
    m_gradRectEditor = QRectF(6.0, 0.0, w - 12.0, h2);
    // Just 12 pixels wide: its top and left serve as the strip's origin, while the clickable width
    // is taken from the bar.
    m_gradRectMarker = QRectF(0.0, h2, 12.0, h - h2);
    m_offset = 6.0f;
}

void CUI_GradientView::resizeEvent(QResizeEvent*) { recalcRects(); }

float CUI_GradientView::getXPos(double position) const
{
    // With a bar 188 wide, position 0.0 gives x 6 and 1.0 gives x 193, the bar's last pixel.
    return float((m_gradRectEditor.width() - 1.0) * position + m_offset);
}

double CUI_GradientView::GetPercent(float x) const
{
    // The 6.0 is the bar's left edge and must agree with m_offset and recalcRects. With a bar 188
    // wide, x 6 gives 0.0 and x 194 gives 1.0; there is no clamping here, so callers pass an x
    // within the bar.
    return (double(x) - 6.0) / m_gradRectEditor.width();
}

// Draws a pentagon with its tip at x, pointing up at the bar. With the strip's top at 34 it runs
// from y 35 to 50, just inside the 51 pixel height. The selected marker gets a black square with a
// white one inside, so it shows on dark and light colours alike.
void CUI_GradientView::drawOneMarker(QPainter& painter, float x, const QColor& colour, bool selected) const
{
    const qreal t = m_gradRectMarker.top();
    QPainterPath path;
    path.moveTo(x, t + 1);
    path.lineTo(x + 4, t + 6);
    path.lineTo(x + 4, t + 16);
    path.lineTo(x - 4, t + 16);
    path.lineTo(x - 4, t + 6);
    path.closeSubpath();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(colour);
    painter.drawPath(path);
    if (selected) {
        const QRectF square(x - 3, t + 8, 6, 6);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(square);
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(square.adjusted(1, 1, -1, -1));
    }
}

void CUI_GradientView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect bar = m_gradRectEditor.toRect();
    CM_SingleVersionColor* grad = m_parent->GetGrad();
    // GetGrad() is null once the controller has gone, so the window can still be painted while it
    // is being taken down.
    if (!m_enabled || !grad) {
        drawDisabled(*this, painter, bar);
        return;
    }
    CUI_DrawHelperQt::DrawColorRect(bar, painter, CM_StylizedColor(&grad->GetColor(), grad->GetStyle()), true);
    drawFrames(painter, bar);
    const int selected = m_parent->GetSelectedMarkerID();
    const CM_Color& colour = grad->GetColor();
    for (auto it = colour.Begin(grad->GetStyle()), end = colour.End(grad->GetStyle()); it != end; ++it) {
        const CM_GradientData m = *it;
        // Alpha is left out, so the marker of a transparent colour is still drawn opaque and can
        // be found.
        drawOneMarker(painter, getXPos(m.m_position), QColor(m.m_color.r, m.m_color.g, m.m_color.b),
                      m.m_markerId == selected);
    }
}

void CUI_GradientView::mousePressEvent(QMouseEvent* event)
{
    CM_SingleVersionColor* grad = m_parent->GetGrad();
    if (!m_enabled || !grad || event->button() != Qt::LeftButton)
        return;
    const QPointF p = event->position();
    const float px = float(p.x() - m_gradRectMarker.left());
    const CM_StyleId& style = grad->GetStyle();
    CM_Color& colour = grad->GetColor();
    // From the last marker: the one drawn on top wins.
    for (auto it = colour.RBegin(style), end = colour.REnd(style); it != end; ++it) {
        // The hit area runs from 5 pixels left of the tip to 7 right of it, wider than the drawn
        // body: a marker at x 6 is hit from 1 to 13.
        const QRectF hit(getXPos(it->m_position) - 5.0f, m_gradRectMarker.top(), 12.0, kMarkerHeight);
        if (hit.contains(QPointF(px, p.y()))) {
            if (it->m_markerId != m_parent->GetSelectedMarkerID()) {
                m_parent->SetSelectedMarker(it->m_markerId);
                update();
            }
            return;
        }
    }
    // The strip ends with the bar, not with the widget, which keeps the position of a new marker
    // within 0.0 and 1.0.
    const QRectF strip(m_gradRectEditor.left(), m_gradRectMarker.top(), m_gradRectEditor.width(), kMarkerHeight);
    if (!strip.contains(p))
        return;
    if (colour.Size(style) > 7)
        return; // at most eight markers
    // A new marker starts with the selected marker's colour. It is selected before
    // onGradientTypeChange, because the colour sent from there lands in whichever marker is
    // selected.
    CM_GradientData selected;
    m_parent->GetSelectedGradientData(selected);
    const int id = colour.AddColorMarker(style, CM_GradientData(GetPercent(px), selected.m_color));
    m_parent->SetSelectedMarker(id);
    m_parent->onGradientTypeChange();
    update();
}

void CUI_GradientView::mouseMoveEvent(QMouseEvent* event)
{
    CM_SingleVersionColor* grad = m_parent->GetGrad();
    if (!m_enabled || !grad || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF p = event->position();
    const CM_StyleId& style = grad->GetStyle();
    CM_Color& colour = grad->GetColor();
    // The pointer may leave the widget during a drag. Clamped to the bar, x 300 in a view 200 wide
    // becomes 194 and the marker stops at 1.0.
    const float x = float(std::clamp(p.x(), m_gradRectEditor.left(), m_gradRectEditor.left() + m_gradRectEditor.width()));
    // There is no lower limit: a pointer below the widget still counts as in the strip, so a
    // marker is taken off only upwards.
    if (p.y() >= m_gradRectMarker.top()) {
        CM_GradientData marker;
        if (m_removing) {
            // Back into the strip: the marker held aside returns (new id).
            m_tempData.m_markerId = colour.AddColorMarker(style, m_tempData);
            m_removing = false;
            m_parent->SetSelectedMarker(m_tempData.m_markerId);
            marker = m_tempData;
        } else {
            m_parent->GetSelectedGradientData(marker);
        }
        marker.m_position = GetPercent(float(x - m_gradRectMarker.left()));
        colour.ModifyColorMarker(style, marker, false);
    } else if (colour.Size(style) > 2 && !m_removing) {
        // Pulled over the bar: held aside; its neighbour is selected.
        m_parent->GetSelectedGradientData(m_tempData);
        auto next = colour.RemoveColorMarker(style, m_tempData.m_markerId);
        // When the removal returns End, selection wraps to the first marker. Begin can be
        // dereferenced, since at least two markers remain.
        if (next == colour.End(style))
            next = colour.Begin(style);
        m_removing = true;
        // Selecting the neighbour also loads its colour into m_picked. Without this the call below
        // would send the removed marker's colour under an id that is gone.
        m_parent->SetSelectedMarker((*next).m_markerId);
    }
    m_parent->onGradientTypeChange();
    update();
}

void CUI_GradientView::mouseReleaseEvent(QMouseEvent*)
{
    // Releasing over the bar makes the removal final: m_tempData is not added back. The listener
    // has already been told by the move that took the marker off.
    if (m_removing) {
        m_removing = false;
        update();
    }
}

// ------------------------------------------------------- colour rectangle

CUI_ColorRectView::CUI_ColorRectView(CUI_ColorPickerQt* parent) : QWidget(parent), m_parent(parent)
{
    setObjectName(QStringLiteral("m_colorRectView"));
    setFixedSize(51, 51);
}

void CUI_ColorRectView::setEnabled(bool on)
{
    if (m_enabled == on)
        return;
    m_enabled = on;
    update();
}

void CUI_ColorRectView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    CM_SingleVersionColor* grad = m_parent->GetGrad();
    if (!m_enabled || !grad) {
        drawDisabled(*this, painter, rect());
        return;
    }
    CUI_DrawHelperQt::DrawColorRect(rect(), painter, CM_StylizedColor(&grad->GetColor(), grad->GetStyle()), false);
    drawFrames(painter, rect());
}

// ------------------------------------------------------------------ window

CUI_ColorPickerQt::CUI_ColorPickerQt(CUI_ColorPickerCtrl* controller)
    : QWidget(nullptr, Qt::Tool), m_controller(controller)
{
    setObjectName(QStringLiteral("advancedColorPicker"));
    setWindowTitle(tr("Colours"));
    auto* layout = new QVBoxLayout(this);

    m_dialog = new QColorDialog(this);
    m_dialog->setObjectName(QStringLiteral("m_colorPanel"));
    // A dialog is a window of its own even when it has a parent; the plain widget flag turns it
    // into a child that the layout can place. Qt's own dialog is required for this, as a native
    // one cannot be embedded.
    m_dialog->setWindowFlags(Qt::Widget);
    m_dialog->setOptions(QColorDialog::DontUseNativeDialog | QColorDialog::NoButtons);
    m_dialog->installEventFilter(this);
    layout->addWidget(m_dialog);
    connect(m_dialog, &QColorDialog::currentColorChanged, this, &CUI_ColorPickerQt::onColorChange);

    m_extraPanel = new QWidget(this);
    m_extraPanel->setObjectName(QStringLiteral("m_extraPanel"));
    auto* grid = new QGridLayout(m_extraPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    m_colorName = new QLineEdit(m_extraPanel);
    m_colorName->setObjectName(QStringLiteral("m_colorName"));
    // The name is shown; editing it is not taken over.
    m_colorName->setReadOnly(true);
    m_colorType = new QCheckBox(tr("Gradient"), m_extraPanel);
    m_colorType->setObjectName(QStringLiteral("m_colorType"));
    m_linear = new QRadioButton(tr("Linear"), m_extraPanel);
    m_linear->setObjectName(QStringLiteral("linearRadio"));
    m_radial = new QRadioButton(tr("Radial"), m_extraPanel);
    m_radial->setObjectName(QStringLiteral("radialRadio"));
    m_gradientType = new QButtonGroup(this);
    m_gradientType->addButton(m_linear, 0);
    m_gradientType->addButton(m_radial, 1);
    m_linear->setChecked(true);
    // Both views are constructed with this window because they keep it as m_parent for reaching
    // the controller. Moving them into the panel changes the widget parent only.
    m_colorRectView = new CUI_ColorRectView(this);
    m_colorRectView->setParent(m_extraPanel);
    m_gradientView = new CUI_GradientView(this);
    m_gradientView->setParent(m_extraPanel);

    grid->addWidget(new QLabel(tr("Name:"), m_extraPanel), 0, 0);
    grid->addWidget(m_colorName, 0, 1, 1, 3);
    grid->addWidget(m_colorType, 1, 0);
    grid->addWidget(m_linear, 1, 1);
    grid->addWidget(m_radial, 1, 2);
    grid->addWidget(m_colorRectView, 2, 0);
    grid->addWidget(m_gradientView, 2, 1, 1, 3);
    layout->addWidget(m_extraPanel);
    // The hidden panel and the missing alpha channel match the initial m_wantGradient of false.
    // EnableGradientAndName returns early when the value does not change, so the three must start
    // out in agreement.
    m_extraPanel->hide();
    m_dialog->setOption(QColorDialog::ShowAlphaChannel, false);

    // The clicked signals come from the user, not from setChecked, so SetCurrentColor and
    // RedrawGradient can set the buttons without being taken for a choice.
    connect(m_colorType, &QCheckBox::clicked, this, [this] { onGradientChange(); });
    connect(m_gradientType, &QButtonGroup::idClicked, this, [this](int) { onGradientTypeChange(); });
    setGradientControlsEnabled(false);
}

CUI_ColorPickerQt::~CUI_ColorPickerQt()
{
    // Runs when the window is destroyed before its controller, for instance together with the main
    // window that Show made its parent. Clearing both pointers first keeps the controller's
    // destructor from deleting this window a second time.
    if (CUI_ColorPickerCtrl* controller = m_controller) {
        m_controller = nullptr;
        controller->InterfaceDeleted();
        delete controller;
    }
}

void CUI_ColorPickerQt::setGradientControlsEnabled(bool on)
{
    m_colorRectView->setEnabled(on);
    m_gradientView->setEnabled(on);
    m_linear->setEnabled(on);
    m_radial->setEnabled(on);
}

void CUI_ColorPickerQt::SetCurrentColor(const CM_SingleVersionColor& color, bool gradient)
{
    // The name is kept because NotifyCtrl gives it to each pick it sends, so picking another
    // colour does not lose it.
    m_string = color.GetColor().GetName();
    m_picked = color.GetColor().GetColor(color.GetStyle());
    // The dialog emits currentColorChanged from within setCurrentColor; the flag makes
    // onColorChange ignore it, and m_picked keeps the exact colour that was passed in.
    m_updating = true;
    m_dialog->setCurrentColor(QColor(m_picked.r, m_picked.g, m_picked.b, m_picked.a));
    m_colorType->setChecked(gradient);
    setGradientControlsEnabled(gradient);
    m_colorName->setText(m_string.ToQString());
    m_updating = false;
}

void CUI_ColorPickerQt::Enable(bool on)
{
    // Attaching a listener does not open the window, that is left to Show. Detaching closes it
    // through Hide, which reports nothing.
    if (!on)
        Hide();
}

void CUI_ColorPickerQt::EnableGradientAndName(bool on)
{
    if (on == m_wantGradient)
        return;
    m_updating = true;
    m_extraPanel->setVisible(on);
    m_dialog->setOption(QColorDialog::ShowAlphaChannel, on);
    m_updating = false;
    m_wantGradient = on;
    // The panel takes up or frees space in the layout, so the window is fitted to its contents
    // again.
    adjustSize();
}

void CUI_ColorPickerQt::Show()
{
    m_observing = true;
    // Transient for the main window, so the window manager keeps it above
    // that window however often the palette or a view is clicked. A tool
    // window without a parent would be made transient for the toolkit's
    // hidden leader window and sink behind the main window at every click.
    QWidget* main = GUT_MainWindow::Get();
    // Changing the parent hides a widget, so it is done only while the window is not visible. The
    // flags are passed along because setParent without them would make this a child inside the
    // main window instead of a tool window.
    if (main && main != this && parentWidget() != main && !isVisible())
        setParent(main, windowFlags());
    show();
    raise();
    activateWindow();
}

void CUI_ColorPickerQt::Hide()
{
    m_observing = false;
    hide();
}

void CUI_ColorPickerQt::RedrawGradient()
{
    // Any type but radial, solid included, checks the linear button. The buttons are read back by
    // onGradientTypeChange, so they have to follow the controller's type: a radial gradient shown
    // as linear would turn linear at the next marker edit.
    const bool radial = m_controller && m_controller->GetColorType() == CM_Color::RadialGradient;
    (radial ? m_radial : m_linear)->setChecked(true);
    m_colorRectView->update();
    m_gradientView->update();
}

void CUI_ColorPickerQt::SetSelectedMarker(int id)
{
    if (m_controller)
        m_controller->SetSelectedMarker(id);
}

void CUI_ColorPickerQt::GetSelectedGradientData(CM_GradientData& data) const
{
    if (m_controller)
        m_controller->GetSelectedGradientData(data);
}

int CUI_ColorPickerQt::GetSelectedMarkerID() const
{
    // Without a controller no marker is reported as selected.
    return m_controller ? m_controller->GetSelectedMarkerID() : -1;
}

CM_SingleVersionColor* CUI_ColorPickerQt::GetGrad()
{
    // Hands out the controller's own gradient, not a copy. An edit made through it reaches
    // m_current and the listener only with the NotifyCtrl that follows.
    return m_controller ? &m_controller->GetGradient() : nullptr;
}

int CUI_ColorPickerQt::GetColorType() const
{
    return m_controller ? m_controller->GetColorType() : 0;
}

void CUI_ColorPickerQt::OnGradient(bool on)
{
    if (m_controller)
        m_controller->OnGradient(on);
}

void CUI_ColorPickerQt::NotifyCtrl()
{
    if (m_updating || !m_controller)
        return;
    CM_SingleVersionColor plain(m_string, CM_Color::Solid, -1, false);
    plain.GetColor().AddColorMarker(plain.GetStyle(), CM_GradientData(0.0, m_picked));
    m_controller->OnColorChange(plain);
}

void CUI_ColorPickerQt::onColorChange(const QColor& colour)
{
    // The dialog is listened to only while shown, and never while this
    // window pushes a colour into it.
    if (!m_observing || m_updating || !colour.isValid())
        return;
    m_picked = CM_Rgba(static_cast<unsigned char>(colour.red()), static_cast<unsigned char>(colour.green()),
                       static_cast<unsigned char>(colour.blue()), static_cast<unsigned char>(colour.alpha()));
    NotifyCtrl();
}

void CUI_ColorPickerQt::onGradientChange()
{
    const bool on = m_colorType->isChecked();
    // The controller switches mode and tells the listener first; the enabled views then repaint
    // from m_gradient, which still holds the markers from before the box was cleared.
    OnGradient(on);
    setGradientControlsEnabled(on);
}

void CUI_ColorPickerQt::onGradientTypeChange()
{
    // The type is written before NotifyCtrl, since the controller copies it from the gradient into
    // m_current while handling that call.
    if (CM_SingleVersionColor* grad = GetGrad())
        grad->GetColor().ChangeColorType(m_radial->isChecked() ? CM_Color::RadialGradient
                                                               : CM_Color::LinearGradient);
    NotifyCtrl();
    m_colorRectView->update();
    m_gradientView->update();
}

void CUI_ColorPickerQt::closeEvent(QCloseEvent* event)
{
    // Only a window that was open reports, so one closing reports once.
    const bool wasOpen = isVisible() && m_observing;
    // Cleared before the listener is called, so that a listener which hides or closes the picker
    // from its callback does not cause a second report. The accepted event merely hides the
    // window; it and the controller stay for the next Show.
    m_observing = false;
    event->accept();
    if (wasOpen && m_controller)
        m_controller->OnWindowClosed();
}

bool CUI_ColorPickerQt::eventFilter(QObject* watched, QEvent* event)
{
    // The embedded dialog would hide itself on Escape and leave an empty
    // window; the window is closed as a whole instead.
    if (watched == m_dialog && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Goes through closeEvent, so Escape is reported to the listener like any other closing by
        // the user. Returning true keeps the key from the dialog.
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
