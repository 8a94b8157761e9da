#include "timeline/binding/TL_WebVorlLayerList.h"

bool TL_WebVorlLayerList::AddElement(unsigned, const UT_String&, int, bool, int) { return false; }
void TL_WebVorlLayerList::AddElement() {}
void TL_WebVorlLayerList::AddVectorElement(bool) {}
void TL_WebVorlLayerList::AddImageElement() {}
void TL_WebVorlLayerList::AddSoundElement() {}
void TL_WebVorlLayerList::AddColorFxElement() {}
void TL_WebVorlLayerList::AddClipFxElement() {}
void TL_WebVorlLayerList::AddDropShadowFxElement() {}
void TL_WebVorlLayerList::AddPegElement() {}
void TL_WebVorlLayerList::AddPegReparent() {}
void TL_WebVorlLayerList::AddCameraElement() {}
void TL_WebVorlLayerList::AddMediaElement() {}
void TL_WebVorlLayerList::DeleteSelection() {}
void TL_WebVorlLayerList::RenameSelection() {}
void TL_WebVorlLayerList::CloneSelection() {}
void TL_WebVorlLayerList::DuplicateSelection() {}
void TL_WebVorlLayerList::DetachSelection() {}
void TL_WebVorlLayerList::InsertSelectionAnnotation() {}
void TL_WebVorlLayerList::DeleteSelectionContent(bool) {}
UT_String TL_WebVorlLayerList::RenameTitleForKind(int) { return UT_String(); }
