#pragma once
// One row of the timeline: a layer of the current scene (element, peg,
// camera, sound, media, effect or effect parameter group) with its name,
// depth, flags, colours, annotation and track. It draws its row on the layers
// side (toggle column, indentation, collapse triangle, icon and name) and
// answers clicks on it; the drag and stretch previews (the ghost) live here
// too. The kinds are in TL_LayerKinds.h; the document binding makes them.

#include "core/strings/UT_String.h"
#include "timeline/base/TL_Selection.h"
#include "timeline/layers/TL_Track.h"
#include "timeline/toolkit/TL_Buttons.h"
#include "timeline/toolkit/TL_VisualControl.h"

#include <QPointer>

class GUT_RenameLineEdit;
class TL_Bitmap;
class TL_BasicWindow;
class TL_TimelineMapper;

// The 13 x 13 triangle of a layer with children.
class TL_CollapseExpandControl : public TL_GenericVisualControl {
public:
    enum State { kNoChild = 0, kExpanded = 1, kCollapsed = 2 };
    enum ChildState { kNoChildElements = 0, kChildElementsShown = 1, kChildElementsHidden = 2 };
    static constexpr int kSize = 13;

    explicit TL_CollapseExpandControl(TL_VisualControl* parent = nullptr);

    State GetState() const { return m_state; }
    void SetState(State state) { m_state = state; }
    ChildState GetShowChildState() const { return m_childState; }
    void SetShowChildState(ChildState state) { m_childState = state; }
    // In the parent's coordinates; never in state 0.
    bool TestCollapseControlHit(int x, int y) const;
    void Draw(TL_GraphicToolbox* toolbox, int x, int y, int, int, int, int) override;
    // The layers control handles collapse clicks itself.
    TL_VisualControl* OnLeftButtonDown(int, int, PL_Keyboard::Flags) override { return nullptr; }

private:
    State m_state = kNoChild;
    ChildState m_childState = kNoChildElements;
};

class TL_Layer : public TL_GenericVisualControl {
public:
    enum LineMode { kLineTop = 0, kLineNone = 1, kLineBottom = 2 };
    static int TL_LAYER_HEIGHT;
    static int GetLayerHeight() { return 19; }
    static int GetLayerIndent() { return 20; }

    TL_Layer(TL_VisualControl* parent, const UT_String& name, int depth, bool visible, bool hasChildren,
             bool collapsed, bool showChildElements, int startFrame, int numberOfFrames, int ignored,
             unsigned long barColor, bool hasBackgroundColor, unsigned long backgroundColor,
             const UT_String& annotation, bool special, bool excluded, bool lock);
    TL_Layer(const TL_Layer&) = delete;
    TL_Layer& operator=(const TL_Layer&) = delete;
    ~TL_Layer() override;

    // ---- the control ----
    void SetBasicWindow(TL_BasicWindow* window) override;
    void SetSize(int width, int height) override;
    // The row at x, y; width and height are the clip's.
    void Draw(TL_GraphicToolbox* toolbox, int x, int y, int, int, int width, int height) override;
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnLeftDoubleClick(int x, int y, PL_Keyboard::Flags flags) override;

