/*
 * Turns library templates into small private scenes on demand and keeps the list of those a
 * project uses. A media object is only a guid, name and scene id until a call such as Load or
 * GetLength reaches LoadFirstTime, which drops the template into a fresh scene with its own
 * palettes. A failed attempt is remembered and not repeated until ClearDopeSheet. The manager
 * holds media by shared pointer, and the reference count decides what Cleanup may drop. Its node
 * map links media to library nodes by guid, so reading a project first restores the whole list and
 * then binds each entry.
 */
#include "document/media/AS_MediaObj.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/media/AS_MediaLinkLevelObj.h"
#include "document/sound/AS_SoundLevel.h"
#include "document/templates/AS_NodeMap.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/colour/CM_PaletteList.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DropMode.h"
#include "document/templates/TB_TemplateNode.h"

#include <QCoreApplication>

#include <algorithm>

VZ_PERSISTENT_TYPE(AS_MediaObj, 17, "AS_MediaObj");

DD_DropTemplateNodeInterface* DD_DropTemplateNodeInterface::_instance = nullptr;
DD_CreateMediaDragObjInterface* DD_CreateMediaDragObjInterface::_instance = nullptr;

DD_DropTemplateNodeInterface::~DD_DropTemplateNodeInterface() = default;
DD_CreateMediaDragObjInterface::~DD_CreateMediaDragObjInterface() = default;
AS_MediaManagerObserverInterface::~AS_MediaManagerObserverInterface() = default;

namespace {

// Both the record reader and the list reader ask this, so they agree on which files need their
// nodes looked up by path.
bool IsOldPathVersion(int version) { return version == 30 || version == 31; }

} // namespace

// ---- media object ----

AS_MediaObj::AS_MediaObj() = default;

// The node is borrowed. It is held non-const because a failed load is reported back to it, and
// NotifyNodeDeleted must clear the pointer before the node goes away.
AS_MediaObj::AS_MediaObj(const TB_TemplateNode& node, AS_DopeSheetId sceneId)
    : m_sceneId(sceneId), m_guid(node.GetId()), m_name(node.GetName()),
      m_node(const_cast<TB_TemplateNode*>(&node))
{
}

AS_MediaObj::AS_MediaObj(const AS_MediaObj& other)
    : CPersistentObjBase(other), UT_ShareBase(other), m_sceneId(other.m_sceneId), m_guid(other.m_guid),
      m_name(other.m_name), m_node(other.m_node)
{
}

// Defaulted here because the header only declares the scene and palette list classes, and the
// unique pointers need the complete types to delete them.
AS_MediaObj::~AS_MediaObj() = default;

UT_String AS_MediaObj::SceneName(const UT_String& nodeName)
{
    // A translated pattern must keep the placeholder, which takes the node name: "Walk" gives
    // "Template - Walk".
    const UT_String format(QCoreApplication::translate("AS_MediaObj", "Template - %S"));
    return UT_FormatMessage(format.c_str(), nodeName.c_str());
}

const UT_String& AS_MediaObj::GetName() const
{
    // Refreshing the stored copy on each call means that the name last read survives when the node
    // is dropped. The returned reference is to that copy, so a later call can change its text.
    if (m_node)
        m_name = m_node->GetName();
    return m_name;
}

void AS_MediaObj::GetFullPath(UT_String& path) const { path = m_node ? m_node->GetFullDisplayName() : m_name; }

void AS_MediaObj::GetCompatibilityURL(UT_String& path, bool& local) const
{
    // Reads the field and not GetName, since for an old record the field holds the library path
    // and a bound node would overwrite it with its plain name.
    path = m_name;
    local = m_compatibility;
}

void AS_MediaObj::ClearDopeSheet()
{
    // Guid, name, scene id and node stay, so a media that is still bound can load again. Clearing
    // the failure flag is what permits a new attempt, and -1 marks the length as not yet computed.
    m_scene.reset();
    m_palettes.reset();
    m_length = -1;
    m_loadFailed = false;
    m_edited = false;
    m_compatibility = false;
}

void AS_MediaObj::NotifyNodeDeleted()
{
    // Without a node LoadFirstTime returns at once, so the media stays listed but empty until
    // SetTemplateNode binds it again.
    m_node = nullptr;
    ClearDopeSheet();
}

