#pragma once
// The payload of a whole media scene, for the media objects of the document
// (AS_MediaObj::GetDragObject): every cell of the scene's visible top-level
// columns with all their drawings. One instance is installed as
// DD_CreateMediaDragObjInterface::_instance when this library loads.

#include "document/media/AS_MediaObj.h"

class DD_CreateMediaDragObjImpl : public DD_CreateMediaDragObjInterface {
public:
    // Installs itself; the destructor takes it back out when still installed.
    DD_CreateMediaDragObjImpl();
    ~DD_CreateMediaDragObjImpl() override;

    // Null when the media's scene is not loaded.
    DD_DragObject* GetDragObject(AS_MediaObj* media) override;

    // The instance installed when the library loaded.
    static DD_CreateMediaDragObjImpl& Installed();
};
