/*
 * Ties the three drawing kinds to their file handling and to the way their elements are built and
 * copied. A common part first turns a drawing name into a full file spec, gives up when that
 * fails, and then passes the work to CDatabaseManager. The elements hand their level type to the
 * base class and create, clone and duplicate themselves through the templates in the anonymous
 * namespace. A clone is built on the source's common part, while a duplicate makes its own first,
 * so drawings are copied only for a duplicate.
 */
#include "document/drawings/AS_DrawingLevelKinds.h"

#include "core/base/UT_Logging.h"
#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "core/cache/UT_Cache.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"
#include "document/project/CDatabaseManager.h"

#include <QDebug>

VZ_PERSISTENT_TYPE(AS_VectorGraphicLevelObj, 3, "AS_VectorGraphicLevelObj");
VZ_PERSISTENT_TYPE(AS_CommonVectorDrawingLevel, 6, "AS_CommonVectorDrawingLevel");
VZ_PERSISTENT_TYPE(AS_BitmapLevelObj, 13, "AS_BitmapLevelObj");
VZ_PERSISTENT_TYPE(AS_CommonBitmapDrawingLevel, 16, "AS_CommonBitmapDrawingLevel");
VZ_PERSISTENT_TYPE(AS_PageLevelObj, 22, "AS_PageLevelObj");
VZ_PERSISTENT_TYPE(AS_CommonPageLevel, 23, "AS_CommonPageLevel");

namespace {

// The stored classes of the drawing objects (vector library).
constexpr unsigned short kVectorDrawingType = 202;
constexpr unsigned short kBitmapDrawingType = 203;
constexpr unsigned short kPageType = 206;

// Finds the class by number at run time, so no concrete drawing class is named here. An id without
// a registered type gives null, which the Create() methods return as it is.
CPersistentObjBase* createRegistered(unsigned short id)
{
    CPersistentTypeBase* type = CTypeInfoRepository::FindType(id);
    return type ? type->CreateObject() : nullptr;
}

// Takes the common part as a base pointer, so one template serves all three kinds. The callers
// give the common part the same number as the element.
template <class Element>
Element* buildLevel(AS_CommonDrawingLevel* common, const DopeSheetLevelId& id)
{
    return new Element(id, common);
}

// Clone and duplicate share these steps; peg says whether the new element's
// peg copies the source's.
template <class Element>
Element* makeOn(AS_DrawingLevelObj& source, const DopeSheetLevelId& id, AS_CommonDrawingLevel* common, bool copyPeg)
{
    // Tested at compile time because AS_PageLevelObj has no constructor that takes a peg: for it
    // the inner block is dropped, where a plain if would not compile. copyPeg then has no effect.
    if constexpr (std::is_constructible_v<Element, DopeSheetLevelId, AS_CommonDrawingLevel*, AS_CommonPegLevelBase*>) {
        if (copyPeg)
            return new Element(id, common, source.GetCommonPegLevel());
    }
    return new Element(id, common);
}

template <class Element>
Element* cloneOf(Element& source, const DopeSheetLevelId& id, bool withCells, bool copyPeg)
{
    Element* clone = makeOn<Element>(source, id, source.GetCommon(), copyPeg);
    source.CloneCore(clone);
    // The element also hands the context to its common part, and a clone shares that part with the
    // source.
    clone->SetColorContext(source.GetPalettes(), source.GetDopeSheetId());
    // The copied cells keep their drawing ids, which still resolve because both elements look them
    // up in the same common part.
    if (withCells)
        source.CloneData(clone);
    return clone;
}

// Differs from cloneOf in that Common is created here under the new name, with the number of the
// new element's id. Element and Common must be a matching pair, since nothing in the template
// checks that they belong together.
template <class Element, class Common>
Element* duplicateOf(Element& source, const UT_String& name, DopeSheetLevelId id, bool withContent, bool copyPeg)
{
    auto* common = new Common(name, AS_CommonLevelId(id.GetId()));
    Element* copy = makeOn<Element>(source, id, common, copyPeg);
    source.CloneCore(copy);
    // The new common part has only a name and an id so far. The folder and the color context reach
    // it through the element, and both are in place before CloneDrawings runs.
    copy->SetRootDir(source.GetRootDir());
    copy->SetColorContext(source.GetPalettes(), source.GetDopeSheetId());
    if (withContent) {
        // The cells are copied with unchanged drawing ids, so they resolve in the copy only as
        // long as CloneDrawings keeps the ids too.
        source.CloneData(copy);
        common->CloneDrawings(source.GetCommon());
    }
    return copy;
}

} // namespace

