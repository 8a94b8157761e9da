/*
 * Writes one picture of a range through the graphics-export component, using the settings stored
 * for its format. PrepareExport opens the component, loads the settings and attaches a video
 * source, after which DoExport has the picture written into a scratch folder and renames it to the
 * chosen file. A separate configure path shows the settings window, stores the outcome and closes
 * the component again. As in the movie exporter, the component works with a raw pointer to the
 * source, so it is released first. The settings helpers come from EX_QuickTimeExporter.
 */
#include "export/EX_SnapshotExporter.h"

#include "core/base/UT_Progress.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/project/CAnimationSetObj.h"
#include "document/sound/QT_Exception.h"
#include "export/EX_QuickTimeExporter.h"
#include "export/movie/EX_MovieSources.h"
#include "render/VL_View.h"

#include <cstdlib>
#include <exception>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The same group and key scheme as EX_QuickTimeExporter uses: a format code handled by both
// classes shares one stored entry. Changing one side alone would split them.
const UT_String kSettingsGroup("ExportQuickTime");

// Big-endian read; the unsigned casts keep bytes of 0x80 and above from being sign-extended.
uint32_t Get32(const char* b)
{
    return uint32_t(uint8_t(b[0])) << 24 | uint32_t(uint8_t(b[1])) << 16 | uint32_t(uint8_t(b[2])) << 8 |
           uint32_t(uint8_t(b[3]));
}

bool TakesVideo(const std::string& resource)
{
    // Unlike the movie exporter, only the first entry counts: with sound first and video second
    // the answer is false. Twelve bytes are needed, four for the count and eight to reach the end
    // of the first entry's type.
    if (resource.size() < 4)
        return false;
    const uint32_t count = Get32(resource.data());
    // The first entry names the source media.
    return count >= 1 && resource.size() >= 12 && Get32(resource.data() + 8) == EX_MovieExportComponent::kVideoMedia;
}

void WarnUnknownFailure()
{
    UT_MessageBox(UT_MessageHandler::kWarning, UT_String(),
                  UT_LoadString(UT_String("The snapshot could not be written: an unexpected error stopped the export."),
                                "Localizable"),
                  UT_String(), UT_String(), UT_String());
}

