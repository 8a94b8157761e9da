// Palette files: header, export of chosen palettes and import under new
// names and ids.
#include "ColourTestSupport.h"

#include "core/store/DB_File.h"
#include "core/settings/PL_UserSettings.h"
#include "core/settings/PR_Preferences.h"
#include "core/test_ConfigSupport.h"
#include "document/colour/CM_PaletteFile.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CM_Texture.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class PaletteFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        EnsureTestCoreConfig();
        UserSettings::SetStoreFolders(tmp.file("user"), tmp.file("machine"));
        PR_Preferences::GetInstance()->m_copyright = UT_String("(c) Us");
        PR_Preferences::GetInstance()->m_userName = UT_String("Ann");
    }
    // Runs before tmp is destroyed, so the settings stores no longer point at the user and machine
    // folders when those are deleted.
    void TearDown() override { UserSettings::SetStoreFolders(tmp.file("gone"), tmp.file("gone")); }

    PL_FileSpec Spec(const char* name) const { return PL_FileSpec(UT_String(tmp.file(name))); }
    QByteArray Read(const char* name) const
    {
        // A missing file and an empty one both give an empty array, so a test that must tell them
        // apart also checks that the file exists.
        QFile f(QString::fromStdString(tmp.file(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void Write(const char* name, const QByteArray& bytes) const
    {
        QFile f(QString::fromStdString(tmp.file(name)));
        // A failed ASSERT leaves only this helper, not the calling test. The QFile destructor
        // closes the file, so the bytes are on disk when Write returns.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file holding the given body after a header of that version.
    QByteArray Header(int version) const
    {
        DB_MemFile m;
        CPersistentStore s(&m, true);
        s.WriteStringNull(CUI_Version::kSignature().c_str());
        s << version << UT_String("c") << UT_String("a");
        return QByteArray(reinterpret_cast<const char*>(m.GetBuffer()), m.GetLength());
    }

    TestTempDir tmp;
};

} // namespace

TEST_F(PaletteFile, Constants)
{
    EXPECT_EQ(CM_PaletteFileReader::kSignature(), "Palette - Vorlzask Animation (c)2006");
    // With its NUL the signature fills 37 bytes, and the offsets in the export test start from
    // that.
    EXPECT_EQ(CM_PaletteFileReader::kSignature().size(), 36u);
    EXPECT_EQ(CM_PaletteFileReader::kVersionCurrent(), 64);
    EXPECT_EQ(CM_PaletteFileReader::kFileExtension(), UT_String("vzcp"));
    EXPECT_EQ(CM_PaletteFileReader::kFileFilter(), UT_String("Vorl Zask Color Palette (*.vzcp)"));
    // Support is a set of versions, not one range: 32, 50 and 63 lie between accepted versions and
    // are still refused.
    for (int v : {30, 31, 51, 55, 62, 64})
        EXPECT_TRUE(CM_PaletteFileReader::IsVersionSupported(v)) << v;
    for (int v : {29, 32, 50, 63, 65, 10064})
        EXPECT_FALSE(CM_PaletteFileReader::IsVersionSupported(v)) << v;
}

TEST_F(PaletteFile, ExportThenImportTwice)
{
    CM_PaletteList source;
    CM_Palette* def = source.CreateDefaultPalette();
    // Cloning adds a second style, "Night", to the same palette, so the imported copy must have
    // two styles.
    def->Clone(UT_String("Night"));
    // Appended after the 120 default colours, so the texture is found at index 120 of 121 after
    // the import.
    def->AddColor(new CM_Texture(def->GetCurrentStyleId(), UT_String("tex"), CM_TextureImage::Placeholder(), true));
    // Left out of the id list given to the writer; the count of 1 in the file shows that only
    // chosen palettes are exported.
    CM_Palette* other = source.CreateNewPalette(UT_String("Other"), UT_String("s"));
    PL_FileSpec spec = Spec("out.vzcp");
    {
        CM_PaletteFileWriter writer(&source, {def->GetPaletteId()}, spec);
        EXPECT_TRUE(writer.ExportInFile());
    }
    const QByteArray bytes = Read("out.vzcp");
    // Signature with its NUL, version 64, the two texts, one palette (tagged 122).
    ASSERT_GT(bytes.size(), 100);
    // The explicit length keeps the closing NUL in the comparison; without it QByteArray would
    // stop at the first zero byte.
    EXPECT_EQ(bytes.left(37), QByteArray("Palette - Vorlzask Animation (c)2006", 37));
    // Integers are little-endian: 0x40 is 64.
    EXPECT_EQ(bytes.mid(37, 4), QByteArray("\x40\0\0\0", 4));
    // Text lengths count characters, not bytes: "(c) Us" is stored as 6 and takes 12 bytes. The
    // next text therefore starts at 41 + 4 + 12 = 57, and the palette count at 57 + 4 + 6 = 67.
    EXPECT_EQ(bytes.mid(41, 4), QByteArray("\x06\0\0\0", 4));
    EXPECT_EQ(bytes.mid(45, 12), QByteArray("(\0c\0)\0 \0U\0s\0", 12));
    EXPECT_EQ(bytes.mid(57, 10), QByteArray("\x03\0\0\0A\0n\0n\0", 10));
    EXPECT_EQ(bytes.mid(67, 6), QByteArray("\x01\0\0\0\x7a\0", 6));
    (void)other;

    CM_PaletteList project;
    // The scene must be there before the imports, because the last check in the loop asks which
    // style scene 0 uses for the inserted palette.
    project.AddNewScene(0);
    // Takes the name "Default", so the first import has to become "Default 2" and the second
    // "Default 3".
    project.CreateDefaultPalette();
    for (const char* expected : {"Default 2", "Default 3"}) {
        CM_PaletteFileReader reader(spec, &project);
        std::list<CM_Palette*> read;
        reader.GetPaletteList(read);
        ASSERT_TRUE(reader.IsValid());
        EXPECT_EQ(reader.GetCopyright(), UT_String("(c) Us"));
        EXPECT_EQ(reader.GetAuthor(), UT_String("Ann"));
        ASSERT_EQ(read.size(), 1u);
        CM_Palette* p = read.front();
        // Reading keeps the name from the file; making it unique is left to the caller.
        EXPECT_EQ(p->GetName(), UT_String("Default"));
        // The palette and its colours get new ids while the style ids stay as exported, so one
        // file can be imported repeatedly.
        EXPECT_NE(p->GetPaletteId(), def->GetPaletteId());
        ASSERT_EQ(p->GetNumberOfStyles(), 2u);
        EXPECT_EQ(p->GetStyles()[0].m_styleId, def->GetStyles()[0].m_styleId);
        EXPECT_EQ(p->GetStyles()[1].m_styleId, def->GetStyles()[1].m_styleId);
        EXPECT_EQ(p->GetStyles()[1].m_name, UT_String("Night"));
        ASSERT_EQ(p->Size(), 121u);
        for (size_t i = 0; i < p->Size(); ++i) {
            EXPECT_EQ(p->GetColors()[i]->GetName(), def->GetColors()[i]->GetName());
            EXPECT_EQ(def->GetColor(p->GetColors()[i]->GetColorId()), nullptr);
            // The palette is not in the project yet, so its colour ids must be unknown there. In
            // the second round this also proves that they differ from those of the first import.
            EXPECT_EQ(project.GetPaletteForColor(p->GetColors()[i]->GetColorId()), nullptr);
        }
        auto* tex = dynamic_cast<CM_Texture*>(p->GetColors()[120]);
        ASSERT_NE(tex, nullptr);
        ASSERT_NE(tex->GetBitmap(p->GetCurrentStyleId()), nullptr);
        EXPECT_EQ(tex->GetBitmap(p->GetCurrentStyleId())->size(), QSize(32, 32));
        EXPECT_TRUE(tex->IsTile(p->GetStyles()[0].m_styleId));
        // The import command: a unique name, then the list takes it.
        p->SetName(project.GetUniqueName(p->GetName()));
        EXPECT_EQ(p->GetName(), UT_String(expected));
        // An index equal to the number of palettes appends at the end.
        ASSERT_TRUE(project.Insert(p, static_cast<int>(project.GetNumberOfPalettes())));
        EXPECT_EQ(project.GetPaletteStyleFor(0, p->GetPaletteId()), p->GetCurrentStyleId());
    }
    EXPECT_EQ(project.GetNumberOfPalettes(), 3u);
}

TEST_F(PaletteFile, EmptyListAndUnwritableFile)
{
    CM_PaletteList list;
    CM_Palette* p = list.CreateDefaultPalette();
    PL_FileSpec empty = Spec("empty.vzcp");
    {
        // Without ids the export succeeds and creates the file, but writes nothing, not even a
        // header.
        CM_PaletteFileWriter writer(&list, {}, empty);
        EXPECT_TRUE(writer.ExportInFile());
    }
    EXPECT_TRUE(QFile::exists(QString::fromStdString(tmp.file("empty.vzcp"))));
    EXPECT_TRUE(Read("empty.vzcp").isEmpty());
    // The parent folders do not exist, so the file cannot be opened and the export reports
    // failure.
    PL_FileSpec nowhere = Spec("no/such/folder/x.vzcp");
    CM_PaletteFileWriter refused(&list, {p->GetPaletteId()}, nowhere);
    EXPECT_FALSE(refused.ExportInFile());
    PL_FileSpec unknown = Spec("unknown.vzcp");
    // A default id matches no palette in the list, which also makes the export fail.
    CM_PaletteFileWriter missing(&list, {CM_ColorId_t()}, unknown);
    EXPECT_FALSE(missing.ExportInFile());
}

TEST_F(PaletteFile, RefusedHeaders)
{
    CM_PaletteList list;
    struct Case {
        const char* name;
        QByteArray bytes;
        bool textsRead;
    };
    QByteArray noNul(40, 'P');
    QByteArray wrongSig = Header(64);
    wrongSig[0] = 'Q';
    const Case cases[] = {
        {"v63.vzcp", Header(63) + QByteArray("\0\0\0\0", 4), true},
        {"nonul.vzcp", noNul, false},
        {"sig.vzcp", wrongSig, false},
        {"short.vzcp", Header(64).left(39), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Write(k.name, k.bytes);
        CM_PaletteFileReader reader(Spec(k.name), &list);
        std::list<CM_Palette*> read;
        reader.GetPaletteList(read);
        EXPECT_FALSE(reader.IsValid());
        EXPECT_TRUE(read.empty());
        EXPECT_EQ(reader.GetCopyright(), k.textsRead ? UT_String("c") : UT_String());
    }
    CM_PaletteFileReader none(Spec("absent.vzcp"), &list);
    std::list<CM_Palette*> read;
    none.GetPaletteList(read);
    EXPECT_FALSE(none.IsValid());
}

TEST_F(PaletteFile, BodyOfAnotherObjectRaises)
{
    CM_PaletteList list;
    CM_Palette* p = list.CreateNewPalette(UT_String("P"), UT_String("s"));
    DB_MemFile m;
    CPersistentStore s(&m, true);
    // Announces two palettes; the second object is a well-formed colour, so the failure comes from
    // its type and not from missing bytes.
    s << 2u;
    s.StoreObject(p);
    CM_Color stray(CM_StyleId(), UT_String("stray"), CM_Color::Solid, 0, false);
    s.StoreObject(&stray);
    Write("bad.vzcp", Header(64) + QByteArray(reinterpret_cast<const char*>(m.GetBuffer()), m.GetLength()));
    CM_PaletteFileReader reader(Spec("bad.vzcp"), &list);
    std::list<CM_Palette*> read;
    EXPECT_THROW(reader.GetPaletteList(read), DB_Exception);
    // The first palette was stored correctly, yet the list stays empty: a failed read hands over
    // nothing.
    EXPECT_TRUE(read.empty());
    // A count larger than the file.
    Write("huge.vzcp", Header(64) + QByteArray("\xff\xff\xff\x0f", 4));
    // The bytes ff ff ff 0f declare 268,435,455 palettes with no data behind them, and the read
    // must raise.
    CM_PaletteFileReader huge(Spec("huge.vzcp"), &list);
    EXPECT_THROW(huge.GetPaletteList(read), DB_Exception);
}
