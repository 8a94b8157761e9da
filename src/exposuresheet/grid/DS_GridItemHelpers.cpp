/*
 * Chooses by element kind how a grid cell is painted, edited and given its menus. A caller gets a
 * helper from the factory, which binds it to the caller's item, and the helper passes painting and
 * cell texts back to that item. Because helpers are shared, the binding lasts only until the next
 * request for the same kind, so a helper is fetched anew before use.
 */
#include "exposuresheet/grid/DS_GridItemHelpers.h"

#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/sound/AS_SoundLevel.h"
#include "exposuresheet/grid/DS_DopeSheetGridItem.h"
#include "gui/fields/GUT_LineEdit.h"

#include <QRegularExpressionValidator>

// The anchors make the pattern cover the whole name, and the star lets an empty one through: "B-2"
// matches, "a.b" does not. The four backslashes in the literal reach the expression as one escaped
// backslash. The string is built once, so the returned reference stays valid.
const QString& DS_GridItem::CellNamePattern()
{
    static const QString pattern = QStringLiteral("^[^.*/\\\\<>:?\"|]*$");
    return pattern;
}

namespace {

QWidget* NameEditor(QWidget* parent, const UT_String& text)
{
    auto* edit = new GUT_LineEdit(parent, QString());
    edit->setText(text.ToQString());
    // The validator is a child of the editor, so it is deleted together with it.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(DS_GridItem::CellNamePattern()), edit));
    return edit;
}

// Asks about the element as a whole, not one frame. A null level or one that is not sound fails
// the cast and counts as having no lip-sync.
bool ContainsLipSync(AS_DopeSheetLevelObj* level)
{
    auto* sound = dynamic_cast<AS_SoundLevel*>(level);
    return sound && sound->ContainLipSync();
}

} // namespace

QString DS_GridItemElementHelperImpl::TopContextMenuName(AS_DopeSheetLevelObj*)
{
    return QStringLiteral("elementTop");
}

void DS_GridItemDrawingHelperImpl::PaintLevel(QPainter& painter, const QRect& cell, AS_DopeSheetLevelObj* level,
                                              int frame)
{
    Item()->PaintDrawingLevel(painter, cell, level, frame);
}

QWidget* DS_GridItemDrawingHelperImpl::CreateEditor(QWidget* parent, AS_DopeSheetLevelObj* level, int frame)
{
    return NameEditor(parent, Item()->GetEditableDrawingText(level, frame));
}

QString DS_GridItemVectorHelperImpl::ContextMenuName(AS_DopeSheetLevelObj*, int)
{
    return QStringLiteral("drawing");
}

QString DS_GridItemBitmapHelperImpl::ContextMenuName(AS_DopeSheetLevelObj*, int)
{
    return QStringLiteral("image");
}

void DS_GridItemMediaHelperImpl::PaintLevel(QPainter& painter, const QRect& cell, AS_DopeSheetLevelObj* level,
                                            int frame)
{
    Item()->PaintMediaLevel(painter, cell, level, frame);
}

// Null is the answer for a cell that cannot be edited.
QWidget* DS_GridItemMediaHelperImpl::CreateEditor(QWidget*, AS_DopeSheetLevelObj*, int) { return nullptr; }

QString DS_GridItemMediaHelperImpl::ContextMenuName(AS_DopeSheetLevelObj*, int) { return QStringLiteral("media"); }

void DS_GridItemSoundHelperImpl::PaintLevel(QPainter& painter, const QRect& cell, AS_DopeSheetLevelObj* level,
                                            int frame)
{
    Item()->PaintSoundLevel(painter, cell, level, frame);
}

QWidget* DS_GridItemSoundHelperImpl::CreateEditor(QWidget* parent, AS_DopeSheetLevelObj* level, int frame)
{
    // Only lip-sync cells carry a name to edit.
    auto* sound = dynamic_cast<AS_SoundLevel*>(level);
    // The menus go by the element, but the editor goes by the cell: in an element that holds
    // lip-sync, a waveform cell still shows the "lipsync" menu yet gets no editor.
    if (!sound || sound->GetSoundCellType(frame) != 0)
        return nullptr;
    return NameEditor(parent, Item()->GetEditableSoundText(level, frame));
}

QString DS_GridItemSoundHelperImpl::ContextMenuName(AS_DopeSheetLevelObj* level, int)
{
    return ContainsLipSync(level) ? QStringLiteral("lipsync") : QStringLiteral("sound");
}

QString DS_GridItemSoundHelperImpl::TopContextMenuName(AS_DopeSheetLevelObj* level)
{
    return ContainsLipSync(level) ? QStringLiteral("lipsyncTop") : QStringLiteral("soundTop");
}

GUT_HelperFactory& GUT_HelperFactory::Instance()
{
    static GUT_HelperFactory instance;
    return instance;
}

// Finds or makes the helper of the kind, then binds it to item. A null result has to be checked by
// the caller.
DS_GridItemTypeHelperAbstract* GUT_HelperFactory::GetGridItemHelper(const AS_DopeSheetLevelType& kind,
                                                                    const DS_DopeSheetGridItem* item)
{
    auto it = m_helpers.find(kind.Get());
    if (it == m_helpers.end()) {
        std::unique_ptr<DS_GridItemTypeHelperAbstract> made;
        switch (kind.Get()) {
        // Both kinds use the same class, but the map is keyed by kind, so each gets an object and
        // an item binding of its own.
        case AS_DopeSheetLevelType::kVectorDrawing:
        case AS_DopeSheetLevelType::kPage: made = std::make_unique<DS_GridItemVectorHelperImpl>(); break;
        case AS_DopeSheetLevelType::kBitmap: made = std::make_unique<DS_GridItemBitmapHelperImpl>(); break;
        case AS_DopeSheetLevelType::kSound: made = std::make_unique<DS_GridItemSoundHelperImpl>(); break;
        case AS_DopeSheetLevelType::kMediaLink: made = std::make_unique<DS_GridItemMediaHelperImpl>(); break;
        default: break; // not a grid column: remembered as none
        }
        // A null helper is stored too, so the next request for that kind finds the entry and skips
        // the switch.
        it = m_helpers.emplace(kind.Get(), std::move(made)).first;
    }
    DS_GridItemTypeHelperAbstract* helper = it->second.get();
    if (helper)
        helper->SetItem(item);
    return helper;
}
