#include "gui/kit/DUV_Layout.h"

#include "core/base/UT_Logging.h"
#include "gui/kit/DUV_BuilderFactory.h"

#include <QDebug>
#include <QDomElement>
#include <QBoxLayout>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QPixmap>
#include <QSet>
#include <QSpacerItem>
#include <QWidget>

#include <algorithm>

namespace {

// A grid larger than this is damage, not a layout: the used-cell table would
// take the memory.
constexpr int kMaxSpan = 1024;

QDomNode SkipComments(QDomNode node)
{
    while (!node.isNull() && node.isComment())
        node = node.nextSibling();
    return node;
}

Qt::Alignment getAlignment(const QString& align, const QString& valign)
{
    Qt::Alignment a;
    if (align == "left")
        a |= Qt::AlignLeft;
    else if (align == "center")
        a |= Qt::AlignHCenter;
    else if (align == "right")
        a |= Qt::AlignRight;
    if (valign == "top")
        a |= Qt::AlignTop;
    else if (valign == "middle")
        a |= Qt::AlignVCenter;
    else if (valign == "bottom")
        a |= Qt::AlignBottom;
    return a;
}

QSizePolicy::Policy SpacerPolicy(const QString& value)
{
    if (value == "maximum")
        return QSizePolicy::Maximum;
    if (value == "minimum")
        return QSizePolicy::Minimum;
    return QSizePolicy::Fixed;
}

} // namespace

DUV_Layout::DUV_Layout(QWidget* owner, QWidget* container) : m_owner(owner), m_container(container)
{
    if (container && container->layout()) {
        m_grid = new QGridLayout;
        QLayout* existing = container->layout();
        if (auto* box = qobject_cast<QBoxLayout*>(existing))
            box->addLayout(m_grid);
        else if (auto* grid = qobject_cast<QGridLayout*>(existing))
            grid->addLayout(m_grid, grid->count() == 0 ? 0 : grid->rowCount(), 0);
        else if (auto* form = qobject_cast<QFormLayout*>(existing))
            form->addRow(m_grid);
        else
            existing->addItem(m_grid);
    } else {
        m_grid = new QGridLayout(container);
    }
}

DUV_Layout::~DUV_Layout() = default;

bool DUV_Layout::parse(const QDomNode& start)
{
    if (!m_owner || !m_container)
        return false;
    const QDomNode node = SkipComments(start);
    if (node.isNull() || node.nodeName() != "layout")
        return false;
    const QDomElement e = node.toElement();

    if (e.hasAttribute("backgroundimage")) {
        const QPixmap image(e.attribute("backgroundimage"));
        if (!image.isNull()) {
            QPalette palette = m_container->palette();
            palette.setBrush(QPalette::All, m_container->backgroundRole(), QBrush(image));
            m_container->setPalette(palette);
            m_container->setAutoFillBackground(true);
        }
    } else if (e.hasAttribute("backgroundcolor")) {
        QPalette palette = m_owner->palette();
        palette.setColor(m_owner->backgroundRole(), QColor::fromString(e.attribute("backgroundcolor")));
        m_owner->setPalette(palette);
    }
    DUV_WidgetBuilder::setFontAttributes(m_owner, e);
    const int margin = std::max(0, e.attribute("margin", "0").toInt());
    m_grid->setContentsMargins(margin, margin, margin, margin);
    m_grid->setSpacing(std::max(0, e.attribute("spacing", "0").toInt()));

    QSet<int> fixedRows, fixedCols;
    int row = 0;
    for (QDomNode r = e.firstChild(); !r.isNull(); r = r.nextSibling()) {
        if (r.isComment())
            continue;
        if (r.nodeName() != "row")
            return false;
        const QDomElement re = r.toElement();
        if (re.attribute("stretchable") == "false")
            fixedRows.insert(row);
        int col = 0;
        for (QDomNode c = r.firstChild(); !c.isNull(); c = c.nextSibling()) {
            if (c.isComment())
                continue;
            if (c.nodeName() != "col")
                return false;
            const QDomElement ce = c.toElement();
            getNextEmptyCel(row, col);
            if (ce.attribute("stretchable") == "false")
                fixedCols.insert(col);
            const int rowSpan = ce.attribute("rowspan", "1").toInt();
            const int colSpan = ce.attribute("colspan", "1").toInt();
            if (rowSpan > kMaxSpan || colSpan > kMaxSpan || row >= kMaxSpan || col >= kMaxSpan) {
                qCWarning(lcGui).noquote() << "ERROR: layout cell span too large";
                return false;
            }
            const int lastRow = row + std::max(0, rowSpan - 1);
            const int lastCol = col + std::max(0, colSpan - 1);
            setUsedCels(row, lastRow, col, lastCol);
            const Qt::Alignment alignment = getAlignment(ce.attribute("align"), ce.attribute("valign"));
            if (!parse(c.firstChild(), row, lastRow, col, lastCol, alignment))
                return false;
            ++col;
        }
        ++row;
    }
    for (int c = 0; c < m_grid->columnCount(); ++c)
        m_grid->setColumnStretch(c, fixedCols.contains(c) ? 0 : 1);
    const int rows = std::min(m_grid->rowCount(), int(m_used.size()));
    for (int r = 0; r < rows; ++r)
        m_grid->setRowStretch(r, fixedRows.contains(r) ? 0 : 1);
    return true;
}

bool DUV_Layout::parse(const QDomNode& start, int firstRow, int lastRow, int firstCol, int lastCol,
                       Qt::Alignment alignment)
{
    const QDomNode node = SkipComments(start);
    if (node.isNull())
        return false;
    const int rowSpan = lastRow - firstRow + 1, colSpan = lastCol - firstCol + 1;
    if (node.nodeName() == "layout") {
        auto* frame = new QFrame(m_container);
        QPalette palette = frame->palette();
        palette.setColor(frame->backgroundRole(), m_container->palette().color(m_container->backgroundRole()));
        frame->setPalette(palette);
        DUV_Layout nested(m_owner, frame);
        if (!nested.parse(node))
            return false;
        m_grid->addWidget(frame, firstRow, firstCol, rowSpan, colSpan);
        return true;
    }
    if (node.nodeName() == "spacer") {
        const QDomElement e = node.toElement();
        auto* spacer = new QSpacerItem(e.attribute("width", "1").toInt(), e.attribute("height", "1").toInt(),
                                       SpacerPolicy(e.attribute("hpolicy")), SpacerPolicy(e.attribute("vpolicy")));
        m_grid->addItem(spacer, firstRow, firstCol, rowSpan, colSpan, alignment);
        return true;
    }
    QWidget* widget = DUV_BuilderFactory::getWidget(node, m_owner, m_container);
    if (!widget) {
        qCWarning(lcGui).noquote() << node.nodeName() + " failed";
        return false;
    }
    m_grid->addWidget(widget, firstRow, firstCol, rowSpan, colSpan, alignment);
    return true;
}

void DUV_Layout::getNextEmptyCel(int row, int& column) const
{
    if (row >= m_used.size())
        return;
    const QVector<int>& cells = m_used[row];
    while (column < cells.size() && cells[column] == 1)
        ++column;
}

void DUV_Layout::setUsedCels(int firstRow, int lastRow, int firstCol, int lastCol)
{
    if (m_used.size() < lastRow + 1)
        m_used.resize(lastRow + 1);
    for (int r = firstRow; r <= lastRow; ++r) {
        if (m_used[r].size() < lastCol + 1)
            m_used[r].resize(lastCol + 1, 0);
        for (int c = firstCol; c <= lastCol; ++c)
            m_used[r][c] = 1;
    }
}
