/*
 * Keeps the application's preferences in memory and moves them to and from the user's store.
 * PR_Preferences and PR_PrefsRend are lazily created singletons that start from configuration
 * defaults and take the stored values over them when LoadAllPreferences runs. StoreAllPreferences
 * writes the members back, but does nothing until that load has happened, so a load must come
 * first. The short helpers at the top turn group and key names into calls on the static gateway
 * methods of PR_Preferences, which reach UserSettings in the current user's scope. Setting a
 * member changes nothing on disk until the next store.
 */
#include "core/settings/PR_Preferences.h"

#include "core/settings/PL_UserSettings.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_ConfigCore.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Core = UT_Config<UT_ConfigCore>;

// Read from the configuration on each call and handed to UserSettings, whose methods accept a
// header but do not use it to find a value.
UT_String Header()
{
    return Core::GetConfig(UT_ConfigCore::kString9_RegistryHeader);
}

// Packs a colour with red in the lowest byte: Rgb(163, 255, 163) is 163 + 65280 + 10682368 =
// 10747811. Components are not clamped, so each must lie in 0 to 255 or it spills into its
// neighbour.
int Rgb(int r, int g, int b)
{
    return r + 256 * g + 65536 * b;
}

// Serves both as the default meaning "nothing stored" and as the empty key that addresses a
// group's own plain value.
const UT_String kEmpty;

// Level kinds with their colour keys, in the order they are read and written.
struct LevelColorKey {
    int kind;
    const char* key;
    int color;
};
// The constructor, the load and the store all loop over this table, so a new row is enough to give
// a kind its default and its stored key. Kind 6 has no row: it gets no default here and is neither
// read nor written.
const LevelColorKey kLevelColors[] = {
    {0, "drawingColor", Rgb(163, 255, 163)}, {1, "imageColor", Rgb(163, 255, 163)},
    {2, "soundColor", Rgb(185, 169, 214)},   {3, "pegColor", Rgb(128, 128, 255)},
    {4, "cameraColor", Rgb(255, 128, 128)},  {5, "mediaColor", Rgb(128, 128, 52)},
    {7, "effectColor", Rgb(196, 128, 52)},   {8, "paramGroupColor", Rgb(128, 52, 0)},
    {9, "pageColor", Rgb(120, 70, 175)},
};

// Booleans: any non-zero value is on, except in the Renderer group (RendererBool).
bool Bool(const char* group, const char* key, bool defaultValue)
{
    return PR_Preferences::LoadUserPref(UT_String(group), UT_String(key), defaultValue ? 1 : 0) != 0;
}
// Only a stored 1 is on. A stored 2 is therefore off here, while Bool would take it as on;
// swapping the two helpers changes how existing files read.
bool RendererBool(const char* key, bool defaultValue)
{
    return PR_Preferences::LoadUserPref(UT_String("Renderer"), UT_String(key), defaultValue ? 1 : 0) == 1;
}
// An empty key reads the plain value of the group itself. A value stored under another type counts
// as missing and gives the default.
int Int(const char* group, const char* key, int defaultValue)
{
    return PR_Preferences::LoadUserPref(UT_String(group), UT_String(key), defaultValue);
}
UT_String Text(const char* group, const char* key, const UT_String& defaultValue)
{
    return PR_Preferences::LoadUserPref(UT_String(group), UT_String(key), defaultValue);
}
void Put(const char* group, const char* key, int value)
{
    PR_Preferences::StoreUserPref(UT_String(group), UT_String(key), value);
}
// Stored as the integer 1 or 0, since the store has no boolean type and Bool and RendererBool read
// integers.
void Put(const char* group, const char* key, bool value)
{
    Put(group, key, value ? 1 : 0);
}
// Text must arrive as a UT_String. A bare string literal would convert to bool first and pick the
// overload above, storing 1 instead of the text.
void Put(const char* group, const char* key, const UT_String& value)
{
    PR_Preferences::StoreUserPref(UT_String(group), UT_String(key), value);
}
// Hundredths, rounded half away from zero: 0.29 is stored as 29, although
// 0.29 * 100 falls just below 29.
int Hundredths(double value)
{
    const double h = std::round(value * 100.0);
    // Written as a negated comparison so that NaN, which fails every ordering test, also ends here
    // instead of reaching the cast. Both limits are tested before the cast because converting an
    // out-of-range double to int is undefined.
    if (!(h > static_cast<double>(INT_MIN)))
        return INT_MIN;
    if (h >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(h);
}

// Zero means no override, and PhysicalMemory then asks the system.
std::atomic<int64_t> g_physicalMemoryForTests{0};
std::unique_ptr<PR_Preferences> g_preferences;
std::unique_ptr<PR_PrefsRend> g_prefsRend;

// The context string must stay the one under which the translations are filed, or the lookup
// returns the English text.
UT_String Translated(const char* text)
{
    return UT_String(QCoreApplication::translate("PR_Preferences", text));
}

} // namespace

