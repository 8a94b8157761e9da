#include "import/plugins/IM_PaletteManagerImpl.h"

#include "import/plugins/IM_FrameworkImpl.h"

#include "core/base/UT_Id.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CM_Texture.h"
#include "document/colour/CUI_PaletteCommands.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"

#include <QImage>

#include <algorithm>
#include <cstring>

namespace {

AS_DopeSheetId currentScene(IM_FrameworkImpl* framework)
{
    CAnimationSetObj* project = framework ? framework->GetCurrentProject() : nullptr;
    CDopeSheetObj* scene = project ? project->GetCurrentDopeSheet() : nullptr;
    return scene ? scene->GetDopeSheetId() : AS_CurrentCommandScene();
}

CM_PaletteList* paletteList(IM_FrameworkImpl* framework)
{
    return framework ? framework->GetPaletteList() : nullptr;
}

CM_Rgba toRgba(const SDK_RGBA_Base<unsigned char>& c)
{
    return CM_Rgba(c.red, c.green, c.blue, c.alpha);
}

} // namespace

IM_PaletteManagerImpl::~IM_PaletteManagerImpl()
{
    m_newPalettes.clear();
    m_colors.clear();
    m_gradients.clear();
}

bool IM_PaletteManagerImpl::isNew(CM_Palette* palette) const
{
    return std::find(m_newPalettes.begin(), m_newPalettes.end(), palette) != m_newPalettes.end();
}

SDK_Palette* IM_PaletteManagerImpl::FindOrAddPalette(const char* name)
{
    CM_PaletteList* list = paletteList(m_framework);
    if (!list)
        return nullptr;
    const UT_String wanted(name ? name : "");
    for (CM_Palette* p : list->GetPalettes())
        if (p->GetName() == wanted)
            return reinterpret_cast<SDK_Palette*>(p);
    return AddPalette(name);
}

SDK_Palette* IM_PaletteManagerImpl::AddPalette(const char* name)
{
    CM_PaletteList* list = paletteList(m_framework);
    if (!list)
        return nullptr;
    const UT_String unique = list->GetUniqueName(UT_String(name ? name : ""));
    CM_Palette* palette = list->CreateNewPalette(unique, UT_LoadString(UT_String("Default"), nullptr));
    if (!palette)
        return nullptr;
    m_newPalettes.push_back(palette);
    return reinterpret_cast<SDK_Palette*>(palette);
}

SDK_ColorID* IM_PaletteManagerImpl::FindOrAddColor(SDK_Palette* handle, const SDK_RGBA_Base<unsigned char>& rgba)
{
    CM_Palette* palette = ToPalette(handle);
    if (!palette)
        return nullptr;
    const auto found = m_colors.find({palette, rgba});
    if (found != m_colors.end())
        return reinterpret_cast<SDK_ColorID*>(found->second);
    if (!isNew(palette)) {
        const CM_StyleId style = palette->GetCurrentStyleId();
        const CM_Rgba wanted = toRgba(rgba);
        for (CM_BaseColorObj* c : palette->GetColors()) {
            if (c->GetKindOfColor() != 0)
                continue;
            auto* colour = dynamic_cast<CM_Color*>(c);
            if (!colour || colour->GetColorType() != CM_Color::Solid)
                continue;
            const CM_Rgba have = colour->GetColor(style);
            if (have.r == wanted.r && have.g == wanted.g && have.b == wanted.b && have.a == wanted.a) {
                m_colors[{palette, rgba}] = c;
                return reinterpret_cast<SDK_ColorID*>(c);
            }
        }
    }
    return AddColor(handle, rgba);
}

SDK_ColorID* IM_PaletteManagerImpl::AddColor(SDK_Palette* handle, const SDK_RGBA_Base<unsigned char>& rgba)
{
    CM_Palette* palette = ToPalette(handle);
    if (!palette)
        return nullptr;
    const UT_String name = UT_LoadString(UT_String("Colour"), nullptr);
    CM_SingleVersionColor value(name, CM_Color::Solid, -1, false);
    value.GetColor().AddColorMarker(value.GetStyle(), CM_GradientData(0.0, toRgba(rgba)));
    auto* colour = new CM_Color(value.GetStyle(), name, CM_Color::Solid, -1, false);
    colour->CopyValues(value.GetColor());
    palette->AddColor(colour);
    m_colors[{palette, rgba}] = colour;
    if (!isNew(palette))
        AddUndoRedo(kColorAdded, palette, colour);
    return reinterpret_cast<SDK_ColorID*>(static_cast<CM_BaseColorObj*>(colour));
}

