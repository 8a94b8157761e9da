#include "export/EX_QuickTimeExporter.h"

#include "core/base/UT_Progress.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/project/CAnimationSetObj.h"

#include <QCoreApplication>

#include <exception>

namespace {

EX_MovieExportComponent::Maker& InstalledMaker()
{
    static EX_MovieExportComponent::Maker maker;
    return maker;
}

constexpr uint32_t kVfW = 0x56665720;      // 'VfW '
constexpr uint32_t kCinepak = 0x63766964;  // 'cvid'
constexpr uint32_t kAnimation = 0x726C6520; // 'rle '
constexpr uint32_t kJpeg = 0x6A706567;     // 'jpeg'
constexpr uint32_t kWRLE = 0x57524C45;     // 'WRLE'
constexpr int kUserCancelled = -128;

} // namespace

std::unique_ptr<EX_MovieExportComponent> EX_MovieExportComponent::Open(uint32_t format)
{
    return InstalledMaker() ? InstalledMaker()(format) : nullptr;
}

void EX_MovieExportComponent::Install(Maker maker) { InstalledMaker() = std::move(maker); }

void EX_QuickTimeExporter::setDefaultSettings(uint32_t format)
{
    CAnimationSetObj* project = m_range.GetAnimationSet();
    EX_MovieExportComponent::Settings s = m_component->GetSettings();
    s.frameRate = project ? project->GetFrameRate() : 24;
    const bool override = m_overrideWidth != 0 && m_overrideHeight != 0;
    s.width = override ? m_overrideWidth : (project ? project->GetCameraWidth() : 0);
    s.height = override ? m_overrideHeight : (project ? project->GetCameraHeight() : 0);
    s.codecType = format == kVfW ? kCinepak : kAnimation;
    s.depth = 24;
    m_component->SetSettings(s);
}

bool EX_QuickTimeExporter::PrepareExport(uint32_t format, const PL_FileSpec& file,
                                         const AS_SceneExportIterator& iterator, VL_View* view)
{
    try {
        m_format = format;
        m_component = EX_MovieExportComponent::Open(format);
        if (!m_component)
            throw std::runtime_error("no movie-export component for the format");
        const bool hasVideo = m_component->TakesVideo();
        m_target = file;
        m_range = iterator;
        m_view = view;
        // The scenes' sounds are not collected for movies yet: the sound
        // track is off.
        EX_MovieExportComponent::Settings s = m_component->GetSettings();
        s.soundEnabled = false;
        m_component->SetSettings(s);
        setDefaultSettings(format);
        if (hasVideo) {
            s = m_component->GetSettings();
            int depth = s.depth;
            if (depth == 0)
                depth = (s.codecType == kJpeg || s.codecType == kWRLE) ? 24 : 32;
            CAnimationSetObj* project = m_range.GetAnimationSet();
            const int rate = project ? project->GetFrameRate() : 24;
            m_component->AddVideoSource(s.width, s.height, depth, m_range, m_view, rate * 100);
        }
        return true;
    } catch (const std::exception&) {
        m_component.reset();
        UT_MessageBox(UT_MessageHandler::kWarning, UT_String(),
                      UT_String(QCoreApplication::translate("EX_QuickTimeExporter", "Unknown error")), UT_String(),
                      UT_String(), UT_String());
        return false;
    }
}

bool EX_QuickTimeExporter::DoExport(UT_Progress* progress, UT_String*)
{
    if (!m_component)
        return false;
    if (m_target.TestAccess(false) == 0 && m_target.Delete() != 0)
        return false;
    EX_MovieExportComponent::ProgressProc bridge;
    if (progress)
        bridge = [progress](int message, double done) {
            progress->PeekAndPump();
            if (message == 0) {
                progress->SetRange(0, 65536, 65536);
            } else if (message == 1) {
                progress->SetPos(unsigned(done * 65536.0));
                if (progress->Cancelled())
                    return kUserCancelled;
            }
            return 0;
        };
    try {
        return m_component->ExportToFile(m_target, bridge) == 0;
    } catch (const std::exception&) {
        return false;
    }
}