// ---- Construction ----

PR_Preferences::PR_Preferences()
{
    m_defaultCameraWidth = Core::GetConfig(UT_ConfigCore::kInt11_CameraWidth);
    m_defaultCameraHeight = Core::GetConfig(UT_ConfigCore::kInt12_CameraHeight);
    // These three must be set before LoadAnimation runs at the end of the constructor, because it
    // passes the current members as the defaults for missing values.
    m_frameRate = m_defaultFrameRate;
    m_cameraWidth = m_defaultCameraWidth;
    m_cameraHeight = m_defaultCameraHeight;

    m_skin = Core::GetConfig(UT_ConfigCore::kString22_DefaultSkin);
    m_startupBehavior = Core::GetConfig(UT_ConfigCore::kInt8_StartupBehavior);
    m_exportID = Core::GetConfig(UT_ConfigCore::kInt16_ExportID);
    m_rendererType = Core::GetConfig(UT_ConfigCore::kInt10_RendererType);
    m_openGLFSAA = Core::GetConfig(UT_ConfigCore::kBool23_FullScreenAntiAliasing);
    m_enableOSShade = Core::GetConfig(UT_ConfigCore::kBool10_OnionSkinShade);
    m_textureMemory = GetDefaultTextureMemoryBufferSize();
    // A first snapshot of the configured display settings. LoadAllPreferences takes it again once
    // the user's own values are known.
    m_startupRendererType = m_rendererType;
    m_startupFSAA = m_openGLFSAA;

    for (const LevelColorKey& c : kLevelColors)
        m_defaultLevelColors[c.kind] = c.color;
    // A separate copy, so the defaults stay available as fallbacks when the user's colours are
    // loaded.
    m_levelColors = m_defaultLevelColors;

    m_fallbackUserName = Translated("No Name");
    m_fallbackCopyright = Translated("No Copyright");
    PL_FileSpec documents;
    documents.IFileSpec(PL_FileSpec::kDocumentsFolder);
    m_fallbackGlobalTemplatePath = documents;
    m_fallbackExportDir = documents;
    m_fallbackProjectDir = documents;

    // Frame rate and camera size are read from the store already at construction, so they are
    // right even before LoadAllPreferences. m_loaded is not set by this, and storing remains
    // blocked.
    LoadAnimation();
}

// Destruction saves nothing: changes not passed to StoreAllPreferences are lost.
PR_Preferences::~PR_Preferences() = default;

PR_Preferences* PR_Preferences::GetInstance()
{
    if (!g_preferences)
        g_preferences = std::make_unique<PR_Preferences>();
    return g_preferences.get();
}

// ---- Gateway ----

int PR_Preferences::LoadUserPref(const UT_String& group, const UT_String& key, int defaultValue)
{
    // The current user's scope never falls back to the machine store, so a value missing from the
    // user's file gives the default at once.
    return UserSettings::PL_ReadUserSetting(UserSettings::kCurrentUser, Header(), group, key, defaultValue);
}

