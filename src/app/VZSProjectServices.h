#pragma once
// The product's project services: what the document asks of the layers above
// it (cameras, pages, bitmap payloads, pen styles, the scene-planning
// selection), answered with the motion, vector and bitmap libraries. Element
// creation, media, sounds and fonts keep the document's own defaults, which
// already reach those libraries through their factories and hooks.
//
// Installed when the application library loads, and again by the program at
// start-up before any project exists.

#include "document/project/AS_ProjectServices.h"

class VZSProjectServices : public AS_ProjectServices {
public:
    void AttachLevel(CDopeSheetObj& scene, AS_DopeSheetLevelObj* level) override;
    // The camera's frame takes the project's camera size.
    void SetCameraSize(AS_DopeSheetLevelObj* camera, double width, double height) override;
    // One cell at frame 0 showing a new page, read from the default page file
    // of its page format when the resources hold one.
    void AddFirstPage(CDopeSheetObj& scene, AS_DopeSheetLevelObj* page) override;
    void SetElementType(AS_DopeSheetLevelObj* level, int type) override;

    // The image file of a bitmap drawing: opened as the image's own file,
    // saved through the save log, or adopted as its new path. Each runs with
    // the file's "Bitmap" folder as the project folder whose files an image
    // may take over.
    bool LoadBitmap(const PL_FileSpec& file, CPersistentObjBase* drawing) override;
    bool SaveBitmap(const PL_FileSpec& file, CPersistentObjBase* drawing) override;
    bool UpdateBitmapPath(const PL_FileSpec& file, CPersistentObjBase* drawing, bool flag) override;

    void CreateDefaultPenStyles(CPersistentObjBase* penStyles) override;
    void ClearPenStylesModified(CPersistentObjBase* penStyles) override;
    void CurrentSceneChanged(CAnimationSetObj& project, CDopeSheetObj* scene) override;

    static VZSProjectServices& Instance();
    // Makes Instance() the document's project services.
    static void Install();
};
