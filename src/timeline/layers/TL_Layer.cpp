/*
 * Implements one row of the layer list: its painting, its mouse handling, its rename editor and
 * the ghost range shown while its track is dragged. The constructor and SetSize place the toggle
 * and the collapse control, and SetBasicWindow passes the window on to them and gives the editor
 * its Qt parent. Draw records the origin it was given, and the mouse handlers use that origin to
 * allow for sideways scrolling, so they match what was last painted. Drag calls only set the ghost
 * range and drop calls only clear it; the track's frames are not changed here.
 */
#include "timeline/layers/TL_Layer.h"

#include "core/settings/PR_Preferences.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "gui/commands/GUT_Action.h"
#include "gui/fields/GUT_RenameLineEdit.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "timeline/toolkit/TL_BasicWindow.h"
#include "timeline/toolkit/TL_BasicWindowQT.h"
#include "timeline/toolkit/TL_Bitmap.h"
#include "timeline/toolkit/TL_GraphicToolbox.h"

#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace {
constexpr unsigned long kMoveGhost = 0x0094DD;   // (221, 148, 0)
constexpr unsigned long kHandleGhost = 0x800000; // (0, 0, 128)
constexpr unsigned long kSelectedRow = 0x0094DD;
constexpr unsigned long kChildSelectedRow = 0xA5E09C; // (156, 224, 165)
constexpr unsigned long kLockedText = 0x4040FF;      // (255, 64, 64)
constexpr unsigned long kNoteText = 0xFF4040;        // (64, 64, 255)
constexpr int kAnnotationIconId = 17;

// Shared by all layers and filled on demand through sharedImage.
TL_Bitmap* s_annotationImage = nullptr;

unsigned long lighter32(unsigned long colour)
{
    unsigned long out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        // Each channel is clamped on its own so that no carry reaches the next one: 0xA5E09C
        // becomes 0xC5FFBC, with green stopping at 255.
        const unsigned long c = std::min<unsigned long>(((colour >> shift) & 0xFF) + 32, 255);
        out |= c << shift;
    }
    return out;
}
} // namespace

int TL_Layer::TL_LAYER_HEIGHT = 19;

// ---- collapse control ----

TL_CollapseExpandControl::TL_CollapseExpandControl(TL_VisualControl* parent) : TL_GenericVisualControl(parent)
{
    TL_GenericVisualControl::SetSize(kSize, kSize);
}

// Takes coordinates relative to the layer, like the control's position. The right and bottom edges
// are exclusive, and a layer without children has nothing to hit.
bool TL_CollapseExpandControl::TestCollapseControlHit(int x, int y) const
{
    if (m_state == kNoChild)
        return false;
    const int x0 = GetPositionX();
    const int y0 = GetPositionY();
    return x >= x0 && x < x0 + kSize && y >= y0 && y < y0 + kSize;
}

void TL_CollapseExpandControl::Draw(TL_GraphicToolbox* toolbox, int x, int y, int, int, int, int)
{
    if (m_state == kNoChild)
        return;
    const int X = x + GetPositionX();
    const int Y = y + GetPositionY();
    const unsigned long fill = toolbox->GetSelectionColor();
    const unsigned long dark = toolbox->GetDarkShadowColor();
    const unsigned long light = toolbox->GetHilightColor();
    // Expanded points down, with its tip at Y + 10; any other state that gets this far points
    // right, with its tip at X + 10.
    if (m_state == kExpanded) {
        int points[3][2] = {{X, Y + 3}, {X + 13, Y + 3}, {X + 6, Y + 10}};
        toolbox->DrawSolidPolygon(points, 3, fill);
        toolbox->DrawLine(X, Y + 3, X + 13, Y + 3, dark);
        toolbox->DrawLine(X, Y + 4, X + 7, Y + 11, dark);
        toolbox->DrawLine(X + 13, Y + 3, X + 7, Y + 9, light);
    } else {
        int points[3][2] = {{X + 3, Y}, {X + 3, Y + 13}, {X + 10, Y + 6}};
        toolbox->DrawSolidPolygon(points, 3, fill);
        toolbox->DrawLine(X + 3, Y, X + 3, Y + 13, dark);
        toolbox->DrawLine(X + 4, Y, X + 11, Y + 7, dark);
        toolbox->DrawLine(X + 4, Y + 12, X + 10, Y + 6, light);
    }
}