void AS_MediaObj::NotifyNodeRenamed()
{
    // A scene that is not loaded needs nothing here, because LoadMedia builds its name from the
    // node's current one.
    if (m_node && m_scene)
        m_scene->Rename(SceneName(m_node->GetName()));
}

void AS_MediaObj::LoadFirstTime() const
{
    // A missing node is not recorded as a failure, so a media asked too early can still load once
    // its node is bound.
    if (m_scene || m_loadFailed || !m_node)
        return;
    LoadMedia(*m_node);
    if (!m_scene) {
        m_loadFailed = true;
        // The node hears of a failure once, since the flag set above stops the next request before
        // it gets this far.
        m_node->FailToLoad();
    }
}

bool AS_MediaObj::Load() const
{
    LoadFirstTime();
    return m_scene != nullptr;
}

CM_PaletteList* AS_MediaObj::GetPaletteList() const
{
    LoadFirstTime();
    return m_scene ? m_palettes.get() : nullptr;
}

bool AS_MediaObj::GetCellIterator(AS_CellIterator& it) const
{
    LoadFirstTime();
    if (!m_scene)
        return false;
    it.Initialize(m_scene.get(), m_scene->GetSPCompositionOrder());
    return true;
}

int AS_MediaObj::GetLength() const
{
    // The length is computed once and kept until ClearDopeSheet or LoadMedia sets it back to -1.
    if (m_length != -1)
        return m_length;
    LoadFirstTime();
    // This 0 is not cached, so a media that loads later still gets its real length.
    if (!m_scene)
        return 0;
    const AS_SPCompositionOrder* order = m_scene->GetSPCompositionOrder();
    // Only elements that have a frame count; a scene without any is empty
    // (not a one-frame clip).
    bool counted = false;
    uint32_t last = 0;
    for (int i = 0; order && i < order->GetSize(); ++i) {
        if (order->GetLevelDepth(i) != 1 || !order->IsLevelVisible(i))
            continue;
        const AS_DopeSheetLevelObj* level = order->GetLevelPtr(static_cast<unsigned>(i));
        if (!level || level->LastFrame() < 0)
            continue;
        counted = true;
        last = std::max(last, static_cast<uint32_t>(level->LastFrame()));
    }
    // Frames count from 0: last frames 11 and 23 give a length of 24, and a single element ending
    // at frame 0 gives 1.
    m_length = counted ? static_cast<int32_t>(last) + 1 : 0;
    return m_length;
}

void AS_MediaObj::GetSoundBuffers(std::vector<SE_SoundBufferIntrf*>& buffers, bool onlyEnabled)
{
    // Does not start a load, unlike GetLength: a media that is not loaded leaves the buffers as
    // they were.
    if (!m_scene)
        return;
    const AS_SPCompositionOrder* order = m_scene->GetSPCompositionOrder();
    for (int i = 0; order && i < order->GetSize(); ++i) {
        if (order->GetLevelDepth(i) != 1 || !order->IsLevelVisible(i))
            continue;
        // The cast yields null both for a missing element and for one that is not sound, so one
        // test covers both.
        const auto* sound = dynamic_cast<const AS_SoundLevel*>(order->GetLevelPtr(static_cast<unsigned>(i)));
        if (sound && (!onlyEnabled || sound->IsEnabled()))
            sound->GetBuffers(buffers);
    }
}

DD_DragObject* AS_MediaObj::GetDragObject()
{
    if (!IsLoaded() || !DD_CreateMediaDragObjInterface::_instance)
        return nullptr;
    return DD_CreateMediaDragObjInterface::_instance->GetDragObject(this);
}

void AS_MediaObj::Edit()
{
    // Acts only on a loaded media whose palette list is empty. The edited mark then keeps the
    // media in the manager's list even when nothing else refers to it.
    if (m_edited || !m_palettes || m_palettes->GetNumberOfPalettes() != 0)
        return;
    m_palettes->CreateDefaultPalette();
    m_edited = true;
}

