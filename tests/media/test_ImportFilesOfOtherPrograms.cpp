// Files other programs wrote, brought in as File > Import Files... does
// (the insert-files command over the general file importer and the media
// library's movie import): an MPEG-4 movie from ffmpeg (H.264 with AAC)
// becomes a movie element with its frames, its first picture within 2 of
// ffmpeg's own decode, and its sound; damaged, empty, cut and misnamed
// files are refused with the reason in the message, and the project's
// stored bytes are as before. The image-size option: ticked, an image
// keeps its own size (one image pixel per project pixel); unticked, it
// fits the camera frame.

#include "media/MovieClipFixtures.h"
#include "sheetcommands/SheetTestSupport.h"

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_VZTBitmap.h"
#include "core/cache/UT_InstanceFile.h"
#include "core/settings/PL_UserSettings.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/sound/AS_SoundFileManager.h"
#include "document/sound/AS_SoundLevel.h"
#include "import/dispatch/IM_GeneralFileImporter.h"
#include "media/MMX_ImportOptionDlg.h"
#include "sheetcommands/DC_InsertFileCommand.h"
#include "support/TempDir.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"
#include "support/RunQueueClock.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>

namespace otherprograms {

constexpr int kRate = 24;
constexpr int kCameraWidth = 720;

class Collect : public UT_MessageHandler {
public:
    int HandleMessage(MessageType, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
                      const UT_String&) override
    {
        shown += text.utf8() + "\n";
        return 1;
    }
    std::string shown;
};

bool Tool(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.start(program, args);
    const bool ok = vztest::WaitForFinished(p, 120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (out)
        *out = p.readAllStandardOutput();
    return ok;
}

class OtherPrograms : public ::testing::Test, public SheetProject {
protected:
    OtherPrograms()
    {
        UT_TempFolder::SetOverride(UT_String((cache.path() + "/").c_str()));
        project->SettingsChanged(kRate, kCameraWidth, 540);
        AS_SoundFileManager::SetInstance(&sounds);
        AS_SoundLevel::SetFrameRateSource([]() -> int { return otherprograms::kRate; });
        previous = UT_GetMessageHandler();
        UT_SetMessageHandler(&messages);
        // Another test may have put its own importer in place.
        saved = DC_AbstractFileImporter::_instance;
        DC_AbstractFileImporter::_instance = &IM_GeneralFileImporter::stackInstance;
        IM_GeneralFileImporter::stackInstance.ResetTables();
        IM_GeneralFileImporter::stackInstance.ClearError();
    }
    ~OtherPrograms() override
    {
        DC_AbstractFileImporter::_instance = saved;
        UT_SetMessageHandler(previous);
        AS_SoundLevel::SetFrameRateSource(nullptr);
        AS_SoundFileManager::SetInstance(nullptr);
        UT_TempFolder::SetOverride(UT_String());
    }

    QString Path(const char* name) const { return QString::fromStdString(files.path()) + "/" + name; }

    // One file through the insert-files command, as the import menu runs it.
    std::unique_ptr<UT_Command> Insert(const QString& file, bool scaleImages = false)
    {
        std::vector<PL_FileSpec> list{PL_FileSpec(UT_String(file))};
        AS_CellIterator cursor(scene, scene->GetSPCompositionOrder());
        DC_InsertFileCommand command(project.get(), true, cursor, scene->GetDopeSheetId(), list, 100.0f, scaleImages,
                                     nullptr);
        return std::unique_ptr<UT_Command>(command.Execute());
    }

    template <class T>
    std::vector<T*> Levels() const
    {
        std::vector<T*> out;
        for (const auto& e : scene->GetLevelList())
            if (auto* l = dynamic_cast<T*>(e.m_level); l && !e.m_deleted)
                out.push_back(l);
        return out;
    }

    TestTempDir cache;
    TestTempDir files;
    AS_SoundFileManager sounds;
    Collect messages;
    UT_MessageHandler* previous = nullptr;
    DC_AbstractFileImporter* saved = nullptr;
};

const BM_Bitmap* BitmapAt(const AS_DrawingLevelObj& level, unsigned frame)
{
    AS_DopeSheetDrawingObj* drawing = level.GetDrawing(frame);
    auto* art = drawing ? dynamic_cast<GR_BitmapDrawingObj*>(drawing->GetDrawingObj()) : nullptr;
    return art && art->GetBitmap() ? art->GetBitmap()->GetBitmap(false) : nullptr;
}

// The largest difference of any channel between the bitmap (RGB or RGBA)
// and RGBA bytes; 256 when the sizes differ.
int LargestDifference(const BM_Bitmap& bitmap, const QByteArray& rgba)
{
    const auto* map = dynamic_cast<const BM_UncompressedBitmap*>(&bitmap);
    if (!map || qsizetype(bitmap.GetWidth()) * bitmap.GetHeight() * 4 != rgba.size())
        return 256;
    BM_BufferRef ref;
    bitmap.GetRef(ref, false);
    const unsigned char* data = bitmap.GetConstData(ref);
    if (!data)
        return 256;
    const int bytes = bitmap.GetPixelFormat() == BM_PixelRgb24::kFormat ? 3 : 4;
    int worst = 0;
    for (unsigned y = 0; y < bitmap.GetHeight(); ++y) {
        const unsigned char* row = data + size_t(y) * map->GetRowBytes();
        for (unsigned x = 0; x < bitmap.GetWidth(); ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(row[x * bytes + c]) -
                                                 int(uchar(rgba[qsizetype((y * bitmap.GetWidth() + x) * 4 + c)]))));
    }
    return worst;
}

} // namespace otherprograms