UT_String PR_Preferences::LoadUserPref(const UT_String& group, const UT_String& key, const UT_String& defaultValue)
{
    return UserSettings::PL_ReadUserSetting(UserSettings::kCurrentUser, Header(), group, key, defaultValue);
}

PL_FileSpec PR_Preferences::LoadUserPathPref(const UT_String& group, const UT_String& key,
                                             const PL_FileSpec& defaultValue)
{
    // The default is returned only when no usable entry exists. A stored id that no longer
    // resolves gives an empty location instead, so callers that need a fallback must test the
    // result.
    return UserSettings::PL_ReadUserPathSetting(UserSettings::kCurrentUser, Header(), group, key, defaultValue);
}

std::string PR_Preferences::LoadUserBinaryPref(const UT_String& group, const UT_String& key)
{
    // The bytes are kept as hexadecimal text. A missing value and a stored empty one both read as
    // an empty string and cannot be told apart.
    return UserSettings::PL_ReadUserBinarySetting(UserSettings::kCurrentUser, Header(), group, key, std::string());
}

void PR_Preferences::StoreUserPref(const UT_String& group, const UT_String& key, const int& value)
{
    // The result is dropped because it is true even when the disk write failed. Storing a value
    // equal to the one on file does not rewrite the file.
    UserSettings::PL_WriteUserSetting(UserSettings::kCurrentUser, Header(), group, key, value);
}

void PR_Preferences::StoreUserPref(const UT_String& group, const UT_String& key, const UT_String& value)
{
    UserSettings::PL_WriteUserSetting(UserSettings::kCurrentUser, Header(), group, key, value);
}

void PR_Preferences::StoreUserPathPref(const UT_String& group, const UT_String& key, const PL_FileSpec& location)
{
    // A location that yields no savable id is not written, and whatever was stored before stays in
    // place.
    UserSettings::PL_WriteUserPathSetting(UserSettings::kCurrentUser, Header(), group, key, location);
}

void PR_Preferences::StoreUserBinaryPref(const UT_String& group, const UT_String& key, const std::string& bytes)
{
    UserSettings::PL_WriteUserBinarySetting(UserSettings::kCurrentUser, Header(), group, key, bytes);
}

void PR_Preferences::DeleteUserPref(const UT_String& group, const UT_String& key)
{
    // An empty key removes the whole group, and an empty group empties the user's entire store, so
    // neither should be passed by accident.
    UserSettings::PL_DeleteUserSetting(UserSettings::kCurrentUser, Header(), group, key);
}

void PR_Preferences::DeleteUserPref(const UT_String& group)
{
    UserSettings::PL_DeleteUserSetting(UserSettings::kCurrentUser, Header(), group, UT_String());
}

// ---- Loading and storing ----

void PR_Preferences::LoadAnimation()
{
    // Runs twice in a normal start, from the constructor and from LoadAllPreferences. A value set
    // in between survives only if the store has none for that key.
    m_frameRate = static_cast<unsigned int>(Int("Animation", "frameRate", static_cast<int>(m_frameRate)));
    m_cameraWidth = Int("Animation", "cameraWidth", m_cameraWidth);
    m_cameraHeight = Int("Animation", "cameraHeight", m_cameraHeight);
}

void PR_Preferences::StoreAnimation()
{
    // The cast picks the integer overload; an unsigned argument would be ambiguous between int and
    // bool.
    Put("Animation", "frameRate", static_cast<int>(m_frameRate));
    Put("Animation", "cameraWidth", m_cameraWidth);
    Put("Animation", "cameraHeight", m_cameraHeight);
}

