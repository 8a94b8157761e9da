/*
 * Holds the open project together: it owns the scenes and the managers around them, tracks the
 * current scene, and reads and writes the project record. A scene lives in a map by id that owns
 * it, while the order vector and the current pointer only refer to it; deletion just flags the map
 * entry, and the next store frees it. SetCurrentDopeSheet informs the cell cursor, the selection
 * hook and the project services, in that order. Loading and storing share a font table, because
 * drawing files left unread still carry the numbers of the table read with the project.
 */
#include "document/project/CAnimationSetObj.h"

#include "document/drawings/AS_CellIteratorObservable.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "core/settings/PR_Preferences.h"
#include "core/base/UT_Progress.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/project/AS_ProjectServices.h"
#include "document/project/AS_SceneSelectionHook.h"
#include "document/project/CDopeSheetObj.h"
#include "document/colour/CM_PaletteList.h"
#include "document/storage/DB_FileIO.h"
#include "document/project/PR_UserColorSettings.h"

#include <QCoreApplication>

#include <algorithm>
#include <list>
#include <set>

VZ_PERSISTENT_TYPE(CAnimationSetObj, 1, "AnimationSet");

CAnimationSetObj* CAnimationSetObj::s_pAS = nullptr;

namespace {

UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("QObject", text)); }

void Step(UT_ProgressLogger::eStepType type, const UT_String& text) { UT_ProgressLogger::LogStep(type, text); }

// Scene source for the file writers, handed over as a function by SetOpenProject. It reads s_pAS
// at each call and so follows later changes of the current scene; it answers -1 when no project is
// open or no scene is current.
AS_DopeSheetId OpenProjectSceneId()
{
    const CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    const CDopeSheetObj* scene = project ? project->GetCurrentDopeSheet() : nullptr;
    return scene ? scene->GetDopeSheetId() : AS_DopeSheetId(-1);
}

// Store and Load share this test, so the elements whose fonts enter the stored table are the same
// ones that are renumbered on loading.
bool IsFontKind(const AS_DopeSheetLevelObj* level)
{
    const int32_t k = level->GetLevelType().Get();
    return k == AS_DopeSheetLevelType::kVectorDrawing || k == AS_DopeSheetLevelType::kPage;
}

// The drawing part of an element whose drawings live in files (read on
// first use); null for any other element.
AS_CommonDrawingLevel* DrawingPartOf(AS_DopeSheetLevelObj* level)
{
    auto* element = dynamic_cast<AS_DrawingLevelObj*>(level);
    return element ? element->GetCommon() : nullptr;
}

} // namespace

// ---- notification proxy ----

void AS_DopeSheetNotifProxy::UpdateAllObserver(AS_DopeSheetObserverInterface* sender,
                                               const AS_DopeSheetUpdateData& data)
{
    // The frame range is invalidated before the observers are called, because an observer may ask
    // the scene for its range while it handles the notice. Other categories are passed on without
    // touching the range.
    switch (data.m_category) {
    case AS_DopeSheetUpdateData::LevelCategory:
    case AS_DopeSheetUpdateData::DrawingLevelCategory:
    case AS_DopeSheetUpdateData::TimingCategory:
    case AS_DopeSheetUpdateData::CompositionOrderCategory:
    case AS_DopeSheetUpdateData::ScenePlanningCategory:
    case AS_DopeSheetUpdateData::EffectCategory: {
        // A notice that names its scene affects that one; without a name the project's current
        // scene is taken. With neither, nothing is invalidated but the notice still goes out.
        CDopeSheetObj* scene = data.m_scene ? data.m_scene : (m_project ? m_project->GetCurrentDopeSheet() : nullptr);
        if (scene)
            scene->InvalidateFrameRange();
        break;
    }
    default:
        break;
    }
    AS_DopeSheetObservable::UpdateAllObserver(sender, data);
}

AS_DopeSheetNotifProxy::AS_DopeSheetNotifProxy(CAnimationSetObj* project) : m_project(project)
{
    AddObserver(&AS_GlobalCellIteratorObservable);
    if (AS_SceneSelectionHook* hook = AS_SceneSelectionHook::Get()) {
        // Kept in a member because the hook may have been replaced by the time the proxy is
        // destroyed, and the destructor must remove the very observer added here. A hook installed
        // after this point is not picked up by this proxy.
        m_selection = hook->GetObserver();
        if (m_selection)
            AddObserver(m_selection);
    }
}