using otherprograms::OtherPrograms;



// The movie of another program comes in as a movie element with its frames
// and its sound; every damaged variant is refused, saying why and which file,
// and leaves the stored project as it was.
TEST_F(OtherPrograms, Mpeg4MoviesComeInAndDamagedFilesAreRefusedWithTheirReason)
{
    using namespace movieclip;
    const QString movie = Path("Walk.mp4");
    ASSERT_TRUE(otherprograms::Tool("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                "testsrc=size=64x48:rate=12:duration=2", "-f", "lavfi", "-i",
                                "sine=frequency=440:duration=2", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a",
                                "aac", "-shortest", movie}))
        << "ffmpeg must be installed";
    QFile whole(movie);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    auto write = [&](const char* name, const QByteArray& content) {
        QFile out(Path(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        return Path(name);
    };
    const QString faststart = Path("Fast.mp4");
    ASSERT_TRUE(otherprograms::Tool("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-i", movie, "-c", "copy", "-movflags",
                                "+faststart", faststart}));
    QFile fast(faststart);
    ASSERT_TRUE(fast.open(QIODevice::ReadOnly));
    const QByteArray fastBytes = fast.readAll();
    QByteArray noise;
    for (int i = 0; i < 4096; ++i)
        noise.append(char((i * 7919 + 13) & 0xFF));
    QByteArray png;
    ASSERT_TRUE(otherprograms::Tool("convert", {"-size", "200x100", "gradient:red-blue", "png:-"}, &png)) << "ImageMagick needed";
    QByteArray swfVideo;
    const QString videoSwf = Path("Video.swf");
    ASSERT_TRUE(otherprograms::Tool("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=d=1", "-f",
                                "swf", videoSwf}));
    QDir().mkpath(Path("Folder.png"));

    const struct {
        QString file;
        bool imported;
        const char* message; // what the refusal says, after the specified text
    } cases[] = {
        {movie, true, nullptr},
        {write("Empty.mp4", {}), false, "Cannot import file Empty.mp4: the file is empty"},
        {write("Cut.mp4", bytes.left(bytes.size() * 4 / 10)), false, "Cannot import file Cut.mp4: the movie is cut short"},
        {write("CutFast.mp4", fastBytes.left(fastBytes.size() * 6 / 10)), false,
         "Cannot import file CutFast.mp4: the movie is cut short: its 'mdat' box needs"},
        {write("Noise.mp4", noise), false,
         "Cannot import file Noise.mp4: its contents are not an MPEG-4 or QuickTime movie"},
        {write("Empty.png", {}), false, "Cannot import file Empty.png: the file is empty"},
        {write("Cut.png", png.left(png.size() / 2)), false,
         "Cannot import file Cut.png: the image data is cut short (its end is missing)"},
        {write("Notes.png", "These are notes, not a picture.\n"), false,
         "Cannot import file Notes.png: its contents are not a .png image"},
        {Path("Folder.png"), false, "Cannot import file Folder.png: it is a folder, not a file"},
        {Path("Gone.png"), false, "Cannot import file Gone.png: the file does not exist"},
        {videoSwf, false, "Cannot import file Video.swf: it holds only video, which is not imported"},
        {write("Cut.swf", QByteArray("FWS\x08\xff\x00\x00\x00", 8) + QByteArray(40, '\0')), false,
         "The file Cut.swf is an invalid Flash file or it is protected: the movie is cut short"},
        // A compressed movie whose header claims 2.4 GB from a few bytes.
        {write("Claims.swf", QByteArray("CWS\x08\x53\x47\x37\x93", 8) + QByteArray(64, '\0')), false,
         "The file Claims.swf is an invalid Flash file or it is protected: its compressed body is damaged or cut short"},
    };
    for (const auto& c : cases) {
        const std::string name = c.file.section('/', -1).toStdString();
        SCOPED_TRACE(name);
        messages.shown.clear();
        // Element ids only advance: a refused or undone element's id stays
        // used, as in any editing; the comparison puts the counter back.
        const int32_t lastId = scene->GetLastLevelId();
        auto stored = [&] {
            const int32_t now = scene->GetLastLevelId();
            scene->SetLastLevelId(lastId);
            const QByteArray bytes = Stored();
            scene->SetLastLevelId(now);
            return bytes;
        };
        const QByteArray before = stored();
        const size_t elements = scene->GetLevelList().size();
        std::unique_ptr<UT_Command> undo = Insert(c.file);
        if (!c.imported) {
            EXPECT_EQ(undo, nullptr);
            EXPECT_NE(messages.shown.find("Following errors occurred during insertion:"), std::string::npos)
                << messages.shown;
            EXPECT_NE(messages.shown.find(c.message), std::string::npos) << messages.shown;
            scene->PurgeDeletedLevels();
            EXPECT_EQ(scene->GetLevelList().size(), elements);
            EXPECT_TRUE(stored() == before) << "the refusal changed the project";
            continue;
        }
        ASSERT_NE(undo, nullptr) << messages.shown;
        EXPECT_EQ(messages.shown, "") << "an import that worked said something";
        const std::vector<AS_BitmapLevelObj*> bitmaps = Levels<AS_BitmapLevelObj>();
        ASSERT_EQ(bitmaps.size(), 1u);
        // 2 s at 24 frames a second.
        EXPECT_EQ(bitmaps.front()->GetCells().size(), 48u);
        const BM_Bitmap* first = otherprograms::BitmapAt(*bitmaps.front(), 0);
        ASSERT_NE(first, nullptr);
        QByteArray reference;
        ASSERT_TRUE(otherprograms::Tool("ffmpeg", {"-hide_banner", "-loglevel", "error", "-i", c.file, "-frames:v", "1", "-f",
                                    "rawvideo", "-pix_fmt", "rgba", "-"},
                         &reference));
        EXPECT_LE(otherprograms::LargestDifference(*first, reference), 2) << "the first picture differs from ffmpeg's";
        const std::vector<AS_SoundLevel*> sound = Levels<AS_SoundLevel>();
        ASSERT_EQ(sound.size(), 1u) << "the movie's sound did not come in";
        EXPECT_GT(sound.front()->ComputeMaxRange(), 0);
        std::unique_ptr<UT_Command> redo(undo->Execute());
        scene->PurgeDeletedLevels();
        EXPECT_TRUE(stored() == before) << "undone, the project differs";
    }

    // A PNG named as a layered image: the layered-image reader refuses it by
    // its signature, naming the file and why.
    const QString misnamed = write("Layers.psd", png);
    IM_GeneralFileImporter& importer = IM_GeneralFileImporter::stackInstance;
    UT_ComplexCommand complex;
    AS_CellIterator cursor(scene, scene->GetSPCompositionOrder());
    importer.AddAndInsertIllustratorFile(IM_GeneralFileImporter::kLayered, {PL_FileSpec(UT_String(misnamed))}, true,
                                         &complex, cursor, false, nullptr, true, false, true, false);
    std::string errors;
    for (const UT_String& e : importer.GetErrors())
        errors += e.utf8() + "\n";
    EXPECT_NE(errors.find("Layers.psd: it is not a PSD file (its signature is not 8BPS)"), std::string::npos)
        << errors;
    importer.ClearError();
    if (!complex.IsEmpty())
        std::unique_ptr<UT_Command>(complex.Execute());
}