bool PR_Preferences::LoadAllPreferences()
{
    // A second call reads nothing, so changes made in memory since the first load are not
    // overwritten. The same flag opens StoreAllPreferences.
    if (m_loaded)
        return true;
    m_loaded = true;

    LoadAnimation();

    m_rendererType = Int("Renderer", "Type", Core::GetConfig(UT_ConfigCore::kInt10_RendererType));
    m_openGLFSAA = RendererBool("OpenGLFSAA", Core::GetConfig(UT_ConfigCore::kBool23_FullScreenAntiAliasing));
    m_smoothPegs = RendererBool("smoothPegs", true);
    m_smoothDrawings = false; // never read: off at every start
    m_smoothTools = RendererBool("smoothTools", true);
    m_smoothTextures = RendererBool("smoothTextures", true);
    m_bitmapMaxResSliderValue = Int("Renderer", "bitmapMaximumResolutionSliderValue", 1);
    m_conservativeTextureManagement = RendererBool("conservativeTextureManagement", true);
    m_polygonCacheMemory = Int("Renderer", "polygonCacheMemory", 64);
    m_bitmapRAMPercent = Int("Renderer", "bitmapRAMPercent", 20);
    m_useStencilForPencils = RendererBool("useStencilForPencils", true);

    // Stored in hundredths; a missing value keeps the member's own.
    m_tension = Int("Scene", "Tension", Hundredths(m_tension)) / 100.0;
    m_continuity = Int("Scene", "Continuity", Hundredths(m_continuity)) / 100.0;
    m_bias = Int("Scene", "Bias", Hundredths(m_bias)) / 100.0;
    m_createConstantKeyFrame = Bool("Scene", "CreateConstantKeyFrame", m_createConstantKeyFrame);
    m_shouldSnapLastFrame = Bool("Scene", "ShouldSnapLastFrame", m_shouldSnapLastFrame);
    m_useBoxHiliting = Bool("Scene", "useBoxHiliting", m_useBoxHiliting);
    m_useLinearSpline = Bool("Scene", "useLinearSpline", m_useLinearSpline);
    m_selectionAlwaysVisible = Bool("Scene", "selectionAlwaysVisible", m_selectionAlwaysVisible);
    m_angleUnit = Int("UIUnits", "angleUnit", m_angleUnit);
    m_coordinateUnit = Int("UIUnits", "coordinateUnit", m_coordinateUnit);
    m_showUnits = Bool("UIUnits", "showUnits", m_showUnits);

    // Each colour falls back to the default map, not to the member's current value.
    for (const LevelColorKey& c : kLevelColors)
        m_levelColors[c.kind] = Int("UIColors", c.key, m_defaultLevelColors[c.kind]);
    m_timelineBGColor = Int("UIColors", "timelineBGColor", m_timelineBGColor);
    m_drawingViewBGColor = Int("UIColors", "drawingViewBGColor", m_drawingViewBGColor);
    m_useSceneBGColor = Bool("UIColors", "useSceneBGColor", true);
    m_useSceneBGColorInSV = Bool("UIColors", "useSceneBGColorInSV", false);
    m_timeMeasurementUnit = Int("UIColors", "timeMeasurementUnit", 1);

    m_onionSkinColorBefore = Int("OnionSkinColor", "colorBefore", m_onionSkinColorBefore);
    m_onionSkinColorAfter = Int("OnionSkinColor", "colorAfter", m_onionSkinColorAfter);
    m_enableOSShade = Bool("OnionSkinColor", "enableOSShade", Core::GetConfig(UT_ConfigCore::kBool10_OnionSkinShade));
    m_enableOSTransparency = Bool("OnionSkinColor", "enableOSTransparency", true);
    m_enableSLTShade = Bool("OnionSkinColor", "enableSLTShade", true);
    m_enableALTShade = Bool("OnionSkinColor", "enableALTShade", true);

    // The author falls back to the older top-level names, then to fixed texts.
    m_userName = Text("Template", "name", kEmpty);
    // An empty stored name counts as missing. The name found here, even the translated fallback,
    // is written to the Template group by the next store, and from then on the older top-level
    // entry is no longer consulted.
    if (m_userName.empty())
        m_userName = Text("UserName", "", m_fallbackUserName);
    m_copyright = Text("Template", "copyright", kEmpty);
    if (m_copyright.empty())
        m_copyright = Text("CompanyName", "", m_fallbackCopyright);
    // Ties each key to the member it fills and to the location used when neither place has an
    // entry.
    struct Folder {
        const char* key;
        PL_FileSpec* member;
        const PL_FileSpec* fallback;
    };
    const Folder folders[] = {
        {"globaltemplatepath", &m_globalTemplatePath, &m_fallbackGlobalTemplatePath},
        {"ExportDir", &m_exportDir, &m_fallbackExportDir},
        {"ProjectDir", &m_projectDir, &m_fallbackProjectDir},
    };
    for (const Folder& f : folders) {
        *f.member = LoadUserPathPref(UT_String("Template"), UT_String(f.key), PL_FileSpec());
        // Reached when the Template entry is absent or its id no longer resolves. The key name
        // then serves as a group with a plain value, the older layout. The fallback applies only
        // if that entry is absent too; an older id that does not resolve still leaves the member
        // empty.
        if (!f.member->IsValid())
            *f.member = LoadUserPathPref(UT_String(f.key), kEmpty, *f.fallback);
    }

    m_textureMemory = Int("SoftRender", "TextureMemory", GetDefaultTextureMemoryBufferSize());

    // Whatever it says, this run is no longer the first one.
    (void)CheckForFirstRun();
    // Makes the next store write "false". Until that store, CheckForFirstRun goes on answering
    // from the file and can still return true.
    m_firstRun = false;

    m_lastUsedPresetName = Text("Animation", "LastUsedPresetName", kEmpty);
    m_lastUsedPresetDesc = Text("Animation", "LastUsedPresetDesc", kEmpty);
    m_lastUsedPresetFrameRate = Int("Animation", "LastUsedPresetFrameRate", 0);
    m_lastUsedPresetCamWidth = Int("Animation", "LastUsedPresetCamWidth", 0);
    m_lastUsedPresetCamHeight = Int("Animation", "LastUsedPresetCamHeight", 0);

    m_lang = Text("lang", "", UT_String("en"));
    m_skin = Text("skin", "", Core::GetConfig(UT_ConfigCore::kString22_DefaultSkin));
    m_pageFormat = Int("PageFormat", "", 1);
    m_pageOrientation = Int("PageOrientation", "", 0);

    m_oldTimelineSelection = Bool("General", "OldTimelineSelection", false);
    m_outlineOnSelection = Bool("General", "OutlineOnSelection", false);
    m_outlineOnOnionSkin = Bool("General", "OutlineOnOnionSkin", false);
    m_startupBehavior = Int("General", "StartupBehavior", Core::GetConfig(UT_ConfigCore::kInt8_StartupBehavior));
    m_showWebMessage = Bool("General", "ShowWebMessage", true);
    m_layoutMode = Int("General", "LayoutMode", 0);
    m_macToolBarMode = Int("General", "MacToolBarMode", 0);
    m_startingLayout = Int("General", "StartingLayout", 0);

    m_tabletHandledByQt = Bool("Tablet", "HandledByQt", false);
    m_tabletIgnored = Bool("Tablet", "Ignored", false);
    m_wintabSupport = Bool("Tablet", "WintabSupport", true);

    m_inverseTabletPCPortraitCoordinates = Bool("General", "InverseTabletPCPortraitCoordinates", false);
    m_exportID = Int("General", "exportID", Core::GetConfig(UT_ConfigCore::kInt16_ExportID));

    // Must follow the reading of the renderer type and antialiasing above, so the snapshot holds
    // what this run started with, whatever the user changes later.
    SetStartupDisplaySettings();
    return true;
}

