/*
 * Holds one scene: its elements, their composition order and its cameras, and the way they are
 * stored. m_levels owns the elements, m_levelMap finds them by id and m_order arranges the ids, so
 * code that adds or removes an element has to keep the three in step. The default camera is owned
 * separately and is not in m_levels, while m_currentCamera only points at a camera. DeleteLevel
 * just marks an element; purgeDeleted frees it when Store next writes the project. New ids come
 * from m_lastLevelId, which is stored with the scene. Initialize or Load has to supply m_order
 * before the scene can be stored.
 */
#include "document/project/CDopeSheetObj.h"

#include "document/project/AS_BkgAutoExtention.h"
#include "document/project/UT_MakeUnique.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "core/settings/UT_ConfigCore.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "document/elements/AS_ClonableLevel.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/project/AS_ProjectServices.h"
#include "document/project/CDatabaseManager.h"

#include <QCoreApplication>

#include <algorithm>
#include <memory>
#include <set>

VZ_PERSISTENT_TYPE(CDopeSheetObj, 2, "DopeSheet");

namespace {

UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("QObject", text)); }

VS_RGBA ConfiguredBackground()
{
    UT_ConfigCore* config = UT_CoreConfig::GetInstance();
    // The colour is packed with red in the lowest byte: 0x80402010 gives red 0x10, green 0x20,
    // blue 0x40 and alpha 0x80. Without a configuration, -1 becomes 0xffffffff, which is white
    // with full alpha.
    const uint32_t c = static_cast<uint32_t>(config ? config->GetDopeSheetBkgColor() : -1);
    return VS_RGBA(static_cast<unsigned char>(c & 0xff), static_cast<unsigned char>((c >> 8) & 0xff),
                   static_cast<unsigned char>((c >> 16) & 0xff), static_cast<unsigned char>((c >> 24) & 0xff));
}

std::list<UT_String> ProjectFolders()
{
    UT_ConfigCore* config = UT_CoreConfig::GetInstance();
    if (config)
        return config->GetListOfPrjFoldersToCreate();
    return {UT_String("Bitmap"), UT_String("Drawing")};
}

// The index counts from zero, so the fallback name for index 0 ends in 1.
UT_String DefaultDrawingName(int index)
{
    UT_ConfigCore* config = UT_CoreConfig::GetInstance();
    if (config)
        return config->GetDefaultDrawingLevelName(index);
    return Tr("Drawing") + " " + UT_String(std::to_string(index + 1));
}

bool IsKind(const AS_DopeSheetLevelObj* level, int32_t kind) { return level && level->GetLevelType().Get() == kind; }

} // namespace

// ---- CSelection ----

CPersistentStore& operator<<(CPersistentStore& store, const CSelection& selection)
{
    return store << static_cast<int>(selection.m_frame) << static_cast<int>(selection.m_visIdx.GetIndex())
                 << static_cast<int>(selection.m_visIdx.GetGroup());
}

CPersistentStore& operator>>(CPersistentStore& store, CSelection& selection)
{
    // Read into locals and checked first, so a group out of range is refused before the selection
    // is changed. The record has the index before the group, whereas the AS_COVisIdx constructor
    // takes the group first.
    int frame = 0, index = 0, group = 0;
    store >> frame >> index >> group;
    if (group < AS_COVisIdx::SceneGroup || group > AS_COVisIdx::ColumnGroup)
        store.ThrowDamaged();
    selection.m_frame = frame;
    selection.m_visIdx = AS_COVisIdx(group, index);
    return store;
}

// ---- scene ----

CDopeSheetObj::CDopeSheetObj() : m_background(ConfiguredBackground()) {}

CDopeSheetObj::~CDopeSheetObj()
{
    // Pegs were handed m_order by attachLevel, so the elements go before it. m_currentCamera is
    // not deleted here: it points at an element or at the default camera, and both are freed
    // already.
    for (LevelListElem& e : m_levels)
        delete e.m_level;
    delete m_defaultCamera;
    delete m_order;
}

void CDopeSheetObj::Initialize(const AS_DopeSheetId& id, const UT_String& name, CM_PaletteList* palettes)
{
    m_id = id;
    m_name = name;
    m_palettes = palettes;
    // Call this before adding elements: attachLevel passes the m_order of that moment to pegs, and
    // AddLevel leaves out the ordering step while m_order is null.
    delete m_order;
    m_order = new AS_SPCompositionOrder(this);
}