SDK_GradientID* IM_PaletteManagerImpl::FindOrAddGradient(SDK_Palette* handle, const SDK_Gradient& gradient)
{
    CM_Palette* palette = ToPalette(handle);
    if (!palette)
        return nullptr;
    const auto found = m_gradients.find({palette, gradient});
    if (found != m_gradients.end())
        return reinterpret_cast<SDK_GradientID*>(found->second);
    return AddGradient(handle, gradient);
}

SDK_GradientID* IM_PaletteManagerImpl::AddGradient(SDK_Palette* handle, const SDK_Gradient& gradient)
{
    CM_Palette* palette = ToPalette(handle);
    if (!palette)
        return nullptr;
    const UT_String name("Gradient");
    const CM_Color::enColorType type = gradient.kind == 0 ? CM_Color::RadialGradient : CM_Color::LinearGradient;
    CM_SingleVersionColor value(name, type, -1, false);
    const int stops = std::clamp<int>(gradient.count, 0, SDK_Gradient::kMaxStops);
    for (int i = 0; i < stops; ++i)
        value.GetColor().AddColorMarker(value.GetStyle(), CM_GradientData(static_cast<double>(gradient.positions[i]),
                                                                          toRgba(gradient.colors[i])));
    auto* colour = new CM_Color(value.GetStyle(), name, type, -1, false);
    colour->CopyValues(value.GetColor());
    colour->ChangeColorType(value.GetColor().GetColorType());
    palette->AddColor(colour);
    m_gradients[{palette, gradient}] = colour;
    if (!isNew(palette))
        AddUndoRedo(kColorAdded, palette, colour);
    return reinterpret_cast<SDK_GradientID*>(static_cast<CM_BaseColorObj*>(colour));
}

SDK_TextureID* IM_PaletteManagerImpl::AddTexture(SDK_Palette* handle, int width, int height,
                                                 const SDK_RGBA_Base<unsigned char>* pixels, bool tiled)
{
    CM_Palette* palette = ToPalette(handle);
    if (!palette || width <= 0 || height <= 0 || !pixels)
        return nullptr;
    // The pixels are copied now: the plug-in's buffer is only lent.
    QImage image(width, height, QImage::Format_RGBA8888);
    if (image.isNull())
        return nullptr;
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), pixels + static_cast<size_t>(y) * static_cast<size_t>(width),
                    static_cast<size_t>(width) * 4);
    auto* texture = new CM_Texture(CM_StyleId(), UT_String("Texture"), image, tiled);
    palette->AddColor(texture);
    // Unlike a colour, a texture is never found again; an existing palette
    // still gets the step taking it out, or undoing the import would leave it.
    if (!isNew(palette))
        AddUndoRedo(kColorAdded, palette, texture);
    return reinterpret_cast<SDK_TextureID*>(static_cast<CM_BaseColorObj*>(texture));
}

void IM_PaletteManagerImpl::AddUndoRedo(UndoRedoType kind, CM_Palette* palette, CM_BaseColorObj* colour)
{
    UT_UndoRedoManager* undo = m_framework ? m_framework->GetUndoRedoManager() : nullptr;
    CM_PaletteList* list = paletteList(m_framework);
    if (!undo || !list || !palette)
        return;
    const AS_DopeSheetId scene = currentScene(m_framework);
    if (kind == kPaletteAdded)
        undo->AddUndo(new CUI_RemovePaletteCommand(list, palette->GetPaletteId(), false, scene),
                      UT_LoadString(UT_String("Remove Palette"), nullptr));
    else if (kind == kColorAdded && colour)
        undo->AddUndo(new CUI_RemoveColorCommand(list, palette->GetPaletteId(), colour->GetColorId(), scene, true),
                      UT_LoadString(UT_String("Remove Colour"), nullptr));
}

void IM_PaletteManagerImpl::ResetUndoRedo()
{
    CM_PaletteList* list = paletteList(m_framework);
    for (CM_Palette* palette : m_newPalettes) {
        if (!list || !list->GetPalette(palette->GetPaletteId()))
            continue;
        if (palette->Size() > 0) {
            AddUndoRedo(kPaletteAdded, palette, nullptr);
            list->UpdateAllObserver(nullptr, CM_PaletteListData(CM_PaletteListData::PaletteAdded,
                                                                palette->GetPaletteId()));
        } else {
            list->RemovePalette(palette->GetPaletteId());
        }
    }
    m_newPalettes.clear();
    m_colors.clear();
    m_gradients.clear();
}
