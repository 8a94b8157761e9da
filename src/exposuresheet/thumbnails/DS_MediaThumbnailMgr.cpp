/*
 * Turns one exposure frame of a clip element into a small pixmap. The link yields the sequence
 * under that frame, the sequence its media object, and the object its loaded scene; a gap in this
 * chain ends in the plain background. The scene's default camera is shrunk to the thumbnail size
 * and made current for a single render, and afterwards the camera's size and the scene's current
 * camera are put back.
 */
#include "exposuresheet/thumbnails/DS_MediaThumbnailMgr.h"

#include "canvas/software/SR_BitMapCanvas.h"
#include "document/media/AS_MediaLinkLevelObj.h"
#include "document/media/AS_MediaObj.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/AS_CameraLevelObj.h"
#include "render/frame/SR_BitMapRenderer.h"
#include "render/frame/VS_FrameRenderer.h"

#include <QImage>

QPixmap DS_MediaThumbnailMgr::GetPixmap(const AS_MediaLinkLevelObj* media, int frame, unsigned long colour)
{
    const VS_RGBA bg(colour);
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    image.fill(QColor(bg.red, bg.green, bg.blue));
    auto* link = const_cast<AS_MediaLinkLevelObj*>(media);
    AS_MediaSequence* sequence = link && frame >= 0 ? link->GetMediaSequenceUnderSeq(frame, 1) : nullptr;
    AS_MediaObj* object = sequence ? sequence->GetMediaObj() : nullptr;
    if (!object || !object->Load() || !object->GetDopeSheet())
        return QPixmap::fromImage(image);
    CDopeSheetObj* scene = object->GetDopeSheet();
    int width = 500, height = 375;
    if (CAnimationSetObj::s_pAS) {
        width = CAnimationSetObj::s_pAS->GetCameraWidth();
        height = CAnimationSetObj::s_pAS->GetCameraHeight();
    }
    scene->AddDefaultLevels(width, height);
    // Noted before the default camera takes its place, so that the last step can hand the scene
    // back its own choice.
    AS_DopeSheetLevelObj* current = scene->GetCurrentCamera();
    auto* camera = dynamic_cast<AS_CameraLevelObj*>(scene->GetDefaultCamera());
    if (!camera)
        return QPixmap::fromImage(image);

    SR_BitMapCanvasQImage canvas;
    SR_BitMapRenderer renderer(false, false, false, false, true, true, false);
    VS_FrameRenderer frames;
    frames.Setup(true, kSize, kSize, &canvas, nullptr, &renderer, 32);
    scene->SetCurrentCamera(camera);
    // From here to the restoring calls below, the media's own scene is altered. A return added in
    // between would leave it with a 50 by 50 camera.
    const double oldWidth = camera->GetWidth(), oldHeight = camera->GetHeight();
    camera->SetWidth(kSize);
    camera->SetHeight(kSize);
    frames.SetRenderScene(scene);
    // Over the cell's colour, not the scene's.
    canvas.SetBackground(bg);
    frames.Render(sequence->GetFrameInMediaObj(static_cast<unsigned>(frame)));
    frames.SetRenderScene(nullptr);
    // A canvas without an image, or with one of another size, leaves the plain background in
    // place.
    if (const QImage* rendered = canvas.GetImage(); rendered && rendered->size() == image.size())
        image = rendered->convertToFormat(QImage::Format_ARGB32);
    camera->SetWidth(oldWidth);
    camera->SetHeight(oldHeight);
    scene->SetCurrentCamera(current);
    return QPixmap::fromImage(image);
}