bool PR_Preferences::StoreAllPreferences()
{
    // Before loading, the members hold defaults that must not replace stored values.
    if (!m_loaded)
        return true;

    StoreAnimation();

    Put("Renderer", "Type", m_rendererType);
    Put("Renderer", "OpenGLFSAA", m_openGLFSAA);
    Put("Renderer", "smoothPegs", m_smoothPegs);
    // Written like its neighbours, though LoadAllPreferences does not read it back.
    Put("Renderer", "smoothDrawings", m_smoothDrawings);
    Put("Renderer", "smoothTools", m_smoothTools);
    Put("Renderer", "smoothTextures", m_smoothTextures);
    Put("Renderer", "bitmapMaximumResolutionSliderValue", m_bitmapMaxResSliderValue);
    Put("Renderer", "conservativeTextureManagement", m_conservativeTextureManagement);
    Put("Renderer", "polygonCacheMemory", m_polygonCacheMemory);
    Put("Renderer", "bitmapRAMPercent", m_bitmapRAMPercent);
    Put("Renderer", "useStencilForPencils", m_useStencilForPencils);

    // Two decimals survive: a bias of 0.256 becomes 25.6, is stored as 26 and reads back as 0.26.
    Put("Scene", "Tension", Hundredths(m_tension));
    Put("Scene", "Continuity", Hundredths(m_continuity));
    Put("Scene", "Bias", Hundredths(m_bias));
    Put("Scene", "CreateConstantKeyFrame", m_createConstantKeyFrame);
    Put("Scene", "ShouldSnapLastFrame", m_shouldSnapLastFrame);
    Put("Scene", "useBoxHiliting", m_useBoxHiliting);
    Put("Scene", "useLinearSpline", m_useLinearSpline);
    Put("Scene", "selectionAlwaysVisible", m_selectionAlwaysVisible);
    Put("UIUnits", "angleUnit", m_angleUnit);
    Put("UIUnits", "coordinateUnit", m_coordinateUnit);
    Put("UIUnits", "showUnits", m_showUnits);

    for (const LevelColorKey& c : kLevelColors)
        Put("UIColors", c.key, m_levelColors[c.kind]); // a missing kind is added as 0
    Put("UIColors", "timelineBGColor", m_timelineBGColor);
    Put("UIColors", "drawingViewBGColor", m_drawingViewBGColor);
    Put("UIColors", "useSceneBGColor", m_useSceneBGColor);
    Put("UIColors", "useSceneBGColorInSV", m_useSceneBGColorInSV);
    Put("UIColors", "timeMeasurementUnit", m_timeMeasurementUnit);

    Put("OnionSkinColor", "colorBefore", m_onionSkinColorBefore);
    Put("OnionSkinColor", "colorAfter", m_onionSkinColorAfter);
    Put("OnionSkinColor", "enableOSShade", m_enableOSShade);
    Put("OnionSkinColor", "enableOSTransparency", m_enableOSTransparency);
    Put("OnionSkinColor", "enableSLTShade", m_enableSLTShade);
    Put("OnionSkinColor", "enableALTShade", m_enableALTShade);

    Put("Template", "name", m_userName);
    Put("Template", "copyright", m_copyright);
    StoreUserPathPref(UT_String("Template"), UT_String("globaltemplatepath"), m_globalTemplatePath);
    StoreUserPathPref(UT_String("Template"), UT_String("ExportDir"), m_exportDir);
    StoreUserPathPref(UT_String("Template"), UT_String("ProjectDir"), m_projectDir);

    Put("SoftRender", "TextureMemory", m_textureMemory);

    StoreFirstRunSettings();

    Put("Animation", "LastUsedPresetName", m_lastUsedPresetName);
    Put("Animation", "LastUsedPresetDesc", m_lastUsedPresetDesc);
    Put("Animation", "LastUsedPresetFrameRate", m_lastUsedPresetFrameRate);
    Put("Animation", "LastUsedPresetCamWidth", m_lastUsedPresetCamWidth);
    Put("Animation", "LastUsedPresetCamHeight", m_lastUsedPresetCamHeight);

    // An empty key replaces the entire group with one plain value, so these names must not also be
    // used as groups with keys.
    Put("lang", "", m_lang);
    Put("skin", "", m_skin);
    Put("PageFormat", "", m_pageFormat);
    Put("PageOrientation", "", m_pageOrientation);

    Put("General", "OldTimelineSelection", m_oldTimelineSelection);
    Put("General", "OutlineOnSelection", m_outlineOnSelection);
    Put("General", "OutlineOnOnionSkin", m_outlineOnOnionSkin);
    Put("General", "StartupBehavior", m_startupBehavior);
    Put("General", "ShowWebMessage", m_showWebMessage);
    Put("General", "LayoutMode", m_layoutMode);
    Put("General", "MacToolBarMode", m_macToolBarMode);
    Put("General", "StartingLayout", m_startingLayout);
    Put("General", "InverseTabletPCPortraitCoordinates", m_inverseTabletPCPortraitCoordinates);
    Put("General", "exportID", m_exportID);

    Put("Tablet", "HandledByQt", m_tabletHandledByQt);
    Put("Tablet", "Ignored", m_tabletIgnored);
    Put("Tablet", "WintabSupport", m_wintabSupport);
    return true;
}