// The image-size option as the import options dialog answers it: ticked (the
// default), a 200 x 100 image is shown 200 x 100 project pixels (its element
// scaled by 200 / 720, the camera's width); unticked, it fits the frame
// (unscaled). A 1 x 1 image ticked stays one pixel.
TEST_F(OtherPrograms, KeepImagesAtTheirOwnSizeTickedKeepsTheirSize)
{
    TestTempDir config;
    UserSettings::SetStoreFolders(config.file("user"), config.file("machine"));
    const struct {
        const char* size;
        bool ticked;
        double scale;
    } cases[] = {{"200x100", true, 200.0 / otherprograms::kCameraWidth}, {"200x100", false, 1.0}, {"1x1", true, 1.0 / otherprograms::kCameraWidth}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.size) + (c.ticked ? " ticked" : " unticked"));
        const QString image = Path("Image.png");
        ASSERT_TRUE(otherprograms::Tool("convert", {"-size", c.size, "xc:#2050e0", image})) << "ImageMagick needed";
        MMX_ImportOptionDlg dialog(8, nullptr);
        dialog.ScaleBox()->setChecked(c.ticked);
        std::unique_ptr<UT_Command> undo = Insert(image, dialog.GetIfImageScaled());
        ASSERT_NE(undo, nullptr) << messages.shown;
        const std::vector<AS_BitmapLevelObj*> bitmaps = Levels<AS_BitmapLevelObj>();
        ASSERT_EQ(bitmaps.size(), 1u);
        EXPECT_NEAR(bitmaps.front()->GetPegStaticScaleEW(), c.scale, 1e-9);
        EXPECT_NEAR(bitmaps.front()->GetPegStaticScaleNS(), c.scale, 1e-9);
        std::unique_ptr<UT_Command> redo(undo->Execute());
        scene->PurgeDeletedLevels();
    }
    UserSettings::SetStoreFolders(std::string(), std::string());
}
