/*
 * Turns a kind, a drag descriptor or a file descriptor into a new element, and drops a template's
 * file into an element that exists. Descriptors are first reduced to a kind number by KindOf, and
 * every creation path but that of an effect with its own info ends in the switch of the
 * six-argument CreateLevel. Template drops branch on the target element's kind instead. Pegs,
 * cameras and bitmap drawings depend on two file-wide pointers, which must be installed before
 * use; without them the request yields null or false.
 */
#include "document/elements/AS_DopeSheetLevelObjFactory.h"

#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/elements/AS_EffectLevel.h"
#include "document/media/AS_MediaLinkLevelObj.h"
#include "document/elements/AS_ParamGroupLevel.h"
#include "document/sound/AS_SoundLevel.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_DropMode.h"
#include "document/templates/TB_TemplateNode.h"

#include <memory>

AS_DopeSheetLevelObjFactory AS_DopeSheetLevelObjFactory::_instance;

namespace {
// Neither pointer is owned here, so whoever installs an object must keep it alive until another
// one or null takes its place.
AS_MotionLevelMaker* s_motion = nullptr;
AS_TemplateBitmapDrop* s_bitmaps = nullptr;
} // namespace

// The header only declares these virtual destructors; derived infos, makers and drops need the
// bodies here to link.
AS_DSLevelInfo::~AS_DSLevelInfo() = default;
AS_MotionLevelMaker::~AS_MotionLevelMaker() = default;
AS_TemplateBitmapDrop::~AS_TemplateBitmapDrop() = default;

// Handing back the previous maker lets a caller install one for a while and then restore the old
// one. Nothing is deleted on a swap.
AS_MotionLevelMaker* AS_DopeSheetLevelObjFactory::SetMotionLevelMaker(AS_MotionLevelMaker* maker)
{
    AS_MotionLevelMaker* previous = s_motion;
    s_motion = maker;
    return previous;
}

AS_TemplateBitmapDrop* AS_DopeSheetLevelObjFactory::SetTemplateBitmapDrop(AS_TemplateBitmapDrop* drop)
{
    AS_TemplateBitmapDrop* previous = s_bitmaps;
    s_bitmaps = drop;
    return previous;
}

// Only pegs and cameras read the three values; for other kinds they are ignored. Kind 6 and
// numbers outside the table reach the default and give null, so callers must be ready for null
// even with a valid name and id.
AS_DopeSheetLevelObj* AS_DopeSheetLevelObjFactory::CreateLevel(const AS_DopeSheetLevelType& kind,
                                                               const UT_String& name, const DopeSheetLevelId& id,
                                                               int value1, int value2, int value3) const
{
    switch (kind.Get()) {
    case AS_DopeSheetLevelType::kVectorDrawing:
        return AS_VectorGraphicLevelObj::BuildLevel(name, id);
    case AS_DopeSheetLevelType::kBitmap:
        return AS_BitmapLevelObj::BuildLevel(name, id);
    case AS_DopeSheetLevelType::kSound:
        return AS_SoundLevel::BuildLevel(name, id);
    case AS_DopeSheetLevelType::kPeg:
        // A peg's duration is passed on as given, even 0; the replacement by 10 is for cameras
        // alone.
        return s_motion ? s_motion->BuildPeg(name, id, value1) : nullptr;
    case AS_DopeSheetLevelType::kCamera:
        // The descriptor overloads pass 0, 0, 0, so a camera made from a drag gets duration 10,
        // while width and height reach the maker as 0.
        return s_motion ? s_motion->BuildCamera(name, id, value1 == 0 ? 10 : value1, value2, value3) : nullptr;
    case AS_DopeSheetLevelType::kMediaLink:
        return AS_MediaLinkLevelObj::BuildLevel(name, id);
    case AS_DopeSheetLevelType::kEffect:
        // The element starts with no effect. It answers as a static one, and storing its common
        // part throws until an effect is loaded into it.
        return AS_EffectLevel::BuildLevel(name, id, nullptr);
    case AS_DopeSheetLevelType::kParamGroup:
        return AS_ParamGroupLevel::BuildLevel(name, id);
    case AS_DopeSheetLevelType::kPage:
        return AS_PageLevelObj::BuildLevel(name, id);
    default:
        return nullptr;
    }
}

