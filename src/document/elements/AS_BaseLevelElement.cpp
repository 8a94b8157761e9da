/*
 * Gives an element a peg of its own and builds the element's matrices from static values, values
 * animated over frames, and two pivots. The peg is created with the element, may be replaced when
 * a record is read, and is stored only in file versions above 53. Reading and writing must follow
 * the same order and version tests, or the rest of the stream is misread. The property block keeps
 * an older layout, whose transform values are folded into the current ones on loading. Drag and
 * drop reuses that block after the peg's own part.
 */
#include "document/elements/AS_BaseLevelElement.h"

#include "core/store/CPersistentStore.h"
#include "core/store/DB_Exception.h"
#include "document/elements/AS_CommonPegLevelBase.h"
#include "document/elements/AS_PegMatrix.h"
#include "document/payloads/DD_DragDataStore.h"

namespace {

// Given to the peg whether it is newly created or copied from another element.
const char* const kElementPegName = "Animated Element Peg";

// Three components in x, y, z order; loadPoint must read them the same way.
void storePoint(CPersistentStore& store, const VS_Vector& p) { store << p.x << p.y << p.z; }

void loadPoint(CPersistentStore& store, VS_Vector& p) { store >> p.x >> p.y >> p.z; }

} // namespace

// No element id is passed in here, so the peg gets -1 as its common id; the other constructors
// give it the element's id.
AS_BaseLevelElement::AS_BaseLevelElement(AS_CommonLevel* common, const AS_DopeSheetLevelType& kind)
    : AS_ClonableLevel(common, kind),
      m_elementPeg(AS_CommonPegLevelBase::Create(UT_String(kElementPegName), AS_CommonLevelId(-1)))
{
}

AS_BaseLevelElement::AS_BaseLevelElement(AS_CommonLevel* common, const DopeSheetLevelId& id,
                                         const AS_DopeSheetLevelType& kind)
    : AS_ClonableLevel(common, id, kind),
      m_elementPeg(AS_CommonPegLevelBase::Create(UT_String(kElementPegName), AS_CommonLevelId(id.GetId())))
{
}

// Copies the source peg, so the new element starts with its own peg and does not share the
// source's. A null source gives a fresh peg.
AS_BaseLevelElement::AS_BaseLevelElement(AS_CommonLevel* common, const DopeSheetLevelId& id,
                                         const AS_DopeSheetLevelType& kind, AS_CommonPegLevelBase* source)
    : AS_ClonableLevel(common, id, kind),
      m_elementPeg(source ? source->CreateCopy(UT_String(kElementPegName), AS_CommonLevelId(id.GetId()))
                          : AS_CommonPegLevelBase::Create(UT_String(kElementPegName), AS_CommonLevelId(id.GetId())))
{
    // CreateCopy may return null. The drag functions use m_elementPeg without testing it, so a
    // fresh peg is put in place here.
    if (!m_elementPeg)
        m_elementPeg.reset(AS_CommonPegLevelBase::Create(UT_String(kElementPegName), AS_CommonLevelId(id.GetId())));
}

AS_BaseLevelElement::~AS_BaseLevelElement() = default;

void AS_BaseLevelElement::Accept(BaseVisitor& visitor) { AcceptImpl<AS_BaseLevelElement>(*this, visitor); }

// ---- records ----

void AS_BaseLevelElement::Store(CPersistentStore& store) const
{
    AS_ClonableLevel::Store(store);
    // The peg comes after the base part and only above version 53: a version 53 file has no such
    // reference, a version 54 file does. Load applies the same test.
    if (store.GetFileVersion() > 53)
        store.StoreRegisteredObj(m_elementPeg.get());
}

void AS_BaseLevelElement::Load(CPersistentStore& store)
{
    AS_ClonableLevel::Load(store);
    // For older files the peg made by the constructor stays in use.
    if (store.GetFileVersion() > 53)
        loadElementPeg(store);
}

void AS_BaseLevelElement::StoreWithoutCommon(CPersistentStore& store) const
{
    AS_ClonableLevel::StoreWithoutCommon(store);
    // Only the base part differs from Store; the peg belongs to this element and is written here
    // as well.
    if (store.GetFileVersion() > 53)
        store.StoreRegisteredObj(m_elementPeg.get());
}

void AS_BaseLevelElement::LoadWithoutCommon(CPersistentStore& store)
{
    AS_ClonableLevel::LoadWithoutCommon(store);
    if (store.GetFileVersion() > 53)
        loadElementPeg(store);
}