// ---- Accessors ----

void PR_Preferences::SetStartupDisplaySettings()
{
    m_startupRendererType = m_rendererType;
    m_startupFSAA = m_openGLFSAA;
}

// The share is taken of at most 1024000000 bytes: with more memory than that, 20 percent gives
// 204800000. The 64-bit product cannot overflow for any int percent. The percentage is not
// clamped, and an unknown memory size of 0 gives 0.
int64_t PR_Preferences::GetMaximumBitmapMemory(int percent)
{
    const int64_t memory = std::min<int64_t>(PhysicalMemory(), 1024000000);
    return memory * percent / 100;
}

std::pair<int32_t, int32_t> PR_Preferences::GetMaxBmpResFromSliderValue(int value)
{
    static const int32_t sizes[] = {200, 400, 500, 600, 800, 1000, 1200, 1500, 2000};
    // The upper limit is the last index of the nine sizes and must change with them. Value 1 gives
    // 400 by 400, 8 gives 2000 by 2000, and 9 gives the pair of -1.
    if (value < 0 || value > 8)
        return {-1, -1};
    return {sizes[value], sizes[value]};
}

int PR_Preferences::GetDefaultTextureMemoryBufferSize()
{
    // The store keeps 32-bit integers: larger memories are counted as the
    // largest size it can hold.
    const double bytes = 0.4 * static_cast<double>(PhysicalMemory());
    // With 4294967296 bytes the share is 1717986918; with twice that it is about 3.4 billion and
    // is held at INT_MAX. Casting without the test would be undefined.
    return bytes >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(bytes);
}