// m_lastLevelId is the last id given out, so it is raised first: 2005 gives 2006.
DopeSheetLevelId CDopeSheetObj::GetNextLevelId() { return DopeSheetLevelId(++m_lastLevelId); }

// ---- folders ----

PL_FileSpec CDopeSheetObj::GetRootDir() const
{
    if (!m_projectFolder.IsValid())
        return PL_FileSpec();
    // Named by text: the folder need not exist yet.
    return PL_FileSpec(m_projectFolder.GetFilePath() + "/" + UT_FormatMessage("Scene-%03d", static_cast<int>(m_id)));
}

void CDopeSheetObj::SetRootDir(const PL_FileSpec& projectFolder)
{
    m_projectFolder = projectFolder;
    const PL_FileSpec folder = GetRootDir();
    // Elements keep a folder of their own, so a new project folder has to be passed down to each
    // of them.
    for (LevelListElem& e : m_levels)
        e.m_level->SetRootDir(folder);
}

bool CDopeSheetObj::CreateDirectories() const
{
    const PL_FileSpec root = GetRootDir();
    if (!root.IsValid())
        return false;
    for (const UT_String& name : ProjectFolders()) {
        const PL_FileSpec sub(root.GetFilePath() + "/" + name);
        // An existing sub-folder is accepted as it is. The check after it catches a creation that
        // reports success but leaves no folder. The first failure ends the loop, and sub-folders
        // made before it stay.
        if (!sub.IsFolder() && sub.CreateFolder() != 0)
            return false;
        if (!sub.IsFolder())
            return false;
    }
    return true;
}

void CDopeSheetObj::DeleteAllFiles()
{
    for (LevelListElem& e : m_levels)
        e.m_level->DeleteAllFiles();
    const PL_FileSpec folder = GetRootDir();
    if (folder.IsValid() && folder.IsFolder())
        CDatabaseManager::AddDeleteDirectoryEntry(folder);
}

// ---- elements ----

void CDopeSheetObj::attachLevel(AS_DopeSheetLevelObj* level)
{
    // Shared by AddLevel and Load. m_order must already be the scene's final order object, because
    // a peg is given the pointer itself.
    if (auto* peg = dynamic_cast<AS_PegLevelBase*>(level))
        peg->SetCompositionOrder(m_order);
    AS_ProjectServices::Get().AttachLevel(*this, level);
}

bool CDopeSheetObj::AddLevel(AS_DopeSheetLevelObj* level, bool noteLevel)
{
    // A null element is ignored and still counts as success.
    if (!level)
        return true;
    attachLevel(level);
    level->SetRootDir(GetRootDir());
    const DopeSheetLevelId id = level->GetLevelId();
    auto found = m_levelMap.find(id);
    if (found == m_levelMap.end()) {
        m_levels.push_back(LevelListElem{level, false, false});
    } else {
        // An id that is already known keeps its place in the list. A different object under that
        // id is deleted and replaced; the same object only has its flags reset, which brings back
        // an element that DeleteLevel had marked.
        for (LevelListElem& e : m_levels) {
            if (e.m_level == found->second) {
                if (e.m_level != level)
                    delete e.m_level;
                e = LevelListElem{level, false, false};
                break;
            }
        }
    }
    m_levelMap[id] = level;
    if (m_order) {
        // An id still in the order keeps its position. One that DeleteLevel took out has index -1
        // here and is added again, after which the index is looked up afresh.
        if (m_order->GetIdxFromLevelId(id) < 0)
            m_order->AddLevel(id, true);
        const int index = m_order->GetIdxFromLevelId(id);
        m_order->SetNoteLevel(index, noteLevel);
        if (IsKind(level, AS_DopeSheetLevelType::kParamGroup))
            m_order->SetSceneVisible(index, false);
    }
    return true;
}

int CDopeSheetObj::DeleteLevel(const DopeSheetLevelId& id, bool deleteFiles)
{
    // Only marks the element: the object stays in m_levels and m_levelMap, so GetLevelPtr by
    // DopeSheetLevelId still finds it until purgeDeleted runs. The order loses the id at once.
    // Without an order the result is -1.
    for (LevelListElem& e : m_levels) {
        if (!e.m_deleted && e.m_level->GetLevelId() == id) {
            e.m_deleted = true;
            e.m_deleteFiles = deleteFiles;
            e.m_level->PurgeForDelete();
        }
    }
    return m_order ? m_order->DeleteLevel(id) : -1;
}