    // ---- what the kinds decide ----
    virtual TL_Bitmap* GetLayerImage() const = 0;
    // The predefined image id of the kind's icon.
    virtual int GetLayerImageId() const = 0;
    virtual bool CanBeParent() const = 0;
    virtual bool CanBeChild() const = 0;
    virtual bool IsMoveable() const { return true; }
    virtual bool IsPreviousLayerFixed() const { return false; }
    virtual bool IsNextLayerFixed() const { return false; }
    virtual bool SupportsCellSelection() const { return false; }
    virtual void DragBar(int offset, int frame, const TL_CellsSelection& cells, PL_Keyboard::Flags flags);
    virtual void DropBar(int offset, int frame, const TL_CellsSelection& cells, PL_Keyboard::Flags flags);
    virtual bool CanDragBar(const TL_CellsSelection& cells, PL_Keyboard::Flags flags) const;
    virtual void DragStretchBarFromStart(int delta, PL_Keyboard::Flags flags, int start, int count);
    virtual void DragStretchBarFromEnd(int delta, PL_Keyboard::Flags flags, int start);
    virtual void DropStretchBarFromStart(int delta, PL_Keyboard::Flags flags);
    virtual void DropStretchBarFromEnd(int delta, PL_Keyboard::Flags flags);
    virtual bool CanStretchBarFromStart() const { return false; }
    virtual bool CanStretchBarFromEnd() const { return false; }
    virtual bool CanStretchChildBarFromStart() const { return false; }
    virtual bool CanStretchChildBarFromEnd() const { return false; }
    virtual void DragOverwrite(int start, int count);
    virtual void ClearOverwrite();
    // frame counts from the bar's start frame.
    virtual void DragHandle(int frame, PL_Keyboard::Flags flags);
    virtual void DropHandle(int frame, PL_Keyboard::Flags flags);
    virtual int GetMinimumNumberOfFrames() const { return 1; }
    virtual bool GetToolTip(int frame, UT_String& text) const;
    virtual int GetMaximumFrame(bool withGhost) const;
    virtual void CancelGhostSelection();
    virtual int GetHandleFrame() const { return -1; }
    virtual bool DoCellsSelection() const { return true; }
    virtual bool ShouldDrawTopSelectionBar() { return true; }
    virtual bool ShouldDrawBottomSelectionBar() { return true; }
    virtual bool CanShowImplicitPeg() const = 0;

    // ---- the track (tracks control pixels; x is cell 0 of the row, y its top) ----
    // Background, symbols, then the ghost while a drag or stretch runs.
    virtual void DrawTrack(TL_GraphicToolbox* toolbox, TL_VisualControl& control, int x, int y, int cellWidth,
                           bool selected, TL_CellsSelection cells, bool drawGhost, int firstCell, int cellCount,
                           const TL_TimelineMapper& mapper);
    // The bar box and the selection marks; a collapsed whole-layer selection
    // marks the child range (frames) too.
    virtual void DrawBackgroundTrack(TL_GraphicToolbox* toolbox, TL_VisualControl& control, int x, int y,
                                     int cellWidth, bool selected, TL_CellsSelection cells, int firstCell,
                                     int cellCount, const TL_TimelineMapper& mapper, int childStart, int childCount);
    void DrawTrackGhost(TL_GraphicToolbox* toolbox, int x, int y, int cellWidth, const TL_TimelineMapper& mapper) const;
    void DrawTrackSymbols(TL_GraphicToolbox* toolbox, TL_VisualControl& control, int x, int y, int cellWidth,
                          bool selected, const TL_CellsSelection& cells, int firstCell, int cellCount,
                          const TL_TimelineMapper& mapper);
    // Grey before and after the bar, black on it; only for a cell range.
    void DrawTrackSelectedCells(TL_GraphicToolbox* toolbox, int x, int y, int cellWidth, const TL_CellsSelection& cells,
                                const TL_TimelineMapper& mapper) const;
    // The thin bar of a related range of frames (the scene, the children).
    void DrawMiniBar(TL_GraphicToolbox* toolbox, int x, int y, int cellWidth, int firstCell, int cellCount,
                     const TL_TimelineMapper& mapper, int start, int count) const;
    // Narrows the visible cells to the frames start .. start + count - 1.
    static void ClipToRange(int start, int count, int& firstCell, int& cellCount, const TL_TimelineMapper& mapper);

