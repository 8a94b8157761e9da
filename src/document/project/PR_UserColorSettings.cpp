/*
 * Keeps two maps of per-element dressing, one for column colour and width and one for background
 * colour, and answers for elements without an entry from preferences or configuration. Each lookup
 * or change of one element goes through keyOf, so it acts on the scene that is current at that
 * moment. Setters and resets of a single element also raise the modified flag, which Store lowers
 * again. Storing prunes both maps against the project first and then writes columns, backgrounds
 * and switches, the order in which Load reads them back.
 */
#include "document/project/PR_UserColorSettings.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_ConfigCore.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"

VZ_PERSISTENT_TYPE(PR_UserColorSettings, 400, "TL_UISettings");

namespace {

// The fewest bytes of one stored entry (the width is absent before 32).
constexpr unsigned int kEntryBytes = 11;

void StoreMap(CPersistentStore& store, const PR_UserColorSettings::SettingsMap& map)
{
    store << static_cast<uint32_t>(map.size());
    for (const auto& [key, value] : map) {
        // The field order here must match LoadMap: two ids, three colour bytes, then the width,
        // which makes 4 + 4 + 3 + 4 = 15 bytes an entry, or 11 in records without a width.
        store << static_cast<int>(key.first) << key.second;
        store << value.m_red << value.m_green << value.m_blue;
        store << static_cast<uint32_t>(value.m_width);
    }
}

void LoadMap(CPersistentStore& store, PR_UserColorSettings::SettingsMap& map)
{
    const uint32_t count = store.ReadCount(kEntryBytes);
    for (uint32_t i = 0; i < count; ++i) {
        int scene = 0;
        DopeSheetLevelId level;
        PR_UserColorSettings::ColumnSettings value;
        store >> scene >> level >> value.m_red >> value.m_green >> value.m_blue;
        if (store.GetFileVersion() > 31) {
            uint32_t width = 0;
            store >> width;
            // The width travels as unsigned and is cast back, so even a negative one returns
            // unchanged: -1 is written as 4294967295 and read as -1.
            value.m_width = static_cast<int32_t>(width);
        } else {
            value.m_width = UT_CoreConfig::GetConfig(UT_ConfigCore::kInt14_DopeSheetColumnResetWidth);
        }
        // If a record repeats a key, the later entry replaces the earlier one.
        map[{scene, level}] = value;
    }
}

} // namespace

// Without a project or a current scene the key takes scene id -1, so lookups still work and such
// entries stay apart from those of real scenes.
PR_UserColorSettings::Key PR_UserColorSettings::keyOf(const AS_DopeSheetLevelObj& level) const
{
    const CDopeSheetObj* scene = m_project ? m_project->GetCurrentDopeSheet() : nullptr;
    return {scene ? scene->GetDopeSheetId() : AS_DopeSheetId(-1), level.GetLevelId()};
}

// Red sits in the lowest byte and blue in the third; higher bits are ignored. For example,
// 0x0080FF gives red 255, green 128, blue 0.
PR_UserColorSettings::ColumnSettings PR_UserColorSettings::GetColorFromColorRef(unsigned long long colorRef)
{
    ColumnSettings s;
    s.m_red = static_cast<uint8_t>(colorRef & 0xff);
    s.m_green = static_cast<uint8_t>((colorRef >> 8) & 0xff);
    s.m_blue = static_cast<uint8_t>((colorRef >> 16) & 0xff);
    s.m_width = 100;
    return s;
}

PR_UserColorSettings::ColumnSettings PR_UserColorSettings::GetTimelineDefaultBackgroundColor()
{
    const PR_Preferences* prefs = PR_Preferences::GetInstance();
    return GetColorFromColorRef(static_cast<uint32_t>(prefs ? prefs->m_timelineBGColor : 0xFFFFFF));
}

PR_UserColorSettings::ColumnSettings PR_UserColorSettings::GetSettingForLevelObj(const AS_DopeSheetLevelObj& level) const
{
    auto it = m_columns.find(keyOf(level));
    if (it != m_columns.end())
        return it->second;
    const PR_Preferences* prefs = PR_Preferences::GetInstance();
    const int kind = level.GetLevelType().Get();
    // Without preferences the value 255 fills just the lowest byte, which is pure red. The width
    // that comes with a fallback colour is 100, not the configured column width.
    return GetColorFromColorRef(static_cast<uint32_t>(prefs ? prefs->GetLevelTypeColor(kind) : 255));
}