DopeSheetLevelId CDopeSheetObj::CloneLevel(DopeSheetLevelId source, DopeSheetLevelId newId, bool withFiles)
{
    // An invalid newId asks for the next free one. It is drawn before the source is checked, so a
    // clone that then fails leaves a gap in the ids.
    if (!newId.IsValid())
        newId = GetNextLevelId();
    auto* clonable = dynamic_cast<AS_ClonableLevel*>(GetLevelPtr(source));
    if (!clonable)
        return DopeSheetLevelId();
    AS_ClonableLevel* copy = clonable->Clone(newId, withFiles);
    if (!copy)
        return DopeSheetLevelId();
    // The copy takes over the note setting of its source, which is kept in the composition order
    // and not in the element.
    const bool note = m_order && m_order->IsNoteLevel(m_order->GetIdxFromLevelId(source));
    AddLevel(copy, note);
    return newId;
}

DopeSheetLevelId CDopeSheetObj::DuplicateLevel(DopeSheetLevelId source, DopeSheetLevelId newId, bool withFiles)
{
    if (!newId.IsValid())
        newId = GetNextLevelId();
    auto* clonable = dynamic_cast<AS_ClonableLevel*>(GetLevelPtr(source));
    if (!clonable)
        return DopeSheetLevelId();
    // Unlike CloneLevel, this passes a new name, made unique from the source's name.
    AS_ClonableLevel* copy = clonable->Duplicate(UniqLevelName(clonable->GetLevelName()), newId, withFiles);
    if (!copy)
        return DopeSheetLevelId();
    const bool note = m_order && m_order->IsNoteLevel(m_order->GetIdxFromLevelId(source));
    AddLevel(copy, note);
    return newId;
}

AS_DopeSheetLevelObj* CDopeSheetObj::FindCloneBrotherLevel(const DopeSheetLevelId& id,
                                                           std::vector<DopeSheetLevelId>::const_iterator first,
                                                           std::vector<DopeSheetLevelId>::const_iterator last) const
{
    auto* clonable = dynamic_cast<AS_ClonableLevel*>(GetLevelPtr(id));
    if (!clonable)
        return nullptr;
    // The range lists ids to pass over, for example elements about to be deleted together. The
    // first living brother outside it is returned, and null means that there is none.
    for (const LevelListElem& e : m_levels) {
        if (e.m_deleted || e.m_level == clonable || !clonable->IsCloneBrotherLevel(e.m_level))
            continue;
        if (std::find(first, last, e.m_level->GetLevelId()) == last)
            return e.m_level;
    }
    return nullptr;
}

AS_DopeSheetLevelObj* CDopeSheetObj::GetLevelPtr(const DopeSheetLevelId& id) const
{
    // Also returns elements marked as deleted, unlike the overload for AS_CommonLevelId, which
    // skips them.
    auto it = m_levelMap.find(id);
    return it == m_levelMap.end() ? nullptr : it->second;
}

AS_DopeSheetLevelObj* CDopeSheetObj::GetLevelPtr(const AS_CommonLevelId& id) const
{
    for (const LevelListElem& e : m_levels)
        if (!e.m_deleted && e.m_level->GetCommonLevelId() == id)
            return e.m_level;
    return nullptr;
}

AS_DopeSheetLevelObj* CDopeSheetObj::FindCamera(const DopeSheetLevelId& id) const
{
    // The default camera is not in m_levelMap, so it needs its own test. An id that belongs to
    // another kind of element gives null.
    if (m_defaultCamera && m_defaultCamera->GetLevelId() == id)
        return m_defaultCamera;
    AS_DopeSheetLevelObj* level = GetLevelPtr(id);
    return IsKind(level, AS_DopeSheetLevelType::kCamera) ? level : nullptr;
}

