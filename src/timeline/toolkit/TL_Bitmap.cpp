#include "timeline/toolkit/TL_Bitmap.h"
#include "timeline/toolkit/TL_BitmapQT.h"

#include "core/settings/RM_CoreResource.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>

#include <map>

TL_BitmapImplementation::~TL_BitmapImplementation() = default;

TL_Bitmap::~TL_Bitmap()
{
    delete m_implementation;
}

void TL_Bitmap::SetImplementation(TL_BitmapImplementation* implementation)
{
    if (implementation == m_implementation)
        return;
    delete m_implementation;
    m_implementation = implementation;
}

int TL_Bitmap::GetWidth() const { return m_implementation ? m_implementation->GetWidth() : 0; }
int TL_Bitmap::GetHeight() const { return m_implementation ? m_implementation->GetHeight() : 0; }

const char* TL_BitmapQT::GetResourceName(Predefined id, bool* disabled)
{
    struct Entry {
        int id;
        const char* name;
        bool disabled;
    };
    static const Entry table[] = {
        {2, "icons/element/anim_image_element.png", false},  {3, "icons/element/peg_element.png", false},
        {5, "icons/element/camera_element.png", false},      {7, "icons/TimelineLib/eye.png", false},
        {13, "icons/TimelineLib/eye_right.png", false},      {15, "icons/element/sound_element.png", false},
        {17, "icons/cell_annot.png", false},                 {21, "icons/element/anim_vector_element.png", false},
        {22, "icons/element/vector_note_element.png", false}, {23, "icons/element/media_element.png", false},
        {29, "icons/add.png", false},                        {31, "icons/delete.png", false},
        {33, "icons/TimelineLib/add_peg.png", false},        {37, "icons/context.png", false},
        {39, "icons/TimelineLib/solo_off.png", false},       {41, "icons/TimelineLib/solo_on.png", false},
        {43, "icons/scene.png", false},                      {45, "icons/TimelineLib/solo_off.png", true},
        {46, "icons/delete.png", true},                      {48, "icons/element/effect_element.png", false},
        {50, "icons/element/effectparam_element.png", false}, {54, "icons/TimelineLib/add_peg_reparent.png", false},
        {56, "icons/TimelineLib/add_drawing.png", false},
    };
    for (const Entry& e : table) {
        if (e.id == id) {
            if (disabled)
                *disabled = e.disabled;
            return e.name;
        }
    }
    if (disabled)
        *disabled = false;
    return "";
}

TL_BitmapQT::TL_BitmapQT(Predefined id)
{
    // Loaded once per id: every view asks for the same few icons.
    static std::map<int, QPixmap> cache;
    auto found = cache.find(id);
    if (found != cache.end()) {
        m_pixmap = found->second;
        return;
    }
    bool disabled = false;
    const char* name = GetResourceName(id, &disabled);
    QPixmap pixmap;
    if (*name) {
        const UT_String path = RM_CoreResource::RM_GetResourcePath(UT_String(name));
        if (!path.empty() && pixmap.load(path.ToQString())) {
            if (disabled)
                pixmap = QIcon(pixmap).pixmap(pixmap.size(), QIcon::Disabled);
        }
    }
    cache[id] = pixmap;
    m_pixmap = pixmap;
}
