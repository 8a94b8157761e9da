#pragma once
// A style-sheet skin: a ".qss" file in a sub-folder of the resources'
// "Styles" folder, named by a metadata block inside its text
//     <VZS_METADATA><META name="Name" content="Dark"/>...</VZS_METADATA>
// (usually within a comment). "$$$IMAGES$$$" stands for the sheet's
// "images" folder, "<image>name</image>" for the current skin's directory
// of that resource.

#include "core/strings/UT_String.h"

#include <map>

class PL_FileSpec;
class QApplication;
class QPalette;

class UI_StyleSheet {
public:
    UI_StyleSheet() = default;
    // A file that cannot be read gives empty content and an invalid sheet.
    explicit UI_StyleSheet(const PL_FileSpec& file);

    bool IsValid() const { return m_valid; }
    UT_String name(bool = false) const { return m_name; }
    UT_String meta(const UT_String& key) const;
    // With the file name, or the folder alone (ending with "/").
    UT_String path(bool withFile) const;
    // Stored, or with its image references expanded.
    UT_String content(bool expanded) const;
    // Reads the metadata again; a new non-empty "Name" renames the sheet and makes it valid.
    void setContent(const UT_String& content);
    // Only a valid sheet is written; false when the file cannot be written.
    bool save(const UT_String& path) const;
    // The skin's palette: base with the colours its "Palette.<role>"
    // metadata names (and "Palette.DisabledText" for disabled text).
    QPalette palette(const QPalette& base) const;
    // Applies the palette and the style sheet together.
    void applyOn(QApplication* app) const;

    const std::map<UT_String, UT_String>& metadata() const { return m_meta; }

private:
    void readMetadata();
    UT_String imagesPath() const;

    std::map<UT_String, UT_String> m_meta;
    UT_String m_name;
    UT_String m_content;
    UT_String m_fileName;
    UT_String m_folder;
    bool m_valid = false;
};