    // ---- state ----
    TL_Track* GetTrack() { return &m_track; }
    const TL_Track* GetTrack() const { return &m_track; }
    int GetDepth() const { return m_depth; }
    void SetDepth(int depth) { m_depth = depth; placeChildren(); }
    const UT_String& GetName() const { return m_name; }
    void SetName(const UT_String& name) { m_name = name; }
    const UT_String& GetAnnotation() const { return m_annotation; }
    void SetAnnotation(const UT_String& annotation) { m_annotation = annotation; }
    void SetSelectedMode(bool on) { m_selected = on; }
    bool IsSelected() const { return m_selected; }
    void SetChildSelectedMode(bool on) { m_childSelected = on; }
    bool IsChildSelected() const { return m_childSelected; }
    void SetLineMode(LineMode mode) { m_lineMode = mode; }
    LineMode GetLineMode() const { return m_lineMode; }
    // Also marks the toggle selected when "selectionAlwaysVisible" is on.
    void SetCurrentMode(bool on);
    bool IsCurrent() const { return m_current; }
    void SetVisibility(bool visible) { m_toggle.SetState(visible); }
    bool IsShown() const { return m_toggle.GetState(); }
    void SetHasChildsAndCollapsed(bool hasChildren, bool collapsed, bool hasChildElements, bool showChildElements);
    bool IsCollapsed() const { return m_collapse.GetState() == TL_CollapseExpandControl::kCollapsed; }
    bool HasChild() const { return m_collapse.GetState() != TL_CollapseExpandControl::kNoChild; }
    void SetCollapsed(bool collapsed);
    void SetShowChildElements(bool show);
    void SetLock(bool lock) { m_lock = lock; }
    bool IsLocked() const { return m_lock; }
    void SetExcluded(bool excluded) { m_excluded = excluded; }
    bool IsExcluded() const { return m_excluded; }
    void SetSpecialFlag(bool special) { m_special = special; }
    bool IsSpecial() const { return m_special; }
    void SetNoteLevel(bool note) { m_noteLevel = note; }
    bool IsNoteLevel() const { return m_noteLevel; }
    void SetGhostColor(unsigned long colour) { m_ghostColor = colour; }
    unsigned long GetGhostColor() const { return m_ghostColor; }
    int GetGhostStartFrame() const { return m_ghostStart; }
    int GetGhostNumberOfFrames() const { return m_ghostCount; }
    bool TestCollapseControlHit(int x, int y) const { return m_collapse.TestCollapseControlHit(x, y); }
    int GetMinimalWidth() const;
    int GetRadioButtonExtent() const { return m_toggle.GetWidth() + 16; }
    int GetLastDrawX() const { return m_lastDrawX; }
    int GetLastDrawY() const { return m_lastDrawY; }

    TL_RadioButton& GetVisibilityToggle() { return m_toggle; }
    TL_CollapseExpandControl& GetCollapseControl() { return m_collapse; }
    const TL_CollapseExpandControl& GetCollapseControl() const { return m_collapse; }
    // None once its window's widget (its Qt parent) has deleted it.
    GUT_RenameLineEdit* GetRenameEdit() const;

    // The annotation icon (shared; loaded through the window on first use).
    TL_Bitmap* GetAnnotationImage() const;
    // Row geometry, row-local x.
    int GetCollapseControlX() const;
    int GetIconX() const;
    int GetNameX() const;
    // The text colour and background the row is drawn with.
    unsigned long GetRowBackgroundColor(const TL_GraphicToolbox& toolbox) const;
    unsigned long GetRowTextColor(const TL_GraphicToolbox& toolbox) const;

protected:
    void setGhost(int start, int count, unsigned long colour);
    // The three black lines at the top and (unless the kind says no) at the bottom.
    void drawSelectionBars(TL_GraphicToolbox* toolbox, int x, int y, int cellWidth, int firstCell, int cellCount);
    void clearGhost() { m_ghostStart = 0; m_ghostCount = 0; }
    // A shared image of a predefined id, made once through the window's implementation.
    TL_Bitmap* sharedImage(TL_Bitmap*& slot, int id) const;

private:
    void placeChildren();

    bool m_noteLevel = false;
    UT_String m_name;
    int m_depth;
    bool m_lock;
    TL_Track m_track;
    TL_RadioButton m_toggle;
    TL_CollapseExpandControl m_collapse;
    bool m_selected = false;
    LineMode m_lineMode = kLineNone;
    bool m_current = false;
    bool m_childSelected = false;
    int m_ghostStart = 0;
    int m_ghostCount = 0;
    unsigned long m_ghostColor = 0;
    int m_lastDrawX = 0;
    int m_lastDrawY = 0;
    UT_String m_annotation;
    bool m_special;
    bool m_excluded;
    // A child of the window's widget once shown: whichever of the two goes
    // first, the field is deleted once.
    QPointer<GUT_RenameLineEdit> m_rename;
};