int PR_Preferences::GetLevelTypeColor(const int& levelKind) const
{
    // Uses find because the method is const and an unknown kind must not be added to the map. Such
    // a kind, 6 for example, gets 255, which in the packing of Rgb is full red.
    const auto it = m_levelColors.find(levelKind);
    return it == m_levelColors.end() ? 255 : it->second;
}

UT_String PR_Preferences::CurrentStyleSheetFile() const
{
    const UT_String folder = RM_CoreResource::RM_StyleSheetPath() + "/" + m_skin + "/";
    const UT_String platform = folder + m_skin + "_mac.qss";
    struct stat st;
    const std::string path = platform.utf8();
    // The platform sheet is used only if it is a regular file this process can read; a directory
    // of that name does not count. The plain sheet is returned without a check, so the caller must
    // cope with its absence. A skin named dark gives dark/dark_mac.qss, then dark/dark.qss.
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0)
        return platform;
    return folder + m_skin + ".qss";
}

// Answers from the store, not from m_firstRun. A missing entry, or one that is not a string,
// counts as a first run; any stored text other than "true" does not.
bool PR_Preferences::CheckForFirstRun()
{
    return Text("FirstRun", "", UT_String("true")) == "true";
}

void PR_Preferences::StoreFirstRunSettings()
{
    // The explicit UT_String keeps the text overload; the bare literal would be stored as a
    // boolean.
    Put("FirstRun", "", UT_String(m_firstRun ? "true" : "false"));
}

