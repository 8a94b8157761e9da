/*
 * Opens a movie-export component for a format code, settles its settings, attaches pull sources
 * for pictures and sound, and has it write the target file. Control runs through prepare, which
 * calls preparePlainExport to open the component and collect the sounds, then configureExport to
 * settle the settings, and then builds the sources; DoExport works only while that component is
 * open. Settings travel as atom containers that are copied out of the component, edited by the Try
 * helpers and written back, so an edited copy changes nothing until it is applied. The component
 * is given raw pointers to the sources, so this object owns both and drops the component first.
 */
#include "export/EX_QuickTimeExporter.h"

#include "core/base/UT_Logging.h"
#include "core/base/UT_Progress.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/project/CAnimationSetObj.h"
#include "document/sound/MMX_SoundTrack.h"
#include "document/sound/QT_Exception.h"
#include "export/movie/EX_HTMLExport.h"
#include "export/movie/EX_MediaLibrary.h"
#include "export/movie/EX_MovieSources.h"
#include "render/VL_View.h"

#include <QDebug>
#include <QDir>

#include <exception>

namespace {

const UT_String kSettingsGroup("ExportQuickTime");
const UT_String kExportGroup("Export");
const UT_String kExportHTMLKey("exportHTML");

QString Tr(const char* text) { return UT_LoadString(UT_String(text), "Localizable").ToQString(); }

void Warn(const QString& text)
{
    UT_MessageBox(UT_MessageHandler::kWarning, UT_String(), UT_String(text), UT_String(), UT_String(), UT_String());
}

// Reads four bytes as a big-endian number: 00 00 01 02 gives 258. The uint8_t casts come first
// because a plain char may be signed, and a byte such as 0x80 would otherwise spread its sign bit
// over the higher bytes.
uint32_t Get32(const char* b)
{
    return uint32_t(uint8_t(b[0])) << 24 | uint32_t(uint8_t(b[1])) << 16 | uint32_t(uint8_t(b[2])) << 8 |
           uint32_t(uint8_t(b[3]));
}

// Turns a refused container into an exception, for callers that can't go on with the component's
// previous settings. The thrown code is -50 whatever status the component gave.
void Apply(EX_MovieExportComponent& component, const QT_AtomContainer& c)
{
    if (component.SetSettingsFromAtomContainer(c) != 0)
        throw QT_Exception(-50);
}

} // namespace

EX_QuickTimeExporter::~EX_QuickTimeExporter()
{
    // Members are destroyed in reverse order of declaration, which would free both sources before
    // the component. The component holds raw pointers to them through AddDataSource, so it is
    // released first by hand.
    m_component.reset();
    m_video.reset();
    m_audio.reset();
}

// ---------------------------------------------------------------- names

UT_String EX_QuickTimeExporter::SettingsKey(uint32_t format)
{
    // The low byte goes first, so 'dvc!' gives "!cvd". All four characters are kept, blanks
    // included; a change to this order or length would leave settings already stored under the old
    // keys unfound.
    const char key[5] = {char(format), char(format >> 8), char(format >> 16), char(format >> 24), 0};
    return UT_String(QString::fromLatin1(key, 4));
}

UT_String EX_QuickTimeExporter::ExtensionText(uint32_t code)
{
    // The high byte goes first here, the opposite of SettingsKey, so the code reads in its natural
    // order: 'avi ' gives "avi" once the blank is cut. A code made of blanks only ends as an empty
    // text.
    QString text = QString::fromLatin1(
        std::string{char(code >> 24), char(code >> 16), char(code >> 8), char(code)}.c_str(), 4);
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return UT_String(text);
}

// ---------------------------------------------------------------- discovery

