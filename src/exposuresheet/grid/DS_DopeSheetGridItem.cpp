/*
 * Works out what a grid cell shows and paints it. A column becomes an element through LevelAt, and
 * PaintCell, CreateEditor and the menu methods then pass that element, together with this object,
 * to a helper chosen by the element's type. The Paint...Level methods combine a thumbnail, a text
 * from the matching Get...Text method and a colour bar. SetProject supplies the scene; with a null
 * scene LevelAt finds nothing, and cells get just their background. The row, column and highlight
 * of the current cell are kept in members, so they must be set before a helper runs.
 */
#include "exposuresheet/grid/DS_DopeSheetGridItem.h"

#include "core/settings/RM_CoreResource.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/media/AS_MediaLinkLevelObj.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/project/PR_UserColorSettings.h"
#include "document/sound/AS_DopeSheetSoundCell.h"
#include "document/sound/AS_SoundLevel.h"
#include "exposuresheet/grid/DS_DopeSheetGrid.h"
#include "exposuresheet/grid/DS_GridItemHelpers.h"
#include "exposuresheet/thumbnails/CThumbnailDrawingMgr.h"
#include "exposuresheet/thumbnails/DS_MediaThumbnailMgr.h"
#include "exposuresheet/thumbnails/DS_SoundThumbnailMgr.h"
#include "gui/painting/GUT_DrawText.h"
#include "gui/skins/UI_SkinColours.h"
#include "motion/C3DFunction.h"

#include <QCoreApplication>
#include <QPainter>

namespace {

// The smallest point size a cell text is set at before it is cut.
constexpr qreal kSmallestTextSize = 7.0;

// The context string has to match the one in the translation files, or the text stays in its
// source language.
UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("DS_DopeSheetGridItem", text)); }

const AS_DrawingLevelObj* AsDrawing(const AS_DopeSheetLevelObj* level)
{
    return level && AS_IsDrawingLevelKind(level->GetLevelType().Get())
               ? dynamic_cast<const AS_DrawingLevelObj*>(level)
               : nullptr;
}

// The negative check must come before the cast: -1 as unsigned would become a huge frame number.
// Null therefore covers a level that is no drawing level, a negative frame and an empty cell
// alike.
const AS_DopeSheetDrawingObj* DrawingAt(const AS_DopeSheetLevelObj* level, int frame)
{
    const AS_DrawingLevelObj* drawing = AsDrawing(level);
    if (!drawing || frame < 0)
        return nullptr;
    return drawing->GetDrawing(static_cast<unsigned>(frame));
}

const AS_SoundLevel* AsSound(const AS_DopeSheetLevelObj* level)
{
    return level && level->GetLevelType().Get() == AS_DopeSheetLevelType::kSound
               ? dynamic_cast<const AS_SoundLevel*>(level)
               : nullptr;
}

// Packs red into the lowest byte and blue into the third, so QColor(16, 32, 48) becomes 0x302010.
// Alpha is dropped.
unsigned long ColourWord(const QColor& c)
{
    return static_cast<unsigned long>(c.red()) | (static_cast<unsigned long>(c.green()) << 8) |
           (static_cast<unsigned long>(c.blue()) << 16);
}

QPixmap LoadIcon(const char* name)
{
    return QPixmap(RM_CoreResource::RM_GetResourcePath(UT_String(name)).ToQString());
}

} // namespace

DS_DopeSheetGridItem::DS_DopeSheetGridItem(DS_DopeSheetGrid* grid) : m_grid(grid) {}

void DS_DopeSheetGridItem::SetProject(CAnimationSetObj* project, CDopeSheetObj* scene)
{
    m_project = project;
    m_scene = scene;
}

// The column lookups in this class go through here, so a missing scene, a missing order and a
// negative column all end as null, which callers must check. The upper bound is left to
// GetLevelVisiblePtr.
AS_DopeSheetLevelObj* DS_DopeSheetGridItem::LevelAt(int column) const
{
    if (!m_scene || column < 0)
        return nullptr;
    AS_SPCompositionOrder* order = m_scene->GetSPCompositionOrder();
    return order ? order->GetLevelVisiblePtr(AS_COVisIdx::ColumnGroup, column) : nullptr;
}

// Mouths 1 to 7 map to A to G; anything else, such as 0 or 8, gives X.
char DS_DopeSheetGridItem::MouthLetter(int mouth) { return mouth >= 1 && mouth <= 7 ? char('A' + mouth - 1) : 'X'; }

