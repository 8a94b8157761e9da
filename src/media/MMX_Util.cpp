/*
 * Keeps the tables of importable sound and movie extensions and derives from them the support
 * checks, file dialog filters and MIME lookups. The checks lower the extension's case first, since
 * the tables hold lower case only. Messages for files that cannot be imported are built here too,
 * with a flag shared across calls that limits the missing-file notice to one.
 */
#include "media/MMX_Util.h"

#include "core/settings/UT_MessageHandler.h"
#include "media/framework/QT_Init.h"

#include <QMimeDatabase>
#include <QString>

namespace {

// True at start: the first "cannot be found" of a run is shown.
bool s_showMissingFile = true;

// Changes A to Z only, whatever the locale; bytes of other UTF-8 characters pass through
// untouched.
std::string lowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool contains(const MMX_Util::FormatTable& table, const std::string& extension)
{
    for (const auto& [description, extensions] : table)
        if (extensions.count(extension))
            return true;
    return false;
}

// The set's order decides the output: {"mov", "moov"} gives "*.moov *.mov". An empty set gives an
// empty string.
std::string patterns(const std::set<std::string>& extensions)
{
    std::string out;
    for (const std::string& ext : extensions)
        out += (out.empty() ? "*." : " *.") + ext;
    return out;
}

// The lookup gets the text with its %S still in place; the name goes in afterwards, so the key
// does not vary with the file.
UT_String withName(const char* format, const UT_String& name)
{
    const UT_String text = UT_LoadString(UT_String(format), nullptr);
    return UT_FormatMessage(text.c_str(), name.c_str());
}

} // namespace

const MMX_Util::FormatTable& MMX_Util::GetSupportedFormat()
{
    static const FormatTable table = {
        {"AIFF", {"aif", "aifc", "aiff"}},
        {"MP3 - mpeg1 layer3", {"mp3"}},
        {"SUN uLaw", {"au"}},
        {"Wave", {"wav", "wave"}},
        {"m4a", {"m4a"}},
    };
    return table;
}

const MMX_Util::FormatTable& MMX_Util::GetSupportedMovieFormat()
{
    static const FormatTable table = {
        {"AVI", {"avi"}},
        {"MPEG", {"mpg"}},
        {"QuickTime movie", {"mov", "moov"}},
        {"MPEG-4 Video", {"m4v", "mp4"}},
    };
    return table;
}

bool MMX_Util::Initialize()
{
    // At or below this version the user is told that sounds cannot be imported, and the caller
    // gets false.
    if (QT_Init::GetQuickTimeVersion() <= 0x040FFFFF) {
        QT_Init::QuickTimeMissingMessage(UT_LoadString(UT_String("You will not be able to import sounds."), nullptr));
        return false;
    }
    return true;
}

bool MMX_Util::IsMovieFormatSupported(const UT_String& extension)
{
    return contains(GetSupportedMovieFormat(), lowerAscii(extension.utf8()));
}

// Covers movies as well as sounds, so "mp4" passes here though it is absent from the sound table.
bool MMX_Util::IsFormatSupported(const UT_String& extension)
{
    return contains(GetSupportedFormat(), lowerAscii(extension.utf8())) || IsMovieFormatSupported(extension);
}

// Entries are joined by ";;", with a first one that gathers all patterns. Title "T" and the single
// format "Wave" give "T (*.wav *.wave);;Wave (*.wav *.wave);;" and then the loaded "All Files"
// label with "(*)". An extra extension without a group name joins the first entry but gets none of
// its own.
UT_String MMX_Util::BuildFilter(const UT_String& title, const FormatTable& formats, const char* extraGroup,
                                const char* extraExtension)
{
    std::string all;
    for (const auto& [description, extensions] : formats) {
        const std::string group = patterns(extensions);
        if (!group.empty())
            all += (all.empty() ? "" : " ") + group;
    }
    if (extraExtension)
        all += std::string(all.empty() ? "" : " ") + "*." + extraExtension;
    std::string text = title.utf8() + " (" + all + ");;";
    for (const auto& [description, extensions] : formats)
        text += description + " (" + patterns(extensions) + ");;";
    if (extraGroup && extraExtension)
        text += std::string(extraGroup) + " (*." + extraExtension + ");;";
    text += UT_LoadString(UT_String("All Files"), nullptr).utf8() + " (*)";
    return UT_String(text);
}

bool MMX_Util::MFCObtainDefaultExtensionAndFilterForImport(UT_String& extension, UT_String& filter)
{
    // Set before the table is checked, so the caller gets "wav" even when the result is false;
    // filter is then left alone.
    extension = UT_String("wav");
    if (GetSupportedFormat().empty())
        return false;
    filter = BuildFilter(UT_LoadString(UT_String("Supported Sound Formats"), nullptr), GetSupportedFormat());
    return true;
}

bool MMX_Util::GetMovieDefaultExtensionAndFilterForImport(UT_String& extension, UT_String& filter, bool withSwf)
{
    // Movies have no default extension, so whatever the caller passed in is cleared.
    extension = UT_String();
    if (GetSupportedMovieFormat().empty())
        return false;
    filter = BuildFilter(UT_LoadString(UT_String("Supported Movie Formats"), nullptr), GetSupportedMovieFormat(),
                         withSwf ? "Flash" : nullptr, withSwf ? "swf" : nullptr);
    return true;
}

bool MMX_Util::MFCObtainDefaultExtensionAndFilterForImport(FormatTable& formats)
{
    formats = GetSupportedFormat();
    return true;
}

bool MMX_Util::GetMovieDefaultExtensionAndFilterForImport(FormatTable& formats)
{
    formats = GetSupportedMovieFormat();
    return true;
}

bool MMX_Util::GetMimeTypeFromName(const UT_String& name, std::string& mimeType)
{
    const std::string text = name.utf8();
    const size_t dot = text.rfind('.');
    // Refuses names without a dot and names whose only dot comes first, such as ".wav". "a.b.WAV"
    // goes on as "wav", while "clip." fails the empty check below. On every false return mimeType
    // keeps its old value.
    if (dot == std::string::npos || dot == 0)
        return false;
    const std::string extension = lowerAscii(text.substr(dot + 1));
    if (extension.empty())
        return false;
    // Only the media the framework imports: a sound or movie extension of
    // the catalogue, whose type the system's MIME database knows.
    if (!IsFormatSupported(UT_String(extension)))
        return false;
    QMimeDatabase db;
    // MatchExtension goes by the name alone, so the made-up "file." name need not exist on disk.
    const QMimeType type = db.mimeTypeForFile(QString::fromStdString("file." + extension), QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return false;
    mimeType = type.name().toStdString();
    return true;
}

void MMX_Util::InvalidFormatError(const UT_String& name, int error)
{
    UT_String message;
    // Errors other than -43 are reported each time and leave the flag alone. The first -43 shows
    // the missing-file text and clears the flag; later ones leave the message empty, so nothing
    // appears until ResetMissingFileNotice is called.
    if (error != -43) {
        message = withName("The format of (%S) is invalid or unsupported.", name);
    } else if (s_showMissingFile) {
        s_showMissingFile = false;
        message = withName("The file \"%S\" cannot be found.\nThe file may have been moved, renamed or deleted.\n"
                           "Further error messages will be suppressed.",
                           name);
    }
    if (!message.empty())
        UT_ErrorMessage(message);
}

void MMX_Util::ResetMissingFileNotice() { s_showMissingFile = true; }