bool CDopeSheetObj::CheckLevelName(const UT_String& name) const
{
    // True means that the name is taken. Case is ignored, so "camera" clashes with "Camera", and
    // the name of a deleted element is free again.
    const QString wanted = name.ToQString();
    for (const LevelListElem& e : m_levels)
        if (!e.m_deleted && e.m_level->GetLevelName().ToQString().compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

UT_String CDopeSheetObj::UniqLevelName(const UT_String& name) const
{
    return UT_MakeUnique<CDopeSheetObj>(this, &CDopeSheetObj::CheckLevelName).MakeUnique(name);
}

bool CDopeSheetObj::CanDeleteLevelList(const std::vector<DopeSheetLevelId>& ids) const
{
    // At least one drawing, bitmap or sound element has to remain. With two drawings and one
    // sound, total is 3: listing both drawings gives 2 < 3 and is allowed, and adding the sound
    // gives 3 < 3 and is refused. Other kinds do not count on either side.
    auto counted = [](const AS_DopeSheetLevelObj* level) {
        const int32_t k = level->GetLevelType().Get();
        return k == AS_DopeSheetLevelType::kVectorDrawing || k == AS_DopeSheetLevelType::kBitmap ||
               k == AS_DopeSheetLevelType::kSound;
    };
    int total = 0;
    for (const LevelListElem& e : m_levels)
        if (!e.m_deleted && counted(e.m_level))
            ++total;
    const std::set<DopeSheetLevelId> listed(ids.begin(), ids.end());
    int removed = 0;
    // Counts elements and not listed ids, so a repeated or unknown id does not raise the number.
    for (const LevelListElem& e : m_levels)
        if (!e.m_deleted && counted(e.m_level) && listed.count(e.m_level->GetLevelId()))
            ++removed;
    return removed < total;
}

long CDopeSheetObj::GetNumberOfVisibleFrames() const
{
    long frames = 0;
    for (const LevelListElem& e : m_levels)
        frames = std::max(frames, e.m_level->LastDrawableFrame());
    return frames;
}

int CDopeSheetObj::GetDSMaxRange() const
{
    // Only the end of the range is used; without an order the result is 0.
    int first = 0, last = 0;
    if (m_order)
        m_order->GetFrameRange(first, last);
    return last;
}

void CDopeSheetObj::InvalidateFrameRange()
{
    if (m_order)
        m_order->InvalidateFrameRange();
}

void CDopeSheetObj::PurgeForDelete()
{
    for (LevelListElem& e : m_levels)
        e.m_level->PurgeForDelete();
}

void CDopeSheetObj::ClearModifiedFlag(bool clear)
{
    for (LevelListElem& e : m_levels)
        e.m_level->ClearModifiedFlag(clear);
}

void CDopeSheetObj::UpdateCameraSettings(unsigned int width, unsigned int height)
{
    AS_ProjectServices& services = AS_ProjectServices::Get();
    // The default camera is outside m_levels, so the loop below would miss it.
    if (m_defaultCamera)
        services.SetCameraSize(m_defaultCamera, width, height);
    for (LevelListElem& e : m_levels)
        if (IsKind(e.m_level, AS_DopeSheetLevelType::kCamera))
            services.SetCameraSize(e.m_level, width, height);
}

bool CDopeSheetObj::IsBackgroundExtensionLevel(const DopeSheetLevelId& id) const
{
    return AS_BkgAutoExtention::GetInstance()->IsExcluded(id);
}

// ---- default elements ----

AS_DopeSheetLevelObj* CDopeSheetObj::AddDefaultCamera(int width, int height)
{
    if (m_defaultCamera)
        return m_currentCamera ? m_currentCamera : m_defaultCamera;
    // The default camera is never stored: made again after a load, it takes
    // back the id it was stored under as current camera, else the lowest id
    // this scene gave out that no element holds, so that reopening a
    // project gives no element id out and the scene stores the same bytes.
    DopeSheetLevelId id(m_lastLevelId + 1);
    bool fresh = true;
    if (m_storedCameraId.IsValid() && m_storedCameraId.GetId() <= m_lastLevelId) {
        // Say the last id is 2005 and the stored camera id 2003. If no element holds 2003, the
        // camera takes it. If one does, the lowest gap from 2001 up is used, and with no gap the
        // id stays 2006 and counts as fresh.
        std::set<int32_t> held;
        for (const LevelListElem& e : m_levels)
            held.insert(e.m_level->GetLevelId().GetId());
        if (!held.count(m_storedCameraId.GetId())) {
            id = m_storedCameraId;
            fresh = false;
        } else {
            for (int32_t candidate = 2001; candidate <= m_lastLevelId; ++candidate) {
                if (!held.count(candidate)) {
                    id = DopeSheetLevelId(candidate);
                    fresh = false;
                    break;
                }
            }
        }
    }
    AS_DopeSheetLevelObj* camera = AS_ProjectServices::Get().CreateLevel(
        AS_DopeSheetLevelType::kCamera, id, Tr("Default"),
        UT_CoreConfig::GetConfig(UT_ConfigCore::kInt0_DefaultCameraFactoryArg), width, height);
    if (!camera)
        return m_currentCamera;
    // The counter moves only for a new id and only once the camera exists. A reused id leaves it
    // alone, so the scene stores the same last id as before.
    if (fresh)
        m_lastLevelId = id.GetId();
    camera->SetRootDir(GetRootDir());
    m_defaultCamera = camera;
    // A current camera that is an element of the scene keeps its role; the default one only fills
    // a vacancy.
    if (!m_currentCamera)
        m_currentCamera = camera;
    return m_currentCamera;
}

void CDopeSheetObj::RemoveDefaultCamera()
{
    if (!m_defaultCamera)
        return;
    // Cleared before the delete so that m_currentCamera does not point at a freed object. The
    // scene then has no current camera until one is set again.
    if (m_currentCamera == m_defaultCamera)
        m_currentCamera = nullptr;
    delete m_defaultCamera;
    m_defaultCamera = nullptr;
}

void CDopeSheetObj::AddDefaultLevelsForNewScene(int width, int height)
{
    // Comes first so that there is a current camera even if the configured one is off or cannot be
    // made. The second call, inside AddDefaultLevels, then returns early.
    AddDefaultCamera(width, height);
    if (UT_CoreConfig::GetConfig(UT_ConfigCore::kBool12_NewSceneCamera)) {
        const UT_String name = UniqLevelName(Tr("Camera"));
        AS_DopeSheetLevelObj* camera = AS_ProjectServices::Get().CreateLevel(
            AS_DopeSheetLevelType::kCamera, DopeSheetLevelId(m_lastLevelId + 1), name,
            UT_CoreConfig::GetConfig(UT_ConfigCore::kInt0_DefaultCameraFactoryArg), width, height);
        if (camera) {
            // The id was only looked at when the camera was created and is taken here, so a failed
            // creation uses up none. It has to be taken before another element is made, or both
            // would get the same id.
            GetNextLevelId();
            AddLevel(camera, false);
            m_currentCamera = camera;
        }
    }
    AddDefaultLevels(width, height);
}

int CDopeSheetObj::countLevels(bool (*test)(int32_t kind)) const
{
    int n = 0;
    if (!m_order)
        return 0;
    // Walks the composition order and not m_levels, so an element marked by DeleteLevel, whose id
    // has left the order, is not counted.
    for (int i = 0; i < m_order->GetSize(); ++i) {
        const AS_DopeSheetLevelObj* level = GetLevelPtr(m_order->GetLevelId(i));
        if (level && test(level->GetLevelType().Get()))
            ++n;
    }
    return n;
}

void CDopeSheetObj::AddDefaultLevels(int width, int height)
{
    AddDefaultCamera(width, height);
    if (!m_order)
        return;
    AS_ProjectServices& services = AS_ProjectServices::Get();
    // Makes one element with the next id, or null when the kind cannot be made.
    auto make = [&](int32_t kind, const UT_String& name) -> AS_DopeSheetLevelObj* {
        AS_DopeSheetLevelObj* level =
            services.CreateLevel(kind, DopeSheetLevelId(m_lastLevelId + 1), name, 0, width, height);
        // Adding the element puts its id in the order, and that is what makes countLevels rise and
        // the loops below end. On null the callers must break, or they would never finish.
        if (level) {
            GetNextLevelId();
            AddLevel(level, false);
        }
        return level;
    };

    // These counts are targets, not amounts to add: with 2 configured and 1 present, one is made.
    // A target of zero or less makes none.
    const int bitmaps = UT_CoreConfig::GetConfig(UT_ConfigCore::kInt3_NewSceneBitmapLevels);
    while (countLevels([](int32_t k) { return k == AS_DopeSheetLevelType::kBitmap; }) < bitmaps)
        if (!make(AS_DopeSheetLevelType::kBitmap, Tr("Image")))
            break;
    const int sounds = UT_CoreConfig::GetConfig(UT_ConfigCore::kInt4_NewSceneSoundLevels);
    while (countLevels([](int32_t k) { return k == AS_DopeSheetLevelType::kSound; }) < sounds)
        if (!make(AS_DopeSheetLevelType::kSound, Tr("Sound")))
            break;

    const int drawings = UT_CoreConfig::GetConfig(UT_ConfigCore::kInt2_NewSceneDrawingLevels);
    // The last drawing element found in the composition order.
    DopeSheetLevelId lastDrawing;
    // Each match overwrites the one before, so the drawing with the highest index remains.
    for (int i = 0; i < m_order->GetSize(); ++i) {
        const AS_DopeSheetLevelObj* level = GetLevelPtr(m_order->GetLevelId(i));
        if (level && AS_IsDrawingLevelKind(level->GetLevelType().Get()))
            lastDrawing = level->GetLevelId();
    }
    for (;;) {
        const int present = countLevels(AS_IsDrawingLevelKind);
        if (present >= drawings)
            break;
        // The number already present serves as the zero-based name index, so the first drawing
        // asks for index 0.
        AS_DopeSheetLevelObj* level = make(AS_DopeSheetLevelType::kVectorDrawing, DefaultDrawingName(present));
        if (!level)
            break;
        // With a target of 3 and an empty scene, the first drawing stays where AddLevel put it,
        // the second is moved relative to the first, and the third relative to the second. The
        // third also gets element type 2, since 2 + 1 equals the target. A target of 1 sets no
        // type, because present is 0.
        if (present > 0 && lastDrawing.IsValid()) {
            m_order->ReorderLevel(m_order->GetIdxFromLevelId(level->GetLevelId()),
                                  m_order->GetIdxFromLevelId(lastDrawing), false);
            if (present + 1 == drawings) {
                if (auto* element = dynamic_cast<AS_BaseLevelElement*>(level))
                    element->SetElementType(static_cast<AS_BaseLevelElement::enElementType_t>(2));
                services.SetElementType(level, 2);
            }
        }
        lastDrawing = level->GetLevelId();
    }

    const int pages = UT_CoreConfig::GetConfig(UT_ConfigCore::kInt5_NewScenePageLevels);
    while (countLevels([](int32_t k) { return k == AS_DopeSheetLevelType::kPage; }) < pages) {
        AS_DopeSheetLevelObj* page = make(AS_DopeSheetLevelType::kPage, UT_String("PageLevel"));
        if (!page)
            break;
        // Every page element made here gets its first page right away.
        services.AddFirstPage(*this, page);
    }
}

void CDopeSheetObj::DiscardLevels(const std::vector<DopeSheetLevelId>& ids)
{
    const auto listed = [&](const LevelListElem& e) {
        return std::find(ids.begin(), ids.end(), e.m_level->GetLevelId()) != ids.end();
    };
    // Removes elements at once, where DeleteLevel only marks them, and asks for no file deletion.
    // The order is cleaned first, while the map can still tell which ids are known.
    for (const DopeSheetLevelId& id : ids)
        if (m_order && GetLevelPtr(id))
            m_order->DeleteLevel(id);
    LevelList kept;
    for (LevelListElem& e : m_levels) {
        if (!listed(e)) {
            kept.push_back(e);
            continue;
        }
        m_levelMap.erase(e.m_level->GetLevelId());
        // The current camera has to move before its element is deleted. It falls back to the
        // default camera, which may be null.
        if (m_currentCamera == e.m_level)
            m_currentCamera = m_defaultCamera;
        delete e.m_level;
    }
    // The list holds plain pointers, so dropping the old one frees no element; the deletions above
    // are the only ones.
    m_levels.swap(kept);
}

// ---- record ----

void CDopeSheetObj::purgeDeleted()
{
    LevelList kept;
    // The map is rebuilt from the elements that stay, so no entry is left pointing at a freed one.
    m_levelMap.clear();
    for (LevelListElem& e : m_levels) {
        if (!e.m_deleted) {
            kept.push_back(e);
            m_levelMap.emplace(e.m_level->GetLevelId(), e.m_level);
            continue;
        }
        if (e.m_deleteFiles) {
            // Clones can share files, so a clonable element gives up its files only when it
            // reports being the last clone. Other kinds delete theirs directly.
            auto* clonable = dynamic_cast<AS_ClonableLevel*>(e.m_level);
            if (!clonable || clonable->IsLastClone())
                e.m_level->DeleteAllFiles();
        }
        if (m_currentCamera == e.m_level)
            m_currentCamera = m_defaultCamera;
        delete e.m_level;
    }
    m_levels.swap(kept);
}

void CDopeSheetObj::Store(CPersistentStore& store) const
{
    CM_PaletteList* palettes = store.GetPalettes();
    // The store's colour context is switched to this scene and put back on both ways out, so
    // whatever is written next does not run under this scene's id.
    const AS_DopeSheetId previous = store.GetDopeSheetId();
    store.SetColorContext(palettes, m_id);
    try {
        // Storing a project purges what was deleted since the last save.
        if (!store.IsStream1File())
            const_cast<CDopeSheetObj*>(this)->purgeDeleted();
        store << static_cast<int>(m_levels.size());
        for (const LevelListElem& e : m_levels)
            if (!store.StoreObject(e.m_level))
                store.ThrowUnexpected();
        store << static_cast<int>(m_id) << m_name;
        // Blue is written before green, and Load reads them in that same order.
        store << m_background.red << m_background.blue << m_background.green << m_background.alpha;
        store << m_visible;
        if (!m_order || !store.StoreObject(m_order))
            store.ThrowUnexpected();
        store << static_cast<int>(m_lastLevelId);
        // This may be the id of the default camera, which is not among the stored elements. Load
        // then finds no element for it but keeps the id for AddDefaultCamera.
        store << (m_currentCamera ? m_currentCamera->GetLevelId() : DopeSheetLevelId());
    } catch (...) {
        store.SetColorContext(palettes, previous);
        throw;
    }
    store.SetColorContext(palettes, previous);
}

void CDopeSheetObj::Load(CPersistentStore& store)
{
    m_palettes = store.GetPalettes();
    int count = 0;
    // The count is checked before anything is read on its strength: with 60 bytes left, at most 10
    // elements can follow, so 11 is refused as damaged.
    store >> count;
    // A tagged element takes at least its type id and a level id.
    if (count < 0 || static_cast<unsigned long long>(count) > store.GetStream()->Remaining() / 6)
        store.ThrowDamaged();
    for (int i = 0; i < count; ++i) {
        // The smart pointer keeps the object until it proves to be an element, so one of another
        // class is freed when the load is given up.
        std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
        auto* level = dynamic_cast<AS_DopeSheetLevelObj*>(object.get());
        if (!level)
            store.ThrowUnexpected();
        object.release();
        m_levels.push_back(LevelListElem{level, false, false});
    }
    int id = 0;
    store >> id;
    m_id = id;
    store >> m_name;
    // Files up to version 37 hold no background, so the configured one is used; version 38 is the
    // first to be read. Visibility works the same way, with version 29 as the first that holds it.
    if (store.GetFileVersion() > 37) {
        unsigned char r = 0, g = 0, b = 0, a = 0;
        store >> r >> b >> g >> a;
        m_background = VS_RGBA(r, g, b, a);
    } else {
        m_background = ConfiguredBackground();
    }
    if (store.GetFileVersion() > 28)
        store >> m_visible;
    else
        m_visible = true;
    std::unique_ptr<AS_CompositionOrder> order(AS_CompositionOrder::LoadSceneOrder(store));
    if (!order)
        store.ThrowUnexpected();
    // The old order is dropped only after the new one has been read, so a failed read leaves
    // m_order valid.
    delete m_order;
    m_order = dynamic_cast<AS_SPCompositionOrder*>(order.get());
    if (m_order) {
        order.release();
    } else {
        // An order of the plain base class cannot serve as m_order. Its content is copied into a
        // new scene order, and the loaded object is freed at the end of the method.
        m_order = new AS_SPCompositionOrder(this);
        static_cast<AS_CompositionOrder&>(*m_order) = *order;
    }
    int last = 0;
    store >> last;
    m_lastLevelId = last;
    DopeSheetLevelId cameraId;
    store >> cameraId;
    m_storedCameraId = cameraId;

    // This has to wait until m_order is in place, because attachLevel hands it to the pegs. If two
    // elements carry the same id, emplace keeps the first one in the map.
    m_levelMap.clear();
    for (LevelListElem& e : m_levels) {
        m_levelMap.emplace(e.m_level->GetLevelId(), e.m_level);
        attachLevel(e.m_level);
    }
    m_order->SetDopeSheet(this);
    // An id that is unknown or belongs to something other than a camera leaves no current camera.
    // A later AddDefaultCamera fills the gap, using m_storedCameraId.
    AS_DopeSheetLevelObj* camera = GetLevelPtr(cameraId);
    m_currentCamera = IsKind(camera, AS_DopeSheetLevelType::kCamera) ? camera : nullptr;
}
