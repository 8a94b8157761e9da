/*
 * Supplies the default behaviour behind AS_ProjectServices, together with the base media list and
 * sound folder handling. Callers go through Get, which picks the installed object or else the
 * static defaults, so they always have an object to call. The defaults forward elements to the
 * factory, fonts to AS_FontServices and media links to the media manager, while hooks with nothing
 * to forward to do nothing or return false. A replacement overrides just the calls it needs and
 * inherits the rest.
 */
#include "document/project/AS_ProjectServices.h"
#include "document/project/AS_FontServices.h"

#include "document/sound/AS_SoundFileManager.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "document/elements/AS_DopeSheetLevelObjFactory.h"
#include "document/media/AS_MediaObj.h"

#include <algorithm>

namespace {

constexpr unsigned short kMediaObjType = 17;
constexpr unsigned short kPenStyleListType = 201;

AS_ProjectServices s_defaults;
AS_ProjectServices* s_installed = nullptr;

// Compares the type id registered for the object's dynamic class, so a subclass registered under
// another id does not match. Null objects and unregistered classes give false.
bool IsOfType(const CPersistentObjBase* object, unsigned short wanted)
{
    unsigned short id = 0;
    return object && CTypeInfoRepository::FindTypeId(typeid(*object), id) && id == wanted;
}

} // namespace

// ---- media ----

AS_ProjectMedia::~AS_ProjectMedia() = default;

void AS_ProjectMedia::Add(CPersistentObjBase* media)
{
    if (media)
        m_media.emplace_back(media);
}

// The count is written first because Load uses it to know how many references follow.
void AS_ProjectMedia::Store(CPersistentStore& store) const
{
    store << static_cast<uint32_t>(m_media.size());
    for (const auto& media : m_media)
        store.StoreRegisteredObj(media.get());
}

// Appends to whatever the list already holds; nothing is cleared first.
void AS_ProjectMedia::Load(CPersistentStore& store)
{
    // A reference takes at least a marker and an index.
    const uint32_t count = store.ReadCount(2);
    for (uint32_t i = 0; i < count; ++i) {
        CPersistentObjBase* media = store.LoadRegisteredObj();
        // A null reference fails this test as well, so it throws instead of entering the list.
        if (!IsOfType(media, kMediaObjType))
            store.ThrowUnexpected();
        // A second reference to a media object already listed adds nothing.
        const bool listed = std::any_of(m_media.begin(), m_media.end(),
                                        [media](const auto& m) { return m.get() == media; });
        // Each entry is a unique_ptr, so listing one object twice would delete it twice.
        // References to A, B and A again, for example, leave two entries.
        if (!listed)
            m_media.emplace_back(media);
    }
}

void AS_ProjectMedia::SetMediaManager(CDopeSheetObj*) {}
void AS_ProjectMedia::AfterStoreCompleted() {}
CDopeSheetObj* AS_ProjectMedia::GetMediaScene(const AS_DopeSheetId&, bool) { return nullptr; }
void* AS_ProjectMedia::FindTemplateNode(const UT_Id&) { return nullptr; }

// ---- sounds ----

AS_ProjectSounds::~AS_ProjectSounds() = default;

// Without a valid root directory nothing happens. With the root at /work/show the folder is
// /work/show/Sound, and it is created only when it is missing and createFolder is true. This base
// version writes no sound files itself.
void AS_ProjectSounds::SaveAllSoundFiles(bool createFolder)
{
    if (!m_root.IsValid())
        return;
    const PL_FileSpec folder(m_root.GetFilePath() + "/" + SubDir());
    if (!folder.IsFolder() && createFolder)
        folder.CreateFolder();
}

void AS_ProjectSounds::AfterStoreCompleted() {}

// ---- services ----

AS_ProjectServices::~AS_ProjectServices() = default;

// An installed object is used through a plain pointer, so its owner has to call Set again, with
// null or another object, before destroying it.
AS_ProjectServices& AS_ProjectServices::Get() { return s_installed ? *s_installed : s_defaults; }
void AS_ProjectServices::Set(AS_ProjectServices* services) { s_installed = services; }