// With timing shown as bars, a cell that repeats the name of the frame above shows "|". Three
// frames of drawing "4" read 4, |, |. Frame 0 has nothing above it and so always shows its name.
UT_String DS_DopeSheetGridItem::GetDrawingText(const AS_DopeSheetLevelObj* level, int frame) const
{
    const AS_DopeSheetDrawingObj* drawing = DrawingAt(level, frame);
    if (!drawing)
        return {};
    const UT_String& suffix = drawing->GetNameSuffix();
    if (m_grid->GetShowTimingAsBar() && frame > 0) {
        const AS_DopeSheetDrawingObj* before = DrawingAt(level, frame - 1);
        if (before && before->GetNameSuffix() == suffix)
            return UT_String("|");
    }
    if (m_grid->GetShowLevelName()) {
        const UT_String name = level->GetLevelName();
        // The + 1 counts the dash. Both this test and the one for the bare suffix let through at
        // most kMaxNameLength - 1 characters; longer names are replaced by the message, not cut.
        if (name.size() + suffix.size() + 1 > kMaxNameLength - 1)
            return Tr("Name Too Long");
        const UT_String format = Tr("%S-%S");
        return UT_FormatMessage(format.c_str(), name.c_str(), suffix.c_str());
    }
    return suffix.size() < kMaxNameLength ? suffix : Tr("Name Too Long");
}

// Returns the stored suffix without the bar, level name or length message that GetDrawingText may
// put in its place, so that display text does not end up in an edit.
UT_String DS_DopeSheetGridItem::GetEditableDrawingText(const AS_DopeSheetLevelObj* level, int frame) const
{
    const AS_DopeSheetDrawingObj* drawing = DrawingAt(level, frame);
    return drawing ? drawing->GetNameSuffix() : UT_String();
}

// Cell type 2 has no text and type 0 is lip-sync; any other type is treated as a wave cell. A
// lip-sync cell named "hello" with mouth 3 reads "hello ( C )", and an unnamed one just "C".
UT_String DS_DopeSheetGridItem::GetSoundText(const AS_DopeSheetLevelObj* level, int frame) const
{
    const AS_SoundLevel* sound = AsSound(level);
    if (!sound)
        return {};
    const int type = sound->GetSoundCellType(frame);
    if (type == 2)
        return {};
    if (type == 0) {
        const UT_String letter(std::string(1, MouthLetter(sound->GetLipSyncInfo(frame))));
        UT_String name;
        if (sound->GetLipSyncName(frame, name) && !name.empty())
            return name + " ( " + letter + " )";
        return letter;
    }
    double begin = 0, end = 0, clipped = 0;
    // Just the success of this call matters here; the three values it fills in are not used.
    if (!sound->GetInfoForWaveCell(frame, begin, end, clipped))
        return {};
    const AS_DopeSheetSoundCell* cell = sound->GetSoundCellAt(frame);
    if (!cell)
        return {};
    // Without a project, 24 frames per second is assumed.
    return cell->GetExposureSymbole(static_cast<unsigned long>(frame), m_project ? m_project->GetFrameRate() : 24);
}

UT_String DS_DopeSheetGridItem::GetEditableSoundText(const AS_DopeSheetLevelObj* level, int frame) const
{
    const AS_SoundLevel* sound = AsSound(level);
    UT_String name;
    if (sound)
        sound->GetLipSyncName(frame, name);
    return name;
}

// A media cell counts as a repeat when both frames show the same media object at the same sequence
// frame. Sequence frames 5 and 5 give a bar on the second cell, while 5 and 6 give the name again.
// The comparison of a and b comes last because they are meaningful only once both calls have
// succeeded.
UT_String DS_DopeSheetGridItem::GetMediaText(AS_DopeSheetLevelObj* level, int frame) const
{
    auto* media = dynamic_cast<AS_MediaLinkLevelObj*>(level);
    if (!media)
        return {};
    UT_String name;
    media->GetCellName(frame, name);
    if (m_grid->GetShowTimingAsBar() && frame > 0) {
        AS_MediaSequence* here = media->GetMediaSequenceUnderSeq(frame, 1);
        AS_MediaSequence* before = media->GetMediaSequenceUnderSeq(frame - 1, 1);
        int a = 0, b = 0;
        if (here && before && here->GetMediaObj() == before->GetMediaObj() &&
            media->GetCellFrameSequence(frame, a) && media->GetCellFrameSequence(frame - 1, b) && a == b)
            return UT_String("|");
    }
    return name.size() < kMaxNameLength ? name : Tr("Name Too Long");
}

