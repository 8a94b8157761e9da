/*
 * Turns predefined icon ids into pixmaps and reports their sizes. Constructing a TL_BitmapQT fills
 * the cache slot of its id by way of GetResource and loadPredefined; the getters then read that
 * slot through cached() and load nothing themselves. The portable handle forwards size requests to
 * the implementation it holds and deletes it at the end. The cache is a plain static array without
 * a lock, and QPixmap needs the GUI application object, so bitmaps belong on the GUI thread once
 * that object exists.
 */
#include "timeline/toolkit/TL_Bitmap.h"
#include "timeline/toolkit/TL_BitmapQT.h"

#include "core/settings/RM_CoreResource.h"

#include <QApplication>
#include <QImage>
#include <QPalette>

TL_BitmapImplementation::~TL_BitmapImplementation() = default;

TL_Bitmap::~TL_Bitmap()
{
    delete m_implementation;
}

void TL_Bitmap::SetImplementation(TL_BitmapImplementation* implementation)
{
    // Without this test, handing in the held pointer again would delete it and then keep the
    // dangling address.
    if (implementation == m_implementation)
        return;
    delete m_implementation;
    m_implementation = implementation;
}

int TL_Bitmap::GetWidth() const
{
    // Asks the virtual getter rather than the field, so a subclass that supplies another
    // implementation also decides the size.
    TL_BitmapImplementation* implementation = GetImplementation();
    return implementation ? implementation->GetWidth() : 0;
}

int TL_Bitmap::GetHeight() const
{
    TL_BitmapImplementation* implementation = GetImplementation();
    return implementation ? implementation->GetHeight() : 0;
}

QPixmap* TL_BitmapQT::s_pixmapCache[TL_BitmapImplementation::kNumberOfPredefined] = {};

// The ids have gaps, so the table is searched by id instead of indexed: 3 finds the peg icon,
// while 4 matches no entry and gets the empty names at the end.
TL_BitmapQT::Resource TL_BitmapQT::GetResource(int id)
{
    struct Entry {
        int id;
        Resource resource;
    };
    // The names are string literals, so the pointers in a returned Resource stay valid. Two ids
    // may share a file and differ in fade only: delete.png has fade 1 for kBitmapDelete and 2 for
    // kBitmapDeleteNotPossible, each with its own cache slot.
    static const Entry table[] = {
        {kBitmapImageElement, {"icons/element/anim_image_element.png", 0, ""}},
        {kBitmapPegElement, {"icons/element/peg_element.png", 0, ""}},
        {kBitmapCameraElement, {"icons/element/camera_element.png", 0, ""}},
        {kBitmapEye, {"icons/TimelineLib/eye.png", 0, ""}},
        {kBitmapMagnifier, {"icons/magnifier.png", 0, ""}},
        {kBitmapSeparateView, {"icons/TimelineLib/separate_view.png", 1, ""}},
        {kBitmapEyeRight, {"icons/TimelineLib/eye_right.png", 0, ""}},
        {kBitmapSoundElement, {"icons/element/sound_element.png", 0, ""}},
        {kBitmapAnnotation, {"icons/cell_annot.png", 0, ""}},
        {kBitmapVectorElement, {"icons/element/anim_vector_element.png", 0, ""}},
        {kBitmapVectorNoteElement, {"icons/element/vector_note_element.png", 0, ""}},
        {kBitmapMediaElement, {"icons/element/media_element.png", 0, ""}},
        {kBitmapAdd, {"icons/add.png", 1, ""}},
        {kBitmapDelete, {"icons/delete.png", 1, ""}},
        {kBitmapAddPeg, {"icons/TimelineLib/add_peg.png", 1, ""}},
        {kBitmapContext, {"icons/context.png", 1, ""}},
        {kBitmapSoloOff, {"icons/TimelineLib/solo_off.png", 1, ""}},
        {kBitmapSoloOn, {"icons/TimelineLib/solo_on.png", 1, ""}},
        {kBitmapScene, {"icons/scene.png", 1, ""}},
        {kBitmapSoloOffNoSelection, {"icons/TimelineLib/solo_off.png", 2, ""}},
        {kBitmapDeleteNotPossible, {"icons/delete.png", 2, ""}},
        {kBitmapEffectElement, {"icons/element/effect_element.png", 0, ""}},
        {kBitmapEffectParamElement, {"icons/element/effectparam_element.png", 0, ""}},
        {kBitmapAddEffect, {"timeline/addfx.bmp", 0, "timeline/addfx_mask.bmp"}},
        {kBitmapAddPegReparent, {"icons/TimelineLib/add_peg_reparent.png", 1, ""}},
        {kBitmapAddDrawing, {"icons/TimelineLib/add_drawing.png", 1, ""}},
    };
    for (const Entry& e : table)
        if (e.id == id)
            return e.resource;
    return {"", 0, ""};
}

QBitmap TL_BitmapQT::LoadMask(const UT_String& name)
{
    const UT_String path = RM_CoreResource::RM_GetResourcePath(name);
    // An unresolved name ends as a null bitmap.
    if (path.empty())
        return QBitmap();
    return QBitmap(path.ToQString());
}

namespace {
QPixmap loadPredefined(const TL_BitmapQT::Resource& resource)
{
    // An id without an icon stops here as a null pixmap, before any resource lookup.
    if (!*resource.name)
        return QPixmap();
    const UT_String name(resource.name);
    QImage image;
    if (resource.fade > 0) {
        const RM_RenderResource::RM_Fade fade =
            resource.fade == 1 ? RM_RenderResource::kFadeLight : RM_RenderResource::kFadeStrong;
        // The button colour is taken from the palette at load time. As the result is cached, a
        // later palette change does not recolour icons already loaded.
        const unsigned int button = QApplication::palette().color(QPalette::Current, QPalette::Button).rgb();
        image = RM_RenderResource::RM_LoadFadeWhiteImage(name, fade, button);
    } else {
        image = RM_RenderResource::RM_LoadImage(name);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    // QPixmap::setMask expects a mask of the pixmap's own size, so the two image files must match.
    if (*resource.mask && !pixmap.isNull())
        pixmap.setMask(TL_BitmapQT::LoadMask(UT_String(resource.mask)));
    return pixmap;
}
} // namespace

TL_BitmapQT::TL_BitmapQT(Predefined id) : m_predefined(id)
{
    // Each icon file is read once per process: the header builds its bitmaps
    // on every paint.
    if (id >= 0 && id < kNumberOfPredefined && !s_pixmapCache[id])
        s_pixmapCache[id] = new QPixmap(loadPredefined(GetResource(id)));
}

// The reference stays good after the call because filled slots are neither freed nor replaced.
const QPixmap& TL_BitmapQT::cached() const
{
    // An id outside the table's range draws nothing.
    static const QPixmap none;
    if (m_predefined < 0 || m_predefined >= kNumberOfPredefined || !s_pixmapCache[m_predefined])
        return none;
    return *s_pixmapCache[m_predefined];
}

int TL_BitmapQT::GetWidth() const { return cached().width(); }
int TL_BitmapQT::GetHeight() const { return cached().height(); }
QPixmap TL_BitmapQT::GetPixmap() const { return cached(); }