// ---- common parts ----

UT_String AS_CommonVectorDrawingLevel::GetExtension() const
{
    return UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kString6_DrawingExtension);
}

CPersistentObjBase* AS_CommonVectorDrawingLevel::Create() { return createRegistered(kVectorDrawingType); }

// False covers both a missing file and a name that gives no full file spec.
bool AS_CommonVectorDrawingLevel::FileExists(const UT_String& name)
{
    PL_FileSpec file;
    return GetFullFileSpec(name, file) && CDatabaseManager::FileExists(file);
}

// A null drawing or a name that gives no file spec is skipped silently; the caller gets no sign
// that nothing was loaded.
void AS_CommonVectorDrawingLevel::Load(CPersistentObjBase* drawing, const UT_String& name)
{
    PL_FileSpec file;
    if (GetFullFileSpec(name, file) && drawing)
        CDatabaseManager::LoadVectorObj(file, drawing, GetPalettes());
}

// True says that the drawing was handed to the store call. A failure inside that call reaches the
// caller only as an exception.
bool AS_CommonVectorDrawingLevel::Save(CPersistentObjBase* drawing, const UT_String& name, const AS_DopeSheetId& scene)
{
    PL_FileSpec file;
    if (!drawing || !GetFullFileSpec(name, file))
        return false;
    CDatabaseManager::StoreVectorObj(file, drawing, GetPalettes(), scene);
    return true;
}

// Adds a delete entry and does not remove the file itself. The file's existence is not tested, so
// true means only that the entry was added.
bool AS_CommonVectorDrawingLevel::DeleteDrawingFiles(const UT_String& name)
{
    PL_FileSpec file;
    if (!GetFullFileSpec(name, file))
        return false;
    CDatabaseManager::AddDeleteFileEntry(file);
    return true;
}

UT_String AS_CommonPageLevel::GetExtension() const
{
    return UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kString7_PageExtension);
}

CPersistentObjBase* AS_CommonPageLevel::Create() { return createRegistered(kPageType); }

bool AS_CommonPageLevel::FileExists(const UT_String& name)
{
    PL_FileSpec file;
    return GetFullFileSpec(name, file) && CDatabaseManager::FileExists(file);
}

void AS_CommonPageLevel::Load(CPersistentObjBase* drawing, const UT_String& name)
{
    PL_FileSpec file;
    if (!GetFullFileSpec(name, file) || !drawing)
        return;
    // noquote() prints the path without the quotation marks QDebug puts around a QString.
    qCDebug(lcDocument).noquote() << file.GetFilePath().ToQString();
    CDatabaseManager::LoadPageObj(file, drawing, GetPalettes());
}

bool AS_CommonPageLevel::Save(CPersistentObjBase* drawing, const UT_String& name, const AS_DopeSheetId& scene)
{
    PL_FileSpec file;
    if (!drawing || !GetFullFileSpec(name, file))
        return false;
    qCDebug(lcDocument).noquote() << file.GetFilePath().ToQString();
    CDatabaseManager::StorePageObj(file, drawing, GetPalettes(), scene);
    return true;
}

bool AS_CommonPageLevel::DeleteDrawingFiles(const UT_String& name)
{
    PL_FileSpec file;
    if (!GetFullFileSpec(name, file))
        return false;
    CDatabaseManager::AddDeleteFileEntry(file);
    return true;
}

CPersistentObjBase* AS_CommonBitmapDrawingLevel::Create() { return createRegistered(kBitmapDrawingType); }