void EX_QuickTimeExporter::GetFormatsInfo(std::vector<FormatInfo>& formats) const
{
    for (const EX_MovieExportComponent::Description& d : EX_MovieExportComponent::InstalledComponents()) {
        // The component's media types: a count, then 12-byte entries.
        const std::string& r = d.mediaTypes;
        // Without four bytes there is no count to read, so the component is passed over.
        if (r.size() < 4)
            continue;
        const uint32_t count = Get32(r.data());
        bool video = false;
        // The media type is the second 32-bit word of an entry: entry 0 has it at byte 8, entry 1
        // at byte 20. The size test stops the loop when the count promises more entries than the
        // resource holds; two entries need at least 24 bytes.
        for (uint32_t i = 0; i < count && 8 + 12 * size_t(i) + 4 <= r.size(); ++i)
            video |= Get32(r.data() + 8 + 12 * size_t(i)) == EX_MovieExportComponent::kVideoMedia;
        if (!video)
            continue;
        if (d.subType != kQuickTimeMovie && d.subType != kDVStream && d.subType != kImageSequence &&
            d.subType != kAVI && d.subType != kMPEG4)
            continue;
        // The component is opened just to ask for its file extension and closes at the end of this
        // turn of the loop. One that can't be opened is left out of the list.
        std::unique_ptr<EX_MovieExportComponent> component = EX_MovieExportComponent::Open(d.subType);
        if (!component)
            continue;
        FormatInfo info;
        info.formatId = d.subType;
        info.name = d.name;
        info.extension = ExtensionText(component->FileNameExtension());
        // MPEG-4 is reported but not marked as listed, and the image sequence below is reported
        // but not marked as launchable, so callers have to look at the flags as well as at the
        // presence of a format.
        info.listed = d.subType != kMPEG4;
        info.customizable = (d.flags & EX_MovieExportComponent::kHasSettingsDialog) != 0;
        info.launchable = d.subType != kImageSequence;
        formats.push_back(info);
    }
}

// ---------------------------------------------------------------- settings helpers

void EX_QuickTimeExporter::TrySetFrameRate(QT_AtomContainer& c, int fps)
{
    // A container without temporal settings is left as it is; nothing is inserted.
    EX_TemporalSettings tp;
    if (!EX_TemporalSettings::Read(c, tp))
        return;
    const bool cinepak = TryGetCodecType(c) == kCinepak;
    // The rate is a 16.16 fixed-point number: 24 becomes 24 << 16, or 1572864.
    tp.frameRate = int32_t(fps) << 16;
    // A zero in temporalQuality or keyFrameRate is kept, so a component that has these turned off
    // stays that way. Cinepak is the exception and gets both in every case. At 24 frames per
    // second the key frame rate becomes 48.
    if (cinepak || tp.temporalQuality != 0)
        tp.temporalQuality = 0x200;
    if (cinepak || tp.keyFrameRate != 0)
        tp.keyFrameRate = 2 * fps;
    const std::string bytes = tp.Bytes();
    QT_AtomContainerSetParameter(c, EX_MovieExportComponent::kVideoMedia, EX_MovieExportComponent::kTemporal,
                                 bytes.size(), bytes.data());
}

void EX_QuickTimeExporter::TrySetVideoSize(QT_AtomContainer& c, int width, int height)
{
    // Width and height are handled apart: a container with just one of the two atoms gets that one
    // updated, and a missing atom is not added.
    for (auto [atom, value] : {std::pair{EX_MovieExportComponent::kWidth, width},
                               std::pair{EX_MovieExportComponent::kHeight, height}}) {
        if (!QT_AtomContainerHasParameter(c, EX_MovieExportComponent::kVideoMedia, atom))
            continue;
        // Sizes are stored as big-endian 16.16 numbers: 640 becomes 640 << 16, the bytes 02 80 00
        // 00.
        const std::string bytes = EX_BigEndian32(uint32_t(value) << 16);
        QT_AtomContainerSetParameter(c, EX_MovieExportComponent::kVideoMedia, atom, 4, bytes.data());
    }
}

