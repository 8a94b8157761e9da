#include "timeline/binding/TL_WebVorlLayerList.h"

void TL_WebVorlLayerList::DragSelectionBars(int, int, PL_Keyboard::Flags) {}
void TL_WebVorlLayerList::DropSelectionBars(int, int, PL_Keyboard::Flags) {}
void TL_WebVorlLayerList::UpdateBarFirstFrame(int, int) {}
void TL_WebVorlLayerList::UpdateInternalBarFirstFrame(int, UT_ComplexCommand*) {}
void TL_WebVorlLayerList::DragHandle(int, PL_Keyboard::Flags) {}
void TL_WebVorlLayerList::DropHandle(int, PL_Keyboard::Flags) {}
void TL_WebVorlLayerList::DragStretchSelectionFromStart(int, PL_Keyboard::Flags, bool) {}
void TL_WebVorlLayerList::DropStretchSelectionFromStart(int, PL_Keyboard::Flags, bool) {}
void TL_WebVorlLayerList::DragStretchSelectionFromEnd(int, PL_Keyboard::Flags, bool) {}
void TL_WebVorlLayerList::DropStretchSelectionFromEnd(int, PL_Keyboard::Flags, bool) {}
void TL_WebVorlLayerList::UpdateInternalBarDuration(int, bool, bool, bool) {}
void TL_WebVorlLayerList::UpdateInternalBarDurationStretch(int, bool, bool, double, int, int, int, int) {}
int TL_WebVorlLayerList::GetChildsStartFrame(int) const { return 0; }
int TL_WebVorlLayerList::GetChildsEndFrame(int) const { return 0; }
int TL_WebVorlLayerList::GetInternalChildsStartFrame(int) const { return 0; }
int TL_WebVorlLayerList::GetInternalChildsEndFrame(int) const { return 0; }
bool TL_WebVorlLayerList::ChangeBarStartFrame(TL_BasicWindow&) { return false; }
bool TL_WebVorlLayerList::ChangeDuration(TL_BasicWindow&) { return false; }
bool TL_WebVorlLayerList::ChangeNumberOfLoops(TL_BasicWindow&) { return false; }
void TL_WebVorlLayerList::SetFirstSelectedBarStartFrame(int) {}
void TL_WebVorlLayerList::SetFirstSelectedBarDuration(int) {}
void TL_WebVorlLayerList::SetFirstSelectedBarLoops(int) {}
