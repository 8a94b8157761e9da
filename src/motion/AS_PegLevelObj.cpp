/*
 * Gives a peg its place in a scene and joins three jobs: the stored record, the matrix at a frame,
 * and the cell, copy and drag edits. The functions sit in a common part that clones share, so
 * edits made through GetPegCommon reach the clones too, while the start frame belongs to the
 * single peg. The matrix calls differ just in the flags they hand to composeMatrix. A drag carries
 * the properties and the sequence separately: the sequence is no more than a start offset, and
 * DropSequence merges the functions into the common part once and then places the peg.
 */
#include "motion/AS_PegLevelObj.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DropMode.h"
#include "motion/CMotionServices.h"
#include "motion/SP_Utils.h"

#include <algorithm>

VZ_PERSISTENT_TYPE(AS_PegLevelObj, 8, "AS_PegLevelObj");

AS_PegLevelObj::AS_PegLevelObj() : AS_ClonableLevel(nullptr, AS_DopeSheetLevelType::kPeg) {}

AS_PegLevelObj::AS_PegLevelObj(DopeSheetLevelId id, AS_CommonPegLevel* common)
    : AS_ClonableLevel(common, id, AS_DopeSheetLevelType::kPeg)
{
}

// A null source gives a peg without a common part, the same state the default constructor leaves.
AS_PegLevelObj::AS_PegLevelObj(AS_PegLevelObj* source, DopeSheetLevelId id)
    : AS_ClonableLevel(source ? source->GetCommon() : nullptr, id, AS_DopeSheetLevelType::kPeg)
{
}

AS_PegLevelObj::~AS_PegLevelObj() = default;

AS_PegLevelObj* AS_PegLevelObj::BuildPeg(const UT_String& name, DopeSheetLevelId id, int duration)
{
    auto* common = new AS_CommonPegLevel(name, AS_CommonLevelId(id.GetId()), duration);
    return new AS_PegLevelObj(id, common);
}

// ---------------------------------------------------------------- records

void AS_PegLevelObj::PropertyStore(CPersistentStore& store) const
{
    // Count, order and types here have to match PropertyLoad, or the peg record that follows would
    // be read from the wrong place.
    if (store.GetFileVersion() > 56) {
        for (int i = 0; i < 4; ++i)
            store << 0.0f << 0.0f << 0.0f;
        store << int32_t(0) << 0.0 << 1.0 << 1.0 << int32_t(0) << false;
    }
    PegPropertyStore(store);
}

void AS_PegLevelObj::PropertyLoad(CPersistentStore& store, bool intoDropped, bool flag)
{
    // The reserved values are read just to get past them; none of them reaches the peg.
    if (store.GetFileVersion() > 56) {
        float f = 0;
        for (int i = 0; i < 12; ++i)
            store >> f;
        int32_t n = 0;
        double d = 0;
        bool b = false;
        store >> n >> d >> d >> d >> n >> b;
    }
    PegPropertyLoad(store, intoDropped, flag);
}

void AS_PegLevelObj::Store(CPersistentStore& store) const
{
    AS_ClonableLevel::Store(store);
    PropertyStore(store);
}

void AS_PegLevelObj::Load(CPersistentStore& store)
{
    AS_ClonableLevel::Load(store);
    // GetPegCommon casts the common part, so this refuses a record without one and also a record
    // whose common part is of another type, before the peg's own properties are read.
    if (!GetPegCommon())
        store.ThrowUnexpected();
    PropertyLoad(store, false, true);
}

void AS_PegLevelObj::StoreWithoutCommon(CPersistentStore& store) const
{
    AS_ClonableLevel::StoreWithoutCommon(store);
    PropertyStore(store);
}

void AS_PegLevelObj::LoadWithoutCommon(CPersistentStore& store)
{
    AS_ClonableLevel::LoadWithoutCommon(store);
    PropertyLoad(store, false, true);
}

// ---------------------------------------------------------------- frames

long AS_PegLevelObj::Range() const { return const_cast<AS_PegLevelObj*>(this)->PegRange(); }
long AS_PegLevelObj::FirstFrame() const { return const_cast<AS_PegLevelObj*>(this)->FirstPegFrame(); }
long AS_PegLevelObj::LastFrame() const { return const_cast<AS_PegLevelObj*>(this)->LastPegFrame(); }

// ---------------------------------------------------------------- matrices

