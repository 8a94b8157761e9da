/*
 * Decides whether the FFmpeg libraries present at run time fit the versions compiled against, and
 * words the warning shown when they do not. The checks start from probe(), which lists built and
 * found versions afresh, and Library::Usable() judges each entry. DoInit() remembers only success
 * in sInit, so later calls skip its probe until ExitMovies(). The entered flag, the sticky error
 * and the replaceable probe are plain statics without locking.
 */
#include "media/framework/QT_Init.h"

#include "core/settings/UT_MessageHandler.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libswscale/swscale.h>
}

#include <QByteArray>
#include <QList>
#include <QString>

QT_Init::Init QT_Init::sInit;

namespace {

long s_sticky = 0;
QT_Init::Probe s_probe = nullptr;

std::string versionText(unsigned v)
{
    // The micro part is dropped: 0x3B2564 becomes 59.37.
    return std::to_string(v >> 16) + "." + std::to_string((v >> 8) & 0xFF);
}

// The libraries as they are linked, less those the environment hides.
std::vector<QT_Init::Library> realProbe()
{
    std::vector<QT_Init::Library> libs = {
        {"libavformat", LIBAVFORMAT_VERSION_INT, avformat_version()},
        {"libavcodec", LIBAVCODEC_VERSION_INT, avcodec_version()},
        {"libavutil", LIBAVUTIL_VERSION_INT, avutil_version()},
        {"libswscale", LIBSWSCALE_VERSION_INT, swscale_version()},
    };
    // An unset variable splits into one empty entry, which matches no name. Names are compared
    // whole, so a blank after a comma keeps that library from being hidden.
    const QList<QByteArray> hidden = qgetenv("VZ_MEDIA_HIDE_LIBRARIES").split(',');
    for (QT_Init::Library& lib : libs)
        if (hidden.contains("all") || hidden.contains(QByteArray::fromStdString(lib.name)))
            lib.found = 0;
    return libs;
}

std::vector<QT_Init::Library> probe() { return s_probe ? s_probe() : realProbe(); }

bool usable(const std::vector<QT_Init::Library>& libs, const char* name)
{
    for (const QT_Init::Library& lib : libs)
        if (lib.name == name)
            return lib.Usable();
    return false;
}

} // namespace

bool QT_Init::Library::Usable() const
{
    // The majors must be equal, and the micro part of built is masked off: built 59.37.100 accepts
    // 59.37.0 and 59.40.0, but neither 59.36.200 nor 60.0.0.
    return found != 0 && (found >> 16) == (built >> 16) && found >= (built & 0xFFFF00u);
}

std::string QT_Init::Library::Describe() const
{
    return name + " " + versionText(built) + (found ? " (found " + versionText(found) + ")" : " (missing)");
}

int QT_Init::Init::DoInit()
{
    if (entered) {
        s_sticky = 0;
        return 0;
    }
    for (const Library& lib : probe())
        if (!lib.Usable())
            return kNotEntered;
    entered = true;
    return 0;
}

int QT_Init::InitQTML() { return sInit.DoInit(); }

bool QT_Init::CheckForImageCompresionMgr()
{
    if (!usable(probe(), "libavcodec"))
        return false;
    void* state = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&state))
        if (codec->type == AVMEDIA_TYPE_VIDEO && av_codec_is_encoder(codec))
            return true;
    return false;
}

long QT_Init::GetQuickTimeVersion()
{
    // When already entered, DoInit() also clears the sticky error, so asking for the version
    // discards a failure not yet read.
    if (sInit.DoInit() != 0 || !CheckForImageCompresionMgr())
        return 0;
    return kVersion;
}

std::vector<std::string> QT_Init::MissingLibraries()
{
    std::vector<std::string> out;
    for (const Library& lib : probe())
        if (!lib.Usable())
            out.push_back(lib.Describe());
    return out;
}

UT_String QT_Init::MissingMessageText(const UT_String& detail)
{
    std::string names;
    for (const std::string& lib : MissingLibraries())
        names += (names.empty() ? "" : ", ") + lib;
    // With every probed library usable, the failure is put down to the encoder check in
    // CheckForImageCompresionMgr().
    if (names.empty())
        names = "libavcodec (no picture encoder)";
    const UT_String format = UT_LoadString(
        UT_String("Failed to initialize the media framework.\n%S\nThese FFmpeg libraries are missing or too old: "
                  "%s.\nInstall FFmpeg's libavformat, libavcodec, libavutil and libswscale (release 5.1 or a later "
                  "5.x) and start again."),
        nullptr);
    return UT_FormatMessage(format.c_str(), detail.c_str(), names.c_str());
}

void QT_Init::QuickTimeMissingMessage(const UT_String& detail) { UT_WarningMessage(MissingMessageText(detail)); }

// Only the flag drops: the sticky error and the probe stay as they are.
void QT_Init::ExitMovies() { sInit.entered = false; }
long QT_Init::GetMoviesStickyError() { return s_sticky; }
void QT_Init::SetMoviesStickyError(long status) { s_sticky = status; }
void QT_Init::SetProbe(Probe p) { s_probe = p; }
