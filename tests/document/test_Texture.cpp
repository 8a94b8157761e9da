// Textures: shared images, their records inline or as files in the
// project's "Textures" folder, placeholders and thumbnails.
#include "ColourTestSupport.h"

#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CM_Texture.h"
#include "document/storage/DB_SaveLog.h"
#include "support/AllocationWatch.h"
#include "support/DamagedImages.h"
#include "support/TempDir.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// Red rises from left to right and green from top to bottom, while blue stays at 90 and alpha at
// 255. With w = 8, column 1 gets red 1 * 255 / 7 = 36 and column 7 gets 255. The std::max keeps a
// one-pixel side from dividing by zero.
QImage Gradient(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba(x * 255 / std::max(1, w - 1), y * 255 / std::max(1, h - 1), 90, 255));
    return img;
}

// QImage equality also compares the pixel format, and a decoded file may come back in another
// format than it was made in, so both sides are brought to ARGB32 first.
bool SamePixels(const QImage& a, const QImage& b)
{
    return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

// A palette holding one texture with two styles sharing one image.
struct TexturePalette {
    // The order matters: day is read before Clone and night after it, because Clone makes the new
    // style current. The texture is added before the clone so that the second style takes over its
    // image. The struct deletes neither raw pointer.
    TexturePalette()
    {
        palette = list.CreateNewPalette(UT_String("T"), UT_String("Day"));
        day = palette->GetCurrentStyleId();
        texture = new CM_Texture(day, UT_String("wood"), Gradient(8, 4), true);
        palette->AddColor(texture);
        palette->Clone(UT_String("Night"));
        night = palette->GetCurrentStyleId();
    }
    CM_PaletteList list;
    CM_Palette* palette;
    CM_Texture* texture;
    CM_StyleId day, night;
};

// The version and the single flag must match those the store was written with. The check that
// nothing remains catches a reader that takes fewer bytes than were written. The result may be
// null, so callers assert on it before use.
std::unique_ptr<CM_Palette> ReadPalette(MemStore& m, bool single, int version = 64)
{
    CPersistentStore& r = m.Reader(version, single);
    std::unique_ptr<CM_Palette> p(r.LoadDynamicAs<CM_Palette>());
    EXPECT_EQ(m.file.Remaining(), 0u);
    return p;
}

} // namespace

TEST(Texture, StylesShareOneImageStoredOnce)
{
    TestTempDir tmp;
    FakeProject project(tmp.path());
    TexturePalette t;
    EXPECT_EQ(t.texture->GetVersion(t.day).GetShared(), t.texture->GetVersion(t.night).GetShared());
    // One reference for each of the two styles. A copied image would show a count of 1 here even
    // if its pixels were equal.
    EXPECT_EQ(t.texture->GetVersion(t.day).GetShared()->GetRefCount(), 2);
    EXPECT_FALSE(t.texture->IsOpaque(t.day));
    EXPECT_EQ(t.texture->GetKindOfColor(), 1);

    // Both storage forms run through the same checks: true keeps the image inside the stream,
    // false puts it in the project's "Textures" folder and leaves only its name in the stream.
    for (bool single : {true, false}) {
        SCOPED_TRACE(single);
        MemStore m(64, single);
        ASSERT_TRUE(m.store->StoreObject(t.palette));
        const std::vector<unsigned char> bytes = m.Bytes();
        // One tagged image (marker 1, id 125), then a reference (marker 0).
        int images = 0;
        // Writing the bound as i + 3 < size, not i < size - 3, keeps the unsigned arithmetic from
        // wrapping when the buffer is shorter than the four-byte pattern.
        for (size_t i = 0; i + 3 < bytes.size(); ++i)
            if (bytes[i] == 1 && bytes[i + 1] == 0 && bytes[i + 2] == 125 && bytes[i + 3] == 0)
                ++images;
        EXPECT_EQ(images, 1);
        const QString file = QDir(QString::fromStdString(tmp.path())).filePath("Textures/" +
                                                                              t.texture->GetVersion(t.day).GetShared()->GetImage().GetFileName().ToQString());
        // No save log is held in this test, so in the project form the file is there as soon as
        // StoreObject returns.
        EXPECT_EQ(QFile::exists(file), !single);

        std::unique_ptr<CM_Palette> back = ReadPalette(m, single);
        ASSERT_NE(back, nullptr);
        auto* tex = dynamic_cast<CM_Texture*>(back->GetColors()[0]);
        ASSERT_NE(tex, nullptr);
        // Sharing has to survive the round trip: both styles must point at the same object again,
        // not at two equal ones.
        EXPECT_EQ(tex->GetVersion(t.day).GetShared(), tex->GetVersion(t.night).GetShared());
        EXPECT_TRUE(tex->IsTile(t.night));
        ASSERT_NE(tex->GetBitmap(t.day), nullptr);
        EXPECT_TRUE(SamePixels(*tex->GetBitmap(t.day), Gradient(8, 4)));
        EXPECT_EQ(tex->GetName(), UT_String("wood"));
        EXPECT_EQ(tex->GetColorId(), t.texture->GetColorId());
        // Stored again, the same bytes.
        MemStore again(64, single);
        again.store->StoreObject(back.get());
        EXPECT_EQ(again.Bytes(), bytes);
        // Removed only at the end of the pass, because in the project form reading the palette
        // back needs the file.
        QFile::remove(file);
    }
}