// The factory takes the name before the id, the reverse of this method's parameter order.
AS_DopeSheetLevelObj* AS_ProjectServices::CreateLevel(const AS_DopeSheetLevelType& kind, const DopeSheetLevelId& id,
                                                      const UT_String& name, int arg, int width, int height)
{
    return AS_DopeSheetLevelObjFactory::_instance.CreateLevel(kind, name, id, arg, width, height);
}

// Only the media manager is handled here, and only when an instance exists; the scene argument is
// not used.
void AS_ProjectServices::AttachLevel(CDopeSheetObj&, AS_DopeSheetLevelObj* level)
{
    if (AS_MediaManager* media = AS_MediaManager::GetInstance())
        media->SetMediaManager(level);
}
void AS_ProjectServices::SetCameraSize(AS_DopeSheetLevelObj*, double, double) {}
void AS_ProjectServices::AddFirstPage(CDopeSheetObj&, AS_DopeSheetLevelObj*) {}
void AS_ProjectServices::SetElementType(AS_DopeSheetLevelObj*, int) {}

// Fonts are the vector library's: its installed font services answer.
std::vector<CPersistentObjBase*> AS_ProjectServices::GetFontDrawings(AS_DopeSheetLevelObj* level)
{
    // The font methods look the services up on every call instead of caching them, so a later
    // AS_FontServices::Set takes effect at once. Without services, or with a null element, the
    // result is an empty list.
    AS_FontServices* fonts = AS_FontServices::Get();
    return fonts && level ? fonts->GetFontDrawings(level) : std::vector<CPersistentObjBase*>();
}
std::vector<CPersistentObjBase*> AS_ProjectServices::GetContentFontDrawings(CPersistentObjBase* content)
{
    AS_FontServices* fonts = AS_FontServices::Get();
    return fonts && content ? fonts->GetContentFontDrawings(content) : std::vector<CPersistentObjBase*>();
}
void AS_ProjectServices::GetUsedFonts(CPersistentObjBase* drawing, std::set<unsigned int>& used)
{
    if (AS_FontServices* fonts = AS_FontServices::Get(); fonts && drawing)
        fonts->GetUsedFonts(drawing, used);
}
void AS_ProjectServices::SwapFonts(CPersistentObjBase* drawing, const std::map<unsigned int, unsigned int>& renumber)
{
    if (AS_FontServices* fonts = AS_FontServices::Get(); fonts && drawing)
        fonts->SwapFonts(drawing, renumber);
}
std::vector<UT_String> AS_ProjectServices::GetAvailableFonts()
{
    AS_FontServices* fonts = AS_FontServices::Get();
    return fonts ? fonts->GetAvailableFonts() : std::vector<UT_String>();
}
void AS_ProjectServices::AddFont(const UT_String& name, int flags)
{
    if (AS_FontServices* fonts = AS_FontServices::Get())
        fonts->AddFont(name, flags);
}

// The bitmap defaults report failure without touching the file or the drawing.
bool AS_ProjectServices::LoadBitmap(const PL_FileSpec&, CPersistentObjBase*) { return false; }
bool AS_ProjectServices::SaveBitmap(const PL_FileSpec&, CPersistentObjBase*) { return false; }
bool AS_ProjectServices::UpdateBitmapPath(const PL_FileSpec&, CPersistentObjBase*, bool) { return false; }

std::unique_ptr<AS_ProjectMedia> AS_ProjectServices::CreateMedia() { return std::make_unique<AS_MediaManager>(); }
std::unique_ptr<AS_ProjectSounds> AS_ProjectServices::CreateSounds() { return std::make_unique<AS_SoundFileManager>(); }

// The object is made through the type repository, which avoids a dependency on its concrete class.
// The result is null when type 201 is not registered, so callers have to check it.
CPersistentObjBase* AS_ProjectServices::CreatePenStyles()
{
    CPersistentTypeBase* type = CTypeInfoRepository::FindType(kPenStyleListType);
    return type ? type->CreateObject() : nullptr;
}

void AS_ProjectServices::CreateDefaultPenStyles(CPersistentObjBase*) {}
void AS_ProjectServices::ClearPenStylesModified(CPersistentObjBase*) {}
void AS_ProjectServices::CurrentSceneChanged(CAnimationSetObj&, CDopeSheetObj*) {}