// ---- layer ----

TL_Layer::TL_Layer(TL_VisualControl* parent, const UT_String& name, int depth, bool visible, bool hasChildren,
                   bool collapsed, bool showChildElements, int startFrame, int numberOfFrames, int,
                   unsigned long barColor, bool hasBackgroundColor, unsigned long backgroundColor,
                   const UT_String& annotation, bool special, bool excluded, bool lock)
    : TL_GenericVisualControl(parent), m_name(name), m_depth(depth), m_lock(lock),
      m_track(startFrame, numberOfFrames, barColor, hasBackgroundColor, backgroundColor), m_toggle(this),
      m_collapse(this), m_annotation(annotation), m_special(special), m_excluded(excluded)
{
    m_toggle.SetState(visible);
    m_collapse.SetState(!hasChildren ? TL_CollapseExpandControl::kNoChild
                                     : (collapsed ? TL_CollapseExpandControl::kCollapsed
                                                  : TL_CollapseExpandControl::kExpanded));
    m_collapse.SetShowChildState(showChildElements ? TL_CollapseExpandControl::kChildElementsShown
                                                   : TL_CollapseExpandControl::kChildElementsHidden);
    // The height has to be set before placeChildren, which centres both controls in it.
    TL_GenericVisualControl::SetSize(0, GetLayerHeight());
    placeChildren();
    // Created without a parent because no window is known yet; SetBasicWindow supplies one.
    m_rename = new GUT_RenameLineEdit(nullptr, QString());
}

TL_Layer::~TL_Layer()
{
    // The layer created the editor and deletes it even after it has gained a Qt parent; Qt then
    // drops it from that parent's children.
    delete m_rename.data();
}

GUT_RenameLineEdit* TL_Layer::GetRenameEdit() const { return m_rename.data(); }

void TL_Layer::placeChildren()
{
    const int h = GetHeight();
    // Positions are relative to the layer. The toggle's x is fixed, while the collapse control
    // moves right by one indent per depth level.
    m_toggle.SetPosition(10, (h - m_toggle.GetHeight()) / 2);
    m_collapse.SetPosition(GetLayerIndent() * m_depth + m_toggle.GetWidth() - 3, (h - m_collapse.GetHeight()) / 2);
}

void TL_Layer::SetBasicWindow(TL_BasicWindow* window)
{
    TL_GenericVisualControl::SetBasicWindow(window);
    m_toggle.SetBasicWindow(window);
    m_collapse.SetBasicWindow(window);
    QWidget* widget = nullptr;
    if (window && window->GetImplementation())
        widget = static_cast<QWidget*>(window->GetImplementation()->GetNativeWindow());
    // QWidget::setParent hides the widget, so it is called only when the parent really changes.
    // This lets SetBasicWindow be repeated with the same window. With no window, the editor keeps
    // the parent it has.
    if (m_rename && widget && m_rename->parentWidget() != widget)
        m_rename->setParent(widget);
}

void TL_Layer::SetSize(int width, int height)
{
    TL_GenericVisualControl::SetSize(width, height);
    // The controls are centred vertically, so a new height moves them.
    placeChildren();
}

void TL_Layer::SetCurrentMode(bool on)
{
    m_current = on;
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    // The toggle shows the current state only if the preference asks for it; without preferences
    // it stays unselected.
    m_toggle.SetSelected(prefs && prefs->m_selectionAlwaysVisible ? on : false);
}

void TL_Layer::SetHasChildsAndCollapsed(bool hasChildren, bool collapsed, bool hasChildElements,
                                        bool showChildElements)
{
    // Having no children outranks collapsed, and having no child elements likewise outranks
    // showChildElements, so the second flag of each pair counts only when the first is true.
    m_collapse.SetState(!hasChildren ? TL_CollapseExpandControl::kNoChild
                                     : (collapsed ? TL_CollapseExpandControl::kCollapsed
                                                  : TL_CollapseExpandControl::kExpanded));
    m_collapse.SetShowChildState(!hasChildElements ? TL_CollapseExpandControl::kNoChildElements
                                                   : (showChildElements ? TL_CollapseExpandControl::kChildElementsShown
                                                                        : TL_CollapseExpandControl::kChildElementsHidden));
}

