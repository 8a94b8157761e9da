#pragma once
// PR_UserColorSettings: how the user dressed the exposure sheet and the
// timeline, kept inside the project: per element a column colour and
// width, per element a background colour, and four display switches of the
// exposure-sheet grid. Entries are keyed by (scene id, element id); every
// operation on an element uses the project's current scene.
//
// Stored record (type 400):
//   column settings and background colours, each a uint32 count and per
//   entry int32 scene id, int32 element id, red, green, blue bytes and a
//   uint32 width (above 31); then the four switches (32 and above).
// Storing drops the entries of scenes and elements that no longer exist.

#include "core/base/AS_DopeSheetId.h"
#include "core/store/CPersistentObjBase.h"
#include "document/elements/AS_LevelIds.h"

#include <cstdint>
#include <map>
#include <utility>

class AS_DopeSheetLevelObj;
class CAnimationSetObj;

class PR_UserColorSettings : public CPersistentObjBase {
public:
    struct ColumnSettings {
        int32_t m_width = 100;
        uint8_t m_red = 0;
        uint8_t m_green = 0;
        uint8_t m_blue = 0;
        bool operator==(const ColumnSettings&) const = default;
    };
    using Key = std::pair<AS_DopeSheetId, DopeSheetLevelId>;
    using SettingsMap = std::map<Key, ColumnSettings>;

    PR_UserColorSettings() = default;

    void Load(CPersistentStore& store) override;
    // Drops the entries of missing scenes and elements first (so it changes
    // this object) and clears the modified flag.
    void Store(CPersistentStore& store) const override;

    ColumnSettings GetSettingForLevelObj(const AS_DopeSheetLevelObj& level) const;
    void SetSettingForLevelObj(AS_DopeSheetLevelObj& level, const ColumnSettings& settings);
    void ResetSettingForLevelObj(AS_DopeSheetLevelObj& level);
    int GetColumnWidth(AS_DopeSheetLevelObj& level) const;
    void SetColumnWidth(AS_DopeSheetLevelObj& level, int width);
    void ResetColumnWidth();
    ColumnSettings GetBackgroundColorForLevelObj(AS_DopeSheetLevelObj& level) const;
    bool HasBackgroundColorForLevelObj(AS_DopeSheetLevelObj& level) const;
    void SetBackgroundColorForLevelObj(AS_DopeSheetLevelObj& level, const ColumnSettings& settings);
    void ResetBackgroundColorForLevelObj(AS_DopeSheetLevelObj& level);
    static ColumnSettings GetTimelineDefaultBackgroundColor();
    static ColumnSettings GetColorFromColorRef(unsigned long long colorRef);

    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }
    void SetAnimationSet(CAnimationSetObj* project) { m_project = project; }
    void CleanData();

    bool GetShowLevelName() const { return m_showLevelName; }
    void SetShowLevelName(bool on) { m_showLevelName = on; m_modified = true; }
    bool GetShowTimingAsBar() const { return m_showTimingAsBar; }
    void SetShowTimingAsBar(bool on) { m_showTimingAsBar = on; m_modified = true; }
    bool GetShowNotes() const { return m_showNotes; }
    void SetShowNotes(bool on) { m_showNotes = on; m_modified = true; }
    bool GetShowThumbnail() const { return m_showThumbnail; }
    void SetShowThumbnail(bool on) { m_showThumbnail = on; m_modified = true; }
    const SettingsMap& GetColumnSettings() const { return m_columns; }
    const SettingsMap& GetBackgroundColors() const { return m_backgrounds; }

private:
    Key keyOf(const AS_DopeSheetLevelObj& level) const;

    bool m_showLevelName = true;
    bool m_showTimingAsBar = true;
    bool m_showNotes = true;
    bool m_showThumbnail = false;
    SettingsMap m_columns;
    SettingsMap m_backgrounds;
    bool m_modified = false;
    CAnimationSetObj* m_project = nullptr;
};