void AS_MediaObj::LoadMedia(const TB_TemplateNode& node) const
{
    // A direct call respects an earlier failure too; ClearDopeSheet has to come first for a retry.
    if (m_loadFailed)
        return;
    m_scene.reset();
    m_palettes.reset();
    m_length = -1;

    // Scene and palettes are built in locals and handed to the members together at the end, so no
    // getter can meet a half-filled scene.
    auto scene = std::make_unique<CDopeSheetObj>();
    // The clip's own palettes: what recovery recreates in them is not a
    // step of the project's history (the list dies with the clip).
    auto palettes = std::make_unique<CM_PaletteList>(false);
    scene->Initialize(m_sceneId, SceneName(node.GetName()), palettes.get());
    palettes->AddNewScene(m_sceneId);

    DD_DropMode mode;
    mode.SetCopy(true);
    mode.SetWriteMode(DD_DropMode::kInsert);
    mode.SetCreateKeyframe(false);
    mode.SetTemplateSourceKind(DD_DropMode::kFrameTemplate);
    // Owned here for the length of the drop and deleted on every way out, also when the drop
    // throws.
    std::unique_ptr<DD_DragFileDescriptor> descriptor(node.CreateDragFileDescriptor());

    bool dropped = false;
    DD_DropTemplateNodeInterface* dropper = DD_DropTemplateNodeInterface::_instance;
    // With no dropper installed the media is marked as failed, so installing one later does not
    // help it until ClearDopeSheet.
    if (dropper && scene->GetSPCompositionOrder()) {
        try {
            dropped = dropper->DropTemplateToDopeSheet(node, *scene, *scene->GetSPCompositionOrder(),
                                                       CAnimationSetObj::s_pAS, descriptor.get(), mode,
                                                       AS_COVisIdx::AllGroup, -1, 0, true);
        } catch (const std::exception&) {
            // An exception counts as a failed load, so getters that load on demand report an empty
            // media; the partly filled scene dies with its local.
            dropped = false;
        }
    }
    if (dropped) {
        m_scene = std::move(scene);
        m_palettes = std::move(palettes);
    } else {
        m_loadFailed = true;
    }
}

void AS_MediaObj::Store(CPersistentStore& store) const
{
    // GetName brings in the node's current name, so a renamed template is saved under its new
    // name.
    store << m_guid << GetName();
    if (store.IsStream1File())
        store << static_cast<int32_t>(m_sceneId);
}

void AS_MediaObj::Load(CPersistentStore& store)
{
    const int version = store.GetFileVersion();
    if (IsOldPathVersion(version)) {
        UT_String path;
        store >> m_compatibility >> path;
        // Paths are brought to one separator before the library lookup: "lib\walk" becomes
        // "lib/walk".
        std::replace(path.begin(), path.end(), static_cast<unsigned short>('\\'), static_cast<unsigned short>('/'));
        m_name = path;
        // The old file descriptor says nothing the path does not.
        delete store.LoadDynamic();
        return;
    }
    if (version == 40)
        store >> m_compatibility;
    store >> m_guid >> m_name;
    if (store.IsStream1File()) {
        int32_t id = -1;
        store >> id;
        m_sceneId = id;
    }
}

// ---- manager ----

namespace {
// Every live manager, in creation order (GUI thread only).
std::vector<AS_MediaManager*>& LiveManagers()
{
    // Created on first use, so a manager built during static initialisation still finds a ready
    // list.
    static std::vector<AS_MediaManager*> managers;
    return managers;
}
} // namespace

AS_MediaManager::AS_MediaManager() : m_nodeMap(std::make_unique<AS_NodeMap>()) { LiveManagers().push_back(this); }

AS_MediaManager::~AS_MediaManager()
{
    auto& managers = LiveManagers();
    // Without this FindHolder would walk into a destroyed manager.
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
}

AS_MediaManager* AS_MediaManager::FindHolder(const AS_MediaObj* media)
{
    if (!media)
        return nullptr;
    // Compares addresses, not guids: a copy of the same template's media in another project's
    // manager does not match.
    for (AS_MediaManager* manager : LiveManagers())
        for (const auto& held : manager->m_media)
            if (held.get() == media)
                return manager;
    return nullptr;
}

AS_MediaManager* AS_MediaManager::GetInstance()
{
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    return project ? dynamic_cast<AS_MediaManager*>(project->GetMediaManager()) : nullptr;
}