void EX_QuickTimeExporter::TryGetVideoSize(const QT_AtomContainer& c, int& width, int& height)
{
    // The results are written only when both values can be read, so the caller's width and height
    // must be filled in beforehand and survive as a pair. The shift by 16 drops any fraction of a
    // pixel.
    int32_t w = 0, h = 0;
    if (EX_ReadFixedSize(c, EX_MovieExportComponent::kWidth, w) &&
        EX_ReadFixedSize(c, EX_MovieExportComponent::kHeight, h)) {
        width = w >> 16;
        height = h >> 16;
    }
}

int EX_QuickTimeExporter::TryGetDepth(const QT_AtomContainer& c, int defaultDepth)
{
    // The default stands in only for missing spatial settings. A stored depth of 0 is returned as
    // 0, and prepare relies on that to choose a depth by codec.
    EX_SpatialSettings sp;
    return EX_SpatialSettings::Read(c, sp) ? sp.depth : defaultDepth;
}

void EX_QuickTimeExporter::TrySetDepth(QT_AtomContainer& c, int depth)
{
    // The whole spatial record is read, changed and written back, so the codec and quality beside
    // the depth keep their values.
    EX_SpatialSettings sp;
    if (!EX_SpatialSettings::Read(c, sp))
        return;
    sp.depth = int16_t(depth);
    const std::string bytes = sp.Bytes();
    QT_AtomContainerSetParameter(c, EX_MovieExportComponent::kVideoMedia, EX_MovieExportComponent::kSpatial,
                                 bytes.size(), bytes.data());
}

uint32_t EX_QuickTimeExporter::TryGetCodecType(const QT_AtomContainer& c)
{
    // 0 means that there are no spatial settings; it equals none of the codec constants, so
    // comparisons with them simply fail.
    EX_SpatialSettings sp;
    return EX_SpatialSettings::Read(c, sp) ? sp.codecType : 0;
}

// ---------------------------------------------------------------- preparation

int EX_QuickTimeExporter::ProjectFrameRate() const
{
    CAnimationSetObj* project = m_range.GetAnimationSet();
    return project ? project->GetFrameRate() : 24; // the project answers at least 1
}

void EX_QuickTimeExporter::DefaultSize(int& width, int& height) const
{
    // Both values must be non-zero to count; 640 by 0 falls back to the camera's size. With no
    // project the result is 0 by 0, which CreatePreviewImage checks for.
    if (m_overrideWidth != 0 && m_overrideHeight != 0) {
        width = m_overrideWidth;
        height = m_overrideHeight;
        return;
    }
    CAnimationSetObj* project = m_range.GetAnimationSet();
    width = project ? project->GetCameraWidth() : 0;
    height = project ? project->GetCameraHeight() : 0;
}

void EX_QuickTimeExporter::preparePlainExport(uint32_t format, const PL_FileSpec& file,
                                              const AS_SceneExportIterator& range, VL_View* view, bool& hasVideo,
                                              bool& hasSound)
{
    // Fills the members that the later steps read. It throws when the format isn't installed, when
    // its media list is too short or when the component can't be opened, so callers need a
    // handler.
    hasVideo = false;
    hasSound = false;
    const std::vector<EX_MovieExportComponent::Description> installed = EX_MovieExportComponent::InstalledComponents();
    const EX_MovieExportComponent::Description* found = nullptr;
    for (const auto& d : installed)
        if (d.subType == format) {
            found = &d;
            break;
        }
    if (!found)
        throw QT_Exception(kNilPointer);
    const std::string& r = found->mediaTypes;
    if (r.size() < 4)
        throw QT_Exception(kNilPointer);
    const uint32_t count = Get32(r.data());
    // Same layout as in GetFormatsInfo, but sound is looked for too. At this point hasSound says
    // only that the component can take sound; whether the range has any is decided below.
    for (uint32_t i = 0; i < count && 8 + 12 * size_t(i) + 4 <= r.size(); ++i) {
        const uint32_t type = Get32(r.data() + 8 + 12 * size_t(i));
        hasVideo |= type == EX_MovieExportComponent::kVideoMedia;
        hasSound |= type == EX_MovieExportComponent::kSoundMedia;
    }
    // The assignment drops a component left from an earlier preparation while its sources still
    // exist. Prepare replaces m_video and m_audio only later, and that order has to stay.
    m_component = EX_MovieExportComponent::Open(format);
    if (!m_component)
        throw QT_Exception(kNilPointer);
    m_target = file;
    m_range = range;
    m_view = view;
    // Must follow the assignment of m_range, from which the sounds are collected.
    MMX_SoundTrackExporter::DoExport(m_range, m_sounds);
    // The component's sound goes off once the settings are settled
    // (SilenceSettledSettings): turned off here, the defaults, the dialog and
    // the stored settings would all take the range's silence for the user's
    // choice.
    m_silent = m_sounds.empty();
    m_soundChoice.reset();
    if (m_silent)
        hasSound = false;
}

