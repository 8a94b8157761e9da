/*
 * Paints the grid's header sections. A whole section arrives in drawControl as CE_Header and is
 * split into background, label and sort arrow; the label comes back into the same method as
 * CE_HeaderLabel, where the element's icon, name and note mark are drawn if labels are switched
 * on. The pixmaps are loaded once in the constructor and then looked up by element kind. The item
 * translates a section number into an element, so a null item leaves the labels blank.
 */
#include "exposuresheet/grid/DS_DopeSheetGridHeaderStyle.h"

#include "core/settings/RM_CoreResource.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CDopeSheetObj.h"
#include "exposuresheet/grid/DS_DopeSheetGridItem.h"
#include "gui/painting/GUT_DrawText.h"

#include <QCoreApplication>
#include <QPainter>
#include <QStyleOptionHeader>

namespace {

QPixmap Load(const char* name) { return QPixmap::fromImage(RM_RenderResource::RM_LoadImage(UT_String(name))); }

} // namespace

DS_DopeSheetGridHeaderStyle::DS_DopeSheetGridHeaderStyle(QWidget* header, const DS_DopeSheetGridItem* item)
    : QProxyStyle(), m_header(header), m_item(item)
{
    m_annotation = Load("icons/cell_annot.png");
    m_icons[AS_DopeSheetLevelType::kVectorDrawing] = Load("icons/element/anim_vector_element.png");
    m_icons[AS_DopeSheetLevelType::kBitmap] = Load("icons/element/image_element.png");
    m_icons[AS_DopeSheetLevelType::kSound] = Load("icons/element/sound_element.png");
    m_icons[AS_DopeSheetLevelType::kMediaLink] = Load("icons/element/media_element.png");
    m_noteIcons[AS_DopeSheetLevelType::kVectorDrawing] = Load("icons/element/vector_note_element.png");
}

// m_labels is set before the style goes onto the header, so the first repaint already uses the
// right mode. QWidget::setStyle does not take ownership, so this object has to outlive its use by
// the header.
void DS_DopeSheetGridHeaderStyle::applyStyle(bool labels)
{
    m_labels = labels;
    // Keep the look of the grid's style under ours.
    if (m_header->parentWidget())
        setBaseStyle(nullptr);
    m_header->setStyle(this);
}

QPixmap DS_DopeSheetGridHeaderStyle::GetPixmap(int kind, bool note) const
{
    // A kind with no entry yields a null pixmap instead of a new map entry, so callers test
    // isNull() before drawing. The note map holds vector drawings alone.
    const auto& icons = note ? m_noteIcons : m_icons;
    auto it = icons.find(kind);
    return it == icons.end() ? QPixmap() : it->second;
}

QString DS_DopeSheetGridHeaderStyle::LabelText(int column) const
{
    const AS_DopeSheetLevelObj* level = m_item ? m_item->LevelAt(column) : nullptr;
    if (!level)
        return {};
    const CDopeSheetObj* scene = m_item->GetScene();
    const AS_SPCompositionOrder* order = scene ? scene->GetSPCompositionOrder() : nullptr;
    const bool note = order && order->IsNoteVisLevel(AS_COVisIdx::ColumnGroup, column);
    QString text;
    if (note)
        text = QCoreApplication::translate("DS_DopeSheetGridHeaderStyle", "Annotation") + QLatin1Char('-');
    return text + level->GetLevelName().ToQString();
}

void DS_DopeSheetGridHeaderStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                              const QWidget* widget) const
{
    const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
    if (element == CE_Header) {
        if (!header)
            return;
        painter->save();
        painter->setClipRect(option->rect);
        // The virtual drawControl is called here, not the base one, so that the label step further
        // down reaches the element painting in this class.
        drawControl(CE_HeaderSection, option, painter, widget);
        QStyleOptionHeader label = *header;
        label.rect = subElementRect(SE_HeaderLabel, header, widget);
        if (!label.rect.isEmpty())
            drawControl(CE_HeaderLabel, &label, painter, widget);
        if (header->sortIndicator != QStyleOptionHeader::None) {
            QStyleOptionHeader arrow = *header;
            arrow.rect = subElementRect(SE_HeaderArrow, option, widget);
            drawPrimitive(PE_IndicatorHeaderArrow, &arrow, painter, widget);
        }
        painter->restore();
        return;
    }
    if (element != CE_HeaderLabel || !m_labels || !header) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const int column = header->section;
    const AS_DopeSheetLevelObj* level = m_item ? m_item->LevelAt(column) : nullptr;
    // With labels on, a section without an element keeps its background but gets no label at all;
    // the base style's text is not used instead.
    if (!level)
        return;
    const CDopeSheetObj* scene = m_item->GetScene();
    const AS_SPCompositionOrder* order = scene ? scene->GetSPCompositionOrder() : nullptr;
    const bool note = order && order->IsNoteVisLevel(AS_COVisIdx::ColumnGroup, column);
    const QRect r = option->rect;
    const QPixmap icon = GetPixmap(level->GetLevelType().Get(), note);
    if (!icon.isNull())
        painter->drawPixmap(r.left(), r.top() + (r.height() - icon.height()) / 2, icon);
    const QString text = LabelText(column);
    if (!text.isEmpty()) {
        // The left margin comes from the vector drawing icon whatever the element's kind, and the
        // right one is reserved even without a note, so names are centred in the same room in all
        // columns.
        const int left = GetPixmap(AS_DopeSheetLevelType::kVectorDrawing, false).width() + 2;
        const int right = GetAnnotationIconWidth() + 2;
        GUT_DrawText::DrawCenteredTextWithElipsis(*this, *painter, r.adjusted(left, 0, -right, 0), option->palette,
                                                  true, text);
    }
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. With r from 0 to 99
    // and a mark 12 wide, x is 88 and the mark ends on pixel 99.
    if (!level->GetAnnotation().empty() && !m_annotation.isNull())
        painter->drawPixmap(r.right() + 1 - m_annotation.width(), r.top() + (r.height() - m_annotation.height()) / 2,
                            m_annotation);
}