void AS_BaseLevelElement::loadElementPeg(CPersistentStore& store)
{
    // The element owns its peg: only an object this read created may become
    // it. A reference to an object read earlier (owned elsewhere), a null
    // reference or another class leaves the default peg and raises.
    const unsigned int before = store.GetRegisterList().LoadCount();
    // The count was taken before this call because reading may itself register objects.
    CPersistentObjBase* object = store.LoadRegisteredObj();
    unsigned int index = 0;
    // Indexes at or past the earlier count were registered by this read. With a count of 10, index
    // 10 is new, while index 4 was there before and is rejected.
    const bool isNew = object && store.GetRegisteredIdLoad(object, index) && index >= before;
    auto* peg = dynamic_cast<AS_CommonPegLevelBase*>(object);
    if (isNew && peg) {
        // Replaces and deletes the default peg, so pointers to the old one must not be kept across
        // a load.
        m_elementPeg.reset(peg);
        return;
    }
    if (isNew) {
        // Clearing the register entry must come before the delete, so that nothing reached through
        // the register points at freed memory.
        store.ReplaceRegisteredObject(index, nullptr);
        delete object;
    }
    store.ThrowUnexpected();
}

// ---- matrices ----

void AS_BaseLevelElement::GetMatrix(VS_Matrix& m, double frame, bool orientToPath)
{
    // Position is the point on the motion path plus the static offsets: a path x of 3 and an
    // east-west offset of 2 give 5.
    const VS_Vector path = GetPegMotionPathValueAt(frame);
    const VS_Vector translation(static_cast<float>(path.x + GetOffsetEW()), static_cast<float>(path.y + GetOffsetNS()),
                                static_cast<float>(path.z + GetOffsetFB()));
    // Scales multiply while angles add. A static scale of 2 with an animated 0.5 gives 1, and a
    // static rotation of 30 with an animated 15 gives 45.
    const VS_Vector scale(static_cast<float>(GetPegStaticScaleEW() * GetPegScaleEWValueAt(frame)),
                          static_cast<float>(GetPegStaticScaleNS() * GetPegScaleNSValueAt(frame)), 0.0f);
    const double skew = GetPegStaticSkewing() + GetPegSkewingAngleValueAt(frame);
    double rotation = GetPegStaticRotation() + GetPegRotationAngleValueAt(frame);
    // The turn that follows the path direction is added on top of the other rotations, and only on
    // request.
    if (orientToPath)
        rotation += GetPegOrientPathRotation(frame);
    // Both pivots are passed with z set to 0, so their depth has no part in this matrix.
    AS_ComposeStandardMatrix(m, translation, rotation, skew, scale,
                             VS_Vector(m_scalingPivot.x, m_scalingPivot.y, 0.0f),
                             VS_Vector(m_rotationPivot.x, m_rotationPivot.y, 0.0f));
}

// Path orientation is on by default; callers that must not have it use
// GetMatrixWithoutOrientRotation.
void AS_BaseLevelElement::GetMatrix(VS_Matrix& m, double frame) { GetMatrix(m, frame, true); }

void AS_BaseLevelElement::GetMatrixWithoutOrientRotation(VS_Matrix& m, double frame) { GetMatrix(m, frame, false); }

bool AS_BaseLevelElement::CanBuildDisplayList() const { return false; }

// Leaves out scaling, skew and path orientation: the scale is fixed at 1 by 1 and the skew at 0.
// The result therefore differs from GetMatrix whenever one of those is in use.
void AS_BaseLevelElement::GetTranslationRotationMatrix(VS_Matrix& m, double frame)
{
    const VS_Vector path = GetPegMotionPathValueAt(frame);
    const VS_Vector translation(static_cast<float>(path.x + GetOffsetEW()), static_cast<float>(path.y + GetOffsetNS()),
                                static_cast<float>(path.z + GetOffsetFB()));
    const double rotation = GetPegStaticRotation() + GetPegRotationAngleValueAt(frame);
    AS_ComposeStandardMatrix(m, translation, rotation, 0.0, VS_Vector(1, 1, 0), m_scalingPivot, m_rotationPivot);
}

// Uses exactly the inputs of GetTranslationRotationMatrix. A change to the translation or rotation
// there has to be made here too, or the two no longer cancel out.
void AS_BaseLevelElement::GetInvTranslationRotationMatrix(VS_Matrix& m, double frame)
{
    const VS_Vector path = GetPegMotionPathValueAt(frame);
    const VS_Vector translation(static_cast<float>(path.x + GetOffsetEW()), static_cast<float>(path.y + GetOffsetNS()),
                                static_cast<float>(path.z + GetOffsetFB()));
    const double rotation = GetPegStaticRotation() + GetPegRotationAngleValueAt(frame);
    AS_ComposeStandardMatrixInverse(m, translation, rotation, 0.0, VS_Vector(1, 1, 0), m_scalingPivot,
                                    m_rotationPivot);
}