void EX_QuickTimeExporter::SilenceSettledSettings()
{
    // Clears the choice even for a range with sound, so that SaveSettings then stores the
    // component's own value untouched.
    m_soundChoice.reset();
    if (!m_silent)
        return;
    try {
        const QT_AtomContainer c = m_component->GetSettingsAsAtomContainer();
        // Read before DisableSounds overwrites it. If the user left sound on, m_soundChoice holds
        // 1 while the component goes to 0, and SaveSettings later writes the 1. A component
        // without this parameter leaves the choice empty.
        uint8_t on = 1;
        if (QT_AtomContainerGetParameter(c, 0, EX_MovieExportComponent::kSoundEnabled, 1, &on))
            m_soundChoice = on;
    } catch (const std::exception&) {
    }
    DisableSounds();
}

bool EX_QuickTimeExporter::configureExport(uint32_t format, Settings settings, bool, bool)
{
    // Stays true except when the settings window is cancelled or fails; the callers then neither
    // export nor save.
    bool settled = true;
    switch (settings) {
    case kDefaultSettings: SetDefaultSettings(); break;
    case kStoredSettings:
        if (!LoadSettings(format))
            SetDefaultSettings();
        break;
    case kCustomizationDialog:
        // The window opens on the stored settings, or on the defaults when none could be loaded,
        // so the component has to be set up before it is shown.
        if (!LoadSettings(format))
            SetDefaultSettings();
        settled = RunCustomizationDialog();
        break;
    default: break;
    }
    // Runs after the switch because each branch may replace the component's settings and with them
    // the sound flag.
    SilenceSettledSettings();
    return settled;
}

void EX_QuickTimeExporter::SetDefaultSettings()
{
    // The image sequence leaves here, so frame rate, size and the codec choice below don't touch
    // it.
    if (m_format == kImageSequence) {
        InitGraphicsExporter();
        return;
    }
    QT_AtomContainer c = m_component->GetSettingsAsAtomContainer();
    try {
        TrySetFrameRate(c, ProjectFrameRate());
        int width = 0, height = 0;
        DefaultSize(width, height);
        TrySetVideoSize(c, width, height);
        // Only an existing spatial atom is replaced; a component that doesn't offer one gets none.
        if (QT_AtomContainerHasParameter(c, EX_MovieExportComponent::kVideoMedia, EX_MovieExportComponent::kSpatial)) {
            EX_SpatialSettings sp;
            // AVI wins over the post-export operations: an AVI meant for upload still gets
            // Cinepak. For the other formats an upload operation selects MPEG-4 video, and
            // everything else gets the Animation codec.
            if (m_format == kAVI)
                sp.codecType = kCinepak;
            else if (m_postExportOperations & (kYouTube | kFacebook))
                sp.codecType = kMPEG4Video;
            else
                sp.codecType = kAnimation;
            sp.codec = 0;
            sp.depth = 24;
            sp.spatialQuality = 0x400;
            const std::string bytes = sp.Bytes();
            QT_AtomContainerSetParameter(c, EX_MovieExportComponent::kVideoMedia, EX_MovieExportComponent::kSpatial,
                                         bytes.size(), bytes.data());
        }
        m_component->SetSettingsFromAtomContainer(c);
    } catch (const QT_Exception&) {
        // Settings that cannot be read stay as they are.
    }
}