// With thumbnails on, text is confined to a strip 19 pixels high that ends one pixel above the
// cell's bottom. For a cell with y from 0 to 79 that is 60 to 78.
QRect DS_DopeSheetGridItem::textStrip(const QRect& r) const
{
    if (!m_grid->GetShowThumbnail())
        return r;
    return QRect(QPoint(r.left(), r.bottom() - 19), QPoint(r.right(), r.bottom() - 1));
}

// The icons are drawn before the test for empty text, so a cell without a name still shows its
// lock or note. Either icon pointer may be null.
void DS_DopeSheetGridItem::DrawText(QPainter& painter, const QRect& rect, const QString& text,
                                    const QPixmap* lockIcon, const QPixmap* annotationIcon)
{
    if (lockIcon && !lockIcon->isNull())
        painter.drawPixmap(rect.left() + 5, rect.top() + 3, *lockIcon);
    if (annotationIcon && !annotationIcon->isNull())
        painter.drawPixmap(rect.right() - annotationIcon->width() - 4, rect.top() + 3, *annotationIcon);
    if (text.isEmpty())
        return;
    // The margins keep the text clear of the icons: a lock 10 wide gives 15 on the left, and a
    // note 12 wide gives 17 on the right.
    const int left = 5 + (lockIcon ? lockIcon->width() : 0);
    const int right = annotationIcon ? annotationIcon->width() + 5 : 5;
    const QRect room = rect.adjusted(left, 0, -right, 0);
    QFont font = painter.font();
    font.setPointSize(10);
    // Saved so that the reduced font does not carry over to whatever is painted next.
    painter.save();
    painter.setFont(font);
    // A name a little too wide for its column ("Drawing-1000" in the default
    // width) is set smaller, down to a size still read at a glance, before
    // it is cut.
    for (qreal size = 9.5; size >= kSmallestTextSize &&
                           painter.boundingRect(room, Qt::AlignCenter, text).width() > room.width();
         size -= 0.5) {
        font.setPointSizeF(size);
        // boundingRect measures with the painter's current font, so the new size must be set here
        // for the next pass to see it. Sizes go from 10 to 9.5 and down to 7 in half points; a
        // text still too wide at 7 is shortened below.
        painter.setFont(font);
    }
    GUT_DrawText::DrawCenteredTextWithElipsis(painter, room, text);
    painter.restore();
}

// A null pixmap is ignored, so callers can pass on the result of a failed lookup unchecked. The
// image is drawn at its own size, not scaled to the cell.
void DS_DopeSheetGridItem::DrawPixmap(QPainter& painter, const QRect& rect, const QPixmap& pixmap)
{
    if (pixmap.isNull())
        return;
    painter.drawPixmap((rect.right() - rect.left() - pixmap.width()) / 2, rect.top() + 5, pixmap);
}

// Opaque red stands in when there is no project, no settings or no element.
QColor DS_DopeSheetGridItem::ColumnColour(const AS_DopeSheetLevelObj* level) const
{
    PR_UserColorSettings* settings = m_project ? m_project->GetTimelineSettings() : nullptr;
    if (!settings || !level)
        return QColor(255, 0, 0);
    const PR_UserColorSettings::ColumnSettings s = settings->GetSettingForLevelObj(*level);
    return QColor(s.m_red, s.m_green, s.m_blue, 255);
}

void DS_DopeSheetGridItem::DrawTypeRect(QPainter& painter, const QRect& r, const AS_DopeSheetLevelObj* level) const
{
    // r supplies just the height; the position is in the painter's own coordinates. For a cell 20
    // high the bar covers y 2 to 17, two pixels short of each edge, and x 3 to 4, just left of
    // DrawText's 5 pixel margin.
    painter.fillRect(QRect(3, 2, 2, r.bottom() - r.top() - 3), ColumnColour(level));
}

const QPixmap& DS_DopeSheetGridItem::LockIcon()
{
    // Loaded on first use because a QPixmap needs a running GUI application, which static
    // initialisation at file level would not guarantee. Being static, it also keeps a stable
    // address that can be handed to DrawText.
    static const QPixmap icon = LoadIcon("icons/DopeSheet/cell_lock.png");
    return icon;
}

