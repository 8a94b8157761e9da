#pragma once
// The user preferences held in memory: defaults for new projects, interface
// and onion-skin colours, scene-planning defaults, units, renderer options,
// the template author and folders, start-up and layout choices and tablet
// handling. LoadAllPreferences reads them from the preference store at
// start-up and StoreAllPreferences writes them back when the application
// ends. The class is also the gateway through which every other part reads
// and writes its own preferences by group and key (current user, written
// through at once).
//
// Colours are integers red + 256 * green + 65536 * blue. Booleans are stored
// as 0 and 1; in the "Renderer" group only 1 reads as on, elsewhere any
// non-zero value does.

#include "core/platform/PL_FileSpecs.h"
#include "core/strings/UT_String.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

class PR_Preferences {
public:
    PR_Preferences(); // reads the "Animation" group's frame rate and camera size
    virtual ~PR_Preferences();

    static PR_Preferences* GetInstance();

    // The largest scanner resolution, in dots per inch, the capture panel offers.
    static constexpr int MAXIMUM_DEVICE_DPI = 400;

    bool LoadAllPreferences();
    bool StoreAllPreferences();

    // ---- Gateway (current user, settings header of the core configuration) ----
    static int LoadUserPref(const UT_String& group, const UT_String& key, int defaultValue);
    static UT_String LoadUserPref(const UT_String& group, const UT_String& key, const UT_String& defaultValue);
    static PL_FileSpec LoadUserPathPref(const UT_String& group, const UT_String& key, const PL_FileSpec& defaultValue);
    static std::string LoadUserBinaryPref(const UT_String& group, const UT_String& key);
    static void StoreUserPref(const UT_String& group, const UT_String& key, const int& value);
    static void StoreUserPref(const UT_String& group, const UT_String& key, const UT_String& value);
    static void StoreUserPathPref(const UT_String& group, const UT_String& key, const PL_FileSpec& location);
    static void StoreUserBinaryPref(const UT_String& group, const UT_String& key, const std::string& bytes);
    static void DeleteUserPref(const UT_String& group, const UT_String& key);
    static void DeleteUserPref(const UT_String& group);

    // ---- Accessors ----
    unsigned int GetAnimFrameRate() const { return m_frameRate == 0 ? 1 : m_frameRate; }
    void SetAnimFrameRate(unsigned int rate) { m_frameRate = rate == 0 ? 1 : rate; }
    int GetAnimCameraWidth() const { return m_cameraWidth; }
    int GetAnimCameraHeight() const { return m_cameraHeight; }
    int RendererType() const { return m_rendererType; }
    void SetRendererType(int type) { m_rendererType = type; }
    void SetStartupDisplaySettings();
    int StartupRendererType() const { return m_startupRendererType; }
    bool StartupFullScreenAntiAliasing() const { return m_startupFSAA; }
    // What the OpenGL start-up really granted.
    void SetStartupFullScreenAntiAliasing(bool on) { m_startupFSAA = on; }
    int PreferredStartup() const { return m_startupBehavior; }
    void SetPreferredStartup(int value) { m_startupBehavior = value; }
    // Whether web messages are fetched and shown (the start page keeps the choice).
    bool ShowWebMessage() const { return m_showWebMessage; }
    void SetShowWebMessage(bool show) { m_showWebMessage = show; }
    int LayoutMode() const { return m_layoutMode; }
    void SetLayoutMode(int mode) { m_layoutMode = mode; }
    int GetSartingLayoutID() const { return m_startingLayout; }
    void SetSartingLayoutID(int id) { m_startingLayout = id; }
    bool EditSystemLayoutMode() const { return m_editSystemLayout; }
    void SetEditLayoutMode(bool on) { m_editSystemLayout = on; }
    bool InverseTabletPCPortraitCoordinates() const { return m_inverseTabletPCPortraitCoordinates; }
    void SetInverseTabletPCPortraitCoordinates(bool on) { m_inverseTabletPCPortraitCoordinates = on; }
    int GetMaximumBitmapMemoryPercent() const { return m_bitmapRAMPercent; }
    void SetMaximumBitmapMemoryPercent(int percent) { m_bitmapRAMPercent = percent; }
    int64_t GetMaximumBitmapMemory() const { return GetMaximumBitmapMemory(m_bitmapRAMPercent); }
    // Bytes: percent of the physical memory, counted as at most 1,024,000,000.
    static int64_t GetMaximumBitmapMemory(int percent);
    static int64_t GetMaximumSingleBitmapSize() { return 81000001; }
    std::pair<int32_t, int32_t> GetMaximumBitmapResolution() const
    {
        return GetMaxBmpResFromSliderValue(m_bitmapMaxResSliderValue);
    }
    // Pixels per side for a slider position 0 to 8; (-1, -1) (full
    // resolution) for any other value.
    static std::pair<int32_t, int32_t> GetMaxBmpResFromSliderValue(int value);
    int GetTextureMemoryBufferSize() const { return m_textureMemory; }
    // 0.4 times the physical memory, kept within a stored integer.
    static int GetDefaultTextureMemoryBufferSize();
    // The current colour of a level kind; pure red when the kind has none.
    int GetLevelTypeColor(const int& levelKind) const;
    UT_String GetPreferredLanguage() const { return m_lang.empty() ? UT_String("en") : m_lang; }
    UT_String CurrentStyleSheetFile() const;
    static bool CheckForFirstRun();
    void StoreFirstRunSettings();

