#include "timeline/binding/TL_WebVorlLayerList.h"

void TL_WebVorlLayerList::MoveSelectionOnLayer(int, bool, bool) {}
void TL_WebVorlLayerList::MoveInternalSelectionOnLayer(const UT_String&, int, bool, bool) {}
void TL_WebVorlLayerList::MoveInternalLayerOnLayer(int, int, bool, bool) {}
void TL_WebVorlLayerList::PushCurrentCompositionOrder(const UT_String&) {}
bool TL_WebVorlLayerList::TestMoveSelectionOnLayer(int, bool, bool) const { return false; }
bool TL_WebVorlLayerList::TestInternalMoveSelectionOnLayer(int, bool, bool) const { return false; }
bool TL_WebVorlLayerList::TestInternalMoveLayerOnLayer(int, int, bool, bool) const { return false; }
bool TL_WebVorlLayerList::IsMoveableParentSelected(int) const { return false; }
TL_DragObject* TL_WebVorlLayerList::CreateSelectionDragObject(bool, bool) { return nullptr; }
bool TL_WebVorlLayerList::TestExternalMoveOnLayer(TL_DragObject&, DD_DropMode&, int, PL_Keyboard::Flags, bool, bool)
{
    return false;
}
bool TL_WebVorlLayerList::TestExternalMoveOnTrack(TL_DragObject&, DD_DropMode&, int, PL_Keyboard::Flags, int, int,
                                                  bool)
{
    return false;
}
void TL_WebVorlLayerList::ExternalMoveOnLayer(TL_DragObject&, DD_DropMode&, int, PL_Keyboard::Flags, bool, bool) {}
void TL_WebVorlLayerList::ExternalMoveOnTrack(TL_DragObject&, DD_DropMode&, int, PL_Keyboard::Flags, int, int, bool) {}
void TL_WebVorlLayerList::ClearExternalMoveOnLayer() {}
int TL_WebVorlLayerList::GetDragObjectFirstFrame(TL_DragObject&) const { return 0; }
int TL_WebVorlLayerList::GetDragObjectNumberOfLayers(TL_DragObject&) const { return 0; }
int TL_WebVorlLayerList::GetDragObjectNumberOfFrames(TL_DragObject&) const { return 0; }
void TL_WebVorlLayerList::DropExtFile() {}
