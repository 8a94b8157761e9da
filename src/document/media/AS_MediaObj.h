#pragma once
// Media objects: a whole scene kept in a template-library entry, played as a
// clip by media link elements. A media object loads its scene (with a
// palette list of its own) from its entry on the first request that needs
// it. The project's media manager holds every media object its media link
// elements use, binds each to its library entry through the node map, gives
// each media scene an id counting down from 2147483647 (project scenes count
// up from 1), releases media that nothing uses any more and tells its
// observers (the library tree) when media come and go.
//
// Media record (type 17): guid (UT_Id), name; the scene id only in a
// single-stream store. Versions 30 and 31 hold instead a local flag, the
// library path and an old file descriptor (read and dropped); version 40
// has the local flag before the fields.
// Media list (inside the project body): uint32 count, each media as a
// shared-object reference; the list is cleaned up before it is written.

#include "core/store/CPersistentObjBase.h"
#include "core/base/UT_Id.h"
#include "core/base/UT_SharedPtr.h"
#include "core/strings/UT_String.h"
#include "document/elements/AS_LevelIds.h"
#include "document/project/AS_ProjectServices.h"
#include "document/project/OB_Observable.h"

#include <memory>
#include <vector>

class AS_CellIterator;
class AS_DopeSheetLevelObj;
class AS_NodeMap;
class AS_SPCompositionOrder;
class CAnimationSetObj;
class CDopeSheetObj;
class CM_PaletteList;
class DD_DragFileDescriptor;
class DD_DragObject;
class DD_DropMode;
class SE_SoundBufferIntrf;
class TB_Node;
class TB_TemplateNode;

class AS_MediaObj : public CPersistentObjBase, public UT_ShareBase {
public:
    AS_MediaObj();
    AS_MediaObj(const TB_TemplateNode& node, AS_DopeSheetId sceneId);
    // Node, guid, scene id and name only: nothing loaded, flags cleared.
    AS_MediaObj(const AS_MediaObj& other);
    AS_MediaObj& operator=(const AS_MediaObj&) = delete;
    ~AS_MediaObj() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    const UT_Id& GetGuid() const { return m_guid; }
    void SetGuid(const UT_Id& id) { m_guid = id; }
    AS_DopeSheetId GetDopeSheetId() const { return m_sceneId; }
    void SetDopeSheetId(AS_DopeSheetId id) { m_sceneId = id; }
    TB_TemplateNode* GetTemplateNode() const { return m_node; }
    void SetTemplateNode(TB_TemplateNode* node) { m_node = node; }
    bool IsEdited() const { return m_edited; }
    bool IsLoaded() const { return m_scene != nullptr; }
    bool HasLoadFailed() const { return m_loadFailed; }
    // The scene once loaded (null before).
    CDopeSheetObj* GetDopeSheet() const { return m_scene.get(); }

    // The bound node's name (copied into the media first), else the stored name.
    const UT_String& GetName() const;
    void GetFullPath(UT_String& path) const;
    void GetCompatibilityURL(UT_String& path, bool& local) const;

    void ClearDopeSheet();
    void NotifyNodeDeleted();
    void NotifyNodeRenamed();

    void LoadFirstTime() const;
    bool Load() const;
    CM_PaletteList* GetPaletteList() const;
    // Initialises it on the media scene and its order; false when the media
    // cannot be loaded.
    bool GetCellIterator(AS_CellIterator& it) const;
    // The buffers of the loaded scene's visible top-level sound elements
    // (only the enabled ones when asked).
    void GetSoundBuffers(std::vector<SE_SoundBufferIntrf*>& buffers, bool onlyEnabled);
    // Frames of the media's scene: the largest last frame of its visible
    // top-level elements plus one; 0 when not loaded or when no such element
    // has a frame.
    int GetLength() const;
    // A new drag object of every cell of the media's scene (the caller owns
    // it); null when the media is not loaded or no creator is installed.
    DD_DragObject* GetDragObject();
    void Edit();
    void LoadMedia(const TB_TemplateNode& node) const;

    // The scene name a media scene gets from its node's name.
    static UT_String SceneName(const UT_String& nodeName);

private:
    bool m_compatibility = false;
    bool m_edited = false;
    AS_DopeSheetId m_sceneId = -1;
    UT_Id m_guid;
    mutable UT_String m_name;
    TB_TemplateNode* m_node = nullptr; // not owned
    mutable std::unique_ptr<CDopeSheetObj> m_scene;
    mutable std::unique_ptr<CM_PaletteList> m_palettes;
    mutable int32_t m_length = -1;
    mutable bool m_loadFailed = false;
};