    // The physical memory in bytes; tests may pretend another size (0 restores).
    static int64_t PhysicalMemory();
    static void SetPhysicalMemoryForTests(int64_t bytes);

    // ---- Preferences read and written directly by their users ----
    // General and top level
    UT_String m_lang{"en"};
    UT_String m_skin;
    int m_pageFormat = 1;
    int m_pageOrientation = 0;
    bool m_oldTimelineSelection = false;
    bool m_outlineOnSelection = false;
    bool m_outlineOnOnionSkin = false;
    int m_startupBehavior = 0;
    bool m_showWebMessage = true;
    int m_layoutMode = 0;
    int m_macToolBarMode = 0;
    int m_startingLayout = 0;
    bool m_inverseTabletPCPortraitCoordinates = false;
    int m_exportID = 0;
    bool m_tabletHandledByQt = false;
    bool m_tabletIgnored = false;
    bool m_wintabSupport = true;

    // Animation
    unsigned int m_frameRate = 12;
    int m_cameraWidth = 640;
    int m_cameraHeight = 480;
    UT_String m_lastUsedPresetName;
    UT_String m_lastUsedPresetDesc;
    int m_lastUsedPresetFrameRate = 0;
    int m_lastUsedPresetCamWidth = 0;
    int m_lastUsedPresetCamHeight = 0;

    // Renderer and software rendering
    int m_rendererType = 14;
    bool m_openGLFSAA = true;
    bool m_smoothPegs = true;
    bool m_smoothDrawings = false;
    bool m_smoothTools = true;
    bool m_smoothTextures = true;
    int m_bitmapMaxResSliderValue = 9;
    bool m_conservativeTextureManagement = true;
    int m_polygonCacheMemory = 64;
    int m_bitmapRAMPercent = 20;
    bool m_useStencilForPencils = true;
    int m_textureMemory = 0;

    // Scene planning and units
    double m_tension = 1.0;
    double m_continuity = 0.0;
    double m_bias = 0.0;
    bool m_createConstantKeyFrame = false;
    bool m_shouldSnapLastFrame = false;
    bool m_useBoxHiliting = true;
    bool m_useLinearSpline = true;
    bool m_selectionAlwaysVisible = true;
    int m_angleUnit = 0;
    int m_coordinateUnit = 3;
    bool m_showUnits = true;

    // Colours; the maps are keyed by level kind (the element kind number)
    std::map<int, int> m_defaultLevelColors;
    std::map<int, int> m_levelColors;
    int m_timelineBGColor = 0xFFFFFF;
    int m_drawingViewBGColor = 0xFFFFFF;
    bool m_useSceneBGColor = true;
    bool m_useSceneBGColorInSV = false;
    int m_timeMeasurementUnit = 1;
    int m_onionSkinColorBefore = 0x0000FF;
    int m_onionSkinColorAfter = 0x00FF00;
    bool m_enableOSShade = true;
    bool m_enableOSTransparency = true;
    bool m_enableSLTShade = true;
    bool m_enableALTShade = true;

    // Template author and folders, with the values used when the store has none
    UT_String m_userName;
    UT_String m_copyright;
    PL_FileSpec m_globalTemplatePath;
    PL_FileSpec m_exportDir;
    PL_FileSpec m_projectDir;
    UT_String m_fallbackUserName;
    UT_String m_fallbackCopyright;
    PL_FileSpec m_fallbackGlobalTemplatePath;
    PL_FileSpec m_fallbackExportDir;
    PL_FileSpec m_fallbackProjectDir;

    bool m_firstRun = true;

private:
    void LoadAnimation();
    void StoreAnimation();

    bool m_loaded = false;
    bool m_editSystemLayout = false;
    unsigned int m_defaultFrameRate = 12;
    int m_defaultCameraWidth = 640;
    int m_defaultCameraHeight = 480;
    int m_startupRendererType = 14;
    bool m_startupFSAA = true;
};

// The onion-skin preferences.
class PR_PrefsRend {
public:
    PR_PrefsRend();
    virtual ~PR_PrefsRend();

    static PR_PrefsRend* GetInstance();

    bool LoadAllPreferences();
    bool StoreAllPreferences(); // writes only after LoadAllPreferences

    // The configuration's fixed counts when it forces them, else the stored ones.
    int OnionSkinPrev() const;
    int OnionSkinNext() const;

    int m_onionSkinEnabled = 1;
    int m_onionSkinPrev = 1;
    int m_onionSkinNext = 1;
    bool m_renderFlag = true; // from the core configuration, never stored

private:
    bool m_loaded = false;
};