void AS_PegLevelObj::composeMatrix(VS_Matrix& m, double frame, bool fullTransform, bool withOrientation,
                                   bool inverse)
{
    // The offsets of this placement are added to the path, so clones sharing one path can stand
    // apart: a path x of 2 with an EW offset of 0.5 gives 2.5.
    const VS_Vector path = GetPegMotionPathValueAt(frame);
    const VS_Vector p(static_cast<float>(path.x + GetOffsetEW()), static_cast<float>(path.y + GetOffsetNS()),
                      static_cast<float>(path.z + GetOffsetFB()));
    const VS_Vector pivot = GetPegPivotPointValueAt(frame, false);
    const VS_Vector q(pivot.x, pivot.y, pivot.z);
    // These neutral values stay when fullTransform is false, which leaves translation and rotation
    // alone in the matrix.
    VS_Vector scale(1.0f, 1.0f, 0.0f);
    double skew = 0.0;
    // Static angles add to the animated ones while static scales multiply: 10 and 35 degrees make
    // 45, a scale of 2 and one of 0.5 make 1.
    double rotation = GetPegStaticRotation() + GetPegRotationAngleValueAt(frame);
    if (fullTransform) {
        scale = VS_Vector(static_cast<float>(GetPegStaticScaleEW() * GetPegScaleEWValueAt(frame)),
                          static_cast<float>(GetPegStaticScaleNS() * GetPegScaleNSValueAt(frame)), 0.0f);
        skew = GetPegStaticSkewing() + GetPegSkewingAngleValueAt(frame);
        if (withOrientation)
            rotation += GetPegOrientPathRotation(frame);
    }
    // The pivot goes to one of the two centres, never both; the flag decides whether it serves
    // scaling or rotation.
    const bool pivotScales = GetPivotAppliesToScaling();
    const VS_Vector scaleCentre = pivotScales ? q : VS_Vector();
    const VS_Vector rotationCentre = pivotScales ? VS_Vector() : q;
    // Angles travel in single precision, as the position and scale do.
    const double r = static_cast<float>(rotation);
    const double k = static_cast<float>(skew);
    if (inverse)
        SP_Utils::ComposeStandardMatrixInverse(m, p, r, k, scale, scaleCentre, rotationCentre);
    else
        SP_Utils::ComposeStandardMatrix(m, p, r, k, scale, scaleCentre, rotationCentre);
}

void AS_PegLevelObj::GetMatrix(VS_Matrix& m, double frame) { GetMatrix(m, frame, true); }

void AS_PegLevelObj::GetMatrix(VS_Matrix& m, double frame, bool withOrientation)
{
    composeMatrix(m, frame, true, withOrientation, false);
}

void AS_PegLevelObj::GetMatrixWithoutOrientRotation(VS_Matrix& m, double frame) { GetMatrix(m, frame, false); }

void AS_PegLevelObj::GetTranslationRotationMatrix(VS_Matrix& m, double frame)
{
    composeMatrix(m, frame, false, false, false);
}

// Uses the same flags as GetTranslationRotationMatrix, so the two have to change together to
// remain inverses.
void AS_PegLevelObj::GetInvTranslationRotationMatrix(VS_Matrix& m, double frame)
{
    composeMatrix(m, frame, false, false, true);
}

// ---------------------------------------------------------------- cells

void AS_PegLevelObj::CreateCells(int frame, bool create, int count)
{
    if (!create)
        return;
    const int start = GetStartFrame();
    // Cells inserted ahead of the peg just push it later and leave the shared functions alone:
    // start 10, frame 4 and count 3 give start 13.
    if (frame < start) {
        SetStartFrame(static_cast<int>(std::clamp<long long>(static_cast<long long>(start) + count, INT_MIN, INT_MAX)));
        return;
    }
    AS_CommonPegLevel* common = GetPegCommon();
    if (!common)
        return;
    // At or past the end there is nothing to open up: with start 10 and duration 20, frames from
    // 30 on are ignored. The sum is made in 64 bits so that a late start can't overflow.
    const int d = common->GetPegDuration();
    if (static_cast<long long>(frame) >= static_cast<long long>(start) + d)
        return;
    // The common part counts frames from the peg's start, so scene frame 15 with start 10 is its
    // frame 5. Inserting 3 cells then takes a duration of 20 to 23.
    common->CreateFrames(frame - start, count);
    common->ResequenceFunctions(static_cast<int>(std::clamp<long long>(static_cast<long long>(d) + count, INT_MIN,
                                                                       INT_MAX)),
                                true);
}

void AS_PegLevelObj::DeleteCells(int frame, int count, const DD_DropMode& mode) { DeleteCells(frame, count, mode, 0); }

void AS_PegLevelObj::DeleteCells(int frame, int count, const DD_DropMode& mode, int flag)
{
    DeletePegCells(frame, count, mode, flag);
}

// ---------------------------------------------------------------- copies

void AS_PegLevelObj::copyLevelCore(AS_PegLevelObj* target)
{
    CloneCore(target);
    target->ClonePegCore(this);
}