// The info matters only when the kind is an effect and the info really is an AS_DSEffectLevelInfo;
// otherwise it is ignored and the values are zero. The new element takes over the effect pointer,
// so one info must not serve for two elements: both would delete the same effect.
AS_DopeSheetLevelObj* AS_DopeSheetLevelObjFactory::CreateLevel(const AS_DopeSheetLevelType& kind,
                                                               const UT_String& name, const DopeSheetLevelId& id,
                                                               const AS_DSLevelInfo& info) const
{
    if (kind.Get() == AS_DopeSheetLevelType::kEffect)
        if (const auto* effect = dynamic_cast<const AS_DSEffectLevelInfo*>(&info))
            return AS_EffectLevel::BuildLevel(name, id, effect->GetEffect());
    return CreateLevel(kind, name, id, 0, 0, 0);
}

// The result for no match is -1 because 0 is a real kind, the vector drawing; callers therefore
// test for less than 0, not for zero. A dynamic_cast also accepts classes derived from the one
// tested, so a descriptor class that derives from another in this chain has to be tested before
// its base.
int AS_DopeSheetLevelObjFactory::KindOf(const DD_DragLevelDescriptor* d)
{
    if (!d)
        return -1;
    if (dynamic_cast<const DD_DragVectorLevelDescriptor*>(d))
        return AS_DopeSheetLevelType::kVectorDrawing;
    if (dynamic_cast<const DD_DragPageLevelDescriptor*>(d))
        return AS_DopeSheetLevelType::kPage;
    if (dynamic_cast<const DD_DragBitmapLevelDescriptor*>(d))
        return AS_DopeSheetLevelType::kBitmap;
    if (dynamic_cast<const DD_DragMediaLinkLevelDescriptor*>(d))
        return AS_DopeSheetLevelType::kMediaLink;
    if (dynamic_cast<const DD_DragSoundLevelDescriptor*>(d))
        return AS_DopeSheetLevelType::kSound;
    if (dynamic_cast<const DD_DragCameraLevelDescriptor*>(d))
        return AS_DopeSheetLevelType::kCamera;
    if (dynamic_cast<const DD_DragPegLevelDescriptor*>(d))
        return AS_DopeSheetLevelType::kPeg;
    if (dynamic_cast<const DD_DragEffectLevelDescriptor*>(d))
        return AS_DopeSheetLevelType::kEffect;
    if (dynamic_cast<const DD_DragParamGroupLevelDescriptor*>(d))
        return AS_DopeSheetLevelType::kParamGroup;
    return -1;
}

int AS_DopeSheetLevelObjFactory::KindOf(const DD_DragFileDescriptor& d)
{
    if (dynamic_cast<const DD_DragSoundFileDescriptor*>(&d))
        return AS_DopeSheetLevelType::kSound;
    // An image file maps to a bitmap element; no file descriptor leads to a vector drawing or
    // page.
    if (dynamic_cast<const DD_DragImageFileDescriptor*>(&d))
        return AS_DopeSheetLevelType::kBitmap;
    if (dynamic_cast<const DD_DragMovieFileDescriptor*>(&d))
        return AS_DopeSheetLevelType::kMediaLink;
    return -1;
}

AS_DopeSheetLevelObj* AS_DopeSheetLevelObjFactory::CreateLevel(DD_DragLevelDescriptor* descriptor,
                                                               const UT_String& name,
                                                               const DopeSheetLevelId& id) const
{
    // A null descriptor is covered here too, since KindOf answers -1 for it.
    const int kind = KindOf(descriptor);
    return kind < 0 ? nullptr : _instance.CreateLevel(AS_DopeSheetLevelType(kind), name, id, 0, 0, 0);
}

AS_DopeSheetLevelObj* AS_DopeSheetLevelObjFactory::CreateLevel(const DD_DragFileDescriptor& descriptor,
                                                               const UT_String& name,
                                                               const DopeSheetLevelId& id) const
{
    const int kind = KindOf(descriptor);
    return kind < 0 ? nullptr : CreateLevel(AS_DopeSheetLevelType(kind), name, id, 0, 0, 0);
}

