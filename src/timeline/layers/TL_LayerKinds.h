/*
 * Each class answers the virtual questions of TL_Layer, mostly with inline constants, and inherits
 * the base answer for whatever it does not override. Pegs and effects also carry a duration beside
 * their track's frame count; their stretch and handle overrides keep that value up to date and
 * clear the ghost at the drop. Five of the kinds hold a reference to the layer list, which
 * therefore has to outlive them. Level pointers are only borrowed and can be replaced while the
 * layer lives.
 */
#pragma once
// The seven kinds of timeline layer and how each differs from TL_Layer:
// icon, parent and child rules, moves, fixed neighbours, stretches, minimum
// frames, duration handle, tool tips and their shared symbol catalogs.

#include "timeline/layers/TL_FrameSymbols.h"
#include "timeline/layers/TL_Layer.h"

#include <vector>

// Only pointers and references to these types appear here, so declarations are enough; code that
// calls into them has to include their headers.
class AS_DrawingLevelObj;
class AS_SoundLevel;
class TL_WebVorlLayerList;

// Predefined image ids of the kinds' icons.
enum TL_LayerImageId {
    // The numbers are the ids handed to sharedImage, so they select the picture and cannot be
    // renumbered freely. They have gaps, so give a new entry an explicit value.
    kTLImageBitmapElement = 2,
    kTLImagePeg = 3,
    kTLImageCamera = 5,
    kTLImageSound = 15,
    kTLImageVectorElement = 21,
    kTLImageNoteElement = 22,
    kTLImageMedia = 23,
    kTLImageEffect = 48,
    kTLImageEffectParameter = 50
};

// The one kind that allows an implicit peg. Its icon depends on two flags: the bitmap flag fixed
// at construction and the note level that TL_Layer lets callers switch later.
class TL_ElementLayer : public TL_Layer {
public:
    // The order differs from the other kinds: the level comes second and the annotation last.
    // excluded, bitmapLayer and lock are three bools in a row, so a swapped pair still compiles.
    TL_ElementLayer(TL_VisualControl* parent, AS_DrawingLevelObj* level, const UT_String& name, int depth,
                    bool visible, bool hasChildren, bool collapsed, bool showChildElements, int startFrame,
                    int numberOfFrames, int ignored, unsigned long barColor, bool hasBackgroundColor,
                    unsigned long backgroundColor, bool excluded, bool bitmapLayer, bool lock,
                    const UT_String& annotation);

    int GetLayerImageId() const override;
    // Has to pick the same kind of icon as GetLayerImageId.
    TL_Bitmap* GetLayerImage() const override;
    bool CanBeParent() const override { return true; }
    bool CanBeChild() const override { return true; }
    // The name of the cell at that frame; false when it has none.
    bool GetToolTip(int frame, UT_String& text) const override;
    bool CanShowImplicitPeg() const override { return true; }
    void DrawBackgroundTrack(TL_GraphicToolbox* toolbox, TL_VisualControl& control, int x, int y, int cellWidth,
                             bool selected, TL_CellsSelection cells, int firstCell, int cellCount,
                             const TL_TimelineMapper& mapper, int childStart, int childCount) override;

    bool IsBitmapLayer() const { return m_bitmapLayer; }
    AS_DrawingLevelObj* GetLevel() const { return m_level; }
    // The former level is not deleted. Null is accepted, and GetToolTip then returns false.
    void SetLevel(AS_DrawingLevelObj* level) { m_level = level; }

    // The static getters return shared objects that belong to the class, not to the caller, and
    // build them when first needed.
    static TL_ExposureSymbol* GetExposureSymbol(TL_ExposureSymbol::SymbolType type);
    static void BuildSymbolCatalog();
    static TL_DrawingSymbol* GetDrawingSymbol();
    static TL_DrawingSymbol* GetRepetitionDrawingSymbol();

private:
    bool m_bitmapLayer;
    // Not owned: whoever deletes the level must first replace or clear this pointer, because
    // GetToolTip reads through it.
    AS_DrawingLevelObj* m_level;
};

