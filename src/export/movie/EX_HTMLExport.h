#pragma once
// The small page written beside an exported movie so that a web browser can
// show it: walk.swf gets walk.html in the same folder embedding the SWF
// player, walk.mov one embedding the movie player. The extension is compared
// exactly ("swf", "mov"); any other movie gets no page. The page is always
// 640 x 480.
//
// The SWF page plays the movie with the open SWF player the program ships
// (its "swfPlayer/ruffle" resources), copied into a "ruffle" folder beside
// the page, which loads it from there; without those resources nothing is
// copied and a browser shows the page's own text where the movie would be.
// The player runs once the folder is on a web server (browsers keep it from
// running from a file: address and say so).
//
// Pages are UTF-8 and say so. The title, the element id and name come from
// the file name and are escaped as markup text; the movie reference is
// percent-encoded, so no file name can break the page or add markup to it.

#include "core/strings/UT_String.h"
#include "document/drawings/AS_SceneExportIterator.h"

#include <string>
#include <vector>

class PL_FileSpec;

class EX_HTMLExport {
public:
    EX_HTMLExport() = default;

    // Kept for the callers' sake; neither changes the page.
    void SetExportFormat(unsigned long format) { m_format = format; }
    void SetSceneIterator(AS_SceneExportIterator& iterator) { m_iterator = iterator; }

    // True when the extension is "swf" or "mov" (whether or not the page
    // could be written: a page that cannot be written is reported on the
    // console only and never fails the export).
    bool DoExport(PL_FileSpec& movie);

    bool GenerateHTMLForSWF(PL_FileSpec& movie, PL_FileSpec& page);
    bool GenerateHTMLForMOV(PL_FileSpec& movie, PL_FileSpec& page);
    // Replaces the page with the lines, as they are; false when it cannot be
    // opened.
    static bool WriteHTMLFile(PL_FileSpec& page, const std::vector<std::string>& lines);
    // Copies the SWF player's files into the folder's "ruffle" folder
    // (folder ends with "/"); false when there is no player to copy or it
    // could not be copied whole (told on the console).
    static bool CopyPlayerBeside(const UT_String& folder);

    // The page's lines (each ending in a line feed) for a movie file name.
    static std::vector<std::string> SWFPageLines(const UT_String& movieFileName);
    static std::vector<std::string> MOVPageLines(const UT_String& movieFileName);

    // Markup text or attribute value: & < > " ' as character references (UTF-8).
    static std::string Escape(const UT_String& text);
    // A relative reference to a file of that name: every byte of its UTF-8
    // form but letters, digits and "-._~" percent-encoded.
    static std::string Reference(const UT_String& fileName);

    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

private:
    unsigned long m_format = 0;
    AS_SceneExportIterator m_iterator;
};