AS_DopeSheetNotifProxy::~AS_DopeSheetNotifProxy()
{
    RemoveObserver(&AS_GlobalCellIteratorObservable);
    if (m_selection)
        RemoveObserver(m_selection);
}

AS_DopeSheetNotifProxy* AS_DopeSheetNotifProxy::GetInstance()
{
    return CAnimationSetObj::s_pAS ? CAnimationSetObj::s_pAS->GetDopeSheetNotifProxy() : nullptr;
}

// ---- colour model context ----

UT_String CAnimationSetObj::Context::GetRootDirectory() const { return m_project.m_root.GetFilePath(); }

AS_DopeSheetId CAnimationSetObj::Context::GetCurrentSceneId() const
{
    return m_project.m_current ? m_project.m_current->GetDopeSheetId() : AS_DopeSheetId(-1);
}

AS_DopeSheetObservable* CAnimationSetObj::Context::GetDopeSheetNotifProxy() const { return m_project.m_proxy.get(); }

AS_DopeSheetId CAnimationSetObj::Context::GetSceneId(const CDopeSheetObj* scene) const
{
    return scene ? scene->GetDopeSheetId() : AS_DopeSheetId(-1);
}

// ---- life ----

CAnimationSetObj::CAnimationSetObj()
    : m_palettes(std::make_unique<CM_PaletteList>()),
      m_penStyles(AS_ProjectServices::Get().CreatePenStyles()),
      m_colorSettings(std::make_unique<PR_UserColorSettings>()),
      m_undo(std::make_unique<UT_UndoRedoManager>()),
      m_media(AS_ProjectServices::Get().CreateMedia()),
      m_sounds(AS_ProjectServices::Get().CreateSounds()),
      m_proxy(std::make_unique<AS_DopeSheetNotifProxy>(this))
{
    // Done in the body, when every member, the proxy included, has been built.
    m_colorSettings->SetAnimationSet(this);
}

// The order of teardown matters. Scenes go before the palettes they were set up with, and
// m_current is cleared before SetOpenProject reports the closing to the services. The proxy is
// reset only after that report, so the channel still exists while the services react; palettes and
// media are already gone then and must not be reached through the project.
CAnimationSetObj::~CAnimationSetObj()
{
    // The selection must not follow scenes about to be deleted.
    if (AS_SceneSelectionHook* hook = AS_SceneSelectionHook::Get())
        hook->ProjectClosing(*this);
    // Scenes flagged as deleted are still in the map and are freed here too, but their files stay:
    // only purgeDeletedScenes acts on m_deleteFiles.
    for (auto& [id, node] : m_scenes)
        delete node.m_scene;
    m_scenes.clear();
    m_order.clear();
    m_current = nullptr;
    m_palettes.reset();
    m_penStyles.reset();
    m_colorSettings.reset();
    m_undo.reset();
    m_media.reset();
    if (s_pAS == this)
        SetOpenProject(nullptr);
    m_proxy.reset();
    m_sounds.reset();
    AS_GlobalCellIteratorObservable.ResetCompOrder();
}

// Does not take ownership of the project. The one being left is reported with a null scene while
// s_pAS still names it; passing the project that is already open skips that report. The destructor
// calls this with null when it closes the open project.
void CAnimationSetObj::SetOpenProject(CAnimationSetObj* project)
{
    if (s_pAS && s_pAS != project)
        AS_ProjectServices::Get().CurrentSceneChanged(*s_pAS, nullptr);
    s_pAS = project;
    CM_ProjectContext::_instance = project ? &project->m_context : nullptr;
    DB_FileIO::SetCurrentSceneSource(project ? &OpenProjectSceneId : nullptr);
}

bool CAnimationSetObj::IsSiblingProductProject() const
{
    return m_openedExtension.ToQString().compare("KVP", Qt::CaseInsensitive) == 0;
}

// ---- scenes ----

