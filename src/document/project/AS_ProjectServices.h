#pragma once
// What scenes and the project need of parts that live in other layers or
// are built apart: the element factory, cameras, pages, the fonts of vector
// drawings, the bitmap payload, the cell cursor, the media list and the
// sound files. Each is reached through one installable object, so those
// parts plug themselves in when they register; the defaults do the least
// that keeps a project whole (elements come from the element factory, the
// media list is the media manager, no fonts are known).

#include "core/store/CPersistentObjBase.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/base/UT_Id.h"
#include "core/strings/UT_String.h"
#include "document/elements/AS_LevelIds.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

class AS_DopeSheetLevelObj;
class CAnimationSetObj;
class CDopeSheetObj;
class CPersistentStore;

// The project's media objects: the list record inside the project body.
class AS_ProjectMedia {
public:
    AS_ProjectMedia() = default;
    AS_ProjectMedia(const AS_ProjectMedia&) = delete;
    AS_ProjectMedia& operator=(const AS_ProjectMedia&) = delete;
    virtual ~AS_ProjectMedia();

    // uint32 count, then each media object as a shared-object reference.
    virtual void Store(CPersistentStore& store) const;
    virtual void Load(CPersistentStore& store);
    // Binds the media-link elements of a scene added to the project.
    virtual void SetMediaManager(CDopeSheetObj* scene);
    virtual void AfterStoreCompleted();
    // The scene of the media object (a template) with that id, loaded when
    // load is set; null when none.
    virtual CDopeSheetObj* GetMediaScene(const AS_DopeSheetId& id, bool load);
    virtual void* FindTemplateNode(const UT_Id& id);

    size_t GetCount() const { return m_media.size(); }
    // Takes the object over.
    void Add(CPersistentObjBase* media);
    CPersistentObjBase* Get(size_t i) const { return m_media[i].get(); }

private:
    std::vector<std::unique_ptr<CPersistentObjBase>> m_media;
};

// The project's sound files, kept in the "Sound" folder of the project.
class AS_ProjectSounds {
public:
    virtual ~AS_ProjectSounds();
    virtual void SetRootDirectory(const PL_FileSpec& folder) { m_root = folder; }
    // Creates the sound folder when it is missing and createFolder is set.
    virtual void SaveAllSoundFiles(bool createFolder);
    virtual void AfterStoreCompleted();
    const PL_FileSpec& GetRootDirectory() const { return m_root; }
    static const char* SubDir() { return "Sound"; }

private:
    PL_FileSpec m_root;
};

class AS_ProjectServices {
public:
    virtual ~AS_ProjectServices();

    // ---- elements ----
    // A new element of the kind (the caller owns it), or null when this
    // kind cannot be made. arg is the core configuration's camera argument.
    virtual AS_DopeSheetLevelObj* CreateLevel(const AS_DopeSheetLevelType& kind, const DopeSheetLevelId& id,
                                              const UT_String& name, int arg, int width, int height);
    // An element enters a scene (added or loaded): drawing elements take
    // the colour context, peg-based ones the scene-planning order, media
    // links the media list.
    virtual void AttachLevel(CDopeSheetObj& scene, AS_DopeSheetLevelObj* level);
    // The shared part of a camera takes the camera size.
    virtual void SetCameraSize(AS_DopeSheetLevelObj* camera, double width, double height);
    // A new page element gets its first cell and page.
    virtual void AddFirstPage(CDopeSheetObj& scene, AS_DopeSheetLevelObj* page);
    virtual void SetElementType(AS_DopeSheetLevelObj* level, int type);

    // ---- fonts of vector drawings (defaults: the installed AS_FontServices) ----
    // The vector drawings of a vector or page element (pages through their
    // page elements), in drawing order, loaded when not in memory.
    virtual std::vector<CPersistentObjBase*> GetFontDrawings(AS_DopeSheetLevelObj* level);
    // The vector drawings of one drawing object in memory (a page's through
    // its page elements); nothing is loaded.
    virtual std::vector<CPersistentObjBase*> GetContentFontDrawings(CPersistentObjBase* content);
    virtual void GetUsedFonts(CPersistentObjBase* drawing, std::set<unsigned int>& fonts);
    // Renumbers the fonts of every text layer and marks the drawing modified.
    virtual void SwapFonts(CPersistentObjBase* drawing, const std::map<unsigned int, unsigned int>& renumber);
    virtual std::vector<UT_String> GetAvailableFonts();
    virtual void AddFont(const UT_String& name, int flags);

    // ---- bitmap payload of a bitmap drawing ----
    virtual bool LoadBitmap(const PL_FileSpec& file, CPersistentObjBase* drawing);
    virtual bool SaveBitmap(const PL_FileSpec& file, CPersistentObjBase* drawing);
    virtual bool UpdateBitmapPath(const PL_FileSpec& file, CPersistentObjBase* drawing, bool flag);

    // ---- project parts and the cursor ----
    virtual std::unique_ptr<AS_ProjectMedia> CreateMedia();
    virtual std::unique_ptr<AS_ProjectSounds> CreateSounds();
    // The pen styles (stored type 201) with their defaults when asked.
    virtual CPersistentObjBase* CreatePenStyles();
    virtual void CreateDefaultPenStyles(CPersistentObjBase* penStyles);
    virtual void ClearPenStylesModified(CPersistentObjBase* penStyles);
    // A scene became current: the global cell cursor and the scene-planning
    // selection follow it (scene null: the project closes).
    virtual void CurrentSceneChanged(CAnimationSetObj& project, CDopeSheetObj* scene);

    static AS_ProjectServices& Get();
    // Installs services (not owned); null restores the defaults.
    static void Set(AS_ProjectServices* services);
};