void EX_QuickTimeExporter::InitGraphicsExporter()
{
    InitGraphicsExporter(*m_component, m_graphicsCodec, m_graphicsQuality);
}

void EX_QuickTimeExporter::InitGraphicsExporter(EX_MovieExportComponent& component)
{
    InitGraphicsExporter(component, kPNG, 0x400);
}

void EX_QuickTimeExporter::InitGraphicsExporter(EX_MovieExportComponent& component, uint32_t codec, uint32_t quality)
{
    // Existing spatial settings are left alone, so codec and quality act only as defaults for a
    // component that has none. That is why the atom is inserted rather than set.
    QT_AtomContainer c = component.GetSettingsAsAtomContainer();
    if (QT_AtomContainerHasParameter(c, EX_MovieExportComponent::kVideoMedia, EX_MovieExportComponent::kSpatial))
        return;
    EX_SpatialSettings sp;
    sp.codecType = codec;
    // Depth 0 leaves the choice open; prepare later turns it into 24 or 32 for the video source
    // according to the codec.
    sp.depth = 0;
    sp.spatialQuality = quality;
    const std::string bytes = sp.Bytes();
    QT_AtomContainerInsertParameter(c, EX_MovieExportComponent::kVideoMedia, EX_MovieExportComponent::kSpatial,
                                    bytes.size(), bytes.data());
    Apply(component, c);
}

void EX_QuickTimeExporter::DisableSounds()
{
    QT_AtomContainer c = m_component->GetSettingsAsAtomContainer();
    // A component without a sound flag has nothing to turn off, and its settings are not written
    // back.
    if (!QT_AtomContainerHasParameter(c, 0, EX_MovieExportComponent::kSoundEnabled))
        return;
    const uint8_t off = 0;
    QT_AtomContainerSetParameter(c, 0, EX_MovieExportComponent::kSoundEnabled, 1, &off);
    m_component->SetSettingsFromAtomContainer(c);
}

bool EX_QuickTimeExporter::LoadSettings(uint32_t format)
{
    const std::string bytes = PR_Preferences::LoadUserBinaryPref(kSettingsGroup, SettingsKey(format));
    // An empty result counts as nothing stored. The caller answers false with SetDefaultSettings.
    if (bytes.empty())
        return false;
    // Damaged or unusable stored bytes are refused: the defaults serve.
    return m_component->SetSettingsFromAtomContainer(bytes) == 0;
}

void EX_QuickTimeExporter::SaveSettings(uint32_t format)
{
    // Storing is a convenience: a failure here is swallowed so that it can't stop an export that
    // is otherwise ready. The sound choice is put back in the copy alone, and the component stays
    // silent for this export.
    try {
        QT_AtomContainer c = m_component->GetSettingsAsAtomContainer();
        // A silent range's export keeps the user's sound choice for the
        // movies that have sound.
        if (m_soundChoice && QT_AtomContainerHasParameter(c, 0, EX_MovieExportComponent::kSoundEnabled))
            QT_AtomContainerSetParameter(c, 0, EX_MovieExportComponent::kSoundEnabled, 1, &*m_soundChoice);
        PR_Preferences::StoreUserBinaryPref(kSettingsGroup, SettingsKey(format), c);
    } catch (const std::exception&) {
    }
}

QImage EX_QuickTimeExporter::CreatePreviewImage() const
{
    int width = 0, height = 0;
    DefaultSize(width, height);
    // Without a usable size the window gets a null image instead of a sample.
    if (width <= 0 || height <= 0)
        return QImage();
    return EX_MovieSourceFactory::Get().GetSampleImage(m_range, width, height);
}