void AS_MediaManager::notify(AS_MediaManagerUpdateData::Operation op, AS_MediaObj* media)
{
    const AS_MediaManagerUpdateData data(op, media);
    UpdateAllObserver(nullptr, data);
}

void AS_MediaManager::Add(AS_MediaObj* media)
{
    if (!media)
        return;
    // There is no check for duplicates, so callers search first. The media is listed before
    // observers are told, so they can already find it.
    m_media.emplace_back(media);
    notify(AS_MediaManagerUpdateData::MediaAdded, media);
}

AS_MediaObj* AS_MediaManager::Find(const UT_Id& guid) const
{
    for (const auto& media : m_media)
        if (media->GetGuid() == guid)
            return media.get();
    return nullptr;
}

AS_MediaObj* AS_MediaManager::Find(const AS_DopeSheetId& sceneId) const
{
    for (const auto& media : m_media)
        if (media->GetDopeSheetId() == sceneId)
            return media.get();
    return nullptr;
}

AS_MediaObj* AS_MediaManager::FindOrAddTemplate(const TB_TemplateNode& node)
{
    if (AS_MediaObj* media = Find(node.GetId()))
        return media;
    // Ids count down: the first new media gets 2147483647, the next 2147483646. Only the list
    // refers to the new object, so a caller that keeps it must take a shared pointer before the
    // next Cleanup.
    auto* media = new AS_MediaObj(node, m_nextSceneId--);
    Add(media);
    return media;
}

AS_MediaObj* AS_MediaManager::FindOrAddMedia(const AS_MediaObj& source)
{
    if (AS_MediaObj* media = Find(source.GetGuid()))
        return media;
    auto* media = new AS_MediaObj(source);
    // The copy arrives with the source's node. It is rebound to this manager's node of the same
    // guid, or to null if there is none, before observers see it.
    media->SetTemplateNode(dynamic_cast<TB_TemplateNode*>(m_nodeMap->Find(source.GetGuid())));
    Add(media);
    return media;
}

AS_MediaObj* AS_MediaManager::CreateMediaObjPtr(TB_TemplateNode& node, int sceneId)
{
    return new AS_MediaObj(node, sceneId);
}

TB_Node* AS_MediaManager::GetTemplateNode(const UT_Id& id) const { return m_nodeMap->Find(id); }

void* AS_MediaManager::FindTemplateNode(const UT_Id& id) { return m_nodeMap->Find(id); }

bool AS_MediaManager::InsertTemplateNode(TB_Node* node)
{
    const bool added = m_nodeMap->Insert(node);
    // Media can be listed before their node arrives; each one with this guid is bound now and can
    // load on its next request.
    if (auto* templateNode = dynamic_cast<TB_TemplateNode*>(node))
        for (auto& media : m_media)
            if (media->GetGuid() == templateNode->GetId())
                media->SetTemplateNode(templateNode);
    return added;
}

TB_Node* AS_MediaManager::RemoveTemplateNode(const UT_Id& id)
{
    if (AS_MediaObj* media = Find(id)) {
        // The media lets go of the node and its scene before the map gives the node up, so
        // observers never see it still bound.
        media->NotifyNodeDeleted();
        notify(AS_MediaManagerUpdateData::NodeRemoved, media);
    }
    return m_nodeMap->Remove(id);
}

AS_MediaManager::iterator AS_MediaManager::CheckDeleteMediaObj(iterator it)
{
    if (it == m_media.end())
        return it;
    AS_MediaObj* media = it->get();
    // A count of 1 means that only this list refers to the media.
    if (media->GetRefCount() == 1 && !media->IsEdited()) {
        // Observers still see the object alive.
        notify(AS_MediaManagerUpdateData::MediaReleased, media);
        // Erasing invalidates the iterator, so the one for the following entry is handed back.
        // With A unused and B in use, A goes and the result points to B.
        return m_media.erase(it);
    }
    return it + 1;
}

void AS_MediaManager::ReleaseMediaObj(AS_MediaObj* media)
{
    // A null or unlisted pointer does nothing. A caller holding a shared pointer of its own must
    // drop it first, or the count stays above 1 and the media is kept.
    const auto it = std::find_if(m_media.begin(), m_media.end(), [media](const auto& m) { return m.get() == media; });
    if (it != m_media.end())
        CheckDeleteMediaObj(it);
}