// Has a duration that can differ from the track's frame count, and stretches either its own bar or
// its children's, depending on whether it is collapsed.
class TL_PegLayer : public TL_Layer {
public:
    TL_PegLayer(TL_VisualControl* parent, const UT_String& name, int depth, bool visible, bool hasChildren,
                bool collapsed, bool showChildElements, int startFrame, int numberOfFrames, int ignored,
                unsigned long barColor, bool hasBackgroundColor, unsigned long backgroundColor,
                const UT_String& annotation, bool excluded, bool lock, int pegDuration, TL_WebVorlLayerList& list);

    int GetLayerImageId() const override { return kTLImagePeg; }
    TL_Bitmap* GetLayerImage() const override;
    bool CanBeParent() const override { return true; }
    bool CanBeChild() const override { return true; }
    // The own bar and the child bar are never stretchable together: expanded, a peg with a
    // duration of 2 or more stretches its own bar; collapsed, only the child range can be
    // stretched, whatever the duration. An expanded peg with a duration of 1 offers neither.
    bool CanStretchBarFromStart() const override { return m_pegDuration >= 2 && !IsCollapsed(); }
    bool CanStretchBarFromEnd() const override { return m_pegDuration >= 2 && !IsCollapsed(); }
    bool CanStretchChildBarFromStart() const override { return IsCollapsed(); }
    bool CanStretchChildBarFromEnd() const override { return IsCollapsed(); }
    // The stretch drops hold the duration to this same minimum; change both together.
    int GetMinimumNumberOfFrames() const override { return 2; }
    // Both drag overrides touch only the ghost. The duration changes at the drop, so a cancelled
    // drag leaves nothing here to undo.
    void DragStretchBarFromStart(int delta, PL_Keyboard::Flags flags, int start, int count) override;
    void DragStretchBarFromEnd(int delta, PL_Keyboard::Flags flags, int start) override;
    void DropStretchBarFromStart(int delta, PL_Keyboard::Flags flags) override;
    void DropStretchBarFromEnd(int delta, PL_Keyboard::Flags flags) override;
    void DropHandle(int frame, PL_Keyboard::Flags flags) override;
    bool CanShowImplicitPeg() const override { return false; }
    void DrawTrack(TL_GraphicToolbox* toolbox, TL_VisualControl& control, int x, int y, int cellWidth, bool selected,
                   TL_CellsSelection cells, bool drawGhost, int firstCell, int cellCount,
                   const TL_TimelineMapper& mapper) override;

    // Stores the value as given: it has no lower limit and leaves the track alone, unlike
    // DropHandle, which lengthens a track that is too short.
    void SetPegDuration(int duration) { m_pegDuration = duration; }
    int GetPegDuration() const { return m_pegDuration; }
    TL_WebVorlLayerList& GetList() const { return m_list; }

    // The catalog entry path + 3 rotation + 9 scale + 27 child peg.
    static TL_PegSymbol* GetKeyFrameSymbol(TL_PegSymbol::FrameType path, TL_PegSymbol::FrameType rotation,
                                           TL_PegSymbol::FrameType scale, TL_PegSymbol::FrameType childPeg);
    // GetKeyFrameSymbol and GetSymbolCatalog call this themselves, so calling it earlier only
    // moves the cost of building the entries.
    static void BuildSymbolCatalog();
    static const std::vector<TL_PegSymbol>& GetSymbolCatalog();

private:
    // In frames. When it equals the track's frame count, a stretch from the end without the loop
    // flag carries it along; when it differs, that stretch can only shorten it.
    int m_pegDuration;
    // A reference, so it is bound for the life of the layer and cannot be null.
    TL_WebVorlLayerList& m_list;
};

// Can sit under a parent but takes no children, and stretches at both ends without conditions, as
// it has no duration of its own to guard.
class TL_CameraLayer : public TL_Layer {
public:
    // There is no lock parameter: the base always receives false, though SetLock can still change
    // it. special is passed through, where the other kinds give the base a fixed value.
    TL_CameraLayer(TL_VisualControl* parent, const UT_String& name, int depth, bool visible, bool hasChildren,
                   bool collapsed, bool showChildElements, int startFrame, int numberOfFrames, int ignored,
                   unsigned long barColor, bool hasBackgroundColor, unsigned long backgroundColor,
                   const UT_String& annotation, bool special, bool excluded, TL_WebVorlLayerList& list);