void CAnimationSetObj::AddDopeSheet(CDopeSheetObj* scene, int position)
{
    if (!scene)
        return;
    // Takes ownership of the scene. Its id must be final by now, since it becomes the map key.
    const AS_DopeSheetId id = scene->GetDopeSheetId();
    auto found = m_scenes.find(id);
    if (found != m_scenes.end()) {
        CDopeSheetObj* old = found->second.m_scene;
        if (old != scene) {
            // Another scene with the same id is replaced: its pointer has to leave both m_order
            // and m_current before the delete, or they would dangle. The new scene does not
            // inherit the old place in the order; it goes to the given position, counted after
            // this removal.
            m_order.erase(std::remove(m_order.begin(), m_order.end(), old), m_order.end());
            if (m_current == old)
                m_current = scene;
            delete old;
        }
    }
    // Writing a fresh node also clears the deletion flags, so adding a scene again that
    // DeleteDopeSheet flagged brings it back, as long as no store has purged it in between.
    m_scenes[id] = DopeSheetNode{scene, false, false};
    // A scene already in the order keeps its place and the position is ignored. The cast turns a
    // negative position into a huge number: -1 becomes 4294967295 with 32-bit integers, which
    // exceeds the size and means append.
    if (std::find(m_order.begin(), m_order.end(), scene) == m_order.end()) {
        if (static_cast<unsigned int>(position) > m_order.size())
            m_order.push_back(scene);
        else
            m_order.insert(m_order.begin() + position, scene);
    }
    m_media->SetMediaManager(scene);
}

// Flags the scene and takes it out of the order, but keeps the object alive in the map until the
// next store. The scene is returned only if it was not the current one; null therefore means an
// unknown id, a scene already deleted, or a current scene that was replaced by a neighbour.
CDopeSheetObj* CAnimationSetObj::DeleteDopeSheet(const AS_DopeSheetId& id, bool deleteFiles)
{
    auto found = m_scenes.find(id);
    if (found == m_scenes.end() || found->second.m_deleted)
        return nullptr;
    DopeSheetNode& node = found->second;
    node.m_deleted = true;
    node.m_deleteFiles = deleteFiles;
    CDopeSheetObj* scene = node.m_scene;
    scene->PurgeForDelete();
    auto at = std::find(m_order.begin(), m_order.end(), scene);
    size_t position = static_cast<size_t>(at - m_order.begin());
    if (at != m_order.end())
        m_order.erase(at);
    if (scene != m_current)
        return scene;
    if (m_order.empty()) {
        m_current = nullptr;
        return nullptr;
    }
    // After the removal the same index names the scene that followed. With three scenes, deleting
    // index 1 selects the former index 2, while deleting index 2 leaves a size of 2, so the
    // position drops to 1, the new last scene.
    if (position >= m_order.size())
        position = m_order.size() - 1;
    SetCurrentDopeSheet(m_order[position], ProjectScene);
    return nullptr;
}

// The target is a gap in the order as it was before the move, from 0 to the size inclusive. The
// gaps directly before and after the scene leave it where it is, so both return early.
void CAnimationSetObj::ReorderDopeSheet(unsigned int from, unsigned int to)
{
    if (from >= m_order.size() || to > m_order.size() || to == from || to == from + 1)
        return;
    CDopeSheetObj* scene = m_order[from];
    m_order.erase(m_order.begin() + from);
    // Removing the scene shifts later gaps down by one. With A B C D, from 1 and to 3, the order
    // is A C D after the removal and the target is 2, giving A C B D.
    const unsigned int target = to > from ? to - 1 : to;
    m_order.insert(m_order.begin() + target, scene);
}

CDopeSheetObj* CAnimationSetObj::GetDopeSheet(const AS_DopeSheetId& id) const
{
    // An id found in the map is settled there: a flagged scene gives null and the media are not
    // asked. Only ids the map does not hold go on to the media scenes.
    auto found = m_scenes.find(id);
    if (found != m_scenes.end())
        return found->second.m_deleted ? nullptr : found->second.m_scene;
    return m_media ? m_media->GetMediaScene(id, false) : nullptr;
}

unsigned int CAnimationSetObj::GetDopeSheetPos(const AS_DopeSheetId& id) const
{
    for (size_t i = 0; i < m_order.size(); ++i)
        if (m_order[i] && m_order[i]->GetDopeSheetId() == id)
            return static_cast<unsigned int>(i);
    // The size of the order stands for not found, so callers must compare before indexing. Deleted
    // scenes and media scenes outside the order end here.
    return static_cast<unsigned int>(m_order.size());
}