// A private folder beside the target, removed with everything in it.
class ScratchFolder {
public:
    explicit ScratchFolder(const fs::path& target)
    {
        // For /a/shot.png the pattern is /a/.shot.png.XXXXXX. Staying in the target's own folder
        // keeps both on one file system, which the final rename needs. mkdtemp replaces the X
        // characters in place, so the string must be writable.
        std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
        // Throwing here leaves no object behind, so the destructor doesn't run and there is no
        // folder to remove.
        if (!mkdtemp(pattern.data()))
            throw QT_Exception(-43);
        m_path = pattern;
    }
    ~ScratchFolder()
    {
        // The overload with an error code is used because a destructor may run during another
        // exception, where a second throw would end the program.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    // A copy would remove the folder while the first owner still works in it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

} // namespace

EX_SnapshotExporter::~EX_SnapshotExporter()
{
    // The component holds a raw pointer to the source, and the order is written out so that it
    // doesn't depend on how the members are declared.
    m_component.reset();
    m_source.reset();
}

void EX_SnapshotExporter::GetFormatsInfo(std::vector<FormatInfo>& formats) const
{
    for (const EX_MovieExportComponent::Description& d : EX_MovieExportComponent::InstalledComponents()) {
        if (!(d.flags & EX_MovieExportComponent::kCanExportFromProcedures) || !TakesVideo(d.mediaTypes) ||
            d.subType != kGraphicsExporter)
            continue;
        const std::unique_ptr<EX_MovieExportComponent> component = EX_MovieExportComponent::Open(d.subType);
        if (!component)
            continue;
        FormatInfo info;
        info.formatId = d.subType;
        info.name = d.name; // translated by discovery
        info.extension = EX_QuickTimeExporter::ExtensionText(component->FileNameExtension());
        info.customizable = (d.flags & EX_MovieExportComponent::kHasSettingsDialog) != 0;
        // The filter above lets only kGraphicsExporter through, so this comes out false for each
        // format reported here.
        info.launchable = d.subType != kGraphicsExporter;
        formats.push_back(info);
    }
}

void EX_SnapshotExporter::SetupExporterComponent()
{
    // m_format must be set first. On failure it throws instead of returning a null component, so
    // the code after it uses m_component unchecked.
    m_component = EX_MovieExportComponent::Open(uint32_t(m_format));
    if (!m_component)
        throw QT_Exception(QT_Exception::kNilPointer);
}

bool EX_SnapshotExporter::LoadSettings(unsigned long format)
{
    const std::string bytes =
        PR_Preferences::LoadUserBinaryPref(kSettingsGroup, EX_QuickTimeExporter::SettingsKey(uint32_t(format)));
    // Missing and refused settings end the same way, with the graphics defaults applied and false
    // returned. The component is ready for use in both cases, which is why callers can ignore the
    // result.
    if (!bytes.empty() && m_component->SetSettingsFromAtomContainer(bytes) == 0)
        return true;
    EX_QuickTimeExporter::InitGraphicsExporter(*m_component);
    return false;
}

void EX_SnapshotExporter::SaveSettings(unsigned long format)
{
    // A failure to store is swallowed, so the snapshot goes on without it.
    try {
        PR_Preferences::StoreUserBinaryPref(kSettingsGroup, EX_QuickTimeExporter::SettingsKey(uint32_t(format)),
                                            m_component->GetSettingsAsAtomContainer());
    } catch (...) {
    }
}

UT_String EX_SnapshotExporter::StoredExtension(unsigned long format)
{
    // A temporary exporter loads the stored settings, because the extension is asked of the
    // component after they are applied. It is given no file, range or source, and it closes its
    // component on return. If the component can't be opened, the answer is "png".
    EX_SnapshotExporter probe;
    probe.m_format = format;
    try {
        probe.SetupExporterComponent();
        probe.LoadSettings(format);
        return EX_QuickTimeExporter::ExtensionText(probe.m_component->FileNameExtension());
    } catch (const std::exception&) {
        return UT_String("png");
    }
}

bool EX_SnapshotExporter::prepare(unsigned long format, const PL_FileSpec& file, const AS_SceneExportIterator& range,
                                  VL_DrawingView* view)
{
    m_format = format;
    m_file = file;
    m_range = range;
    m_view = view;
    SetupExporterComponent();
    LoadSettings(format);
    QT_AtomContainer settings = m_component->GetSettingsAsAtomContainer();
    int depth = EX_QuickTimeExporter::TryGetDepth(settings, 24);
    // Depth 0 leaves the choice to the codec: a PNG setup with depth 0 gives the source 32 bits,
    // Photo JPEG gives it 24.
    if (depth == 0) {
        const uint32_t codec = EX_QuickTimeExporter::TryGetCodecType(settings);
        depth = codec == EX_QuickTimeExporter::kPhotoJPEG || codec == EX_QuickTimeExporter::kWRLE ? 24 : 32;
        // The copy only: the component keeps its own value, the source sees this.
        EX_QuickTimeExporter::TrySetDepth(settings, depth);
    }
    m_depth = depth;
    CAnimationSetObj* project = m_range.GetAnimationSet();
    // The size comes from the camera alone; a size in the settings isn't consulted here. Without a
    // project it is 0 by 0, and the rate falls back to 24.
    const int width = project ? project->GetCameraWidth() : 0;
    const int height = project ? project->GetCameraHeight() : 0;
    const int rate = project ? project->GetFrameRate() : 24;
    m_source = EX_MovieSourceFactory::Get().CreateVideoSource(width, height, depth, m_range, m_view);
    if (!m_source)
        throw QT_Exception(QT_Exception::kNilPointer);
    // The source counts time in hundredths of a frame.
    if (const int status = m_component->AddDataSource(EX_MovieExportComponent::kVideoMedia, rate * 100, m_source.get()))
        throw QT_Exception(status);
    // Last, so that settings are stored only after the component has accepted the source.
    SaveSettings(format);
    return true;
}

// The settings mode, dialog and post-export arguments are unnamed because they have no effect: the
// stored settings are used whatever the caller passes.
bool EX_SnapshotExporter::PrepareExport(unsigned long format, const PL_FileSpec& file,
                                        const AS_SceneExportIterator& range, VL_DrawingView* view, Settings,
                                        UT_Dialog*, int)
{
    // A failing component must not leave this call: the export ends here.
    try {
        return prepare(format, file, range, view);
    } catch (const std::exception&) {
    } catch (...) {
        WarnUnknownFailure();
    }
    // Reached only after an exception. Clearing the component makes a later DoExport return false
    // instead of running half prepared.
    m_component.reset();
    m_source.reset();
    return false;
}

bool EX_SnapshotExporter::write(UT_Progress* progress)
{
    if (!m_component)
        return false;
    const std::string path = m_file.GetUTF8Path();
    // Checked before the scratch folder is made, since its name is built from this path.
    if (path.empty())
        throw QT_Exception(-43);
    const fs::path target(path);
    if (progress)
        m_component->SetProgressProc([progress](int message, double done) {
            progress->PeekAndPump();
            if (message == 0) {
                progress->SetRange(0, 65536, 65536);
            } else if (message == 1) {
                progress->SetPos(unsigned(done * 65536.0));
                if (progress->Cancelled())
                    return int(EX_MovieExportComponent::kUserCancelled);
            }
            return 0;
        });
    else
        m_component->SetProgressProc(nullptr);
    // The component numbers the pictures it writes: the one picture is
    // written apart, then takes the chosen name.
    ScratchFolder scratch(target);
    if (const int status = m_component->ExportToFile((scratch.Path() / "snapshot").string()))
        throw QT_Exception(status);
    fs::path picture;
    int pictures = 0;
    // The name the component gave the file isn't known here, so the folder is listed and its
    // regular files are counted.
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch.Path()))
        if (entry.is_regular_file()) {
            picture = entry.path();
            ++pictures;
        }
    // Exactly one picture is accepted. With none or several the target isn't touched, and the
    // scratch folder removes whatever was written.
    if (pictures != 1)
        throw QT_Exception(-39);
    std::error_code error;
    // A rename puts the finished picture in place in one step, so a partly written one never
    // appears under the chosen name. It has to happen before scratch goes out of scope and deletes
    // the folder.
    fs::rename(picture, target, error);
    if (error)
        throw QT_Exception(-36);
    return true;
}

