/*
 * Declares a mostly abstract interface through which views read rows and change the selection,
 * with a few defaults that call back into the pure virtuals. Two notifiers are in play, the base
 * class and m_selectionNotifier, and they keep separate listeners. GetLayer, GetNumberOfLayers and
 * the selection methods must agree on one row numbering, because the shared code passes row
 * numbers between them. The two views are kept as plain pointers and start as null.
 */
#pragma once
// The abstract list of timeline layers behind the panel's views: rows,
// selection (with its own notifier), bar drags and stretches, layer moves,
// drops, menus, frame extents and scenes. Indices are rows of the list (the
// layers the panel shows). The document binding implements it.

#include "core/platform/PL_Keyboard.h"
#include "core/strings/UT_String.h"
#include "timeline/base/TL_Selection.h"
#include "timeline/toolkit/TL_Notifier.h"

class DD_DropMode;
class TL_BasicWindow;
class TL_DragObject;
class TL_Layer;
class TL_LayersView;
class TL_Menu;
class TL_TracksView;

class TL_LayerList : public TL_Notifier {
public:
    TL_LayerList() = default;
    // A list can't be copied, so the notifier address handed out by GetSelectionNotifier belongs
    // to one list for its whole life.
    TL_LayerList(const TL_LayerList&) = delete;
    TL_LayerList& operator=(const TL_LayerList&) = delete;
    ~TL_LayerList() override;