void CAnimationSetObj::SetCurrentDopeSheet(CDopeSheetObj* scene, SceneType kind)
{
    // Both members are set before anyone is told, because the hook receives only the project and
    // has to ask it for the new scene.
    m_current = scene;
    m_currentKind = kind;
    if (scene)
        scene->AddDefaultCamera(m_cameraWidth, m_cameraHeight);
    // The cell cursor moves to the new composition order before the hook and the services run, so
    // whatever they read from the cursor already belongs to the new scene. The default camera is
    // added earlier still, before that order is fetched.
    if (scene)
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
    else
        AS_GlobalCellIteratorObservable.ResetCompOrder();
    if (AS_SceneSelectionHook* hook = AS_SceneSelectionHook::Get())
        hook->CurrentSceneChanged(*this);
    AS_ProjectServices::Get().CurrentSceneChanged(*this, scene);
}

void CAnimationSetObj::ValidateIterator(AS_CellIterator& it, bool onlyColumns) const
{
    if (!m_current)
        return;
    AS_SPCompositionOrder* order = m_current->GetSPCompositionOrder();
    // The lower bound of 0 keeps the limits valid for std::clamp, which requires that the upper
    // one is not below the lower. With a maximum of 24, frame 40 becomes 24 and frame -3 becomes
    // 0.
    const int maxFrame = std::max(m_current->GetDSMaxRange(), 0);
    auto clamp = [maxFrame](CSelection s) {
        s.m_frame = std::clamp(s.m_frame, 0, maxFrame);
        return s;
    };
    CSelection first = clamp(it.GetTopLeft());
    CSelection last = clamp(it.GetBottomRight());
    CSelection position = clamp(it.GetCurrentPos());
    // An iterator already on this order keeps its element indices and only has its frames clamped.
    // Indices from another order mean nothing here, so the element is looked up again by its level
    // id.
    if (it.GetCompositionOrder() != order) {
        int index = 0;
        if (const AS_DopeSheetLevelObj* level = it.GetCurrentLevelPtr()) {
            const int32_t kind = level->GetLevelType().Get();
            const bool column = kind == AS_DopeSheetLevelType::kVectorDrawing ||
                                kind == AS_DopeSheetLevelType::kBitmap || kind == AS_DopeSheetLevelType::kSound;
            if (order && (!onlyColumns || column)) {
                const int absolute = order->GetIdxFromLevelId(level->GetLevelId());
                if (absolute != -1 && order->IsLevelVisible(absolute))
                    index = order->GetVisIdxFromIdx(AS_COVisIdx::AllGroup, absolute);
            }
        }
        const AS_COVisIdx element(AS_COVisIdx::AllGroup, index);
        // The corners and the position all take the same element, so a selection that spanned
        // several elements shrinks to one; its clamped frame range is kept.
        first.m_visIdx = last.m_visIdx = position.m_visIdx = element;
    }
    it.Initialize(m_current, order, first, last, position);
}

void CAnimationSetObj::SetCurrentDopeSheet(const AS_DopeSheetId& id)
{
    // The project's own scenes take precedence over media scenes. If neither has a usable scene
    // for the id, the current scene stays as it is and nobody is notified.
    auto found = m_scenes.find(id);
    if (found != m_scenes.end() && !found->second.m_deleted) {
        SetCurrentDopeSheet(found->second.m_scene, ProjectScene);
        return;
    }
    if (CDopeSheetObj* media = m_media->GetMediaScene(id, true))
        SetCurrentDopeSheet(media, TemplateScene);
}

bool CAnimationSetObj::ValidateDopeSheetName(const UT_String& name) const
{
    if (!ValidateVZSName(name))
        return false;
    // Only scenes in the order count, so the name of a deleted scene can be used again at once.
    return std::none_of(m_order.begin(), m_order.end(),
                        [&](const CDopeSheetObj* s) { return s && s->GetName() == name; });
}

// ---- properties ----

void CAnimationSetObj::SetRootDirectory(const PL_FileSpec& folder)
{
    m_root = folder;
    // Goes through the map and not the order, so scenes flagged as deleted follow the new root as
    // well; their files may still have to be removed at the next store.
    for (auto& [id, node] : m_scenes)
        node.m_scene->SetRootDir(folder);
    m_sounds->SetRootDirectory(folder);
}

bool CAnimationSetObj::CreateDirectories() const
{
    // A failure is remembered but does not end the loop, so the remaining scenes still get their
    // folders. CreateFolder is called only for a valid path that is not a folder yet.
    bool ok = true;
    for (const CDopeSheetObj* scene : m_order) {
        if (!scene)
            continue;
        const PL_FileSpec folder = scene->GetRootDir();
        if (!folder.IsValid() || (!folder.IsFolder() && folder.CreateFolder() != 0))
            ok = false;
        if (!scene->CreateDirectories())
            ok = false;
    }
    return ok;
}

