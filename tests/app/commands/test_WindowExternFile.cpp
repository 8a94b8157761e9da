// Handing files to the desktop, on the real platform services with a
// recording xdg-open first on PATH: a document reaches it as a percent-encoded
// file URL; programs, launchers, folders and missing files never reach it.
#include "app/commands/VZS_ExternFile.h"
#include "app/shell/AppTestSupport.h"
#include "app/shell/XdgOpenStandIn.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <memory>

namespace {

class WindowExternFile : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_standIn = std::make_unique<XdgOpenStandIn>();
    }
    void TearDown() override
    {
        m_standIn.reset();
        ShellTest::TearDown();
    }
    QString Path(const std::string& name) const { return QString::fromStdString(m_tmp.file(name)); }
    // Returns the real path with links resolved. It is taken after the file is written, because
    // canonicalFilePath is empty for a file that does not exist.
    UT_String Write(const std::string& name, const std::string& content, bool executable = false)
    {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content.data(), static_cast<qint64>(content.size()));
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
        return UT_String(QFileInfo(Path(name)).canonicalFilePath());
    }
    QStringList Recorded() const { return m_standIn->Recorded(); }

    TestTempDir m_tmp;
    std::unique_ptr<XdgOpenStandIn> m_standIn;
};

TEST_F(WindowExternFile, DocumentReachesTheDesktopAsEncodedFileUrl)
{
    const UT_String pdf = Write("My Notes #2.pdf", "%PDF-1.4\n");
    ASSERT_TRUE(VZS_ExternFile::OpenExternFile(pdf));
    VZ_WAIT_EQ(Recorded().size(), 1);
    const QString url = Recorded().at(0);
    EXPECT_TRUE(url.startsWith("file:///")) << url.toStdString();
    // The spaces become %20 and '#' becomes %23, which would otherwise cut the path off as a
    // fragment.
    EXPECT_TRUE(url.endsWith("/My%20Notes%20%232.pdf")) << url.toStdString();
    EXPECT_EQ(QUrl(url).toLocalFile(), pdf.ToQString());
    EXPECT_TRUE(recorder.records.empty());
}

TEST_F(WindowExternFile, ProgramsLaunchersAndNonFilesAreRefusedWithAMessage)
{
    // A folder with a document's ending: the refusal has to go by what the item is, not by its
    // name.
    QDir().mkpath(Path("folder.pdf"));
    // A working script under a document's name. Had it been run, it would have created "ran",
    // which the last check looks for.
    Write("run.pdf", "#!/bin/sh\ntouch '" + Path("ran").toStdString() + "'\n", true);
    Write("app.desktop", "[Desktop Entry]\nType=Application\nExec=touch ran\n");
    Write("APP.DESKTOP", "[Desktop Entry]\n");
    // The link's own name looks harmless; only its target is a launcher. The message must still
    // name the link.
    QFile::link(Path("app.desktop"), Path("link.txt"));
    const struct {
        const char* name;
        const char* says;
    } cases[] = {
        {"run.pdf", "is a program"},
        {"app.desktop", "launcher"},
        {"APP.DESKTOP", "launcher"},
        {"link.txt", "launcher"},
        {"folder.pdf", "not a file"},
        {"missing.pdf", "could not be found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the size of 1 below counts this case's message alone.
        recorder.records.clear();
        EXPECT_FALSE(VZS_ExternFile::OpenExternFile(UT_String(Path(c.name))));
        ASSERT_EQ(recorder.records.size(), 1u);
        EXPECT_TRUE(recorder.records[0].text.ToQString().contains(c.says)) << recorder.records[0].text.utf8();
        EXPECT_TRUE(recorder.records[0].text.ToQString().contains(c.name));
    }
    recorder.records.clear();
    EXPECT_FALSE(VZS_ExternFile::OpenExternFile(UT_String("relative.pdf")));
    EXPECT_EQ(recorder.records.size(), 1u);
    // A document handed on afterwards shows the stand-in was reachable all along.
    ASSERT_TRUE(VZS_ExternFile::OpenExternFile(Write("ok.pdf", "%PDF")));
    // Exactly one record, the accepted document: any refused item that had reached the desktop
    // would be counted here too.
    VZ_WAIT_EQ(Recorded().size(), 1);
    EXPECT_TRUE(Recorded().at(0).endsWith("/ok.pdf"));
    EXPECT_FALSE(QFile::exists(Path("ran")));
}

} // namespace