// The copy gets a common part of its own, built from this peg's under the new name; Clone shares
// the existing one instead.
AS_ClonableLevel* AS_PegLevelObj::Duplicate(const UT_String& name, DopeSheetLevelId id, bool)
{
    auto* common = new AS_CommonPegLevel(name, AS_CommonLevelId(id.GetId()), GetPegCommon());
    auto* copy = new AS_PegLevelObj(id, common);
    copyLevelCore(copy);
    return copy;
}

AS_ClonableLevel* AS_PegLevelObj::Clone(const DopeSheetLevelId& id, bool)
{
    auto* copy = new AS_PegLevelObj(this, id);
    copyLevelCore(copy);
    return copy;
}

// ---------------------------------------------------------------- drag and drop

DD_DragDataStore* AS_PegLevelObj::CreateLevelProperties()
{
    auto* data = new DD_DragDataStore;
    // DropProperties takes the parts in this same order: base properties, common part, peg record.
    // All go through one data object, so a change of order has to be made on both sides.
    CreateDragProperties(data);
    if (AS_CommonPegLevel* common = GetPegCommon())
        common->CreateLevelProperties(data);
    PropertyStore(*data->GetStore());
    return data;
}

void AS_PegLevelObj::DropProperties(DD_DragDataStore* data, bool flag)
{
    if (!data || !data->GetStore())
        return;
    AS_DopeSheetLevelObj::DropProperties(data, flag);
    if (AS_CommonPegLevel* common = GetPegCommon())
        common->DropLevelProperties(data, flag);
    PropertyLoad(*data->GetStore(), true, flag);
}

CPersistentObjBase* AS_PegLevelObj::CreateSequence(long frame, long, DB_RegisterObjList&, const DD_DragMode& mode,
                                                   const AS_DopeSheetId&, DD_DragBmpList*)
{
    // An undo that doesn't keep the offset sends a marker in place of a distance; DropSequence
    // recognises it and restores the saved values. Otherwise the distance from the dragged frame
    // to the start is sent: start 10 dragged from frame 14 gives -4.
    if (mode.IsForUndo() && !mode.IsKeepOffset())
        return new DD_DragOffset(UNDO_COMMAND_OFFSET);
    return new DD_DragOffset(
        static_cast<int>(std::clamp<long long>(static_cast<long long>(GetStartFrame()) - frame, INT_MIN, INT_MAX)));
}

bool AS_PegLevelObj::DropSequence(long frame, long count, CPersistentObjBase& data, const DD_DropMode& mode,
                                  DD_SharedCellsBankList&, DB_RegisterObjList& shared, bool, const AS_DopeSheetId& sceneId,
                                  AS_SPCompositionOrder&, CAnimationSetObj*, UT_ComplexCommand*,
                                  std::set<UT_String>& warnings)
{
    // A drop that isn't about peg functions, or a peg without a common part, counts as handled and
    // changes nothing.
    if (!mode.IsAnyPegFunction())
        return true;
    AS_CommonPegLevel* common = GetPegCommon();
    if (!common)
        return true;
    CMotionWarningBatch batch(&warnings);
    // The offset arrives bare or, for a vector level dropped on a peg, inside a sequence. With
    // neither, the alternate start frame of the live values stands in.
    const DD_DragOffset* offset = dynamic_cast<DD_DragOffset*>(&data);
    if (!offset && mode.IsVecToPeg())
        if (auto* sequence = dynamic_cast<DD_DragSequence*>(&data))
            offset = dynamic_cast<DD_DragOffset*>(sequence->GetOffset());
    const int startOffset = offset ? offset->GetStartOffset() : GetPegValues().alternateStartFrame;
    if (startOffset == UNDO_COMMAND_OFFSET) {
        RestoreSavedPegValues();
        common->CopyDroppedPeg();
        return true;
    }
    // Clones share one common part, so it is merged for the first of them and registered; a later
    // clone just takes its start frame, with -4 raised to 0.
    if (shared.IsRegistered(common)) {
        SetStartFrame(std::max(startOffset, 0));
        return true;
    }
    shared.RegisterStore(common);
    const PegValues& dropped = GetSavedPegValues();
    const PegValues& live = GetPegValues();
    AS_CommonPegLevelBase::Delta delta;
    delta.offsetX = dropped.offsetEW - live.offsetEW;
    delta.offsetY = dropped.offsetNS - live.offsetNS;
    delta.offsetZ = dropped.offsetFB - live.offsetFB;
    SetStartFrame(common->DropSequence(frame, count, GetStartFrame(), startOffset, mode, delta, sceneId));
    return true;
}
