// The importer plug-in host: the scan of the plug-ins folder, the registries,
// the look-up by extension, the dialog filters, the report of unsupported
// features, the message gateway of vector-art imports and the cancellation
// adapter.
#include "ImportTestSupport.h"

#include "core/settings/PL_UserSettings.h"
#include "import/layered/PSD_DrawingImporter.h"
#include "support/TempDir.h"
#include "support/RunQueueClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QProcess>
#include <QStringList>
#include <qpa/qplatformdialoghelper.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An importer whose description and extensions the test chooses. It imports nothing and records
// each cancel flag it is given. The texts are kept as bare pointers, so they must outlive the
// object; the tests pass literals.
class FakeDrawingImporter : public SDK_DrawingImporter {
public:
    FakeDrawingImporter(const char* description, std::vector<const char*> extensions)
        : m_description(description), m_extensions(std::move(extensions))
    {
    }
    void SetCancelled(bool cancelled) override { calls.push_back(cancelled); }
    int32_t Import(const SDK_FileSpec&, SDK_DrawingFactory&) override { return 0; }
    const char* GetFileDescription() override { return m_description; }
    int32_t GetNumFileExtensions() override { return static_cast<int32_t>(m_extensions.size()); }
    // `at` throws for an index outside the list, so a caller that asks beyond
    // `GetNumFileExtensions` makes the test fail instead of reading stray memory.
    const char* GetExtension(int index) override { return m_extensions.at(static_cast<size_t>(index)); }
    std::vector<bool> calls;

private:
    const char* m_description;
    std::vector<const char*> m_extensions;
};

// Its two extensions differ in letter case, so a test can see that the filter map keeps the
// spelling of the importer.
class FakeBitmapImporter : public SDK_BitmapImporter {
public:
    int32_t Import(const SDK_FileSpec&, SDK_BitmapFactory&, bool) override { return 0; }
    const char* GetFileDescription() override { return "Layered Sketches"; }
    int32_t GetNumFileExtensions() override { return 2; }
    const char* GetExtension(int index) override { return index == 0 ? "lsk" : "LSK2"; }
};

// On Linux this file lists each library mapped into the process by its path. If it cannot be
// opened the result is empty, and the check that the test plug-in is present then fails.
std::string loadedModulesText()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    return maps.readAll().toStdString();
}

// A framework of the test's own: no plug-ins scanned.
struct LocalFramework {
    IM_PaletteManagerImpl palettes;
    IM_MessageHandlerImpl messages;
    // Declared last because it is given the addresses of the two members above: they are
    // constructed before it and destroyed after it.
    IM_FrameworkImpl framework{&palettes, &messages};
};

// The patterns Qt's own file dialogs take from each entry of the filter.
std::vector<QStringList> splitByQt(const UT_String& filter)
{
    QFileDialog dialog;
    // Keeps the work in Qt's own dialog, so the result does not depend on the desktop's native
    // one.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(filter.ToQString());
    std::vector<QStringList> out;
    // Qt has split the filter at each double semicolon; `cleanFilterList` then takes the patterns
    // from the brackets of one entry, so "PDF Files(*.pdf)" gives "*.pdf".
    for (const QString& entry : dialog.nameFilters())
        out.push_back(QPlatformFileDialogHelper::cleanFilterList(entry));
    return out;
}

} // namespace

