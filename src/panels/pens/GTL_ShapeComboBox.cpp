/*
 * Builds a combo box whose popup is a grid of drawn shape samples instead of text rows. The
 * constructor fills the list from GR_ShapeBuilderList and installs it as the box's model and view,
 * after which the popup frame is fitted to the grid. The closed box ignores the selected item and
 * paints the pen in force, so whoever changes that pen has to call for a repaint.
 */
#include "panels/pens/GTL_ShapeComboBox.h"

#include "core/base/UT_Logging.h"
#include "core/platform/PL_DeviceContext.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "gui/painting/GUT_PenStyleRender.h"
#include "render/brush/GR_ShapeBuilders.h"

#include <QPainter>
#include <QtDebug>

namespace {

const bool s_registered = [] {
    UI_WidgetFactory::RegisterClass("GTL_ShapeComboBox", [](QWidget* parent, const QString& name) -> QWidget* {
        return new GTL_ShapeComboBox(parent, name.toUtf8().constData());
    });
    return true;
}();

// The samples' colours: a mid grey for the pen's extent, black for its core.
constexpr unsigned long kSampleGrey = 0x969696;
constexpr unsigned long kSampleBlack = 0;

} // namespace

// ---------------------------------------------------------------- list

PenShapeListWidget::PenShapeListWidget(QWidget* parent) : QListWidget(parent) {}

void PenShapeListWidget::initViewItemOption(QStyleOptionViewItem* option) const
{
    QListWidget::initViewItemOption(option);
    option->showDecorationSelected = true;
}

// ---------------------------------------------------------------- preview

GTL_BrushShapePreview::GTL_BrushShapePreview(CPenStyle::PenStyleEnum shape, QWidget* parent)
    : QWidget(parent), m_shape(shape)
{
    setFixedSize(GTL_ShapeComboBox::kPreviewSide, GTL_ShapeComboBox::kPreviewSide);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The preview covers its item, so it has to ask for moves without a pressed button; it does
    // not handle them, and they pass on to the list beneath.
    setMouseTracking(true);
}

void GTL_BrushShapePreview::paintEvent(QPaintEvent*)
{
    CPenStyle pen;
    // Equal minimum and maximum leave no taper, so the samples differ by shape alone.
    pen.SetMinSize(100);
    pen.SetMaxSize(100);
    pen.SetShape(m_shape);
    QPainter painter(this);
    PL_DeviceContext dc(&painter);
    UT_Rect rect(3, 3, width() - 3, height() - 3);
    GUT_PenStyleRender(&pen).DrawInEditor(dc, rect, kSampleGrey, kSampleBlack);
}

// ---------------------------------------------------------------- box

QSize GTL_ShapeComboBox::GridSize(int shapes)
{
    // Eight shapes make four columns of 25, so the grid is 110 wide, and 60 high for any number of
    // shapes.
    return QSize((shapes / 2) * (kPreviewSide + kSpacing) + 2 * kSpacing + 10,
                 2 * kSpacing + 2 * kPreviewSide + 10);
}

GTL_ShapeComboBox::GTL_ShapeComboBox(QWidget* parent, const char* name) : QComboBox(parent)
{
    setObjectName(QString::fromUtf8(name ? name : ""));
    setFixedSize(50, 50);
    m_list = new PenShapeListWidget(this);
    m_list->setFlow(QListView::LeftToRight);
    m_list->setWrapping(true);
    const GR_ShapeBuilderList& shapes = GR_ShapeBuilderList::Instance();
    int count = 0;
    for (auto it = shapes.BeginShape(); it != shapes.EndShape(); ++it, ++count) {
        auto* preview = new GTL_BrushShapePreview(it->first, m_list);
        auto* item = new QListWidgetItem;
        // The item has no text or icon to be measured by, so its cell takes its size from the
        // preview.
        item->setSizeHint(preview->size());
        m_list->addItem(item);
        // The item must already be in the list, because the widget is attached by the item's place
        // in the model. The list owns both from here on.
        m_list->setItemWidget(item, preview);
    }
    m_list->setSpacing(kSpacing);
    m_list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFixedSize(GridSize(count));
    // The model goes first: setView gives the view the box's model, and a QListWidget only works
    // with its own. setView also moves the list into the popup frame, so fitPopupFrame has to come
    // after it.
    setModel(m_list->model());
    setView(m_list);
    qCDebug(lcPanels) << "GTL_ShapeComboBox parent" << m_list->parentWidget();
    fitPopupFrame();
}

void GTL_ShapeComboBox::fitPopupFrame()
{
    if (QWidget* frame = m_list->parentWidget())
        frame->setFixedSize(m_list->size());
}

void GTL_ShapeComboBox::showPopup()
{
    QComboBox::showPopup();
    // The combo box sizes its popup frame as it shows it: the grid keeps its own size.
    fitPopupFrame();
}

void GTL_ShapeComboBox::setLinStyleMode(bool on)
{
    m_lineStyleMode = on;
    setEnabled(!on);
}

void GTL_ShapeComboBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QBrush brush = painter.brush();
    const QPen pen = painter.pen();
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(QBrush(palette().color(QPalette::Base), Qt::SolidPattern));
    painter.drawRect(1, 1, width() - 2, height() - 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(palette().color(QPalette::Dark), Qt::SolidPattern));
    // In the 50 by 50 box the corner mark is the triangle (40, 48), (48, 48), (48, 40).
    const QPoint mark[3] = {QPoint(width() - 10, height() - 2), QPoint(width() - 2, height() - 2),
                            QPoint(width() - 2, height() - 10)};
    painter.drawPolygon(mark, 3);
    // The painter's first brush and pen are put back so that the sample is not drawn with those of
    // the mark.
    painter.setBrush(brush);
    painter.setPen(pen);

    const CPenStyle* current = GR_GlobalPenStyleObservable().m_penInForce;
    // A copy, so that the line-style changes below do not touch the pen in force; without one, a
    // default pen is shown.
    CPenStyle sample = current ? *current : CPenStyle();
    if (m_lineStyleMode) {
        sample.SetMinSize(0);
        sample.SetShape(0);
    }
    PL_DeviceContext dc(&painter);
    UT_Rect rect(3, 3, height() - 3, height() - 3);
    GUT_PenStyleRender(&sample).DrawInEditor(dc, rect, kSampleGrey, kSampleBlack);
}