// ---- copying ----

void AS_BaseLevelElement::CloneCore(AS_BaseLevelElement* target)
{
    if (!target)
        return;
    AS_DopeSheetLevelObj::CloneCore(target);
    // Called on the target with this element as the source, the reverse of the CloneCore call
    // above.
    target->ClonePegCore(this);
}

void AS_BaseLevelElement::CloneData(AS_DopeSheetLevelObj* target) const
{
    // A null target or one of another class is ignored without an error.
    auto* element = dynamic_cast<AS_BaseLevelElement*>(target);
    if (!element)
        return;
    element->m_rotationPivot = m_rotationPivot;
    element->m_scalingPivot = m_scalingPivot;
    element->m_elementType = m_elementType;
}

// ---- property block ----

void AS_BaseLevelElement::PropertyStore(CPersistentStore& store) const
{
    // Fills the slot that PropertyLoad reads as the old offset. The live offsets are not written
    // in this block's own fields.
    storePoint(store, VS_Vector());
    storePoint(store, m_rotationPivot);
    storePoint(store, m_scalingPivot);
    storePoint(store, m_ghost);
    // Placeholders for the old transform: rotation 0 and both scales 1 change nothing when
    // PropertyLoad adds and multiplies them in. Only m_elementType carries live data here, and the
    // slots must stay to keep the layout.
    store << int32_t(0) << 0.0 << 1.0 << 1.0 << m_elementType << false;
    if (store.GetFileVersion() > 53)
        PegPropertyStore(store);
}

// Reads the fields in the order PropertyStore writes them, holding the old transform in locals
// until the peg part has been read.
void AS_BaseLevelElement::PropertyLoad(CPersistentStore& store, bool dropping, bool replace)
{
    VS_Vector legacyOffset;
    int32_t reserved = 0;
    double legacyRotation = 0.0, legacyScaleNS = 1.0, legacyScaleEW = 1.0;
    bool legacyProportional = false;
    loadPoint(store, legacyOffset);
    loadPoint(store, m_rotationPivot);
    loadPoint(store, m_scalingPivot);
    loadPoint(store, m_ghost);
    store >> reserved >> legacyRotation >> legacyScaleNS >> legacyScaleEW >> m_elementType >> legacyProportional;
    if (store.GetFileVersion() > 53)
        PegPropertyLoad(store, dropping, replace);
    // Applied after the peg part, so the old values combine with what it loaded instead of being
    // overwritten. An offset of 2 with an old offset of 1.5 becomes 3.5, and a scale of 2 with an
    // old scale of 0.5 becomes 1.
    SetOffsetEW(GetOffsetEW() + legacyOffset.x);
    SetOffsetNS(GetOffsetNS() + legacyOffset.y);
    SetOffsetFB(GetOffsetFB() + legacyOffset.z);
    SetPegStaticRotation(GetPegStaticRotation() + legacyRotation);
    SetPegStaticScaleNS(GetPegStaticScaleNS() * legacyScaleNS);
    SetPegStaticScaleEW(GetPegStaticScaleEW() * legacyScaleEW);
    // Files without an element peg kept the element's proportional scaling
    // only here; newer files carry it in the peg part, read before this block.
    if (store.GetFileVersion() <= 53)
        SetProportionalScaling(legacyProportional);
}

void AS_BaseLevelElement::CreateDragProperties(DD_DragDataStore* store) const
{
    if (!store)
        return;
    AS_DopeSheetLevelObj::CreateDragProperties(store);
    // The peg's part goes in ahead of the property block, and DropProperties takes them in that
    // order.
    m_elementPeg->CreateLevelProperties(store);
    PropertyStore(*store->GetStore());
}

void AS_BaseLevelElement::DropProperties(DD_DragDataStore* store, bool replace)
{
    if (!store)
        return;
    AS_ClonableLevel::DropProperties(store, replace);
    if (store->GetStore()->GetFileVersion() > 53)
        m_elementPeg->DropLevelProperties(store, replace);
    // Comes last, so the block's old transform values are combined with the peg data dropped just
    // before. The true argument tells the peg part that this is a drop and not a file load.
    PropertyLoad(*store->GetStore(), true, replace);
}
