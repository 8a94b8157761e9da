/*
 * Hands out one strategy object per level kind for composing and one for drawing, each made at the
 * first request for its kind and kept in a map for later ones. Both lookups point the kept object
 * at the calling compositor or renderer before returning it, so it serves the latest caller. The
 * maps own the objects; callers borrow them. A null result means that the kind has no strategy or,
 * for drawing, is not drawn in the given context.
 */
#include "render/scene/AS_ComposeStrategies.h"
#include "render/scene/AS_DrawStrategies.h"

UR_Factory& UR_Factory::GetInstance()
{
    static UR_Factory impl;
    return impl;
}

UR_Factory::~UR_Factory() = default;

AS_DSComposeLevelAbstract* UR_Factory::ComposeStrategy(const AS_DopeSheetLevelType& kind,
                                                       AS_DopeSheetCompositor* owner)
{
    auto it = m_composeStrategies.find(kind.Get());
    if (it == m_composeStrategies.end()) {
        std::unique_ptr<AS_DSComposeLevelAbstract> made;
        switch (kind.Get()) {
        case AS_DopeSheetLevelType::kVectorDrawing: made = std::make_unique<AS_DSComposeVectorLevel>(); break;
        case AS_DopeSheetLevelType::kBitmap: made = std::make_unique<AS_DSComposeBitmapLevel>(); break;
        case AS_DopeSheetLevelType::kSound: made = std::make_unique<AS_DSComposeSoundLevel>(); break;
        case AS_DopeSheetLevelType::kPeg: made = std::make_unique<AS_DSComposePegLevel>(); break;
        case AS_DopeSheetLevelType::kCamera: made = std::make_unique<AS_DSComposeCameraLevel>(); break;
        case AS_DopeSheetLevelType::kMediaLink: made = std::make_unique<AS_DSComposeMediaLinkLevel>(); break;
        case AS_DopeSheetLevelType::kEffect: made = std::make_unique<AS_DSComposeEffectLevel>(); break;
        case AS_DopeSheetLevelType::kParamGroup: made = std::make_unique<AS_DSComposeParamLevel>(); break;
        case AS_DopeSheetLevelType::kPage: made = std::make_unique<AS_DSComposePageLevel>(); break;
        // An unknown kind leaves before the emplace, so no null entry enters the map and the
        // dereference below holds.
        default: return nullptr;
        }
        it = m_composeStrategies.emplace(kind.Get(), std::move(made)).first;
    }
    // Set at every request, not just at creation, because the same object is shared by all
    // compositors asking for this kind.
    it->second->m_compositor = owner;
    return it->second.get();
}

AS_DSDrawLevelAbstract* UR_Factory::DrawStrategy(const AS_DopeSheetLevelType& kind, AS_DopeSheetRenderer* owner,
                                                 const AS_DopeSheetLevelType& context)
{
    const int k = kind.Get();
    // Inside a media link only vector drawings, bitmaps and effects are drawn; a sound there, for
    // example, gets null before the map is touched.
    if (context.Get() == AS_DopeSheetLevelType::kMediaLink && k != AS_DopeSheetLevelType::kVectorDrawing &&
        k != AS_DopeSheetLevelType::kBitmap && k != AS_DopeSheetLevelType::kEffect)
        return nullptr;
    // Within an effect, pegs and cameras are turned away while every other kind goes on to the
    // lookup.
    if (context.Get() == AS_DopeSheetLevelType::kEffect &&
        (k == AS_DopeSheetLevelType::kPeg || k == AS_DopeSheetLevelType::kCamera))
        return nullptr;
    auto it = m_drawStrategies.find(k);
    if (it == m_drawStrategies.end()) {
        std::unique_ptr<AS_DSDrawLevelAbstract> made;
        switch (k) {
        case AS_DopeSheetLevelType::kVectorDrawing: made = std::make_unique<AS_DSDrawVectorLevel>(); break;
        case AS_DopeSheetLevelType::kBitmap: made = std::make_unique<AS_DSDrawBitmapLevel>(); break;
        case AS_DopeSheetLevelType::kSound: made = std::make_unique<AS_DSDrawSoundLevel>(); break;
        case AS_DopeSheetLevelType::kPeg: made = std::make_unique<AS_DSDrawPegLevel>(); break;
        case AS_DopeSheetLevelType::kCamera: made = std::make_unique<AS_DSDrawCameraLevel>(); break;
        case AS_DopeSheetLevelType::kMediaLink: made = std::make_unique<AS_DSDrawMediaLinkLevel>(); break;
        case AS_DopeSheetLevelType::kEffect: made = std::make_unique<AS_DSDrawEffectLevel>(); break;
        case AS_DopeSheetLevelType::kParamGroup: made = std::make_unique<AS_DSDrawParamLevel>(); break;
        case AS_DopeSheetLevelType::kPage: made = std::make_unique<AS_DSDrawPageLevel>(); break;
        default: return nullptr;
        }
        it = m_drawStrategies.emplace(k, std::move(made)).first;
    }
    it->second->m_renderer = owner;
    return it->second.get();
}