// The element's own kind picks the drop; the file descriptor is not consulted. Only the bitmap
// path needs the shared cell banks.
bool AS_DopeSheetLevelObjFactory::DropTemplateToLevel(const TB_TemplateNode* node, const DD_DragFileDescriptor&,
                                                      AS_DopeSheetLevelObj* level, int frame,
                                                      const DD_DropMode& mode, unsigned& count,
                                                      DD_SharedCellsBankList& banks) const
{
    // A missing element becomes -1, which matches no case and so ends in the default with a count
    // of 0.
    const int kind = level ? level->GetLevelType().Get() : -1;
    switch (kind) {
    case AS_DopeSheetLevelType::kBitmap:
        return DropBitmapSequence(node, level, frame, mode, count, banks);
    case AS_DopeSheetLevelType::kSound:
        return DropSoundSequence(node, level, frame, mode, count);
    case AS_DopeSheetLevelType::kMediaLink:
        return DropMediaLinkSequence(node, level, frame, mode, count);
    default:
        count = 0;
        return false;
    }
}

bool AS_DopeSheetLevelObjFactory::DropBitmapSequence(const TB_TemplateNode* node, AS_DopeSheetLevelObj* level,
                                                     int frame, const DD_DropMode& mode, unsigned& count,
                                                     DD_SharedCellsBankList& banks) const
{
    auto* bitmapLevel = dynamic_cast<AS_BitmapLevelObj*>(level);
    // The frame must be checked before it is cast to unsigned below, where -1 would turn into
    // 4294967295.
    if (!bitmapLevel || !node || frame < 0) {
        count = 0;
        return false;
    }
    // An occupied cell is not replaced.
    if (AS_DopeSheetDrawingObj* drawing = bitmapLevel->GetDrawing(static_cast<unsigned>(frame)))
        if (drawing->GetDrawingObj())
            return false;
    // The cloned buffer belongs to this method and is freed on every return, so the bitmap drop
    // may read the bytes only during the call.
    std::unique_ptr<unsigned char[]> bytes(node->CloneFileBuffer());
    if (!bytes || !s_bitmaps) {
        count = 0;
        return false;
    }
    CPersistentObjBase* drawingObj = s_bitmaps->CreateBitmapDrawing(bytes.get(), node->GetSize(), node->GetFileExtension());
    if (!drawingObj) {
        count = 0;
        return false;
    }
    // DropDrawing takes the drawing, so it must not be used or deleted after this call.
    s_bitmaps->DropDrawing(*bitmapLevel, drawingObj, frame, mode, banks);
    // One template holds one image here, so the count is 1, or 0 in keep-exposure mode.
    count = mode.GetWriteMode() == DD_DropMode::kKeepExposure ? 0 : 1;
    return true;
}

bool AS_DopeSheetLevelObjFactory::DropSoundSequence(const TB_TemplateNode* node, AS_DopeSheetLevelObj* level,
                                                    int frame, const DD_DropMode& mode, unsigned& count) const
{
    if (!node)
        return false;
    std::unique_ptr<unsigned char[]> bytes(node->CloneFileBuffer());
    const unsigned long size = node->GetSize();
    // DropSound takes the size as unsigned. Where long has 64 bits, a size of 4294967296 would be
    // cut to 0, hence the upper limit.
    if (!bytes || size == 0 || size > 0xffffffffu || frame < 0)
        return false;
    auto* sound = dynamic_cast<AS_SoundLevel*>(level);
    if (!sound)
        return false;
    // As with bitmaps, the buffer lives only until this call returns.
    return sound->DropSound(bytes.get(), static_cast<unsigned>(size), node->GetName(), static_cast<unsigned>(frame),
                            mode, count);
}

bool AS_DopeSheetLevelObjFactory::DropMediaLinkSequence(const TB_TemplateNode* node, AS_DopeSheetLevelObj* level,
                                                        int frame, const DD_DropMode& mode, unsigned& count) const
{
    auto* link = dynamic_cast<AS_MediaLinkLevelObj*>(level);
    if (mode.GetWriteMode() == DD_DropMode::kKeepExposure && !link)
        return false;
    if (!link || !node)
        return false;
    // The node itself is handed on, so no file buffer is cloned here as in the other two drops.
    return link->DropMedia(*node, frame, mode, count);
}