    int GetLayerImageId() const override { return kTLImageCamera; }
    TL_Bitmap* GetLayerImage() const override;
    bool CanBeParent() const override { return false; }
    bool CanBeChild() const override { return true; }
    // At least one cell has to be selected before the bar can be dragged; the keyboard flags make
    // no difference.
    bool CanDragBar(const TL_CellsSelection& cells, PL_Keyboard::Flags) const override
    {
        return cells.GetNumberOfCells() > 0;
    }
    bool CanStretchBarFromStart() const override { return true; }
    bool CanStretchBarFromEnd() const override { return true; }
    int GetMinimumNumberOfFrames() const override { return 2; }
    bool CanShowImplicitPeg() const override { return false; }
    void DrawTrack(TL_GraphicToolbox* toolbox, TL_VisualControl& control, int x, int y, int cellWidth, bool selected,
                   TL_CellsSelection cells, bool drawGhost, int firstCell, int cellCount,
                   const TL_TimelineMapper& mapper) override;

private:
    TL_WebVorlLayerList& m_list;
};

// The only kind that can be neither parent nor child, so nesting rules leave it outside the
// hierarchy.
class TL_SoundLayer : public TL_Layer {
public:
    // The base receives false for both special and lock, as neither is a parameter here.
    TL_SoundLayer(TL_VisualControl* parent, const UT_String& name, int depth, bool visible, bool hasChildren,
                  bool collapsed, bool showChildElements, int startFrame, int numberOfFrames, int ignored,
                  unsigned long barColor, bool hasBackgroundColor, unsigned long backgroundColor,
                  const UT_String& annotation, bool excluded, AS_SoundLevel* level, TL_WebVorlLayerList& list);

    int GetLayerImageId() const override { return kTLImageSound; }
    TL_Bitmap* GetLayerImage() const override;
    bool CanBeParent() const override { return false; }
    bool CanBeChild() const override { return false; }
    // No bottom bar while the waveforms are drawn.
    bool ShouldDrawBottomSelectionBar() override;
    bool CanShowImplicitPeg() const override { return false; }
    void DrawTrack(TL_GraphicToolbox* toolbox, TL_VisualControl& control, int x, int y, int cellWidth, bool selected,
                   TL_CellsSelection cells, bool drawGhost, int firstCell, int cellCount,
                   const TL_TimelineMapper& mapper) override;
    // The column heights of the waveform between two frames (inclusive) at
    // that width in pixels: (peak of the pairs read for the column x 13) >> 7.
    std::vector<int> WaveformColumnHeights(int fromFrame, int toFrame, int width) const;
    AS_SoundLevel* GetLevel() const { return m_level; }
    // Only swaps the pointer; the old level is neither deleted nor otherwise touched.
    void SetLevel(AS_SoundLevel* level) { m_level = level; }

private:
    AS_SoundLevel* m_level;
    // Asked for the waveform setting when the bottom selection bar is decided, so it must be alive
    // whenever the row is drawn.
    TL_WebVorlLayerList& m_list;
};

// Holds no state beyond TL_Layer: it differs by its icon, its nesting rules and its background
// drawing, and keeps the base answers for dragging and stretching.
class TL_MediaLayer : public TL_Layer {
public:
    TL_MediaLayer(TL_VisualControl* parent, const UT_String& name, int depth, bool visible, bool hasChildren,
                  bool collapsed, bool showChildElements, int startFrame, int numberOfFrames, int ignored,
                  unsigned long barColor, bool hasBackgroundColor, unsigned long backgroundColor,
                  const UT_String& annotation, bool excluded, bool lock);

    int GetLayerImageId() const override { return kTLImageMedia; }
    TL_Bitmap* GetLayerImage() const override;
    bool CanBeParent() const override { return false; }
    bool CanBeChild() const override { return true; }
    bool CanShowImplicitPeg() const override { return false; }
    void DrawBackgroundTrack(TL_GraphicToolbox* toolbox, TL_VisualControl& control, int x, int y, int cellWidth,
                             bool selected, TL_CellsSelection cells, int firstCell, int cellCount,
                             const TL_TimelineMapper& mapper, int childStart, int childCount) override;
};