void TL_Layer::SetCollapsed(bool collapsed)
{
    // This also replaces kNoChild, after which the triangle is drawn and can be hit, so call it
    // only for a layer that has children.
    m_collapse.SetState(collapsed ? TL_CollapseExpandControl::kCollapsed : TL_CollapseExpandControl::kExpanded);
}

void TL_Layer::SetShowChildElements(bool show)
{
    m_collapse.SetShowChildState(show ? TL_CollapseExpandControl::kChildElementsShown
                                      : TL_CollapseExpandControl::kChildElementsHidden);
}

// Returns a bitmap object even when its pixels cannot be created yet. Creating them needs a window
// implementation, so each call tries again until one has been set. After that, id no longer
// matters for the slot.
TL_Bitmap* TL_Layer::sharedImage(TL_Bitmap*& slot, int id) const
{
    if (!slot)
        slot = new TL_Bitmap(); // shared for the program's life
    if (!slot->GetImplementation()) {
        TL_BasicWindow* window = GetBasicWindow();
        auto* impl = window ? dynamic_cast<TL_BasicWindowImplementation*>(window->GetImplementation()) : nullptr;
        if (impl)
            slot->SetImplementation(impl->CreateBitmapImplementation(id));
    }
    return slot;
}

TL_Bitmap* TL_Layer::GetAnnotationImage() const
{
    return sharedImage(s_annotationImage, kAnnotationIconId);
}

int TL_Layer::GetCollapseControlX() const
{
    return m_toggle.GetWidth() + 17 + GetLayerIndent() * (m_depth - 1);
}

int TL_Layer::GetIconX() const
{
    // Relative to the layer's left edge, as is GetNameX. The name starts 7 pixels after the icon's
    // right edge, or 7 pixels after this position when there is no icon.
    return m_toggle.GetWidth() + 12 + GetLayerIndent() * (m_depth - 1) + m_collapse.GetWidth() + 7;
}

int TL_Layer::GetNameX() const
{
    const TL_Bitmap* icon = GetLayerImage();
    return m_toggle.GetWidth() + 12 + GetLayerIndent() * (m_depth - 1) + m_collapse.GetWidth() +
           (icon ? icon->GetWidth() : 0) + 14;
}

unsigned long TL_Layer::GetRowBackgroundColor(const TL_GraphicToolbox& toolbox) const
{
    // Selection is tested first, so a selected row shows neither the child-selected colour nor the
    // lightening of an excluded layer.
    if (m_selected)
        return m_current ? toolbox.GetSelectionColor() : kSelectedRow;
    const unsigned long face = m_childSelected ? kChildSelectedRow : toolbox.GetFaceColor();
    return m_excluded ? lighter32(face) : face;
}

unsigned long TL_Layer::GetRowTextColor(const TL_GraphicToolbox& toolbox) const
{
    // Locked outranks note level, and both outrank selection, so these rows keep their text colour
    // when selected.
    if (m_lock)
        return kLockedText;
    if (m_noteLevel)
        return kNoteText;
    return m_selected ? toolbox.GetSelectedTextColor() : toolbox.GetTextColor();
}