bool AS_CommonBitmapDrawingLevel::FileExists(const UT_String& name)
{
    PL_FileSpec file;
    return GetFullFileSpec(name, file) && CDatabaseManager::FileExists(file);
}

void AS_CommonBitmapDrawingLevel::Load(CPersistentObjBase* drawing, const UT_String& name)
{
    AS_DrawingObjServices& services = AS_DrawingObjServices::Get();
    PL_FileSpec file;
    if (!drawing || !services.IsBitmapDrawing(drawing) || !GetFullFileSpec(name, file))
        return;
    // Reached only once the kind and the file spec are settled, so a refused call leaves the
    // drawing without a new payload.
    services.EnsureBitmapPayload(drawing);
    CDatabaseManager::LoadBitmapObj(file, drawing);
}

// The scene is left unnamed because the bitmap store call takes neither palettes nor a scene.
bool AS_CommonBitmapDrawingLevel::Save(CPersistentObjBase* drawing, const UT_String& name, const AS_DopeSheetId&)
{
    AS_DrawingObjServices& services = AS_DrawingObjServices::Get();
    PL_FileSpec file;
    // The tests build on each other from left to right: null first, then the kind, then the
    // payload, which is asked for only on a bitmap drawing.
    if (!drawing || !services.IsBitmapDrawing(drawing) || !services.HasBitmapPayload(drawing) ||
        !GetFullFileSpec(name, file))
        return false;
    CDatabaseManager::StoreBitmapObj(file, drawing);
    return true;
}

// The flag matters only when the file already exists; when the image is written instead, it is
// ignored. Both ways return true.
bool AS_CommonBitmapDrawingLevel::UpdateCachePath(CPersistentObjBase* drawing, const UT_String& name, bool flag)
{
    AS_DrawingObjServices& services = AS_DrawingObjServices::Get();
    PL_FileSpec file;
    if (!drawing || !services.IsBitmapDrawing(drawing) || !services.HasBitmapPayload(drawing) ||
        !GetFullFileSpec(name, file))
        return false;
    if (!CDatabaseManager::FileExists(file))
        CDatabaseManager::StoreBitmapObj(file, drawing);
    else
        CDatabaseManager::UpdateBitmapPath(file, drawing, flag);
    return true;
}

bool AS_CommonBitmapDrawingLevel::DeleteDrawingFiles(const UT_String& name)
{
    PL_FileSpec file;
    if (!GetFullFileSpec(name, file))
        return false;
    UT_Cache* cache = UT_Cache::Instance();
    // The temporary path has to be read before it is cleared below, because the delete entry
    // carries it. Without a cache the entry gets an empty path.
    const UT_String temporary = cache ? cache->GetDeletedEntryTempPath(file.GetFilePath()) : UT_String();
    CDatabaseManager::AddDeleteCachedFileEntry(file, PL_FileSpec(temporary));
    if (cache)
        cache->ClearDeletedEntryTempPath(file.GetFilePath());
    return true;
}

// ---- elements ----

AS_VectorGraphicLevelObj::AS_VectorGraphicLevelObj() : AS_DrawingLevelObj(AS_DopeSheetLevelType::kVectorDrawing) {}
AS_VectorGraphicLevelObj::AS_VectorGraphicLevelObj(const DopeSheetLevelId& id, AS_CommonDrawingLevel* common)
    : AS_DrawingLevelObj(id, AS_DopeSheetLevelType::kVectorDrawing, common)
{
}
// makeOn detects this constructor by its signature. If it were removed or changed, the code would
// still compile, but clones and duplicates would stop copying the source's peg.
AS_VectorGraphicLevelObj::AS_VectorGraphicLevelObj(const DopeSheetLevelId& id, AS_CommonDrawingLevel* common,
                                                   AS_CommonPegLevelBase* peg)
    : AS_DrawingLevelObj(id, AS_DopeSheetLevelType::kVectorDrawing, common, peg)
{
}