const QPixmap& DS_DopeSheetGridItem::AnnotationIcon()
{
    static const QPixmap icon = LoadIcon("icons/DopeSheet/cell_note.png");
    return icon;
}

// The letter is expected from MouthLetter, so it is A to G or X; 'C' loads MouthC_big.png.
QPixmap DS_DopeSheetGridItem::MouthPixmap(char letter)
{
    const std::string name = std::string("icons/LipSyncLib/Mouth") + letter + "_big.png";
    return LoadIcon(name.c_str());
}

// A missing manager, drawing or scene gives a null pixmap. The thumbnail is returned by value, so
// the caller keeps no pointer into the manager. The project is optional; without one the palette
// list passed is null.
QPixmap DS_DopeSheetGridItem::GetDrawingPixmap(const AS_DopeSheetLevelObj* level, int frame) const
{
    CThumbnailDrawingMgr* mgr = m_grid->GetThumbnailDrawingManager();
    auto* drawing = const_cast<AS_DopeSheetDrawingObj*>(DrawingAt(level, frame));
    if (!mgr || !drawing || !m_scene)
        return {};
    const CThumbnail* thumbnail = mgr->UpdateThumbnail(m_scene->GetDopeSheetId(), level->GetCommonLevelId(), drawing,
                                                       m_project ? m_project->GetCurrentPaletteList() : nullptr);
    return thumbnail ? QPixmap(*thumbnail) : QPixmap();
}

// An empty cell gets just the colour bar. In a filled one the thumbnail goes down first, so that
// the name and icons stay readable on top of it.
void DS_DopeSheetGridItem::PaintDrawingLevel(QPainter& painter, const QRect& r, const AS_DopeSheetLevelObj* level,
                                             int frame)
{
    const AS_DopeSheetDrawingObj* drawing = DrawingAt(level, frame);
    if (drawing) {
        if (m_grid->GetShowThumbnail())
            DrawPixmap(painter, r, GetDrawingPixmap(level, frame));
        const UT_String text = GetDrawingText(level, frame);
        const AS_DrawingLevelObj* owner = AsDrawing(level);
        const bool locked = drawing->IsDrawingLocked();
        const bool note = owner && !owner->GetCellAnnotation(frame).empty();
        DrawText(painter, textStrip(r), text.ToQString(), locked ? &LockIcon() : nullptr,
                 note ? &AnnotationIcon() : nullptr);
    }
    DrawTypeRect(painter, r, level);
}

void DS_DopeSheetGridItem::PaintSoundLevel(QPainter& painter, const QRect& r, const AS_DopeSheetLevelObj* level,
                                           int frame)
{
    const AS_SoundLevel* sound = AsSound(level);
    if (sound && m_grid->GetShowThumbnail()) {
        const int type = sound->GetSoundCellType(frame);
        if (type == 0) {
            DrawPixmap(painter, r, MouthPixmap(MouthLetter(sound->GetLipSyncInfo(frame))));
        } else if (type == 1) {
            const QPalette& pal = m_grid->palette();
            // This repeats the background choice of PaintCell so that the wave image blends into
            // the cell; change both together. It relies on m_highlighted having been set for this
            // cell.
            const QColor bg = m_highlighted ? pal.color(QPalette::Highlight)
                                            : pal.color(frame & 1 ? QPalette::AlternateBase : QPalette::Base);
            DrawPixmap(painter, r, DS_SoundThumbnailMgr::GetPixmap(sound, frame, ColourWord(bg)));
        }
    }
    DrawText(painter, textStrip(r), GetSoundText(level, frame).ToQString(), nullptr, nullptr);
    DrawTypeRect(painter, r, level);
}

void DS_DopeSheetGridItem::PaintMediaLevel(QPainter& painter, const QRect& r, AS_DopeSheetLevelObj* level, int frame)
{
    auto* media = dynamic_cast<AS_MediaLinkLevelObj*>(level);
    if (media && media->GetMediaSequenceUnderSeq(frame, 1)) {
        if (m_grid->GetShowThumbnail()) {
            const QPalette& pal = m_grid->palette();
            DrawPixmap(painter, r, DS_MediaThumbnailMgr::GetPixmap(media, frame, ColourWord(pal.color(QPalette::Base))));
        }
        DrawText(painter, textStrip(r), GetMediaText(level, frame).ToQString(), nullptr, nullptr);
    }
    DrawTypeRect(painter, r, level);
}