void AS_MediaManager::Cleanup()
{
    // No increment here, because CheckDeleteMediaObj returns the next position whether or not it
    // erased.
    for (auto it = m_media.begin(); it != m_media.end();)
        it = CheckDeleteMediaObj(it);
}

CDopeSheetObj* AS_MediaManager::GetMediaScene(const AS_DopeSheetId& id, bool load)
{
    AS_MediaObj* media = Find(id);
    if (!media)
        return nullptr;
    if (load)
        media->Load();
    return media->GetDopeSheet();
}

void AS_MediaManager::Store(CPersistentStore& store) const
{
    // Cleaning up first keeps unused media out of the file and must precede writing the count.
    // Observers may therefore get release notices during a save.
    const_cast<AS_MediaManager*>(this)->Cleanup();
    store << static_cast<uint32_t>(m_media.size());
    for (const auto& media : m_media)
        store.StoreRegisteredObj(media.get());
}

void AS_MediaManager::Load(CPersistentStore& store)
{
    const uint32_t count = store.ReadCount(4);
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned int before = store.GetRegisterList().LoadCount();
        CPersistentObjBase* object = store.LoadRegisteredObj();
        auto* media = dynamic_cast<AS_MediaObj*>(object);
        if (!media) {
            const unsigned int after = store.GetRegisterList().LoadCount();
            // An object of the wrong type is deleted only if this very read created it: with 5
            // registered before and 6 after, slot 5 must hold it. One registered earlier may be in
            // use elsewhere. The slot is emptied first so that the register keeps no dangling
            // pointer.
            if (object && after > before && store.GetRegisteredObj(after - 1) == object) {
                store.ReplaceRegisteredObject(after - 1, nullptr);
                delete object;
            }
            store.ThrowUnexpected();
        }
        // A shared reference can name the same media twice, but one entry is kept, since a second
        // would hold the count above 1 and block its release. Entries bypass Add, so observers are
        // not notified while loading.
        const bool listed =
            std::any_of(m_media.begin(), m_media.end(), [media](const auto& m) { return m.get() == media; });
        if (!listed)
            m_media.emplace_back(media);
    }
    const bool compatibility = IsOldPathVersion(store.GetFileVersion());
    for (auto& media : m_media)
        FixMediaNodePtr(compatibility, media.get());
}

void AS_MediaManager::FixMediaNodePtr(bool compatibility, AS_MediaObj* media)
{
    if (!media)
        return;
    // Records from stores that are not single-stream carry no scene id and arrive with -1.
    if (media->GetDopeSheetId() == -1)
        media->SetDopeSheetId(m_nextSceneId--);
    if (compatibility) {
        UT_String path;
        bool local = false;
        media->GetCompatibilityURL(path, local);
        // Old records have no guid. The template found by path lends its own, and the common
        // lookup below then does the binding.
        if (TB_Node* node = m_nodeMap->CompatibilityFind(path, local))
            if (dynamic_cast<TB_TemplateNode*>(node))
                media->SetGuid(node->GetId());
    }
    if (TB_Node* node = m_nodeMap->Find(media->GetGuid()))
        if (auto* templateNode = dynamic_cast<TB_TemplateNode*>(node))
            media->SetTemplateNode(templateNode);
}

void AS_MediaManager::RecoverLostMedia(bool compatibility, AS_MediaObj* media)
{
    // Id and node are settled before Add, so observers get a media that is ready to use.
    FixMediaNodePtr(compatibility, media);
    Add(media);
}

void AS_MediaManager::SetMediaManager(AS_DopeSheetLevelObj* level)
{
    // Other elements, and null, fail the cast and are passed over.
    if (auto* link = dynamic_cast<AS_MediaLinkLevelObj*>(level))
        link->SetMediaManager(this);
}

void AS_MediaManager::SetMediaManager(CDopeSheetObj* scene)
{
    if (!scene)
        return;
    for (const auto& entry : scene->GetLevelList())
        SetMediaManager(entry.m_level);
}