bool EX_QuickTimeExporter::RunCustomizationDialog()
{
    const QImage sample = CreatePreviewImage();
    bool cancelled = false;
    const int status = m_component->DoUserDialog(sample, cancelled);
    return status == 0 && !cancelled;
}

bool EX_QuickTimeExporter::prepare(uint32_t format, const PL_FileSpec& file, const AS_SceneExportIterator& range,
                                   VL_View* view, Settings settings, int postExportOperations)
{
    try {
        // Both members must be set before configureExport runs, since SetDefaultSettings reads
        // them to choose the codec.
        m_postExportOperations = postExportOperations;
        m_format = format;
        bool hasVideo = false, hasSound = false;
        preparePlainExport(format, file, range, view, hasVideo, hasSound);
        // A cancelled window ends here without the warning that the handler below shows.
        if (!configureExport(format, settings, hasVideo, hasSound))
            return false;
        const int rate = ProjectFrameRate();
        if (hasVideo) {
            QT_AtomContainer c = m_component->GetSettingsAsAtomContainer();
            int width = 0, height = 0;
            // The camera's or imposed size is only a starting value; a size held in the settled
            // settings replaces it. With a 1280 by 720 camera and 640 by 360 in the settings, the
            // source is made at 640 by 360.
            DefaultSize(width, height);
            TryGetVideoSize(c, width, height);
            int depth = TryGetDepth(c, 24);
            qCDebug(lcExport) << "Depth:" << depth;
            if (depth == 0) {
                const uint32_t codec = TryGetCodecType(c);
                // Reached only for depth 0: Photo JPEG and WRLE get 24 bits, every other codec,
                // and an unknown one, gets 32. PNG with its default depth of 0 therefore takes 32.
                depth = codec == kPhotoJPEG || codec == kWRLE ? 24 : 32;
                TrySetDepth(c, depth); // the copy only: the source alone sees it
            }
            m_videoDepth = depth;
            m_video = EX_MovieSourceFactory::Get().CreateVideoSource(width, height, depth, m_range, m_view);
            // The time scale is a hundred units per frame: 25 frames per second gives 2500. The
            // component gets a raw pointer, so m_video must outlive its use.
            if (const int status = m_component->AddDataSource(EX_MovieExportComponent::kVideoMedia, rate * 100,
                                                              m_video.get()))
                throw QT_Exception(status);
        }
        if (hasSound) {
            m_audio = EX_MovieSourceFactory::Get().CreateAudioSource(m_sounds, m_range.GetTotalNbOfFrames() - 1, rate);
            if (const int status =
                    m_component->AddDataSource(EX_MovieExportComponent::kSoundMedia, 44100, m_audio.get()))
                throw QT_Exception(status);
        }
        // Plain defaults are not stored, so a preview or default export doesn't overwrite what the
        // user chose earlier. Saving waits until the sources are accepted, so a failed preparation
        // stores nothing.
        if (settings != kDefaultSettings)
            SaveSettings(format);
        return true;
    } catch (...) {
        // Whatever stopped the preparation, nothing leaves this call.
        m_component.reset();
        m_video.reset();
        m_audio.reset();
        Warn(Tr("Unknown error"));
        return false;
    }
}

bool EX_QuickTimeExporter::PrepareExport(unsigned long format, const PL_FileSpec& file,
                                         const AS_SceneExportIterator& range, VL_DrawingView* view, Settings settings,
                                         UT_Dialog*, int postExportOperations)
{
    return prepare(uint32_t(format), file, range, view, settings, postExportOperations);
}

bool EX_QuickTimeExporter::PrepareExport(unsigned long format, const PL_FileSpec& file,
                                         const AS_SceneExportIterator& range, VL_DrawingView* view, Settings settings,
                                         int width, int height)
{
    // Stored before prepare because DefaultSize reads them there. A zero in either one means the
    // camera's size.
    m_overrideWidth = width;
    m_overrideHeight = height;
    return prepare(uint32_t(format), file, range, view, settings, 0);
}