void DS_DopeSheetGridItem::PaintCell(QPainter& painter, const QRect& r, int frame, int column, bool highlighted)
{
    // Stored before the helper is called, because the helper receives this object and the paint
    // methods read the state from it.
    m_row = frame;
    m_col = column;
    m_highlighted = highlighted;
    const QPalette& pal = m_grid->palette();
    // Odd frames take the alternate colour, which gives the rows their stripes.
    painter.fillRect(r, highlighted ? pal.color(QPalette::Highlight)
                                    : pal.color(frame & 1 ? QPalette::AlternateBase : QPalette::Base));
    // A background pixmap set as a property on the grid is stretched over the whole cell and
    // covers the plain fill; without one the fill remains.
    const QVariant bkg = m_grid->property(highlighted ? "cellBkgImgFirstSelected" : "cellBkgImgFirst");
    if (bkg.canConvert<QPixmap>()) {
        const QPixmap pixmap = bkg.value<QPixmap>();
        if (!pixmap.isNull())
            painter.drawPixmap(r, pixmap);
    }
    // A skin that names colours gives a highlighted cell its highlighted text.
    painter.setPen(highlighted && UI_SkinNamesColours() ? pal.color(QPalette::HighlightedText)
                                                        : pal.color(QPalette::Text));
    AS_DopeSheetLevelObj* level = LevelAt(column);
    if (!level)
        return;
    DS_GridItemTypeHelperAbstract* helper = GUT_HelperFactory::Instance().GetGridItemHelper(level->GetLevelType(), this);
    if (!helper)
        return;
    helper->PaintLevel(painter, r, level, frame);
    // Comes after the helper so that the keyframe icon lies on top of the cell's content, flush
    // with the bottom right corner.
    if (AS_IsDrawingLevelKind(level->GetLevelType().Get())) {
        auto* peg = dynamic_cast<AS_PegLevelBase*>(level);
        C3DFunction* path = peg ? peg->GetPegMotionPath() : nullptr;
        const QVariant icon = m_grid->property("keyframeIconPixmap");
        // Key points are counted from the peg's start: with a start of 10, frame 12 is looked up
        // as 2. A non-null path implies a non-null peg, so peg can be used here.
        if (path && icon.canConvert<QPixmap>() && path->IsKeyPoint(frame - peg->GetStartFrame())) {
            const QPixmap pixmap = icon.value<QPixmap>();
            if (!pixmap.isNull())
                painter.drawPixmap(r.right() + 1 - pixmap.width(), r.bottom() + 1 - pixmap.height(), pixmap);
        }
    }
}

// Walks back while the frame above holds a drawing of the same name. If frames 4 to 7 show "B",
// frame 6 returns 4. An empty cell ends the run, and neighbouring exposures with equal names count
// as one. Other kinds and empty cells return the frame itself.
int DS_DopeSheetGridItem::GetStartOfGroup(int frame, int column) const
{
    const AS_DopeSheetLevelObj* level = LevelAt(column);
    if (!level)
        return frame;
    const int kind = level->GetLevelType().Get();
    if (kind != AS_DopeSheetLevelType::kVectorDrawing && kind != AS_DopeSheetLevelType::kBitmap)
        return frame;
    const AS_DopeSheetDrawingObj* drawing = DrawingAt(level, frame);
    if (!drawing)
        return frame;
    const UT_String& suffix = drawing->GetNameSuffix();
    int first = frame;
    while (first > 0) {
        const AS_DopeSheetDrawingObj* before = DrawingAt(level, first - 1);
        if (!before || before->GetNameSuffix() != suffix)
            break;
        --first;
    }
    return first;
}

bool DS_DopeSheetGridItem::IsDragExposureZone(const QPoint& p, const QRect& cell, int frame, int column) const
{
    // The zone is the lowest four pixel rows of the cell: with a bottom of 39, y from 36 to 39
    // counts.
    if (p.y() < cell.bottom() - 3 || p.y() > cell.bottom() || p.x() < cell.left() || p.x() > cell.right())
        return false;
    const AS_DopeSheetLevelObj* level = LevelAt(column);
    if (!level)
        return false;
    const int kind = level->GetLevelType().Get();
    if (kind != AS_DopeSheetLevelType::kVectorDrawing && kind != AS_DopeSheetLevelType::kBitmap)
        return false;
    const AS_DopeSheetDrawingObj* drawing = DrawingAt(level, frame);
    if (!drawing)
        return false;
    const AS_DopeSheetDrawingObj* next = DrawingAt(level, frame + 1);
    // Just the last cell of an exposure can be dragged, that is, one followed by an empty cell or
    // another name. Cells inside a run return false.
    return !next || next->GetNameSuffix() != drawing->GetNameSuffix();
}