// Returns 0 when the system does not report the sizes, so callers must accept 0. The page count is
// widened before multiplying, to keep the product in 64 bits.
int64_t PR_Preferences::PhysicalMemory()
{
    if (const int64_t pretend = g_physicalMemoryForTests.load())
        return pretend;
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<int64_t>(pages) * pageSize;
}

// Passing 0 restores the real size. A PR_Preferences object that already exists keeps the texture
// memory it computed earlier, so set this before creating or loading it.
void PR_Preferences::SetPhysicalMemoryForTests(int64_t bytes)
{
    g_physicalMemoryForTests.store(bytes);
}

// ---- Onion skin ----

PR_PrefsRend::PR_PrefsRend()
    : m_onionSkinEnabled(1)
    , m_onionSkinPrev(Core::GetConfig(UT_ConfigCore::kInt6_OnionSkinPrev))
    , m_onionSkinNext(Core::GetConfig(UT_ConfigCore::kInt7_OnionSkinNext))
    , m_renderFlag(Core::GetConfig(UT_ConfigCore::kBool11_RenderFlag))
{
}

PR_PrefsRend::~PR_PrefsRend() = default;

PR_PrefsRend* PR_PrefsRend::GetInstance()
{
    if (!g_prefsRend)
        g_prefsRend = std::make_unique<PR_PrefsRend>();
    return g_prefsRend.get();
}

bool PR_PrefsRend::LoadAllPreferences()
{
    // There is no early return as in PR_Preferences: calling this again replaces unsaved changes
    // with the stored values. Until the first call the constructor's 1 stands; afterwards a
    // missing entry follows the configured default.
    m_onionSkinEnabled = Int("General", "onionSkinEnabled",
                             Core::GetConfig(UT_ConfigCore::kBool15_OnionSkinEnabledDefault) ? 1 : 0);
    m_onionSkinPrev = Int("General", "onionSkinPrev", Core::GetConfig(UT_ConfigCore::kInt6_OnionSkinPrev));
    m_onionSkinNext = Int("General", "onionSkinNext", Core::GetConfig(UT_ConfigCore::kInt7_OnionSkinNext));
    m_loaded = true;
    return true;
}

bool PR_PrefsRend::StoreAllPreferences()
{
    // Before a load the members hold constructor values, which would overwrite the user's stored
    // counts.
    if (!m_loaded)
        return true;
    Put("General", "onionSkinEnabled", m_onionSkinEnabled);
    Put("General", "onionSkinPrev", m_onionSkinPrev);
    Put("General", "onionSkinNext", m_onionSkinNext);
    return true;
}

int PR_PrefsRend::OnionSkinPrev() const
{
    // With fixed counts the configured number wins over the user's. The member is left alone and
    // still stored, so the user's count returns when the switch is off.
    if (Core::GetConfig(UT_ConfigCore::kBool14_OnionSkinFixedCounts))
        return Core::GetConfig(UT_ConfigCore::kInt6_OnionSkinPrev);
    return m_onionSkinPrev;
}

int PR_PrefsRend::OnionSkinNext() const
{
    // Must test the same switch as OnionSkinPrev, or one side would follow the configuration and
    // the other the user.
    if (Core::GetConfig(UT_ConfigCore::kBool14_OnionSkinFixedCounts))
        return Core::GetConfig(UT_ConfigCore::kInt7_OnionSkinNext);
    return m_onionSkinNext;
}