void PR_UserColorSettings::SetSettingForLevelObj(AS_DopeSheetLevelObj& level, const ColumnSettings& settings)
{
    m_columns[keyOf(level)] = settings;
    m_modified = true;
}

void PR_UserColorSettings::ResetSettingForLevelObj(AS_DopeSheetLevelObj& level)
{
    m_columns.erase(keyOf(level));
    m_modified = true;
}

int PR_UserColorSettings::GetColumnWidth(AS_DopeSheetLevelObj& level) const
{
    auto it = m_columns.find(keyOf(level));
    if (it != m_columns.end())
        return it->second.m_width;
    return UT_CoreConfig::GetConfig(UT_ConfigCore::kInt13_DopeSheetColumnWidth);
}

void PR_UserColorSettings::SetColumnWidth(AS_DopeSheetLevelObj& level, int width)
{
    m_modified = true;
    const Key key = keyOf(level);
    auto it = m_columns.find(key);
    if (it != m_columns.end()) {
        it->second.m_width = width;
        return;
    }
    // A new entry needs a colour too, so it takes the one the column shows now. From then on the
    // stored colour wins, and a later change of the element type's preference colour no longer
    // reaches this column.
    ColumnSettings s = GetSettingForLevelObj(level);
    s.m_width = width;
    m_columns[key] = s;
}

// Touches existing entries and leaves their colours alone; columns without an entry go on using
// the default width that GetColumnWidth reads from the configuration.
void PR_UserColorSettings::ResetColumnWidth()
{
    const int width = UT_CoreConfig::GetConfig(UT_ConfigCore::kInt14_DopeSheetColumnResetWidth);
    for (auto& [key, value] : m_columns)
        value.m_width = width;
}

PR_UserColorSettings::ColumnSettings PR_UserColorSettings::GetBackgroundColorForLevelObj(AS_DopeSheetLevelObj& level) const
{
    auto it = m_backgrounds.find(keyOf(level));
    return it != m_backgrounds.end() ? it->second : GetTimelineDefaultBackgroundColor();
}

bool PR_UserColorSettings::HasBackgroundColorForLevelObj(AS_DopeSheetLevelObj& level) const
{
    return m_backgrounds.count(keyOf(level)) != 0;
}

void PR_UserColorSettings::SetBackgroundColorForLevelObj(AS_DopeSheetLevelObj& level, const ColumnSettings& settings)
{
    m_backgrounds[keyOf(level)] = settings;
    m_modified = true;
}

void PR_UserColorSettings::ResetBackgroundColorForLevelObj(AS_DopeSheetLevelObj& level)
{
    m_backgrounds.erase(keyOf(level));
    m_modified = true;
}

void PR_UserColorSettings::CleanData()
{
    // Without a project nothing can be looked up, so every entry is kept.
    if (!m_project)
        return;
    auto clean = [this](SettingsMap& map) {
        for (auto it = map.begin(); it != map.end();) {
            // The entry's own scene id is used here, not the current scene, so entries of the
            // project's other scenes survive. The scene is tested before its elements because it
            // may be gone.
            const CDopeSheetObj* scene = m_project->GetDopeSheet(it->first.first);
            if (!scene || !scene->IsLevelIdExist(it->first.second))
                it = map.erase(it);
            else
                ++it;
        }
    };
    clean(m_columns);
    clean(m_backgrounds);
}

void PR_UserColorSettings::Store(CPersistentStore& store) const
{
    auto* self = const_cast<PR_UserColorSettings*>(this);
    // Pruning has to come before StoreMap, which writes the map's size ahead of its entries.
    self->CleanData();
    self->m_modified = false;
    StoreMap(store, m_columns);
    StoreMap(store, m_backgrounds);
    store << m_showLevelName << m_showTimingAsBar << m_showNotes << m_showThumbnail;
}

void PR_UserColorSettings::Load(CPersistentStore& store)
{
    LoadMap(store, m_columns);
    LoadMap(store, m_backgrounds);
    if (store.GetFileVersion() >= 32) {
        store >> m_showLevelName >> m_showTimingAsBar >> m_showNotes >> m_showThumbnail;
    } else {
        // Older records hold no switches, so they get the same values as a newly made object.
        m_showLevelName = m_showTimingAsBar = m_showNotes = true;
        m_showThumbnail = false;
    }
}
