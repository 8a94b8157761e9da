// What the media library gives the program when it loads: the start-up
// check of the media framework, the media gateway of the lower libraries,
// the sound byte store and sound buffer factories, the movie-export sources,
// the framework's version for the image codec, the movie playback dialog,
// the SWF quick playback, the movie-clip import, the import options dialog,
// the sound element editor and the software renderer's texture smoothing.
#include "app/shell/VZS_ComponentFactory.h"
#include "bitmap/BM_SystemQt.h"
#include "core/platform/PL_FileSpecs.h"
#include "media/MMX_ExportFrames.h"
#include "media/MMX_ImportOptionDlg.h"
#include "media/MMX_MediaGateway.h"
#include "media/MMX_MovieClipImportCommand.h"
#include "media/MMX_QuickTimePlaybackDlg.h"
#include "media/MMX_SwfPlaybackDlg.h"
#include "media/MMX_SwfPlaybackServer.h"
#include "media/editor/MMX_EditSoundLevelCmd.h"
#include "media/framework/QT_Init.h"
#include "media/sound/MMX_SoundBuffer.h"
#include "media/sound/MMX_SoundDataImpl.h"
#include "render/frame/MMX_SoftRenderOptions.h"

#include <QStringList>

namespace {

class MovieClipImportMaker : public UT_MovieClipImportCommandMaker {
public:
    std::unique_ptr<UT_FileImportCommand> Make(const PL_FileSpec& file, const UT_String& name, int frameRate,
                                               float alphaScale, CDopeSheetObj& scene, CAnimationSetObj& project,
                                               UT_Progress* progress, const AS_CellIterator& cursor, bool newLevel,
                                               bool importSound) override
    {
        return std::make_unique<MMX_MovieClipImportCommand>(file, name, frameRate, alphaScale, scene, project,
                                                            progress, cursor, newLevel, importSound);
    }
};

MovieClipImportMaker g_movieClipImportMaker;
MMX_SoundLevelEditing g_soundLevelEditing;

struct MediaComponents {
    MediaComponents()
    {
        VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
        // In place of the shell's own check: the framework entered, then a
        // picture encoder; what is missing is named in the message.
        VZS_ComponentFactory::MediaCheck check;
        check.initialise = [] { return QT_Init::InitQTML(); };
        check.installedCheck = [] { return QT_Init::CheckForImageCompresionMgr(); };
        check.missing = [] {
            QStringList names;
            for (const std::string& lib : QT_Init::MissingLibraries())
                names << QString::fromStdString(lib);
            if (names.isEmpty())
                names << QStringLiteral("an FFmpeg picture encoder (libavcodec)");
            return QStringLiteral("FFmpeg: %1").arg(names.join(QStringLiteral(", ")));
        };
        factory.mediaCheck = check;
        SE_SoundPlayerManagerAbstract::m_impl = &MMX_MediaGateway::Instance();
        // Movie export pulls its pictures and the scene's sound from here.
        MMX_InstallMovieSources();
        // Every project sound keeps its bytes here and is decoded by our
        // iterators from then on.
        SE_SoundDataAbstrFactory::m_impl = &MMX_SoundDataFactory::Instance();
        SE_SoundBufferFactoryAbstract::m_impl = &MMX_SoundBufferFactory::Instance();
        BM_SystemQt::SetFrameworkVersion(&QT_Init::GetQuickTimeVersion);
        // Textures are smoothed in software renders; nothing turns it off.
        MMX_SoftRenderOptions_SetTextureUseAA(true);
        if (!factory.playbackDialogs)
            factory.playbackDialogs.emplace();
        factory.playbackDialogs->playMovie = [](const PL_FileSpec& file, bool controls, bool loop,
                                                const UT_String* report, QWidget* parent) {
            MMX_QuickTimePlaybackDlg::DoPlayBack(file, controls, loop, report, parent);
        };
        // Failures surface as exceptions of the playback itself: nothing
        // stays behind to ask about afterwards.
        // The page is handed out by its address on the playback server: the
        // player it loads cannot run from a file: address.
        factory.playbackDialogs->swfPlayerPage = [](const PL_FileSpec& swf, const UT_String* report) {
            const UT_String page = MMX_SwfPlaybackDlg::DoPlayback(swf, report, nullptr);
            if (page.empty())
                return page;
            const UT_String address = MMX_SwfPlaybackServer::AddressOf(MMX_SwfPlaybackDlg::GetPlaybackFolder(), page);
            return address.empty() ? page : address;
        };
        factory.playbackDialogs->swfPreviewFile = [] { return MMX_SwfPlaybackDlg::GetPreviewFileSpec(); };
        factory.playbackDialogs->stickyError = [] { return 0; };
        factory.playbackDialogs->clearStickyError = [] {};
        UT_MovieClipImportCommandMaker::_instance = &g_movieClipImportMaker;
        UT_ImportOptionDlg::Install([](int kinds, QWidget* parent) -> std::unique_ptr<UT_ImportOptionDlg> {
            return std::make_unique<MMX_ImportOptionDlg>(kinds, parent);
        });
        SE_SoundLevelEditing::Install(&g_soundLevelEditing);
    }
};

const MediaComponents g_mediaComponents;

} // namespace