AS_VectorGraphicLevelObj* AS_VectorGraphicLevelObj::BuildLevel(const UT_String& name, const DopeSheetLevelId& id)
{
    return buildLevel<AS_VectorGraphicLevelObj>(new AS_CommonVectorDrawingLevel(name, AS_CommonLevelId(id.GetId())), id);
}

AS_ClonableLevel* AS_VectorGraphicLevelObj::Clone(const DopeSheetLevelId& id, bool withCells)
{
    return cloneOf(*this, id, withCells, true);
}

AS_ClonableLevel* AS_VectorGraphicLevelObj::Duplicate(const UT_String& name, DopeSheetLevelId id, bool withContent)
{
    return duplicateOf<AS_VectorGraphicLevelObj, AS_CommonVectorDrawingLevel>(*this, name, id, withContent, true);
}

// SetDrawingFromDataStore calls this after loading a drawing, possibly with null. The kind is
// tested before the pivot is queried, and a pivot the drawing already has is kept.
void AS_VectorGraphicLevelObj::CopyPivotToDrawing(CPersistentObjBase* drawing)
{
    AS_DrawingObjServices& services = AS_DrawingObjServices::Get();
    if (drawing && services.IsVectorDrawing(drawing) && !services.IsPivotSet(drawing))
        services.SetPivot(drawing, GetRotationPivot().x, GetRotationPivot().y);
}

// Bitmap elements do not override CopyPivotToDrawing, so the empty base version runs for them.
AS_BitmapLevelObj::AS_BitmapLevelObj() : AS_DrawingLevelObj(AS_DopeSheetLevelType::kBitmap) {}
AS_BitmapLevelObj::AS_BitmapLevelObj(const DopeSheetLevelId& id, AS_CommonDrawingLevel* common)
    : AS_DrawingLevelObj(id, AS_DopeSheetLevelType::kBitmap, common)
{
}
AS_BitmapLevelObj::AS_BitmapLevelObj(const DopeSheetLevelId& id, AS_CommonDrawingLevel* common,
                                     AS_CommonPegLevelBase* peg)
    : AS_DrawingLevelObj(id, AS_DopeSheetLevelType::kBitmap, common, peg)
{
}

AS_BitmapLevelObj* AS_BitmapLevelObj::BuildLevel(const UT_String& name, const DopeSheetLevelId& id)
{
    return buildLevel<AS_BitmapLevelObj>(new AS_CommonBitmapDrawingLevel(name, AS_CommonLevelId(id.GetId())), id);
}

AS_ClonableLevel* AS_BitmapLevelObj::Clone(const DopeSheetLevelId& id, bool withCells)
{
    return cloneOf(*this, id, withCells, true);
}

AS_ClonableLevel* AS_BitmapLevelObj::Duplicate(const UT_String& name, DopeSheetLevelId id, bool withContent)
{
    return duplicateOf<AS_BitmapLevelObj, AS_CommonBitmapDrawingLevel>(*this, name, id, withContent, true);
}

AS_PageLevelObj::AS_PageLevelObj() : AS_DrawingLevelObj(AS_DopeSheetLevelType::kPage) {}
AS_PageLevelObj::AS_PageLevelObj(const DopeSheetLevelId& id, AS_CommonDrawingLevel* common)
    : AS_DrawingLevelObj(id, AS_DopeSheetLevelType::kPage, common)
{
}

AS_PageLevelObj* AS_PageLevelObj::BuildLevel(const UT_String& name, const DopeSheetLevelId& id)
{
    return buildLevel<AS_PageLevelObj>(new AS_CommonPageLevel(name, AS_CommonLevelId(id.GetId())), id);
}

// The false matches the missing peg constructor; passing true would change nothing unless one were
// added.
AS_ClonableLevel* AS_PageLevelObj::Clone(const DopeSheetLevelId& id, bool withCells)
{
    return cloneOf(*this, id, withCells, false);
}

AS_ClonableLevel* AS_PageLevelObj::Duplicate(const UT_String& name, DopeSheetLevelId id, bool withContent)
{
    return duplicateOf<AS_PageLevelObj, AS_CommonPageLevel>(*this, name, id, withContent, false);
}