void CAnimationSetObj::SettingsChanged(int frameRate, int width, int height)
{
    m_frameRate = frameRate;
    m_cameraWidth = width;
    m_cameraHeight = height;
    for (auto& [id, node] : m_scenes)
        node.m_scene->UpdateCameraSettings(static_cast<unsigned int>(width), static_cast<unsigned int>(height));
}

void CAnimationSetObj::ResetCameraSize()
{
    // Without preferences the present size stays. Only the current scene is updated here, whereas
    // SettingsChanged reaches every scene in the map.
    const PR_Preferences* prefs = PR_Preferences::GetInstance();
    if (!prefs)
        return;
    m_cameraHeight = prefs->GetAnimCameraHeight();
    m_cameraWidth = prefs->GetAnimCameraWidth();
    if (m_current)
        m_current->UpdateCameraSettings(static_cast<unsigned int>(m_cameraWidth),
                                        static_cast<unsigned int>(m_cameraHeight));
}

CM_PaletteList* CAnimationSetObj::GetCurrentPaletteList() const { return m_current ? m_current->GetPalList() : nullptr; }
CM_Palette* CAnimationSetObj::CreateDefaultPalette() { return m_palettes->CreateDefaultPalette(); }
CM_Palette* CAnimationSetObj::AddDefaultColor() { return m_palettes->AddDefaultColor(); }
void CAnimationSetObj::CreateDefaultPenStyles() { AS_ProjectServices::Get().CreateDefaultPenStyles(m_penStyles.get()); }
void* CAnimationSetObj::FindTemplateNode(const UT_Id& id) const { return m_media ? m_media->FindTemplateNode(id) : nullptr; }

bool CAnimationSetObj::IsSomethingModified() const
{
    // m_modified covers changes the undo history does not know of, such as the mark Load sets for
    // projects of version 63 or older.
    return m_undo->IsModified(false) || m_modified || m_colorSettings->IsModified();
}

// Not called by Store: the caller runs it once the save has succeeded, so that a failed save
// leaves the project marked as modified.
void CAnimationSetObj::SaveWasSuccessfull()
{
    AS_ProjectServices& services = AS_ProjectServices::Get();
    services.ClearPenStylesModified(m_penStyles.get());
    m_undo->SetAnimationSetUnmodifiedMarker();
    m_modified = false;
    m_palettes->ClearModifiedFlag(true);
    services.ClearPenStylesModified(m_penStyles.get());
    for (auto& [id, node] : m_scenes)
        node.m_scene->ClearModifiedFlag(true);
    m_media->AfterStoreCompleted();
    m_sounds->AfterStoreCompleted();
}

void CAnimationSetObj::InitializeEmptyAnim(const UT_String& sceneName)
{
    if (const PR_Preferences* prefs = PR_Preferences::GetInstance())
        m_frameRate = static_cast<int32_t>(prefs->GetAnimFrameRate());
    auto* scene = new CDopeSheetObj();
    const AS_DopeSheetId id = GetNextDopeSheetId();
    // Set directly and early, because ResetCameraSize below updates only m_current and the scene
    // is not in the map yet. No cursor, hook or service is notified here.
    m_current = scene;
    m_currentKind = ProjectScene;
    scene->Initialize(id, sceneName.empty() ? Tr("Scene-1") : sceneName, m_palettes.get());
    scene->AddDefaultLevelsForNewScene(m_cameraWidth, m_cameraHeight);
    ResetCameraSize();
    // Position -1 appends, which makes this the only entry in the order of an empty project.
    AddDopeSheet(scene, -1);
    m_palettes->AddNewScene(id);
    m_name = Tr("Untitled");
}

// ---- record ----

void CAnimationSetObj::purgeDeletedScenes()
{
    // Frees the flagged scenes for good. DeleteDopeSheet has already taken them out of m_order and
    // moved m_current on, so neither is left pointing at freed memory. The files have to go first,
    // since the scene object is what deletes them.
    for (auto it = m_scenes.begin(); it != m_scenes.end();) {
        if (!it->second.m_deleted) {
            ++it;
            continue;
        }
        if (it->second.m_deleteFiles)
            it->second.m_scene->DeleteAllFiles();
        delete it->second.m_scene;
        it = m_scenes.erase(it);
    }
}