TEST(Texture, FlagAndInlineRecordByVersion)
{
    TestTempDir tmp;
    FakeProject project(tmp.path());
    CM_ShareTextureData image(Gradient(3, 3));
    // In a project store: flag 1 and the bare file name.
    MemStore file(64, false);
    image.Store(*file.store);
    CPersistentStore& r = file.Reader(64, false);
    bool isFile = false;
    UT_String name;
    // The flag comes before the name. In the project form no pixel data follows, as the image
    // lives in its own file.
    r >> isFile >> name;
    EXPECT_TRUE(isFile);
    EXPECT_EQ(name, image.GetImage().GetFileName());
    EXPECT_TRUE(CM_TextureImage::IsBareFileName(name));
    // A version-57 file holds only the inline record.
    MemStore inlineStore(57, true);
    // StoreRecord writes no leading flag, whereas a version-64 inline record starts with false.
    // The check on remaining bytes below shows that Load for version 57 does not expect a flag
    // either.
    image.GetImage().StoreRecord(*inlineStore.store);
    CM_ShareTextureData old;
    old.Load(inlineStore.Reader(57, true));
    EXPECT_EQ(inlineStore.file.Remaining(), 0u);
    EXPECT_TRUE(SamePixels(old.GetImage().GetImage(), Gradient(3, 3)));
}

