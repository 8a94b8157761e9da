#include "document/elements/AS_DopeSheetLevelObj.h"

#include "core/store/CPersistentStore.h"
#include "core/geometry/VS_Matrix.h"
#include "document/payloads/DD_DragDataStore.h"

AS_DopeSheetLevelObj::AS_DopeSheetLevelObj(const AS_DopeSheetLevelType& kind) : m_kind(kind) {}

AS_DopeSheetLevelObj::AS_DopeSheetLevelObj(const DopeSheetLevelId& id, const AS_DopeSheetLevelType& kind)
    : m_levelId(id), m_kind(kind)
{
}

AS_DopeSheetLevelObj::~AS_DopeSheetLevelObj() = default;

void AS_DopeSheetLevelObj::Store(CPersistentStore& store) const
{
    store << m_levelId << m_annotation;
    if (store.GetFileVersion() > 56)
        store << m_spLock;
}

void AS_DopeSheetLevelObj::Load(CPersistentStore& store)
{
    store >> m_levelId >> m_annotation;
    if (store.GetFileVersion() > 56)
        store >> m_spLock;
}

void AS_DopeSheetLevelObj::Accept(BaseVisitor& visitor) { AcceptImpl<AS_DopeSheetLevelObj>(*this, visitor); }

bool AS_DopeSheetLevelObj::IsEditable(long, long) { return true; }
bool AS_DopeSheetLevelObj::IsEmpty(long, long) { return false; }
long AS_DopeSheetLevelObj::LastDrawableFrame() const { return -1; }
void AS_DopeSheetLevelObj::SetRootDir(const PL_FileSpec& folder) { m_rootDir = folder; }
PL_FileSpec AS_DopeSheetLevelObj::GetRootDir() const { return m_rootDir; }
UT_String AS_DopeSheetLevelObj::GetExtension() const { return UT_String(); }
UT_String AS_DopeSheetLevelObj::GetSubDir() const { return UT_String(); }
void AS_DopeSheetLevelObj::GetMatrix(VS_Matrix& matrix, double) { matrix.IdentityMatrix(); }
long AS_DopeSheetLevelObj::ComputeDropSequenceRange(long, long count, const DD_DropMode&) { return count; }
void AS_DopeSheetLevelObj::PurgeForDelete() {}
void AS_DopeSheetLevelObj::DeleteAllFiles() {}
AS_SoundLevelBase* AS_DopeSheetLevelObj::ToSoundLevelBase() { return nullptr; }

bool AS_DopeSheetLevelObj::CanBeSelectedParent()
{
    const int32_t k = m_kind.Get();
    return k == AS_DopeSheetLevelType::kVectorDrawing || k == AS_DopeSheetLevelType::kBitmap ||
           k == AS_DopeSheetLevelType::kPeg || k == AS_DopeSheetLevelType::kMediaLink;
}

void AS_DopeSheetLevelObj::CreateDragProperties(DD_DragDataStore* data) const
{
    if (data && data->GetStore())
        WriteDragProperties(*data->GetStore());
}

CPersistentObjBase* AS_DopeSheetLevelObj::CreateSequence(long, long, DB_RegisterObjList&, const DD_DragMode&,
                                                         const AS_DopeSheetId&, DD_DragBmpList*)
{
    return nullptr;
}

bool AS_DopeSheetLevelObj::DropSequence(long, long, CPersistentObjBase&, const DD_DropMode&, DD_SharedCellsBankList&,
                                        DB_RegisterObjList&, bool, const AS_DopeSheetId&, AS_SPCompositionOrder&,
                                        CAnimationSetObj*, UT_ComplexCommand*, std::set<UT_String>&)
{
    return false;
}

void AS_DopeSheetLevelObj::DropProperties(DD_DragDataStore* data, bool takeAnnotation)
{
    if (data && data->GetStore())
        ReadDragProperties(*data->GetStore(), takeAnnotation);
}

void AS_DopeSheetLevelObj::WriteDragProperties(CPersistentStore& store) const
{
    store << m_levelId << GetLevelName() << GetCommonLevelId() << m_annotation;
    if (store.GetFileVersion() >= 57)
        store << m_spLock;
}

void AS_DopeSheetLevelObj::ReadDragProperties(CPersistentStore& store, bool takeAnnotation)
{
    UT_String annotation;
    store >> annotation;
    if (takeAnnotation)
        m_annotation = annotation;
    if (store.GetFileVersion() > 56)
        store >> m_spLock;
}

void AS_DopeSheetLevelObj::CloneCore(AS_DopeSheetLevelObj* other) const
{
    if (!other)
        return;
    other->m_annotation = m_annotation;
    other->m_rootDir = m_rootDir;
}

void AS_DopeSheetLevelObj::CloneData(AS_DopeSheetLevelObj*) const {}