bool EX_QuickTimeExporter::PrepareExport(uint32_t format, const PL_FileSpec& file,
                                         const AS_SceneExportIterator& iterator, VL_View* view)
{
    return prepare(format, file, iterator, view, kDefaultSettings, 0);
}

bool EX_QuickTimeExporter::configureExport(unsigned long format, const PL_FileSpec& file,
                                           const AS_SceneExportIterator& range, VL_DrawingView* view,
                                           Settings settings, int postExportOperations)
{
    // Runs the same settings steps as an export but attaches no source. Unlike prepare it has no
    // handler, so exceptions from opening the component reach the caller.
    m_postExportOperations = postExportOperations;
    m_format = uint32_t(format);
    bool hasVideo = false, hasSound = false;
    preparePlainExport(uint32_t(format), file, range, view, hasVideo, hasSound);
    const bool result = configureExport(uint32_t(format), settings, hasVideo, hasSound);
    if (result && settings != kDefaultSettings)
        SaveSettings(uint32_t(format));
    // With no sources attached this component can't serve an export; closing it makes a following
    // DoExport return false until PrepareExport is called.
    m_component.reset();
    return result;
}

// ---------------------------------------------------------------- export

bool EX_QuickTimeExporter::DoExport(UT_Progress* progress, UT_String* report)
{
    // The preview writes a passing file: no page beside it, no hand-off.
    (void)report;
    if (!m_component)
        return false;
    try {
        // Without a progress the bridge stays empty, and setting it anyway replaces one from an
        // earlier call that captured another progress pointer.
        EX_MovieExportComponent::ProgressProc bridge;
        if (progress)
            bridge = [progress](int message, double done) {
                progress->PeekAndPump();
                if (message == 0) {
                    progress->SetRange(0, 65536, 65536);
                } else if (message == 1) {
                    // The component reports a fraction, scaled here to the range set above: 0.25
                    // gives position 16384. Cancellation is checked only with these position
                    // messages, and kUserCancelled is the one non-zero answer.
                    progress->SetPos(unsigned(done * 65536.0));
                    if (progress->Cancelled())
                        return int(EX_MovieExportComponent::kUserCancelled);
                }
                return 0;
            };
        m_component->SetProgressProc(bridge);
        return m_component->ExportToFile(m_target.GetFilePath().ToQString().toStdString()) == 0;
    } catch (const std::exception&) {
        return false;
    }
}

bool EX_QuickTimeExporter::DoExport(UT_Progress* progress, UT_String* report, const int& postExportOperations)
{
    try {
        // The page and the library copy below need a finished movie, so a failed or cancelled
        // write ends here. Standard exceptions are already turned into false inside that call;
        // others pass through to the last handler.
        if (!DoExport(progress, report))
            return false;
        // The default of 1 means that the page is written unless the preference has been set to 0.
        if (PR_Preferences::LoadUserPref(kExportGroup, kExportHTMLKey, 1) != 0) {
            EX_HTMLExport page;
            page.SetExportFormat(m_format);
            page.SetSceneIterator(m_range);
            page.DoExport(m_target);
        }
        if (postExportOperations & kMediaLibrary) {
            if (progress)
                progress->Show();
            // An empty result means that the copy failed. That only brings a warning: the movie
            // itself is written, so the method still returns true.
            const QString copy = EX_MediaLibrary::SendToMediaLibrary(m_target);
            if (!copy.isEmpty())
                UT_InfoMessage(UT_String(
                    Tr("Your animation has been saved to your Videos folder (%1).")
                        .arg(QDir::toNativeSeparators(EX_MediaLibrary::LibraryFolder()))));
            else
                Warn(Tr("Your animation could not be copied to your Videos folder (%1).")
                         .arg(QDir::toNativeSeparators(EX_MediaLibrary::LibraryFolder())));
        }
        return true;
    } catch (const std::exception&) {
        return false;
    } catch (...) {
        Warn(Tr("The movie could not be written: an unexpected error stopped the export."));
        return false;
    }
}