TEST(PluginHost, ScansThePlugInsFolderOnceAndClosesALibraryWithoutTheEntry)
{
    IM_FrameworkImpl* first = IM_FrameworkImpl::GetInstance();
    // Repeated calls must hand back the one instance and not build another, which would scan the
    // folder again.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(IM_FrameworkImpl::GetInstance(), first);
    const std::vector<std::string> loaded = first->GetLoadedModules();
    ASSERT_EQ(loaded.size(), 1u) << "the test plug-in alone, once";
    // Canonical paths are compared, so a symbolic link or a relative part in either path makes no
    // difference.
    EXPECT_EQ(QFileInfo(QString::fromStdString(loaded[0])).canonicalFilePath(),
              QFileInfo(QStringLiteral(VZ_TEST_IMPORTER_PLUGIN)).canonicalFilePath());
    // Confirms that the folder the host scans is the one the test plug-in was built into;
    // otherwise the module count above would say nothing about this library.
    EXPECT_EQ(QFileInfo(QStringLiteral(VZ_TEST_IMPORTER_PLUGIN)).absolutePath().toStdString(),
              QFileInfo(QString::fromStdString(IM_FrameworkImpl::PlugInFolder())).absoluteFilePath().toStdString());
    const std::string maps = loadedModulesText();
    // A library that is still open appears in the process map by file name, so the one with the
    // entry must be found and the one without it must not.
    EXPECT_NE(maps.find(QFileInfo(QStringLiteral(VZ_TEST_IMPORTER_PLUGIN)).fileName().toStdString()), std::string::npos);
    EXPECT_EQ(maps.find(QFileInfo(QStringLiteral(VZ_TEST_NOENTRY_PLUGIN)).fileName().toStdString()), std::string::npos)
        << "a library without the entry is closed again";

    // What the plug-in registered, each once.
    ASSERT_EQ(first->GetDrawingImporters().size(), 1u);
    ASSERT_EQ(first->GetBitmapImporters().size(), 1u);
    EXPECT_STREQ(first->GetDrawingImporters()[0]->GetFileDescription(), "Sketch Files");
    // The extension is matched without regard to case, here "VzSk" and below "PDF". An extension
    // that no importer lists gives null.
    EXPECT_EQ(first->GetDrawingImporterFor(PL_FileSpec(UT_String("/tmp/a.VzSk"))), first->GetDrawingImporters()[0]);
    EXPECT_EQ(first->GetDrawingImporterFor(PL_FileSpec(UT_String("/tmp/a.PDF"))), first->GetDrawingImporters()[0]);
    EXPECT_EQ(first->GetDrawingImporterFor(PL_FileSpec(UT_String("/tmp/a.eps"))), nullptr);

    // Scanning a folder again loads it again: only GetInstance guards against
    // that, so the guard is what kept the count at one.
    first->ScanPlugins();
    EXPECT_EQ(first->GetLoadedModules().size(), 1u);
}

TEST(PluginHost, TheTestPlugInExportsItsEntryAlone)
{
    QProcess nm;
    // `nm` prints the defined dynamic symbols, which are what the library exports to a program
    // that loads it.
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(VZ_TEST_IMPORTER_PLUGIN)});
    ASSERT_TRUE(vztest::WaitForFinished(nm, 30000));
    QStringList functions;
    for (const QString& line : QString::fromLocal8Bit(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
        // A line has an address, a type letter and a name. T is a global function, W a weak symbol
        // and i an indirect function; other types, such as data, are left out of the comparison.
        if (parts.size() == 3 && (parts[1] == "T" || parts[1] == "W" || parts[1] == "i"))
            functions << parts[2];
    }
    // The whole list is compared, so one more exported function fails the test just as a missing
    // entry does.
    EXPECT_EQ(functions, QStringList{QStringLiteral("SDKImporterInit")});
}

TEST(PluginHost, RegistriesKeepRegistrationOrderAndOneEntryPerImporter)
{
    LocalFramework local;
    IM_FrameworkImpl& fw = local.framework;
    FakeDrawingImporter a("A Files", {"pdf"});
    FakeDrawingImporter b("B Files", {"PDF"});
    // b is registered first: it wins whatever the addresses.
    fw.RegisterDrawingImporter(&b);
    fw.RegisterDrawingImporter(&a);
    // Both importers match "Pdf" when case is ignored, so the order of registration decides. Once
    // `b` is taken out, the same look-up falls through to `a`.
    EXPECT_EQ(fw.GetDrawingImporterFor(UT_String("Pdf")), &b);
    fw.UnregisterDrawingImporter(&b);
    EXPECT_EQ(fw.GetDrawingImporterFor(UT_String("Pdf")), &a);

    // Twice in, once out: out.
    fw.RegisterDrawingImporter(&b);
    // The second registration adds no second entry, so the single unregister below removes the
    // importer completely.
    fw.RegisterDrawingImporter(&b);
    fw.UnregisterDrawingImporter(&b);
    EXPECT_EQ(fw.GetDrawingImporters(), std::vector<SDK_DrawingImporter*>{&a});
    fw.UnregisterDrawingImporter(&b); // absent: ignored
    EXPECT_EQ(fw.GetDrawingImporters().size(), 1u);

    SDK_MovieImporter movie;
    fw.RegisterMovieImporter(&movie);
    fw.RegisterMovieImporter(&movie);
    EXPECT_EQ(fw.GetMovieImporters().size(), 1u);
    fw.UnregisterMovieImporter(&movie);
    EXPECT_TRUE(fw.GetMovieImporters().empty());

    // The framework hands out the very objects it was constructed with, which lets a test inspect
    // its own handlers.
    EXPECT_EQ(fw.GetMessageHandler(), &local.messages);
    EXPECT_EQ(fw.GetPaletteManager(), &local.palettes);
}