void TL_Layer::Draw(TL_GraphicToolbox* toolbox, int x, int y, int, int, int clipWidth, int)
{
    const int left = x + GetPositionX();
    const int top = y + GetPositionY();
    const int w = GetWidth();
    const int h = GetHeight();

    // An open editor has to follow the row as it scrolls. moveTop keeps its height, while setRight
    // keeps its left edge and changes its width to fit the clip.
    if (m_rename && m_rename->IsActive()) {
        QRect g = m_rename->geometry();
        g.moveTop(top);
        g.setRight(left + clipWidth - 2);
        m_rename->setGeometry(g);
    }

    const unsigned long background = GetRowBackgroundColor(*toolbox);
    const unsigned long text = GetRowTextColor(*toolbox);
    const unsigned long light = toolbox->GetHilightColor();
    const unsigned long shadow = toolbox->GetShadowColor();

    // The background comes first because it covers the whole row; the triangle, icon and name go
    // on top of it.
    toolbox->DrawBox(left, top, w, h, light, background, shadow, true, true, true, true, 0);
    m_collapse.Draw(toolbox, left, top, 0, 0, 0, 0);
    if (TL_Bitmap* icon = GetLayerImage())
        toolbox->DrawBitmap(left + GetIconX(), top + (h - icon->GetHeight()) / 2, *icon);
    toolbox->DrawText(left + GetNameX(), top + 2, h - 8, m_name, text, m_special ? TL_GraphicToolbox::kItalic : 0);

    // The toggle column does not scroll sideways: it covers what scrolled under it.
    const int W = m_toggle.GetWidth();
    // The column is drawn from the left edge of the visible part of the row. It must come after
    // the name and icon so that it hides whatever has scrolled beneath it.
    const int L = GetBaseVisibleRectangle(UT_Rect(0, 0, w, h)).Left();
    toolbox->DrawBox(L, top, W + 12, h, light, background, shadow, true, true, true, true, 0);
    // Paints over the right border of the column's box so that it blends into the row; the next
    // two lines restore the top and bottom edges there.
    toolbox->DrawSolidRectangle(L + W + 11, top, 1, h, background);
    toolbox->DrawLine(L + W + 11, top, L + W + 12, top, light);
    toolbox->DrawLine(L + W + 10, top + h - 1, L + W + 12, top + h - 1, shadow);
    m_toggle.Draw(toolbox, L, top, 0, 0, 0, 0);
    if (!m_annotation.empty()) {
        const TL_Bitmap* icon = GetAnnotationImage();
        toolbox->DrawBitmap(L + W + 2, top + (h - icon->GetHeight()) / 2, *icon);
    }

    // Drawn last so that the marker line also crosses the toggle column.
    if (m_lineMode == kLineTop)
        toolbox->DrawLine(left, top, left + w, top, toolbox->GetSelectionColor());
    else if (m_lineMode == kLineBottom)
        toolbox->DrawLine(left, top + h - 1, left + w, top + h - 1, toolbox->GetSelectionColor());

    // The mouse handlers and the rename geometry read this origin, so it has to be stored on each
    // draw.
    m_lastDrawX = x;
    m_lastDrawY = y;
}

TL_VisualControl* TL_Layer::OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags)
{
    const int tx = m_toggle.GetPositionX();
    const int ty = m_toggle.GetPositionY();
    const int X = m_lastDrawX;
    // The toggle column stays put on screen, so in layer coordinates it shifts by -X. For a row
    // drawn at X = -40 with the toggle at 10, the hit range starts at 50.
    if (tx - X <= x && x < tx + m_toggle.GetWidth() - X - 10 && ty <= y && y < ty + m_toggle.GetHeight())
        return m_toggle.OnLeftButtonDown(x - tx, y - ty, flags);
    return nullptr;
}

void TL_Layer::OnLeftDoubleClick(int x, int y, PL_Keyboard::Flags)
{
    const TL_Bitmap* icon = GetLayerImage();
    const TL_Bitmap* note = GetAnnotationImage();
    const int W = m_toggle.GetWidth();
    // Left edge of the area that opens the rename editor; it moves with depth and icon width. On
    // the right, the area stops short by the annotation icon's width plus 10.
    const int N = W + GetLayerIndent() * m_depth + m_collapse.GetWidth() + (icon ? icon->GetWidth() : 0) + 6;
    const int w = GetWidth();
    const int h = GetHeight();
    const int aw = note->GetWidth();
    const int ah = note->GetHeight();

    if (N <= x && x < w - aw - 10) {
        if (!m_rename)
            return;
        SetBasicWindow(GetBasicWindow()); // the window's widget may exist only now
        // The text comes from the global cell iterator's current level, not from m_name, so it
        // fits this row only while this layer is the current one.
        m_rename->Activate(AS_GlobalCellIteratorObservable.GetCurrentLevelName());
        const UT_Rect visible = GetBaseVisibleRectangle(UT_Rect(0, 0, w, h));
        // Converts to the coordinates Draw uses. With a draw origin of -40, position 0, N = 60 and
        // a visible width of 200, the editor starts at 20 and is 180 wide, ending at the visible
        // edge.
        const int left = m_lastDrawX + GetPositionX() + N;
        m_rename->setGeometry(left, m_lastDrawY + GetPositionY(),
                              visible.Width() - GetPositionX() - m_lastDrawX - N, h - 1);
        return;
    }
    const int tx = m_toggle.GetPositionX();
    const int X = m_lastDrawX;
    // Matches the place where Draw puts the icon: with the toggle at 10, the left bound is W + 2 -
    // X, and the vertical bounds centre the icon in the row. It is tested only for clicks outside
    // the name area.
    if (!m_annotation.empty() && tx + W - X - 8 <= x && x < tx + W + aw - X - 10 && (h - ah) / 2 <= y &&
        y < (h + ah) / 2) {
        UI_Accelerators* accelerators = TL_BasicWindowQT::GetAcceleratorTable();
        GUT_Action* action = accelerators ? accelerators->GetAction(QStringLiteral("insertElementAnnotation")) : nullptr;
        if (!action)
            return;
        // Validation runs first so that the enabled state is read after it.
        action->validateAction();
        if (action->isEnabled())
            action->activateAction();
    }
}