// Like a peg it has a duration beside the track's frame count, but it can be stretched at both
// ends whether collapsed or not, and it shows a handle at its duration.
class TL_EffectLayer : public TL_Layer {
public:
    // The base always receives false for lock and special. hasParameters and dynamic have no
    // setters, so a change to either calls for a new layer.
    TL_EffectLayer(TL_VisualControl* parent, const UT_String& name, int depth, bool visible, bool hasChildren,
                   bool collapsed, bool showChildElements, int startFrame, int numberOfFrames, int ignored,
                   unsigned long barColor, bool hasBackgroundColor, unsigned long backgroundColor,
                   const UT_String& annotation, bool excluded, TL_WebVorlLayerList& list, int effectDuration,
                   bool hasParameters, bool dynamic);

    int GetLayerImageId() const override { return kTLImageEffect; }
    TL_Bitmap* GetLayerImage() const override;
    bool CanBeParent() const override { return true; }
    bool CanBeChild() const override { return true; }
    bool CanStretchBarFromStart() const override { return true; }
    bool CanStretchBarFromEnd() const override { return true; }
    int GetMinimumNumberOfFrames() const override { return 2; }
    // The base returns -1. Here the handle follows the duration, so every drop that changes
    // m_effectDuration moves it as well.
    int GetHandleFrame() const override { return m_effectDuration; }
    // There is no matching override for the start, so a drag from that end keeps the ghost colour
    // the base gives it.
    void DragStretchBarFromEnd(int delta, PL_Keyboard::Flags flags, int start) override;
    void DropStretchBarFromStart(int delta, PL_Keyboard::Flags flags) override;
    void DropStretchBarFromEnd(int delta, PL_Keyboard::Flags flags) override;
    void DropHandle(int frame, PL_Keyboard::Flags flags) override;
    bool CanShowImplicitPeg() const override { return false; }
    void DrawTrack(TL_GraphicToolbox* toolbox, TL_VisualControl& control, int x, int y, int cellWidth, bool selected,
                   TL_CellsSelection cells, bool drawGhost, int firstCell, int cellCount,
                   const TL_TimelineMapper& mapper) override;

    // Neither checks the range nor adjusts the track; the caller has to keep the two in step.
    void SetEffectDuration(int duration) { m_effectDuration = duration; }
    int GetEffectDuration() const { return m_effectDuration; }
    bool IncludeChildGroups() const { return m_includeChildGroups; }
    void SetIncludeChildGroups(bool on) { m_includeChildGroups = on; }
    bool HasParameters() const { return m_hasParameters; }
    bool IsDynamic() const { return m_dynamic; }
    static TL_KeyFrameSymbol* GetKeyFrameSymbol();

private:
    TL_WebVorlLayerList& m_list;
    // Not a constructor argument: every new effect layer starts with true, and a stored setting
    // has to be applied through SetIncludeChildGroups.
    bool m_includeChildGroups = true;
    int m_effectDuration;
    bool m_hasParameters;
    bool m_dynamic;
};

// A row tied to its place: it cannot be moved, and its link to the row before it is always fixed.
// The base gets true for special and false for lock.
class TL_EffectPrmLayer : public TL_Layer {
public:
    TL_EffectPrmLayer(TL_VisualControl* parent, const UT_String& name, int depth, bool visible, bool hasChildren,
                      bool collapsed, bool showChildElements, int startFrame, int numberOfFrames, int ignored,
                      unsigned long barColor, bool hasBackgroundColor, unsigned long backgroundColor,
                      const UT_String& annotation, bool excluded, bool nextLayerFixed, TL_WebVorlLayerList& list);

    int GetLayerImageId() const override { return kTLImageEffectParameter; }
    TL_Bitmap* GetLayerImage() const override;
    bool CanBeParent() const override { return true; }
    bool CanBeChild() const override { return true; }
    bool IsMoveable() const override { return false; }
    bool IsPreviousLayerFixed() const override { return true; }
    // Differs from row to row, unlike the fixed previous neighbour. The value is set at
    // construction and has no setter, so a row whose following neighbour changes status has to be
    // made again.
    bool IsNextLayerFixed() const override { return m_nextLayerFixed; }
    bool CanShowImplicitPeg() const override { return false; }
    void DrawTrack(TL_GraphicToolbox* toolbox, TL_VisualControl& control, int x, int y, int cellWidth, bool selected,
                   TL_CellsSelection cells, bool drawGhost, int firstCell, int cellCount,
                   const TL_TimelineMapper& mapper) override;

private:
    bool m_nextLayerFixed;
    TL_WebVorlLayerList& m_list;
};