TEST(PluginHost, DrawingFilterTexts)
{
    FakeDrawingImporter pdf("PDF Files", {"pdf"});
    FakeDrawingImporter withAi("Art Files", {"ai", "art"});
    struct Case {
        const char* name;
        std::vector<SDK_DrawingImporter*> importers;
        const char* text;
        // The patterns expected for each entry once Qt has parsed the text, in the order of the
        // entries.
        std::vector<QStringList> patterns;
    };
    // In the first entry "*.ai" is left out of the importers' extensions and written once at the
    // end: "ai", "art" and "pdf" give "*.art *.pdf *.ai". The importer's own entry still shows
    // both of its extensions.
    const std::vector<Case> cases = {
        {"no plug-in",
         {},
         "All Supported Types (*.ai);;Illustrator Files (*.ai);;All Files (*)",
         {{"*.ai"}, {"*.ai"}, {"*"}}},
        {"one pdf importer",
         {&pdf},
         "All Supported Types (*.pdf *.ai);;Illustrator Files (*.ai);;PDF Files(*.pdf);;All Files (*)",
         {{"*.pdf", "*.ai"}, {"*.ai"}, {"*.pdf"}, {"*"}}},
        {"an importer listing ai",
         {&withAi, &pdf},
         "All Supported Types (*.art *.pdf *.ai);;Illustrator Files (*.ai);;Art Files(*.ai *.art);;"
         "PDF Files(*.pdf);;All Files (*)",
         {{"*.art", "*.pdf", "*.ai"}, {"*.ai"}, {"*.ai", "*.art"}, {"*.pdf"}, {"*"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new framework for each case, so importers registered by an earlier case do not show up
        // in the text.
        LocalFramework local;
        for (SDK_DrawingImporter* i : c.importers)
            local.framework.RegisterDrawingImporter(i);
        UT_String text;
        local.framework.GetAllDrawingImportersDialogFilter(text);
        EXPECT_EQ(text.ToQString().toStdString(), std::string(c.text));
        // Checks the text by its effect too: the importer entries have no space before the
        // bracket, and Qt must still read their patterns.
        EXPECT_EQ(splitByQt(text), c.patterns);
    }
}

TEST(PluginHost, MapFiltersListEveryImporterIncludingTheBuiltInBitmapReader)
{
    LocalFramework local;
    FakeDrawingImporter pdf("PDF Files", {"pdf", "PDFX"});
    local.framework.RegisterDrawingImporter(&pdf);
    // Starts with an entry that belongs to no importer, to show that the map is emptied before it
    // is filled.
    std::map<std::string, std::set<std::string>> map{{"stale", {"x"}}};
    EXPECT_TRUE(local.framework.GetAllDrawingImportersDialogFilter(map));
    // The extensions keep the case the importer gave them. The set sorts by character code, so
    // "PDFX" comes before "pdf".
    EXPECT_EQ(map, (std::map<std::string, std::set<std::string>>{{"PDF Files", {"PDFX", "pdf"}}}));

    FakeBitmapImporter builtIn;
    // The built-in reader is set on the class, not on one framework, so `local` lists it without a
    // registration, and the change reaches every framework until it is set back.
    IM_FrameworkImpl::SetBuiltInBitmapImporter(&builtIn);
    EXPECT_TRUE(local.framework.GetAllBitmapImportersDialogFilter(map));
    // The program's own reader back: the tests that run after this one in the
    // same program import layered files through it.
    IM_FrameworkImpl::SetBuiltInBitmapImporter(&PSD_DrawingImporter::BuiltIn());
    // The PDF entry from the first half of the test is gone, so the bitmap variant empties the map
    // as well.
    EXPECT_EQ(map, (std::map<std::string, std::set<std::string>>{{"Layered Sketches", {"LSK2", "lsk"}}}));
}

class PluginReport : public ::testing::Test {
protected:
    // Settings go to a temporary folder, so a message switched off by a test is not written to the
    // user's own settings and does not affect later runs.
    PluginReport() { UserSettings::SetStoreFolders(m_tmp.file("user"), m_tmp.file("machine")); }
    // Done in the destructor body, before `m_tmp` is destroyed, so the settings no longer point
    // into the temporary folder when it goes.
    ~PluginReport() override { UserSettings::SetStoreFolders("", ""); }
    TestTempDir m_tmp;
};

TEST_F(PluginReport, FeaturesInValueOrderSwitchedOffLinesLeftOutMessagesNotReported)
{
    IM_MessageHandlerImpl handler;
    UT_String text;
    // Starts at a value no report can give, so the zero expected below must have been written by
    // `GetReport`.
    int count = -1;
    // Text from a plug-in arrives as 16-bit units ending in a zero.
    const unsigned short hello[] = {'h', 'i', 0};
    handler.HandleMessage(SDK_MessageHandler::kWarning, hello);
    handler.GetReport(text, count);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(count, 0) << "messages alone make no report";

    // Switched off by the exact line of the report, line break included; this is the text that
    // `ReportLine(5)` returns.
    UT_DontShowThisAnnoyingMessageAgain(UT_String("Set Line Dash\n"));
    // Of these eight values, 3 and 0 come twice and count once, 5 is switched off, and 9 and -1
    // lie outside the table of 0 to 8. That leaves 0, 3 and 8, reported in ascending order
    // whatever the order of arrival.
    for (int f : {8, 5, 0, 3, 9, -1, 3, 0})
        handler.HandleUnsupportedFeatureWarning(static_cast<SDK_MessageHandler::UnsupportedFeature>(f));
    handler.GetReport(text, count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(text.ToQString().toStdString(), "\nUnsupported Features:\nText\nSet Line Join Type\nOther\n\n");

    std::set<SDK_MessageHandler::UnsupportedFeature> collected{SDK_MessageHandler::kImageMasking};
    // The reset adds its features to the caller's set and keeps what is there: image masking plus
    // 0, 3 and 8 makes four. The handler itself is then empty, messages included.
    handler.Reset(collected);
    EXPECT_EQ(collected.size(), 4u);
    EXPECT_TRUE(handler.GetMessages().empty());
    handler.GetReport(text, count);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(count, 0);

    // Every line of the table, in order.
    const char* lines[] = {"Text\n",         "Even-Odd Rule Clipping\n", "Even-Odd Rule Filling\n",
                           "Set Line Join Type\n", "Set Line Cap Style\n", "Set Line Dash\n",
                           "Shading Type\n", "Image Masking\n",          "Other\n"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(IM_MessageHandlerImpl::ReportLine(i), UT_String(lines[i]));
    // One past the last line gives an empty text, not a read beyond the table.
    EXPECT_TRUE(IM_MessageHandlerImpl::ReportLine(9).empty());
}

TEST(ImportMessageHandler, KeepsEachWarningOnceAndAnswersQuestionsWithZero)
{
    Import_MessageHandler handler;
    {
        // Installed for the inner scope only, so the messages are read after the handler has
        // stopped receiving.
        UT_MsgHandlerSetter installed(&handler);
        for (int i = 0; i < 3; ++i)
            UT_WarningMessage(UT_String("Font missing"));
        UT_ErrorMessage(UT_String("Bad path"));
        // The question is answered with 0 without waiting for a user, and it is not kept: the
        // count below is two, the warning and the error.
        EXPECT_EQ(UT_MessageBox(UT_MessageHandler::kWarning, UT_String(), UT_String("Continue?"), UT_String("Yes"),
                                UT_String("No"), UT_String()),
                  0);
    }
    UT_String out;
    int count = 0;
    EXPECT_TRUE(handler.GetMessages(out, count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(out.ToQString().toStdString(), "Font missing\nBad path\n");

    Import_MessageHandler empty;
    UT_String none;
    // With nothing kept the result is false, and `count` is still written: it held 2 from the call
    // above and must become 0.
    EXPECT_FALSE(empty.GetMessages(none, count));
    EXPECT_EQ(count, 0);
}

TEST(CancellationAdapter, SetsAndClearsThePlugInsFlag)
{
    FakeDrawingImporter importer("X", {"x"});
    ScriptedProgress progress;
    {
        IM_CancellationAdapter adapter(&importer, &progress);
        // Making the adapter clears the flag, so a cancellation left over from an earlier import
        // cannot stop the new one.
        EXPECT_EQ(importer.calls, std::vector<bool>{false}) << "cleared when made";
        EXPECT_EQ(progress.Observers().size(), 1u);
        // The progress object passes the cancellation to the adapter, which sets the plug-in's
        // flag to true.
        progress.UpdateObserverForCancel();
        EXPECT_EQ(importer.calls, (std::vector<bool>{false, true}));
    }
    // The adapter removes itself in its destructor; otherwise the progress object would keep a
    // pointer to an object that no longer exists.
    EXPECT_TRUE(progress.Observers().empty()) << "unregistered when it goes";
    IM_CancellationAdapter nobody(nullptr, &progress);
    progress.UpdateObserverForCancel(); // nothing to tell: no crash
}

TEST(FileSpec, LongPathsAreCutTo1023Units)
{
    const std::string longPath(1500, 'a');
    const SDK_FileSpec spec = IM_MakeFileSpec(UT_String(longPath.c_str()));
    // The path holds at most 1023 units, at 0 to 1022, and the unit after them is the terminating
    // zero, so the 1500 letters are cut and not left unterminated.
    EXPECT_EQ(spec.path[1022], 'a');
    EXPECT_EQ(spec.path[1023], 0);
    const SDK_FileSpec shortSpec = IM_MakeFileSpec(UT_String("/tmp/\xc3\xa9.vzsk"));
    // The accented letter is two bytes in UTF-8 but one unit here. "/tmp/" fills units 0 to 4, the
    // letter is unit 5, ".vzsk" takes 6 to 10, and the zero is unit 11.
    EXPECT_EQ(shortSpec.path[5], 0xE9);
    EXPECT_EQ(shortSpec.path[11], 0);
}

TEST(PluginHost, AFolderOrLibraryOthersMayWriteIsRefused)
{
    TestTempDir tmp;
    const QString folder = QString::fromStdString(tmp.file("plugins"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString copy = folder + QStringLiteral("/libcopied_importer.so");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VZ_TEST_IMPORTER_PLUGIN), copy));
    // The same library under a name that is not a library's. It must stay out of the count, so
    // even the accepted case loads one module and not two.
    QFile::copy(QStringLiteral(VZ_TEST_IMPORTER_PLUGIN), folder + QStringLiteral("/notes.txt"));
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const auto read = QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    struct Case {
        const char* name;
        QFileDevice::Permissions folderMode;
        QFileDevice::Permissions libraryMode;
        // Serves as the expected number of modules and of drawing importers, since the test
        // plug-in registers one of the latter.
        size_t loaded;
    };
    const std::vector<Case> cases = {
        {"folder writable by anybody", owner | read | QFileDevice::WriteOther, owner | read, 0},
        {"library writable by its group", owner | read, owner | read | QFileDevice::WriteGroup, 0},
        {"both the owner's alone", owner | read, owner | read, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both modes are set in each round, so no case depends on the permissions left by the one
        // before.
        ASSERT_TRUE(QFile::setPermissions(folder, c.folderMode));
        ASSERT_TRUE(QFile::setPermissions(copy, c.libraryMode));
        // A separate framework for each case, so a module loaded in one round is not counted in
        // the next.
        LocalFramework local;
        local.framework.ScanFolder(folder.toStdString());
        EXPECT_EQ(local.framework.GetLoadedModules().size(), c.loaded);
        EXPECT_EQ(local.framework.GetDrawingImporters().size(), c.loaded) << "only a loaded plug-in registers";
    }
    // Missing folder: nothing, quietly.
    LocalFramework none;
    none.framework.ScanFolder(tmp.file("absent"));
    EXPECT_TRUE(none.framework.GetLoadedModules().empty());
}

namespace {

// A bitmap factory of the test's own, keeping what the plug-in hands over.
class KeepingBitmapFactory : public SDK_BitmapFactory {
public:
    struct Bitmap {
        UT_String name;
        int width, height;
        std::vector<double> values;
        bool visible;
        std::vector<unsigned char> bytes;
    };
    // The plug-in gets the shared framework, the one it registered with when the folder was
    // scanned.
    SDK_Framework* GetFramework() override { return IM_FrameworkImpl::GetInstance(); }
    bool CancelImport() override { return false; }
    void AddBitmap(const unsigned short* name, int width, int height, std::vector<double> values, bool visible,
                   const SDK_RGBA_Base<unsigned char>* pixels) override
    {
        Bitmap b{UT_String(name), width, height, std::move(values), visible, {}};
        // Copies the pixels out as four bytes each, in the order red, green, blue, alpha, so the
        // comparison does not need the plug-in's buffer after the call. A bitmap of 2 by 1 gives
        // eight bytes.
        for (int i = 0; i < width * height; ++i)
            b.bytes.insert(b.bytes.end(), {pixels[i].red, pixels[i].green, pixels[i].blue, pixels[i].alpha});
        kept.push_back(std::move(b));
    }
    // The 16-bit variant only counts its calls, so the test can show that 8-bit data did not take
    // this way.
    void AddBitmap(const unsigned short*, int, int, std::vector<double>, bool, const SDK_RGBA_Base<short>*) override
    {
        ++deepCalls;
    }
    std::vector<Bitmap> kept;
    int deepCalls = 0;
};

} // namespace

TEST(PluginHost, TheBitmapImporterHandsOverNamesPixelsAndPlacementAcrossTheBoundary)
{
    TestTempDir tmp;
    const std::string path = tmp.file("two.vzsb");
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each bitmap has a header with width, height and name, followed by one line per pixel:
        // two lines for 2 by 1, one line for 1 by 1.
        file.write("bitmap 2 1 first\n255 0 0 255\n0 0 255 128\nbitmap 1 1 second\n1 2 3 4\n");
    }
    SDK_BitmapImporter* importer = nullptr;
    // The importer is picked by its first extension and not by position, so the test does not
    // depend on the order of registration.
    for (SDK_BitmapImporter* each : IM_FrameworkImpl::GetInstance()->GetBitmapImporters())
        if (QString::fromUtf8(each->GetExtension(0)) == QLatin1String("vzsb"))
            importer = each;
    ASSERT_NE(importer, nullptr);
    KeepingBitmapFactory factory;
    // The result is the number of bitmaps handed over: 2 for this file, and 0 for the file that
    // does not exist in the last check.
    EXPECT_EQ(importer->Import(IM_MakeFileSpec(UT_String(path.c_str())), factory, true), 2);
    ASSERT_EQ(factory.kept.size(), 2u);
    EXPECT_EQ(factory.kept[0].name, UT_String("first"));
    EXPECT_EQ(factory.kept[0].width, 2);
    // The vector is built in the plug-in and moved into `kept` by the test, so its memory is
    // handed from one library to the other; intact values show that both agree on its layout.
    EXPECT_EQ(factory.kept[0].values, (std::vector<double>{0.0, 0.0, 1.0, 1.0})) << "the vector passed by value";
    EXPECT_TRUE(factory.kept[0].visible);
    EXPECT_EQ(factory.kept[0].bytes, (std::vector<unsigned char>{255, 0, 0, 255, 0, 0, 255, 128}));
    EXPECT_EQ(factory.kept[1].bytes, (std::vector<unsigned char>{1, 2, 3, 4}));
    EXPECT_EQ(factory.deepCalls, 0);
    EXPECT_EQ(importer->Import(IM_MakeFileSpec(UT_String(tmp.file("absent.vzsb").c_str())), factory, true), 0);
}