void CAnimationSetObj::Store(CPersistentStore& store) const
{
    // Storing is const by its interface, yet it purges deleted scenes and updates the loaded
    // version, both of which change members.
    auto* self = const_cast<CAnimationSetObj*>(this);
    AS_ProjectServices& services = AS_ProjectServices::Get();
    // A project read in an older format has everything written again. The version is raised only
    // at the very end of this method, so a store that throws asks for the full rewrite again next
    // time.
    if (m_loadedVersion < CPersistentStore::kCurrentVersion)
        store.SetRewriteAll(true);
    // Precedes the purge, so a deleted scene already has the current root when its files are
    // removed.
    for (auto& [id, node] : m_scenes)
        node.m_scene->SetRootDir(m_root);
    self->purgeDeletedScenes();
    Step(UT_ProgressLogger::eMainStep, Tr("Saving all scene..."));
    CreateDirectories();

    // Drawing files still numbered as the font table read with the project
    // are read (and so renumbered) before anything is written: the table
    // written now has one numbering, the running system's.
    if (m_fontRenumber) {
        for (const auto& [id, node] : m_scenes) {
            for (const CDopeSheetObj::LevelListElem& e : node.m_scene->GetLevelList()) {
                AS_CommonDrawingLevel* part = IsFontKind(e.m_level) ? DrawingPartOf(e.m_level) : nullptr;
                if (!part || !part->HasFontRenumbering())
                    continue;
                // Calling GetDrawingObj is what triggers the read, and the result is not needed.
                // Drawings already loaded and those without a file are passed over.
                for (auto it = part->BeginDrawing(); it != part->EndDrawing(); ++it)
                    if (it->second.HasFile() && !it->second.GetLoadedDrawingObj())
                        it->second.GetDrawingObj();
            }
        }
    }

    store << static_cast<int>(m_nextSceneId);
    if (!store.StoreObject(m_palettes.get()))
        store.ThrowUnexpected();
    m_media->Store(store);

    store.SetColorContext(m_palettes.get(), store.GetDopeSheetId());
    std::set<unsigned int> fonts;
    // A drawing file not read since the project was opened is not read for
    // its fonts: it can only use fonts of the table read then.
    bool unreadDrawings = false;
    // The purge above has left only live scenes in the map, so this count can agree with the order
    // count written further down; Load refuses a record where the two differ.
    store << static_cast<uint32_t>(m_scenes.size());
    for (const auto& [id, node] : m_scenes) {
        CDopeSheetObj* scene = node.m_scene;
        Step(UT_ProgressLogger::eDetailStep, Tr("Saving scene") + " " + scene->GetName());
        if (!store.StoreObject(scene))
            store.ThrowUnexpected();
        for (const CDopeSheetObj::LevelListElem& e : scene->GetLevelList()) {
            if (!IsFontKind(e.m_level))
                continue;
            int number = 0;
            if (AS_CommonDrawingLevel* part = DrawingPartOf(e.m_level)) {
                for (auto it = part->BeginDrawing(); it != part->EndDrawing(); ++it) {
                    CPersistentObjBase* content = it->second.GetLoadedDrawingObj();
                    // Only content already in memory is scanned. An unread file merely sets the
                    // flag, and the fonts it may use are added from m_storedFonts after the loop.
                    if (!content) {
                        unreadDrawings = unreadDrawings || it->second.HasFile();
                        continue;
                    }
                    Step(UT_ProgressLogger::eDetailStep,
                         UT_FormatMessage(Tr("Scanning drawing number %d in progress").c_str(), ++number));
                    for (CPersistentObjBase* drawing : services.GetContentFontDrawings(content))
                        services.GetUsedFonts(drawing, fonts);
                }
                continue;
            }
            for (CPersistentObjBase* drawing : services.GetFontDrawings(e.m_level)) {
                Step(UT_ProgressLogger::eDetailStep,
                     UT_FormatMessage(Tr("Scanning drawing number %d in progress").c_str(), ++number));
                services.GetUsedFonts(drawing, fonts);
            }
        }
    }
    store << static_cast<uint32_t>(m_order.size());
    for (const CDopeSheetObj* scene : m_order)
        store << static_cast<int>(scene->GetDopeSheetId());

    Step(UT_ProgressLogger::eMainStep, Tr("Saving animation properties..."));
    if (!m_penStyles || !store.StoreObject(m_penStyles.get()))
        store.ThrowUnexpected();
    if (!store.StoreObject(m_colorSettings.get()))
        store.ThrowUnexpected();
    store << static_cast<int>(m_frameRate) << static_cast<int>(m_cameraHeight) << static_cast<int>(m_cameraWidth);
    // Older versions are written only by tests and tools; they hold what
    // those versions held.
    if (store.GetFileVersion() > 58)
        store << m_soundFolder;

    Step(UT_ProgressLogger::eMainStep, Tr("Saving sound file..."));
    m_sounds->SaveAllSoundFiles(m_soundFolder);

    // m_storedFonts holds the numbers after renumbering, so they fit in with those collected from
    // loaded drawings. The table may then list fonts no drawing uses any more, but it misses none
    // that an unread file refers to.
    if (unreadDrawings)
        fonts.insert(m_storedFonts.begin(), m_storedFonts.end());
    const std::vector<UT_String> available = services.GetAvailableFonts();
    // Versions up to 51 have no font table: the count is not written, and the emptied set makes
    // the loop below write nothing.
    if (store.GetFileVersion() <= 51)
        fonts.clear();
    else
        store << static_cast<uint32_t>(fonts.size());
    // The set yields the numbers in ascending order. A number beyond the list is written with an
    // empty name: with three fonts available, number 3 gets one.
    for (unsigned int font : fonts)
        store << font << (font < available.size() ? available[font] : UT_String());
    self->m_loadedVersion = CPersistentStore::kCurrentVersion;
}

