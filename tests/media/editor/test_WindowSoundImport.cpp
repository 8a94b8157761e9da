// Importing a sound into the editor's copy through the real (non-native)
// file dialog, answered here: it opens in the music folder under the key
// "SoundImport", places the clip at the frame up to the next clip, computes
// the overview under a progress window, and an unreadable file ends the
// import leaving the clips as they were.

#include "media/editor/EditDataSupport.h"
#include "exposuresheet/DialogTestSupport.h"
#include "support/TempDir.h"

#include "document/sound/AS_SoundFileManager.h"
#include "gui/dialogs/GUT_FileDialog.h"
#include "gui/dialogs/GUT_ProgressWnd.h"
#include "media/sound/MMX_SoundBuffer.h"
#include "media/sound/SoundFixtures.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

// A buffer of the media library that notes the window its overview is computed under.
class WatchingBuffer : public MMX_SoundBuffer {
public:
    using MMX_SoundBuffer::MMX_SoundBuffer;
    void ComputeWaveForm(UT_Progress* progress) override
    {
        auto* window = dynamic_cast<GUT_ProgressWnd*>(progress);
        shownUnder = window && window->isVisible();
        caption = window ? window->windowTitle() : QString();
        MMX_SoundBuffer::ComputeWaveForm(progress);
    }
    bool shownUnder = false;
    QString caption;
};

// The library's factory, making watching buffers; the library's own is back afterwards.
class WatchingFactory : public MMX_SoundBufferFactory {
public:
    WatchingFactory() : m_before(m_impl) { m_impl = this; }
    ~WatchingFactory() override { m_impl = m_before; }
    SE_SoundBufferIntrf* Create(UT_SharedPtr<SE_SoundData> data, int frameRate) override
    {
        if (!data)
            return nullptr;
        auto buffer = std::make_unique<WatchingBuffer>(data);
        buffer->ComputeFormat();
        SE_SoundData::SoundFormat format;
        if (!data->GetSoundFormat(format))
            throw std::runtime_error("can't open sound file");
        SE_SoundBufferDesc desc;
        desc.m_outTime = format.m_duration;
        desc.m_stopFrame = static_cast<uint32_t>(format.m_duration * static_cast<float>(frameRate) + 1.0f);
        buffer->SetProperties(desc);
        made = buffer.get();
        return buffer.release();
    }
    WatchingBuffer* made = nullptr;

private:
    SE_SoundBufferFactoryAbstract* m_before;
};

class WindowSoundImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest media_window)";
        // The user's music folder, as the desktop names it, in the test's own home.
        music = QString::fromStdString(dir.file("Music"));
        ASSERT_TRUE(QDir().mkpath(music));
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        ASSERT_FALSE(config.isEmpty());
        QDir().mkpath(config);
        QFile dirs(config + "/user-dirs.dirs");
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
        dirs.write(QStringLiteral("XDG_MUSIC_DIR=\"%1\"\n").arg(music).toUtf8());
        dirs.close();

        folder = QString::fromStdString(dir.file("sounds"));
        ASSERT_TRUE(QDir().mkpath(folder));
        soundfx::Run("sox", {"-n", "-r", "22050", "-b", "16", "-c", "1", folder + "/tone.wav", "synth", "3", "sine",
                             "440"});
        ASSERT_TRUE(QFile::exists(folder + "/tone.wav"));
        QFile noise(folder + "/noise.wav");
        ASSERT_TRUE(noise.open(QIODevice::WriteOnly));
        noise.write(QByteArray(4000, '\x5a'));
        noise.close();

        QDir().mkpath(QString::fromStdString(dir.file("Project.vzpd")));
        manager.SetRootDirectory(PL_FileSpec(UT_String(dir.file("Project.vzpd").c_str())));
        AS_SoundFileManager::SetInstance(&manager);

        cells = editfx::Cells({{0, 5}, {30, 40}});
        data.SetPars(&cells, streamed, 12, 0);
        data.AddObserver(&recorder);
    }
    void TearDown() override
    {
        editfx::Release(cells);
        AS_SoundFileManager::SetInstance(nullptr);
    }

    // Answers the next file dialog with one name in the sounds folder.
    void Answer(const QString& name)
    {
        WhenModal<QFileDialog>([this, name](QFileDialog* dialog) {
            openedIn = dialog->directory().absolutePath();
            caption = dialog->windowTitle();
            // In the folder, the name typed into the name field, then a click on Open.
            dialog->setDirectory(folder);
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(edit, nullptr);
            edit->setText(name);
            if (QCompleter* completer = edit->completer(); completer && completer->popup())
                completer->popup()->hide();
            auto* box = dialog->findChild<QDialogButtonBox*>("buttonBox");
            ASSERT_NE(box, nullptr);
            QPushButton* open = box->button(QDialogButtonBox::Open);
            ASSERT_NE(open, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return open->isEnabled(); }, 5000));
            QTest::mouseClick(open, Qt::LeftButton);
        });
    }

    TestTempDir dir;
    QString music, folder, openedIn, caption;
    AS_SoundFileManager manager;
    WatchingFactory factory;
    std::vector<AS_DopeSheetSoundCell> cells;
    bool streamed = false;
    SE_SoundLevelDlgData data;
    editfx::Recorder recorder;
};

} // namespace

TEST_F(WindowSoundImport, TheClipIsPlacedUpToTheNextClipWithItsOverview)
{
    Answer("tone.wav");
    data.ImportSoundBuffer(10, nullptr);
    EXPECT_EQ(openedIn, QDir(music).absolutePath());
    EXPECT_EQ(GUT_GetUserFilePath("SoundImport", PL_FileSpec()).GetFilePath().ToQString(), folder);

    ASSERT_EQ(data.GetNbOfBuffer(), 3);
    ASSERT_NE(factory.made, nullptr);
    EXPECT_EQ(data.GetSoundBuffer(1), factory.made);
    EXPECT_EQ(data.GetStartFrame(1), 10);
    EXPECT_EQ(data.GetStopFrame(1), 30) << "3 s at 12 frames a second reach frame 47; the next clip starts at 30";
    EXPECT_FLOAT_EQ(data.GetStopTime(1), 3.0f);
    EXPECT_TRUE(factory.made->shownUnder) << "the overview is computed under a progress window";
    EXPECT_EQ(factory.made->caption, QStringLiteral("Progress"));
    EXPECT_TRUE(factory.made->IsDisplayable());
    UT_String name;
    data.GetFileName(1, name);
    EXPECT_EQ(name, UT_String("tone.wav"));
    EXPECT_EQ(recorder.flags, (std::vector<uint32_t>{4}));

    // After the last clip it keeps its whole length.
    Answer("tone.wav");
    data.ImportSoundBuffer(50, nullptr);
    ASSERT_EQ(data.GetNbOfBuffer(), 4);
    EXPECT_EQ(data.GetStartFrame(3), 50);
    EXPECT_EQ(data.GetStopFrame(3), 87);
}

TEST_F(WindowSoundImport, AnUnreadableFileEndsTheImportAndTheClipsStay)
{
    Answer("noise.wav");
    data.ImportSoundBuffer(10, nullptr);
    ASSERT_EQ(data.GetNbOfBuffer(), 2);
    EXPECT_EQ(data.GetStartFrame(1), 30);
    EXPECT_EQ(factory.made, nullptr);
    EXPECT_TRUE(recorder.flags.empty());
}