class AS_MediaManagerUpdateData {
public:
    enum Operation : int { MediaAdded = 0, MediaReleased = 1, NodeRemoved = 2 };
    AS_MediaManagerUpdateData(Operation op, AS_MediaObj* media) : m_operation(op), m_media(media) {}
    Operation GetOperation() const { return m_operation; }
    AS_MediaObj* GetMediaObj() const { return m_media; }

private:
    Operation m_operation;
    AS_MediaObj* m_media;
};

class AS_MediaManagerObserverInterface {
public:
    virtual ~AS_MediaManagerObserverInterface();
    virtual void OnUpdateMediaManager(const AS_MediaManagerUpdateData& data) = 0;
};

class AS_MediaManager
    : public AS_ProjectMedia,
      public OB_Observable<AS_MediaManagerObserverInterface, const AS_MediaManagerUpdateData,
                           &AS_MediaManagerObserverInterface::OnUpdateMediaManager> {
public:
    using MediaList = std::vector<UT_SharedPtr<AS_MediaObj>>;
    using iterator = MediaList::iterator;

    static constexpr int32_t kFirstMediaSceneId = 2147483647;

    AS_MediaManager();
    ~AS_MediaManager() override;

    // The open project's manager; null without a project or when the
    // project's media list is not a media manager.
    static AS_MediaManager* GetInstance();
    // The manager whose list holds the media, or null. A run read inside a
    // project body finds the manager that has just read the media list,
    // whichever project is open.
    static AS_MediaManager* FindHolder(const AS_MediaObj* media);

    iterator Begin() { return m_media.begin(); }
    iterator End() { return m_media.end(); }
    size_t GetMediaCount() const { return m_media.size(); }
    int32_t GetNextMediaSceneId() const { return m_nextSceneId; }

    void Add(AS_MediaObj* media);
    AS_MediaObj* Find(const UT_Id& guid) const;
    AS_MediaObj* Find(const AS_DopeSheetId& sceneId) const;
    AS_MediaObj* FindOrAddTemplate(const TB_TemplateNode& node);
    AS_MediaObj* FindOrAddMedia(const AS_MediaObj& media);
    // A new media of the node, not listed (the caller owns it).
    AS_MediaObj* CreateMediaObjPtr(TB_TemplateNode& node, int sceneId);

    // The node map's node of that id (FindTemplateNode gives the same untyped).
    TB_Node* GetTemplateNode(const UT_Id& id) const;
    bool InsertTemplateNode(TB_Node* node);
    TB_Node* RemoveTemplateNode(const UT_Id& id);
    AS_NodeMap& GetNodeMap() { return *m_nodeMap; }

    iterator CheckDeleteMediaObj(iterator it);
    void ReleaseMediaObj(AS_MediaObj* media);
    void Cleanup();

    void SetMediaManager(AS_DopeSheetLevelObj* level);
    void SetMediaManager(CDopeSheetObj* scene) override;

    void Store(CPersistentStore& store) const override;
    void Load(CPersistentStore& store) override;
    void FixMediaNodePtr(bool compatibility, AS_MediaObj* media);
    void RecoverLostMedia(bool compatibility, AS_MediaObj* media);
    void AfterStoreCompleted() override {}

    // The scene of the media with that scene id (loaded first when asked).
    CDopeSheetObj* GetMediaScene(const AS_DopeSheetId& id, bool load) override;
    void* FindTemplateNode(const UT_Id& id) override;

private:
    void notify(AS_MediaManagerUpdateData::Operation op, AS_MediaObj* media);

    MediaList m_media;
    int32_t m_nextSceneId = kFirstMediaSceneId;
    std::unique_ptr<AS_NodeMap> m_nodeMap;
};

// Drops a library template into a new media scene. The template drops of
// the drag-and-drop layer install the implementation; without one no media
// scene can be loaded.
class DD_DropTemplateNodeInterface {
public:
    virtual ~DD_DropTemplateNodeInterface();
    virtual bool DropTemplateToDopeSheet(const TB_TemplateNode& node, CDopeSheetObj& scene,
                                         AS_SPCompositionOrder& order, CAnimationSetObj* project,
                                         DD_DragFileDescriptor* descriptor, const DD_DropMode& mode, int group,
                                         int index, int frame, bool insertAfter) = 0;
    static DD_DropTemplateNodeInterface* _instance;
};

// Makes the drag object of all cells of a media scene (installed by the
// exposure-sheet drag and drop layer).
class DD_CreateMediaDragObjInterface {
public:
    virtual ~DD_CreateMediaDragObjInterface();
    // The media's scene is loaded; a new drag object the caller owns.
    virtual DD_DragObject* GetDragObject(AS_MediaObj* media) = 0;
    static DD_CreateMediaDragObjInterface* _instance;
};