    virtual void MarkForUpdate(bool quiet) = 0;
    virtual void Update(bool shouldRestoreSelection) = 0;
    // Exclusive upper bound of the row numbers that GetIndexForLayer searches; at 0 the search
    // finds nothing and returns -1.
    virtual int GetNumberOfLayers() const = 0;
    // A null result is allowed for: SetFramesSelection ends its block there, CancelGhostSelection
    // passes over the row. The method is not const, so the const GetIndexForLayer casts constness
    // away to call it, and an implementation should leave the list unchanged.
    virtual TL_Layer* GetLayer(int row) = 0;
    virtual void CenterOnSelectedLevel() = 0;
    // CancelGhostSelection keeps the result in a local and steps through its rows until -1.
    virtual TL_Selection GetSelection() const = 0;
    // Must accept an empty selection: SetFramesSelection passes one when its very first row has no
    // layer or refuses cells.
    virtual void SetSelection(const TL_Selection& selection) = 0;
    virtual bool ChildIsSelected(int row) const = 0;
    virtual void SetSelectionWithChilds(const TL_Selection& selection) = 0;
    virtual void MoveSelectionOnLayer(int row, bool onto, bool below) = 0;
    virtual bool TestMoveSelectionOnLayer(int row, bool onto, bool below) const = 0;
    // Notifies the selection notifier with code 0.
    virtual void NotifySelectionListeners();
    virtual void DragSelectionBars(int offset, int frame, PL_Keyboard::Flags flags) = 0;
    virtual void DropSelectionBars(int offset, int frame, PL_Keyboard::Flags flags) = 0;
    virtual bool CanDragSelectionBars(PL_Keyboard::Flags flags) const = 0;
    virtual void DragStretchSelectionFromEnd(int delta, PL_Keyboard::Flags flags, bool child) = 0;
    virtual void DragStretchSelectionFromStart(int delta, PL_Keyboard::Flags flags, bool child) = 0;
    virtual void DropStretchSelectionFromEnd(int delta, PL_Keyboard::Flags flags, bool child) = 0;
    virtual void DropStretchSelectionFromStart(int delta, PL_Keyboard::Flags flags, bool child) = 0;
    virtual void DragHandle(int frame, PL_Keyboard::Flags flags) = 0;
    virtual void DropHandle(int frame, PL_Keyboard::Flags flags) = 0;
    virtual bool CanStretchSelectionFromStart() const = 0;
    virtual bool CanStretchSelectionFromEnd() const = 0;
    virtual void DetachSelection() = 0;
    virtual void DeleteSelection() = 0;
    virtual bool IsSelectionCanBeDeleted() const = 0;
    virtual void CollapseLayer(int row) = 0;
    virtual void ExpandLayer(int row) = 0;
    virtual void ShowChildElements(int row, bool show) = 0;
    virtual void RenameSelection() = 0;
    virtual void DeleteSelectionContent(bool special) = 0;
    virtual void ShowAll(bool show) = 0;
    // Some layer is hidden.
    virtual bool TestHidedLayer() const = 0;
    virtual bool IsSelectionComplete() const = 0;
    virtual int GetEffectiveStartFrame() const = 0;
    virtual int GetEffectiveNumberOfFrames(bool withGhost) const = 0;
    virtual int GetNumberOfFrames(bool withGhost) const = 0;
    virtual int GetSelectionStartFrame() const = 0;
    virtual int GetSelectionNumberOfFrames() const = 0;
    // Rows from A toward B, each with the frames between the two; stops at
    // the first row whose layer takes no cell selection.
    virtual void SetFramesSelection(int layerA, int frameA, int layerB, int frameB);
    // Does nothing by default, so an implementation with no bar to update need not override it.
    virtual void UpdateBarFirstFrame(int row, int frame);
    virtual void UpdateLayerShowState(int row) = 0;
    virtual TL_DragObject* CreateSelectionDragObject(bool copy, bool link) = 0;
    // Asks the layer of each selected row to drop its ghost; rows without a layer are skipped and
    // no new selection is set.
    virtual void CancelGhostSelection();
    // The drop mode comes in by non-const reference, so an implementation can change the caller's
    // mode as well as return its verdict.
    virtual bool TestExternalMoveOnLayer(TL_DragObject& drag, DD_DropMode& mode, int row, PL_Keyboard::Flags flags,
                                         bool onto, bool below) = 0;
    virtual bool TestExternalMoveOnTrack(TL_DragObject& drag, DD_DropMode& mode, int row, PL_Keyboard::Flags flags,
                                         int frame, int shift, bool internal) = 0;
    virtual void ExternalMoveOnLayer(TL_DragObject& drag, DD_DropMode& mode, int row, PL_Keyboard::Flags flags,
                                     bool onto, bool below) = 0;
    virtual void ExternalMoveOnTrack(TL_DragObject& drag, DD_DropMode& mode, int row, PL_Keyboard::Flags flags,
                                     int frame, int shift, bool internal) = 0;
    virtual void ClearExternalMoveOnLayer() = 0;
    virtual int GetDragObjectNumberOfLayers(TL_DragObject& drag) const = 0;
    virtual int GetDragObjectNumberOfFrames(TL_DragObject& drag) const = 0;
    virtual void FillMenuForLayerSelection(TL_Menu& menu) = 0;
    virtual void FillMenuForTrackSelection(TL_Menu& menu) = 0;
    virtual bool ExecuteMenuCommand(int id, TL_BasicWindow& window) = 0;
    virtual void FillTracksViewMenu(TL_Menu& menu) = 0;
    virtual int GetMaxNumberOfFrames() const = 0;
    virtual int GetMaxNumberOfLayers() const = 0;
    virtual void SetSoloMode(bool on) = 0;
    virtual bool IsInSoloMode() const = 0;
    virtual void AddPegElement() = 0;
    virtual void AddPegReparent() = 0;
    virtual void AddElement() = 0;
    virtual void AddVectorElement(bool note) = 0;
    virtual int GetNumberOfScenes() const = 0;
    virtual UT_String GetSceneName(int index) const = 0;
    virtual int GetCurrentScene() const = 0;
    virtual void SetCurrentScene(int index) = 0;

    // NotifySelectionListeners reaches the listeners added here; those added to the list itself
    // through its TL_Notifier base are kept apart.
    void AddSelectionListener(TL_Listener& listener) { m_selectionNotifier.AddListener(listener); }
    // Points into this object, so it must not be deleted, nor used after the list is gone.
    TL_Notifier* GetSelectionNotifier() { return &m_selectionNotifier; }
    // The first row showing that layer; -1 when none.
    int GetIndexForLayer(const TL_Layer& layer) const;

    // Set by the panel when it receives the list; none until then.
    void SetLayersView(TL_LayersView* view) { m_layersView = view; }
    TL_LayersView* GetLayersView() const { return m_layersView; }
    void SetTracksView(TL_TracksView* view) { m_tracksView = view; }
    TL_TracksView* GetTracksView() const { return m_tracksView; }

private:
    TL_Notifier m_selectionNotifier;
    // Plain pointers that the defaulted destructor does not delete; whoever sets a view must clear
    // or replace it before that view goes away.
    TL_LayersView* m_layersView = nullptr;
    TL_TracksView* m_tracksView = nullptr;
};