bool EX_SnapshotExporter::DoExport(UT_Progress* progress, UT_String*, const int&)
{
    // Standard exceptions, among them failures of the file system calls, become a plain false;
    // anything else also shows the warning.
    try {
        return write(progress);
    } catch (const std::exception&) {
        return false;
    } catch (...) {
        WarnUnknownFailure();
        return false;
    }
}

void EX_SnapshotExporter::configureExport(unsigned long format, const PL_FileSpec& file,
                                          const AS_SceneExportIterator& range, VL_DrawingView* view)
{
    m_format = format;
    m_file = file;
    m_range = range;
    m_view = view;
    // No handler surrounds this, so a component that can't be opened makes the call throw to its
    // caller.
    SetupExporterComponent();
    LoadSettings(format);
    CAnimationSetObj* project = m_range.GetAnimationSet();
    const int width = project ? project->GetCameraWidth() : 0;
    const int height = project ? project->GetCameraHeight() : 0;
    // Without a project the size is 0 by 0, and the window is given a null image.
    const QImage sample =
        width > 0 && height > 0 ? EX_MovieSourceFactory::Get().GetSampleImage(m_range, width, height) : QImage();
    bool cancelled = false;
    m_component->DoUserDialog(sample, cancelled);
    SaveSettings(format);
    // No source was attached, so the component is closed; an export has to go through
    // PrepareExport, which reads the stored settings back.
    m_component.reset();
}
