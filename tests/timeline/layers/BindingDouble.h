/*
 * Overrides the edit, drag and drop hooks of the layer list so that a binding can be created and
 * driven without carrying them out. Some of the hooks append a short name to one shared log, the
 * others do nothing, and the queries answer with a fixed false, null or zero. Selection, rebuild
 * and cursor handling are not overridden, so tests exercise the base class for those.
 */
#pragma once
// The document binding made concrete for tests: the edits, menus, drops,
// colours and navigation that other pieces add are recorded here, not done.

#include "timeline/binding/TL_WebVorlLayerList.h"

#include <string>
#include <vector>

class TestBinding : public TL_WebVorlLayerList {
public:
    // Names are kept in call order without their arguments, so two moves by different amounts both
    // read "move". Nothing here empties the list between steps of a test.
    std::vector<std::string> calls;

    void MoveSelectionOnLayer(int, bool, bool) override { calls.push_back("move"); }
    bool TestMoveSelectionOnLayer(int, bool, bool) const override { return false; }
    void DragSelectionBars(int, int, PL_Keyboard::Flags) override { calls.push_back("dragBars"); }
    void DropSelectionBars(int, int, PL_Keyboard::Flags) override { calls.push_back("dropBars"); }
    // The stretch, handle and selection edits below leave no trace, so the log cannot show whether
    // they ran.
    void DragStretchSelectionFromEnd(int, PL_Keyboard::Flags, bool) override {}
    void DragStretchSelectionFromStart(int, PL_Keyboard::Flags, bool) override {}
    void DropStretchSelectionFromEnd(int, PL_Keyboard::Flags, bool) override {}
    void DropStretchSelectionFromStart(int, PL_Keyboard::Flags, bool) override {}
    void DragHandle(int, PL_Keyboard::Flags) override {}
    void DropHandle(int, PL_Keyboard::Flags) override {}
    void DetachSelection() override {}
    void DeleteSelection() override {}
    void RenameSelection() override {}
    void DeleteSelectionContent(bool) override {}
    TL_DragObject* CreateSelectionDragObject(bool, bool) override { return nullptr; }
    bool TestExternalMoveOnLayer(TL_DragObject&, DD_DropMode&, int, PL_Keyboard::Flags, bool, bool) override
    {
        return false;
    }
    bool TestExternalMoveOnTrack(TL_DragObject&, DD_DropMode&, int, PL_Keyboard::Flags, int, int, bool) override
    {
        return false;
    }
    void ExternalMoveOnLayer(TL_DragObject&, DD_DropMode&, int, PL_Keyboard::Flags, bool, bool) override {}
    void ExternalMoveOnTrack(TL_DragObject&, DD_DropMode&, int, PL_Keyboard::Flags, int, int, bool) override {}
    void ClearExternalMoveOnLayer() override {}
    int GetDragObjectNumberOfLayers(TL_DragObject&) const override { return 0; }
    int GetDragObjectNumberOfFrames(TL_DragObject&) const override { return 0; }
    void AddPegElement() override { calls.push_back("addPeg"); }
    void AddPegReparent() override { calls.push_back("addPegReparent"); }
    void AddElement() override {}
    void AddVectorElement(bool) override {}
};