// Records the cell before asking the helper, as PaintCell does. Callers must expect null when the
// column has no element or its type has no helper.
QWidget* DS_DopeSheetGridItem::CreateEditor(QWidget* parent, int frame, int column)
{
    m_row = frame;
    m_col = column;
    AS_DopeSheetLevelObj* level = LevelAt(column);
    if (!level)
        return nullptr;
    DS_GridItemTypeHelperAbstract* helper = GUT_HelperFactory::Instance().GetGridItemHelper(level->GetLevelType(), this);
    return helper ? helper->CreateEditor(parent, level, frame) : nullptr;
}

// Gives the plain level name, without the "Annotation-" prefix that the header style's LabelText
// adds for note levels.
QString DS_DopeSheetGridItem::HeaderLabel(int column) const
{
    const AS_DopeSheetLevelObj* level = LevelAt(column);
    return level ? level->GetLevelName().ToQString() : QString();
}

// A negative frame or a column without an element gives the general "element" menu and leaves the
// stored row and column alone. An element whose type has no helper gives an empty name.
QString DS_DopeSheetGridItem::CellMenuName(int frame, int column)
{
    AS_DopeSheetLevelObj* level = frame >= 0 ? LevelAt(column) : nullptr;
    if (!level)
        return QStringLiteral("element");
    m_row = frame;
    m_col = column;
    DS_GridItemTypeHelperAbstract* helper = GUT_HelperFactory::Instance().GetGridItemHelper(level->GetLevelType(), this);
    return helper ? helper->ContextMenuName(level, frame) : QString();
}

// Unlike CellMenuName, this returns an empty name when there is no element, and it does not touch
// the stored row and column.
QString DS_DopeSheetGridItem::TopMenuName(int column)
{
    AS_DopeSheetLevelObj* level = LevelAt(column);
    if (!level)
        return {};
    DS_GridItemTypeHelperAbstract* helper = GUT_HelperFactory::Instance().GetGridItemHelper(level->GetLevelType(), this);
    return helper ? helper->TopContextMenuName(level) : QString();
}

// The note belongs to the single cell and exists for drawing levels; sound and media columns
// return an empty string.
QString DS_DopeSheetGridItem::CellToolTip(int frame, int column) const
{
    const AS_DrawingLevelObj* drawing = AsDrawing(LevelAt(column));
    return drawing ? drawing->GetCellAnnotation(frame).ToQString() : QString();
}

// Shows the text of the same level annotation that makes the header style paint its note mark.
QString DS_DopeSheetGridItem::HeaderToolTip(int column) const
{
    const AS_DopeSheetLevelObj* level = LevelAt(column);
    return level ? level->GetAnnotation().ToQString() : QString();
}

void DS_DopeSheetGridItem::SelectSoundAt(int frame, int column)
{
    const AS_SoundLevel* sound = AsSound(LevelAt(column));
    long first = 0, last = 0;
    // Nothing is selected unless the frame is a wave cell with a known range. The range call comes
    // last, and first and last are used only if it succeeds.
    if (!sound || sound->GetSoundCellType(frame) != 1 || !sound->GetSoundRangeAt(frame, first, last))
        return;
    m_grid->selectCells(static_cast<int>(first), column, static_cast<int>(last), column);
}

// Selects part of a sound, with a negative number marking the open side. For a sound on frames 10
// to 30, (15, -1) selects 10 to 15 and (-1, 15) selects 15 to 30. If both are given, frame
// decides; if both are negative, nothing happens.
void DS_DopeSheetGridItem::SelectSoundAt(int frame, int frame2, int column)
{
    const AS_SoundLevel* sound = AsSound(LevelAt(column));
    if (!sound)
        return;
    long first = 0, last = 0;
    if (frame >= 0) {
        if (sound->GetSoundRangeAt(frame, first, last))
            m_grid->selectCells(static_cast<int>(first), column, frame, column);
    } else if (frame2 >= 0) {
        if (sound->GetSoundRangeAt(frame2, first, last))
            m_grid->selectCells(frame2, column, static_cast<int>(last), column);
    }
}