void CAnimationSetObj::Load(CPersistentStore& store)
{
    AS_ProjectServices& services = AS_ProjectServices::Get();
    m_loadedVersion = store.GetFileVersion();
    // Depends on the opened file extension, which must therefore be set before Load is called.
    store.SetSiblingDocument(IsSiblingProductProject());

    int next = 0;
    store >> next;
    m_nextSceneId = next;
    Step(UT_ProgressLogger::eMainStep, Tr("Loading colour palettes..."));
    m_palettes->LoadObject(store);
    Step(UT_ProgressLogger::eMainStep, Tr("Loading media object collection..."));
    m_media->Load(store);
    Step(UT_ProgressLogger::eMainStep, Tr("Loading all scene..."));

    // A scene takes at least its type id and a few fields.
    const uint32_t count = store.ReadCount(6);
    for (uint32_t i = 0; i < count; ++i) {
        store.SetColorContext(m_palettes.get(), store.GetDopeSheetId());
        // Taken before the read, because DiscardLoaded needs the count as it stood before this
        // object was registered.
        const unsigned int before = store.GetRegisterList().LoadCount();
        std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
        auto* scene = dynamic_cast<CDopeSheetObj*>(object.get());
        // Anything but a scene with a new id is not entered, and goes.
        if (!scene || m_scenes.count(scene->GetDopeSheetId())) {
            store.DiscardLoaded(object.release(), before);
            continue;
        }
        // Until this point the smart pointer owns the object; from the next line on the map does,
        // and the raw scene pointer stays valid.
        object.release();
        m_scenes[scene->GetDopeSheetId()] = DopeSheetNode{scene, false, false};
        m_media->SetMediaManager(scene);
        Step(UT_ProgressLogger::eDetailStep, Tr("Loading scene") + scene->GetName());
    }
    // This check and the order check below together guarantee that m_order is not empty when its
    // first scene becomes the current one.
    if (m_scenes.empty())
        throw DB_Exception(DB_Translate("Animation Set corrupted (invalid map)"));

    // Every order id names a loaded scene, each exactly once, and every
    // loaded scene is in the order.
    const uint32_t orderCount = store.ReadCount(4);
    std::set<AS_DopeSheetId> seen;
    std::vector<CDopeSheetObj*> order;
    // Equal counts, known ids and no repeats together prove that the order holds every scene
    // exactly once. With scenes 1, 2 and 3, the order 1, 2, 2 passes the count but fails at the
    // second 2, which the set already holds.
    bool valid = orderCount == m_scenes.size();
    for (uint32_t i = 0; i < orderCount; ++i) {
        int id = 0;
        store >> id;
        auto found = m_scenes.find(id);
        if (found == m_scenes.end() || !seen.insert(id).second)
            valid = false;
        else
            order.push_back(found->second.m_scene);
    }
    if (!valid)
        throw DB_Exception(DB_Translate("Animation Set Corrupted (invalid sequence)"));
    m_order = std::move(order);

    // Assigned directly, so the cell cursor, the hook and the services hear nothing from here;
    // SetCurrentDopeSheet is what informs them.
    m_current = m_order.front();
    m_currentKind = ProjectScene;
    std::list<AS_DopeSheetId> ids;
    for (auto& [id, node] : m_scenes) {
        node.m_scene->SetRootDir(m_root);
        ids.push_back(id);
    }
    m_palettes->CheckIntegrity(ids);

    Step(UT_ProgressLogger::eMainStep, Tr("Loading animation properties..."));
    if (!m_penStyles)
        store.ThrowUnexpected();
    m_penStyles->LoadObject(store);
    m_colorSettings->LoadObject(store);
    int rate = 0, height = 0, width = 0;
    store >> rate >> height >> width;
    m_frameRate = rate;
    m_cameraHeight = height;
    m_cameraWidth = width;
    if (m_loadedVersion > 58)
        store >> m_soundFolder;
    else
        m_soundFolder = true;

    if (m_loadedVersion > 51) {
        // A font entry takes at least its number and an empty name.
        const uint32_t fontCount = store.ReadCount(8);
        std::map<unsigned int, UT_String> stored;
        for (uint32_t i = 0; i < fontCount; ++i) {
            unsigned int number = 0;
            UT_String name;
            store >> number >> name;
            stored[number] = name;
        }
        std::vector<UT_String> available = services.GetAvailableFonts();
        // Maps each stored number to the index of the same name in the running system's list. If
        // that list is X, Y and the file has 0 = Y and 1 = Z, then 0 becomes 1, and Z is added at
        // the end, so 1 becomes 2.
        std::map<unsigned int, unsigned int> renumber;
        for (const auto& [number, name] : stored) {
            auto at = std::find(available.begin(), available.end(), name);
            if (at != available.end()) {
                renumber[number] = static_cast<unsigned int>(at - available.begin());
            } else {
                renumber[number] = static_cast<unsigned int>(available.size());
                services.AddFont(name, 15);
                // The local list grows along with AddFont, so a second missing font gets the next
                // index and a repeated name finds the first entry.
                available.push_back(name);
            }
        }
        // Drawings in files are renumbered when each is first read; until
        // then their numbers are those of this table.
        m_storedFonts.clear();
        bool renumbered = false;
        for (const auto& [number, now] : renumber) {
            m_storedFonts.insert(now);
            renumbered = renumbered || number != now;
        }
        // Stays null when every number maps to itself; drawing files then owe no renumbering, and
        // Store skips the pass that reads them in advance.
        m_fontRenumber.reset();
        if (renumbered)
            m_fontRenumber = std::make_shared<const std::map<unsigned int, unsigned int>>(renumber);
        Step(UT_ProgressLogger::eMainStep, Tr("Loading all drawing..."));
        for (auto& [id, node] : m_scenes) {
            for (const CDopeSheetObj::LevelListElem& e : node.m_scene->GetLevelList()) {
                if (!IsFontKind(e.m_level))
                    continue;
                if (AS_CommonDrawingLevel* part = DrawingPartOf(e.m_level)) {
                    part->SetFontRenumbering(m_fontRenumber);
                    continue;
                }
                // Elements without a file-based drawing part have their drawings in memory
                // already, so their fonts are swapped now and not at first use.
                int number = 0;
                for (CPersistentObjBase* drawing : services.GetFontDrawings(e.m_level)) {
                    Step(UT_ProgressLogger::eDetailStep,
                         UT_FormatMessage(Tr("Scanning drawing number %d in progress").c_str(), ++number));
                    services.SwapFonts(drawing, renumber);
                }
            }
        }
    }

    for (CDopeSheetObj* scene : m_order)
        scene->AddDefaultLevels(m_cameraWidth, m_cameraHeight);
    // The rate and size are already in the members; the call is made to pass the camera size on to
    // every scene.
    SettingsChanged(m_frameRate, m_cameraWidth, m_cameraHeight);
    // Makes a project from such a version count as modified as soon as it is opened, through
    // IsSomethingModified.
    if (m_loadedVersion <= 63)
        m_modified = true;

    // The first frame is shown as the project opens: its drawings are the
    // only ones read now, every other one is read when first used.
    if (m_root.IsValid())
        for (const CDopeSheetObj::LevelListElem& e : m_current->GetLevelList())
            if (auto* element = dynamic_cast<AS_DrawingLevelObj*>(e.m_level))
                if (AS_DopeSheetDrawingObj* drawing = element->GetDrawing(0u))
                    drawing->GetDrawingObj();
}