TEST(Texture, UnreadableFileGivesThePlaceholder)
{
    TestTempDir tmp;
    QFile junk(QString::fromStdString(tmp.file("junk.png")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an image");
    // Closing flushes the text to disk before the texture tries to read it.
    junk.close();
    // Declared outside the inner block so that it outlives the texture and can still record the
    // call made when the texture is destroyed.
    RecordingCanvasRegistry registry;
    {
        CM_Texture tex(CM_StyleId(), UT_String("bad"), PL_FileSpec(UT_String(tmp.file("junk.png"))), true);
        const CM_StyleId s = tex.GetFirstStyle();
        const QImage* img = tex.GetBitmap(s);
        ASSERT_NE(img, nullptr);
        ASSERT_EQ(img->size(), QSize(32, 32));
        struct Pixel {
            int x, y;
            QColor c;
        };
        // The samples pin down quarters of 16 by 16 pixels: top left and bottom right are opaque
        // red, the other two are white with alpha 0. Pixels 15 and 16 lie on either side of the
        // boundary.
        for (const Pixel& p : {Pixel{0, 0, QColor(255, 0, 0, 255)}, Pixel{15, 15, QColor(255, 0, 0, 255)},
                               Pixel{31, 31, QColor(255, 0, 0, 255)}, Pixel{16, 0, QColor(255, 255, 255, 0)},
                               Pixel{0, 31, QColor(255, 255, 255, 0)}})
            EXPECT_EQ(img->pixelColor(p.x, p.y), p.c) << p.x << "," << p.y;
        // Thumbnails: 32 by 32 although named for 16, 64 by 64, over white.
        const PL_Bitmap small = tex.GetDisplayBmp16x16(s);
        const PL_Bitmap large = tex.GetDisplayBmp64x64(s);
        ASSERT_TRUE(small.IsValid());
        ASSERT_TRUE(large.IsValid());
        EXPECT_EQ(small.GetQPixmap()->size(), QSize(32, 32));
        EXPECT_EQ(large.GetQPixmap()->size(), QSize(64, 64));
        const QImage thumb = large.GetQPixmap()->toImage();
        // Point (4, 4) falls in a red quarter and (60, 4) in a transparent one, which shows the
        // white beneath it. QColor built from a QRgb drops the alpha, so only the colour channels
        // are compared.
        EXPECT_EQ(QColor(thumb.pixel(4, 4)), QColor(255, 0, 0));
        EXPECT_EQ(QColor(thumb.pixel(60, 4)), QColor(255, 255, 255));
        // The registry learnt of the image and of its tiling.
        ASSERT_GE(registry.calls.size(), 2u);
        EXPECT_EQ(registry.calls[0].kind, 'T');
        EXPECT_EQ(registry.calls[1].kind, 'S');
        EXPECT_TRUE(registry.calls[1].tile);
        tex.SetTiling(s, false);
        EXPECT_EQ(registry.calls.back().kind, 'S');
        EXPECT_FALSE(registry.calls.back().tile);
        EXPECT_FALSE(tex.IsTile(s));
    }
    // The block has ended, so the last call recorded comes from the texture's destruction.
    EXPECT_EQ(registry.calls.back().kind, 'D');
}

TEST(Texture, ChangeTextureAffectsOneStyle)
{
    TestTempDir tmp;
    ASSERT_TRUE(Gradient(5, 5).save(QString::fromStdString(tmp.file("five.png"))));
    TexturePalette t;
    // The night style gets a shared image of its own instead of having the common one overwritten.
    // That is why day still measures 8 by 4 below.
    t.texture->ChangeTexture(t.night, PL_FileSpec(UT_String(tmp.file("five.png"))));
    EXPECT_NE(t.texture->GetVersion(t.day).GetShared(), t.texture->GetVersion(t.night).GetShared());
    EXPECT_EQ(t.texture->GetBitmap(t.night)->size(), QSize(5, 5));
    EXPECT_EQ(t.texture->GetBitmap(t.day)->size(), QSize(8, 4));
    EXPECT_TRUE(t.texture->IsTile(t.night)); // the data keeps its flag
    EXPECT_EQ(t.texture->GetVersion(t.night).GetShared()->GetImage().GetFileName(), UT_String("five.png"));
    CM_Texture other(t.day, UT_String("o"), Gradient(2, 2), false);
    // Copies the night version of the source texture into the day version of the other one. The
    // image is shared, not duplicated, so the pointers must be equal.
    other.ModifyColor(t.day, t.night, *t.texture);
    EXPECT_EQ(other.GetVersion(t.day).GetShared(), t.texture->GetVersion(t.night).GetShared());
}

TEST(Texture, MissingFileKeepsItsNameAndComesBack)
{
    TestTempDir tmp;
    FakeProject project(tmp.path());
    TexturePalette t;
    // Two textures whose files will be missing.
    t.palette->AddColor(new CM_Texture(t.day, UT_String("stone"), Gradient(4, 4), false));
    MemStore m(64, false);
    m.store->StoreObject(t.palette);
    const QDir textures(QString::fromStdString(tmp.file("Textures")));
    const QStringList files = textures.entryList(QDir::Files);
    // Two files for three style versions: "wood" has one image for day and night, and "stone" adds
    // the second.
    ASSERT_EQ(files.size(), 2);
    QDir aside(QString::fromStdString(tmp.path()));
    aside.mkdir("aside");
    // Moving the files instead of deleting them lets the later part of the test put the very same
    // images back.
    for (const QString& f : files)
        ASSERT_TRUE(QFile::rename(textures.filePath(f), aside.filePath("aside/" + f)));

    std::unique_ptr<CM_Palette> back;
    {
        CPersistentStore& r = m.Reader(64, false);
        back.reset(r.LoadDynamicAs<CM_Palette>());
        ASSERT_NE(back, nullptr);
        // The user is told once, however many images are missing.
        EXPECT_EQ(r.GetLoadWarnings().size(), 1u);
    }
    auto* tex = dynamic_cast<CM_Texture*>(back->GetColors()[0]);
    const CM_TextureImage& img = tex->GetVersion(t.day).GetShared()->GetImage();
    EXPECT_TRUE(img.IsMissing());
    EXPECT_EQ(img.GetImage().size(), QSize(32, 32)); // the placeholder, for display only
    const UT_String name = img.GetFileName();
    EXPECT_TRUE(files.contains(name.ToQString()));

    // Saved while still missing: the name is written back, nothing invented.
    MemStore again(64, false);
    again.store->StoreObject(back.get());
    // Equal bytes mean the record still carries the original names. The empty folder checked next
    // shows that the placeholder is not written out as if it were the real image.
    EXPECT_EQ(again.Bytes(), m.Bytes());
    EXPECT_TRUE(textures.entryList(QDir::Files).isEmpty());

    // The files return: the next read finds them again.
    for (const QString& f : files)
        ASSERT_TRUE(QFile::rename(aside.filePath("aside/" + f), textures.filePath(f)));
    // Reads the stream that was saved while the images were missing, so finding them now depends
    // on the names having been kept in it.
    CPersistentStore& r2 = again.Reader(64, false);
    std::unique_ptr<CM_Palette> found(r2.LoadDynamicAs<CM_Palette>());
    EXPECT_TRUE(r2.GetLoadWarnings().empty());
    auto* tex2 = dynamic_cast<CM_Texture*>(found->GetColors()[0]);
    EXPECT_TRUE(SamePixels(*tex2->GetBitmap(t.day), Gradient(8, 4)));

    // A missing image saved into another project folder once its file came back
    // where it was read from is copied there.
    TestTempDir other;
    // Changes where the project saves. The palette in back was loaded while its files were missing
    // and has not been reloaded since, so the save has to fetch the file from the folder it was
    // first looked for in.
    project.root = other.path();
    MemStore moved(64, false);
    moved.store->StoreObject(back.get());
    EXPECT_TRUE(QFile::exists(QDir(QString::fromStdString(other.file("Textures"))).filePath(name.ToQString())));
}

TEST(Texture, RecordImagesDecodeOnlyAsTheProgramReadsThem)
{
    // Inline images are decoded like every image the program reads: from
    // their bytes, whatever their name, and never by a reader of a format
    // the program does not read (the icon container asks for 4 GiB). An
    // image that cannot be decoded reads as missing.
    const QByteArray icon = image_test::HugeIconFile();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Gradient(3, 2).save(&buffer, "PNG"));
    struct Case {
        const char* name;
        QByteArray bytes;
        bool decodes;
    };
    // Name and content are deliberately mismatched. Icon bytes fail under either name, and PNG
    // bytes decode even when called "t.tga", so the extension does not choose the decoder.
    for (const Case& c : {Case{"t.icns", icon, false}, Case{"t.png", icon, false}, Case{"t.png", png, true},
                          Case{"t.tga", png, true}}) {
        SCOPED_TRACE(std::string(c.name) + (c.decodes ? " png" : " icon"));
        // The inline record is built by hand: flag false, file name, a 32-bit byte count, then the
        // encoded bytes.
        MemStore in(64, true);
        *in.store << false << UT_String(c.name) << static_cast<uint32_t>(c.bytes.size());
        in.store->StoreBuffer(reinterpret_cast<const unsigned char*>(c.bytes.constData()),
                              static_cast<unsigned int>(c.bytes.size()));
        CM_ShareTextureData image;
        // Load runs inside the measured lambda so that the largest block it requests is known. The
        // limit of 16 MiB is far above what these small images need and far below the 4 GiB the
        // icon header asks for.
        const size_t largest = alloc_watch::LargestAllocationDuring([&] { image.Load(in.Reader(64, true)); });
        if (alloc_watch::Available())
            EXPECT_LT(largest, size_t(16) << 20) << "no block sized by the damaged header";
        EXPECT_EQ(image.GetImage().IsMissing(), !c.decodes);
        if (c.decodes)
            EXPECT_TRUE(SamePixels(image.GetImage().GetImage(), Gradient(3, 2)));
    }
}

TEST(Texture, FileNamesMustBeBare)
{
    TestTempDir tmp;
    FakeProject project(tmp.path());
    // The list covers both kinds of separator, an absolute path and the two special directory
    // names. Each is tried on the predicate, on a file reference and on an inline record, and both
    // loads must throw.
    for (const char* bad : {"../escape.png", "a/b.png", "..", ".", "x\\y.png", "/etc/passwd"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(CM_TextureImage::IsBareFileName(UT_String(bad)));
        MemStore m(64, false);
        *m.store << true << UT_String(bad);
        CM_ShareTextureData image;
        EXPECT_THROW(image.Load(m.Reader(64, false)), DB_Exception);
        // Inline records name their file too.
        MemStore in(64, true);
        *in.store << false << UT_String(bad) << 0u;
        CM_ShareTextureData inlined;
        EXPECT_THROW(inlined.Load(in.Reader(64, true)), DB_Exception);
    }
    // Two dots inside a longer name are allowed; only the whole name ".." is refused.
    EXPECT_TRUE(CM_TextureImage::IsBareFileName(UT_String("my..texture.png")));
    // An empty name leaves the image empty.
    MemStore m(64, false);
    *m.store << true << UT_String();
    CM_ShareTextureData empty;
    empty.Load(m.Reader(64, false));
    EXPECT_EQ(empty.GetImage().GetSize(), 0);
    // With no image there is nothing to draw, so the thumbnail stays invalid and no placeholder
    // takes its place.
    empty.InitDisplayBmp();
    EXPECT_FALSE(empty.GetSmallDisplayBmp().IsValid());
}

TEST(Texture, DamagedTextureRecordsRaise)
{
    TexturePalette t;
    MemStore m(64, true);
    m.store->StoreObject(t.texture);
    const std::vector<unsigned char> bytes = m.Bytes();
    // Cuts the record at 2, 9, 16 and so on, always short of its full length, so every prefix
    // lacks at least one byte and must throw.
    for (size_t n = 2; n < bytes.size(); n += 7) {
        MemStore d;
        PutBytes(d.file, std::vector<unsigned char>(bytes.begin(), bytes.begin() + n));
        // The delete frees the object if a load unexpectedly succeeds, so a failing check does not
        // also leak.
        EXPECT_THROW(delete d.Reader().LoadDynamic(), DB_Exception) << n;
    }
    // A shared object that is not an image.
    MemStore wrong;
    CM_Palette notAnImage(UT_String("x"), UT_String("s"));
    *wrong.store << 1u << CM_StyleId() << true << static_cast<short>(1);
    // A complete palette is stored at the place where the record should have its image, so Load
    // meets an object of the wrong class.
    wrong.store->StoreObject(&notAnImage);
    CM_Texture tex;
    EXPECT_THROW(tex.Load(wrong.Reader()), DB_Exception);
}

TEST(Texture, ProjectSaveWritesImagesThroughTheSaveLog)
{
    TestTempDir tmp;
    FakeProject project(tmp.path());
    TexturePalette t;
    const UT_String name = t.texture->GetVersion(t.day).GetShared()->GetImage().GetFileName();
    const QString target = QDir(QString::fromStdString(tmp.file("Textures"))).filePath(name.ToQString());
    {
        // The shared log must be held before the palette is stored. While it is, the image goes to
        // a ".new" file beside the target, and Execute then puts it in place.
        SmPtr<DB_SaveLog> log = DB_SaveLog::GetShared();
        MemStore m(64, false);
        m.store->StoreObject(t.palette);
        // Nothing replaced before the save is performed.
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_TRUE(QFile::exists(target + ".new"));
        ASSERT_TRUE(log->Execute());
    }
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_FALSE(QFile::exists(target + ".new"));
    QImage written(target);
    EXPECT_TRUE(SamePixels(written, Gradient(8, 4)));
}