// ---- ghosts ----

void TL_Layer::setGhost(int start, int count, unsigned long colour)
{
    m_ghostStart = start;
    m_ghostCount = count;
    m_ghostColor = colour;
}

void TL_Layer::DragBar(int offset, int frame, const TL_CellsSelection& cells, PL_Keyboard::Flags)
{
    // With no cells selected, the ghost stands for the whole track. An offset of 3 at frame 10
    // starts it at frame 7.
    const int count = cells.GetNumberOfCells() != 0 ? cells.GetNumberOfCells() : m_track.GetNumberOfFrames();
    setGhost(frame - offset, count, kMoveGhost);
}

void TL_Layer::DropBar(int, int, const TL_CellsSelection&, PL_Keyboard::Flags) { clearGhost(); }

bool TL_Layer::CanDragBar(const TL_CellsSelection& cells, PL_Keyboard::Flags) const { return cells.IsCell(); }

void TL_Layer::DragStretchBarFromStart(int delta, PL_Keyboard::Flags, int start, int count)
{
    // The last frame of the range stays fixed while the start moves. With start 10 and count 5, a
    // delta of 0 covers frame 14 alone and a delta of -2 covers 12 to 14.
    setGhost(start + count + delta - 1, 1 - delta, kMoveGhost);
}

void TL_Layer::DragStretchBarFromEnd(int delta, PL_Keyboard::Flags, int start)
{
    // Here the first frame stays fixed: start 10 with a delta of 2 covers 10 to 12.
    setGhost(start, delta + 1, kMoveGhost);
}

void TL_Layer::DropStretchBarFromStart(int, PL_Keyboard::Flags) { clearGhost(); }
void TL_Layer::DropStretchBarFromEnd(int, PL_Keyboard::Flags) { clearGhost(); }
void TL_Layer::DragOverwrite(int start, int count) { setGhost(start, count, kMoveGhost); }
void TL_Layer::ClearOverwrite() { clearGhost(); }

void TL_Layer::DragHandle(int frame, PL_Keyboard::Flags)
{
    // frame counts from the start of the track, so 0 gives a ghost one frame long.
    setGhost(m_track.GetStartFrame(), frame + 1, kHandleGhost);
}

void TL_Layer::DropHandle(int, PL_Keyboard::Flags) { clearGhost(); }
void TL_Layer::CancelGhostSelection() { clearGhost(); }
bool TL_Layer::GetToolTip(int, UT_String&) const { return false; }

int TL_Layer::GetMaximumFrame(bool withGhost) const
{
    // end is exclusive, hence the - 1 in both results. A track of 10 frames from frame 1 gives 10;
    // with a ghost of 6 frames from frame 8, the result is 13.
    const int end = m_track.GetStartFrame() + m_track.GetNumberOfFrames();
    if (!withGhost)
        return end - 1;
    return std::max(m_ghostStart + m_ghostCount, end) - 1;
}

int TL_Layer::GetMinimalWidth() const
{
    const TL_Bitmap* icon = GetLayerImage();
    const TL_Bitmap* note = GetAnnotationImage();
    int textWidth = 0;
    int textHeight = 0;
    // Measured in italics for a special layer because Draw writes the name that way. The height
    // result is not used.
    TL_GraphicToolbox::ComputeTextDimensions(GetLayerHeight() - 4, m_name, textWidth, textHeight,
                                             m_special ? TL_GraphicToolbox::kItalic : 0);
    // Room for the annotation icon is included even when the layer has no annotation.
    return GetLayerIndent() * m_depth + 11 + m_toggle.GetWidth() + m_collapse.GetWidth() +
           (icon ? icon->GetWidth() : 0) + textWidth + note->GetWidth();
}
