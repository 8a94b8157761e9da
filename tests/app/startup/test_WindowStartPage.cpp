// The start page in a real window: how many recent projects and tutorials
// it shows, where the browse dialog starts, the one-time hand-over of a
// choice, which new projects it asks for (silently refusing the others),
// Escape, the don't-show-again box as stored (read with jq), the page in
// the main window (docking and floating), and the host opening what was
// chosen: web addresses and files reach a recording xdg-open, links only
// as http and https.
#include "app/preferences/PrefsTestSupport.h"
#include "app/startup/StartPageTestSupport.h"

#include "app/commands/VZS_RecentFileList.h"
#include "app/shell/MainMainWindow.h"
#include "app/startup/SU_FileLabelWidget.h"
#include "app/startup/SU_FileListWidget.h"
#include "app/startup/SU_ProjectWizard.h"
#include "app/startup/SU_NewProjectWidgetInterface.h"
#include "app/startup/SU_WebButtonWidget.h"
#include "app/startup/VZS_StartPageDialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include "support/TypeInto.h"

#include <QTest>
#include <QTimer>

#include <memory>

namespace {

class WindowStartPage : public PrefsStoreTest, public StartPageFiles {
protected:
    void SetUp() override
    {
        PrefsStoreTest::SetUp();
        m_savedStartup = PR_Preferences::GetInstance()->PreferredStartup();
        PR_Preferences::GetInstance()->SetPreferredStartup(0);
        m_recent = std::make_unique<VZS_RecentFileList>(UT_String("Test Recent"), UT_String("File%d"), 10u, nullptr);
        m_recent->ReadList();
        m_recent->Clear();
    }
    void TearDown() override
    {
        m_page.reset();
        m_recent.reset();
        PR_Preferences::GetInstance()->SetPreferredStartup(m_savedStartup);
        PrefsStoreTest::TearDown();
    }
    // n projects in the recent list, "p0" the most recent.
    void Recent(int n)
    {
        m_recent->Clear();
        for (int i = n - 1; i >= 0; --i) {
            const QString path = QString::fromStdString(TempPath("p" + std::to_string(i) + ".vzp"));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
            f.close();
            m_recent->Add(PL_FileSpec(UT_String(path)));
        }
        ASSERT_EQ(m_recent->GetSize(), static_cast<unsigned long>(n));
    }
    // The page built from the form as the host builds it, finished and filled.
    SU_ProjectWizard* Page()
    {
        QFile form(Res("forms/SU_ProjectWizard.ui"));
        EXPECT_TRUE(form.open(QIODevice::ReadOnly));
        UI_WidgetFactory factory;
        m_page.reset(qobject_cast<SU_ProjectWizard*>(factory.load(&form, nullptr)));
        if (!m_page)
            return nullptr;
        m_page->FinishCreate();
        m_page->InitializeContents(*m_recent);
        return m_page.get();
    }
    static QStringList Shown(const SU_FileListWidget* list)
    {
        QStringList shown;
        for (SU_FileLabelWidget* label : list->Labels())
            shown << label->ShownText();
        return shown;
    }
    QLineEdit* Field(const char* name) { return m_page->findChild<QLineEdit*>(name); }
    void Type(const char* name, const QString& text)
    {
        QLineEdit* field = Field(name);
        ASSERT_NE(field, nullptr) << name;
        VzRetype(field, text);
    }

    std::unique_ptr<VZS_RecentFileList> m_recent;
    std::unique_ptr<SU_ProjectWizard> m_page;
    int m_savedStartup = 0;
};

TEST_F(WindowStartPage, RowLimits)
{
    const struct {
        int recent, tutorials;
        int shownRecent, shownTutorials;
    } rows[] = {{0, 10, 0, 3}, {10, 2, 5, 2}, {10, 0, 6, 0}, {4, 3, 4, 3}, {4, 5, 4, 3}};
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.recent << " recent, " << r.tutorials << " tutorials");
        Recent(r.recent);
        WriteWebTutorials(r.tutorials);
        ASSERT_NE(Page(), nullptr);
        const QStringList recent = Shown(m_page->RecentList());
        const QStringList tutorials = Shown(m_page->TutorialList());
        if (r.shownRecent == 0)
            EXPECT_EQ(recent, QStringList{"No file is available"});
        else
            EXPECT_EQ(recent.size(), r.shownRecent);
        if (r.shownTutorials == 0)
            EXPECT_EQ(tutorials, QStringList{"No file is available"});
        else
            EXPECT_EQ(tutorials.size(), r.shownTutorials);
        ASSERT_NE(m_page->RecentList()->BrowseLabel(), nullptr);
        EXPECT_EQ(m_page->RecentList()->BrowseLabel()->ShownText(), "Browse...");
        EXPECT_EQ(m_page->TutorialList()->BrowseLabel(), nullptr);
        // Where "Browse..." starts: the most recent project, else Documents.
        const QString start = m_page->RecentList()->BrowseFolder().GetFilePath().ToQString();
        if (r.recent > 0)
            EXPECT_EQ(start, m_recent->GetFileSpec(0).GetFilePath().ToQString());
        else
            EXPECT_EQ(QDir::cleanPath(start), QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
    }
    EXPECT_EQ(Shown(m_page->RecentList()).at(0), "p0");
}

TEST_F(WindowStartPage, AFormWithoutTutorialsShowsSevenRecentProjects)
{
    QFile form(Res("forms/SU_ProjectWizard.ui"));
    ASSERT_TRUE(form.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(form.readAll());
    form.close();
    text.remove(QRegularExpression(R"(<widget class="QGroupBox" name="m_OpenTutorialsGpr">.*?</widget>\s*</widget>)",
                                   QRegularExpression::DotMatchesEverythingOption));
    ASSERT_FALSE(text.contains("m_TutorialFileFrame"));
    WriteText(Res("forms/SU_ProjectWizard.ui"), text);
    Recent(10);
    WriteWebTutorials(4);
    ASSERT_NE(Page(), nullptr);
    EXPECT_EQ(m_page->TutorialList(), nullptr);
    EXPECT_EQ(Shown(m_page->RecentList()).size(), 7);
    QSignalSpy tutorial(m_page.get(), &SU_ProjectWizardInterface::TutorialSelected);
    m_page->OnTutorialFileSelected();
    EXPECT_EQ(tutorial.count(), 0);
    SU_Tutorial out;
    EXPECT_FALSE(m_page->GetSelectedFile(out));
}

TEST_F(WindowStartPage, TheBrowseDialogStartsAtTheMostRecentProject)
{
    Recent(2);
    WriteWebTutorials(0);
    ASSERT_NE(Page(), nullptr);
    m_page->show();
    VZ_WAIT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
    QSignalSpy chosen(m_page.get(), &SU_ProjectWizardInterface::ProjectFileSelected);
    const QString picked = QString::fromStdString(TempPath("p1.vzp"));
    QString startedIn, filters, selectedFirst;
    int answer = 0;  // 0 pick p1, 1 cancel
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        startedIn = dialog->directory().absolutePath();
        filters = dialog->nameFilters().join(";;");
        if (answer == 0) {
            // The name field starts on the most recent project.
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            selectedFirst = name->text();
            name->setText(picked);
            static_cast<QDialog*>(dialog)->accept();
        } else {
            dialog->reject();
        }
    });
    poll.start(50);
    QTest::mouseClick(m_page->RecentList()->BrowseLabel(), Qt::LeftButton);
    VZ_WAIT_EQ(chosen.count(), 1);
    EXPECT_EQ(startedIn, QFileInfo(m_recent->GetFileSpec(0).GetFilePath().ToQString()).absolutePath());
    EXPECT_FALSE(filters.contains('-'));
    EXPECT_EQ(selectedFirst, "p0.vzp");
    SU_Tutorial out;
    ASSERT_TRUE(m_page->GetSelectedFile(out));
    EXPECT_EQ(QFileInfo(out.target().ToQString()).canonicalFilePath(), QFileInfo(picked).canonicalFilePath());
    EXPECT_TRUE(out.caption().empty());
    // Cancelled: nothing chosen, nothing said.
    answer = 1;
    startedIn.clear();
    QTest::mouseClick(m_page->RecentList()->BrowseLabel(), Qt::LeftButton);
    VZ_WAIT_TRUE(!startedIn.isEmpty());
    QTest::qWait(100);
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_FALSE(m_page->GetSelectedFile(out));
}

TEST_F(WindowStartPage, OneChoiceIsHandedOverOnce)
{
    Recent(3);
    WriteWebTutorials(2);
    ASSERT_NE(Page(), nullptr);
    m_page->show();
    VZ_WAIT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
    QSignalSpy project(m_page.get(), &SU_ProjectWizardInterface::ProjectFileSelected);
    QSignalSpy tutorial(m_page.get(), &SU_ProjectWizardInterface::TutorialSelected);
    QTest::mouseClick(*std::next(m_page->RecentList()->Labels().begin()), Qt::LeftButton);
    EXPECT_EQ(project.count(), 1);
    SU_Tutorial out;
    ASSERT_TRUE(m_page->GetSelectedFile(out));
    EXPECT_EQ(out.caption().ToQString(), "p1");
    EXPECT_EQ(out.tooltip().ToQString(), "p1.vzp");
    EXPECT_TRUE(out.isTargetAppFile());
    EXPECT_FALSE(m_page->GetSelectedFile(out));

    QTest::mouseClick(m_page->TutorialList()->Labels().back(), Qt::LeftButton);
    EXPECT_EQ(tutorial.count(), 1);
    EXPECT_EQ(project.count(), 1);
    ASSERT_TRUE(m_page->GetSelectedFile(out));
    EXPECT_EQ(out.target().ToQString(), "https://example.com/1");
    EXPECT_FALSE(m_page->GetSelectedFile(out));
}

// A new-project form that reports what the test sets, so that the page's
// own check sees values the real form would never let through.
class FixedNewProjectWidget : public SU_NewProjectWidgetInterface {
    Q_OBJECT
public:
    using SU_NewProjectWidgetInterface::SU_NewProjectWidgetInterface;
    void GetNewProjectParams(UT_String& n, int& r, int& w, int& h) const override
    {
        n = name;
        r = rate;
        w = width;
        h = height;
    }
    void SavePresetSettings() const override { ++saved; }
    void Return() { emit KeyEnterPress(); }
    UT_String name;
    int rate = 0, width = 0, height = 0;
    mutable int saved = 0;
};

TEST_F(WindowStartPage, CreateIsRequestedOnlyForValidValuesWithoutAMessage)
{
    UI_WidgetFactory::RegisterClass("FixedNewProjectWidget", [](QWidget* parent, const QString& name) -> QWidget* {
        auto* w = new FixedNewProjectWidget(parent);
        w->setObjectName(name);
        return w;
    });
    WriteText(Res("forms/SU_NewProjectWidget.ui"),
              R"(<?xml version="1.0"?><ui version="4.0"><widget class="FixedNewProjectWidget" name="w"/></ui>)");
    WriteWebTutorials(0);
    ASSERT_NE(Page(), nullptr);
    auto* form = qobject_cast<FixedNewProjectWidget*>(m_page->NewProjectWidget());
    ASSERT_NE(form, nullptr);
    QSignalSpy create(m_page.get(), &SU_ProjectWizardInterface::CreateNewProject);
    const struct {
        const char* name;
        int rate, width, height;
        bool requested;
    } rows[] = {
        {"Film", 100, 2048, 2048, true}, {"Film", 0, 640, 480, false},  {"Film", 24, 2049, 480, false},
        {"Film", 24, 640, 2049, false},  {"Film", 101, 640, 480, false}, {"Film", 1, 1, 1, true},
        {"", 24, 640, 480, false},       {"Film", 24, 0, 480, false},    {"Film", -5, 640, 480, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "'" << r.name << "' " << r.rate << " fps " << r.width << " x " << r.height);
        form->name = UT_String(r.name);
        form->rate = r.rate;
        form->width = r.width;
        form->height = r.height;
        create.clear();
        form->saved = 0;
        m_page->OnBtnCreateClicked();
        EXPECT_EQ(create.count(), r.requested ? 1 : 0);
        EXPECT_EQ(form->saved, r.requested ? 1 : 0);
        // Return in the form asks the same.
        create.clear();
        form->Return();
        EXPECT_EQ(create.count(), r.requested ? 1 : 0);
    }
    EXPECT_TRUE(recorder.records.empty());
    UI_WidgetFactory::RegisterClass("FixedNewProjectWidget", {});
}

TEST_F(WindowStartPage, TheRealFormAsksForAProjectWithItsTypedValues)
{
    WriteWebTutorials(0);
    ASSERT_NE(Page(), nullptr);
    m_page->show();
    VZ_WAIT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
    QSignalSpy create(m_page.get(), &SU_ProjectWizardInterface::CreateNewProject);
    Type("m_projectName", "Film");
    Type("m_frameRate", "100");
    Type("m_width", "2048");
    Type("m_height", "2048");
    QTest::keyClick(Field("m_height"), Qt::Key_Return);
    EXPECT_EQ(create.count(), 1);
    UT_String name;
    int rate = 0, width = 0, height = 0;
    m_page->GetNewProjectParams(name, rate, width, height);
    EXPECT_EQ(name.ToQString(), "Film");
    EXPECT_EQ(rate, 100);
    EXPECT_EQ(width, 2048);
    EXPECT_EQ(height, 2048);
    EXPECT_TRUE(recorder.records.empty());
}

TEST_F(WindowStartPage, EscapeLeavesThePage)
{
    WriteWebTutorials(1);
    ASSERT_NE(Page(), nullptr);
    VZS_StartPageDialog dialog(m_page.get(), nullptr);
    dialog.show();
    VZ_WAIT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    Field("m_projectName")->setFocus();
    QTest::keyClick(Field("m_projectName"), Qt::Key_Escape);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.close();
    QTest::qWait(100);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(m_page->isVisible());
    EXPECT_EQ(dialog.result(), 0);
    m_page->setParent(nullptr);
}

TEST_F(WindowStartPage, DontShowAgainEditsTheStartUpBehaviour)
{
    PR_Preferences::GetInstance()->SetPreferredStartup(2);
    WriteWebTutorials(0);
    ASSERT_NE(Page(), nullptr);
    QCheckBox* box = m_page->DontShowAgain();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());
    // Showing the value wrote nothing.
    EXPECT_EQ(PR_Preferences::GetInstance()->PreferredStartup(), 2);
    m_page->show();
    VZ_WAIT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));

    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    ASSERT_FALSE(box->isChecked());
    PR_Preferences::GetInstance()->StoreAllPreferences();
    EXPECT_EQ(Jq(".General.dict.StartupBehavior.int"), "0");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    ASSERT_TRUE(box->isChecked());
    PR_Preferences::GetInstance()->StoreAllPreferences();
    EXPECT_EQ(Jq(".General.dict.StartupBehavior.int"), "4");
    // Partly checked changes nothing.
    m_page->OnDontShowChkBoxClicked(Qt::PartiallyChecked);
    EXPECT_EQ(PR_Preferences::GetInstance()->PreferredStartup(), 4);

    PR_Preferences::GetInstance()->SetPreferredStartup(0);
    ASSERT_NE(Page(), nullptr);
    EXPECT_FALSE(m_page->DontShowAgain()->isChecked());
}

TEST_F(WindowStartPage, TheWebButtonsSitAtTheirPlaces)
{
    WriteWebTutorials(0);
    ASSERT_NE(Page(), nullptr);
    EXPECT_GE(m_page->width(), 531);
    EXPECT_GE(m_page->height(), 659);
    ASSERT_NE(m_page->ELearningButton(), nullptr);
    ASSERT_NE(m_page->ForumButton(), nullptr);
    EXPECT_EQ(m_page->ELearningButton()->geometry(), QRect(289, 534, 242, 125));
    EXPECT_EQ(m_page->ForumButton()->geometry(), QRect(35, 534, 242, 125));
    EXPECT_TRUE(m_page->rect().contains(m_page->ELearningButton()->geometry()));
    EXPECT_EQ(m_page->ELearningButton()->Address().ToQString(),
              "https://www.vorlzask.com/products/vorlZaskStudio/eLearning/?sl=US");
    EXPECT_EQ(m_page->ForumButton()->Address().ToQString(),
              "https://www.vorlzask.com/support/forums/vorlZaskStudio/?sl=US");
    EXPECT_FALSE(m_page->ELearningButton()->NormalImage().isNull());
    EXPECT_FALSE(m_page->ForumButton()->HoverImage().isNull());
    EXPECT_EQ(m_page->backgroundRole(), QPalette::Light);
    EXPECT_FALSE(m_page->palette().brush(QPalette::Light).textureImage().isNull());
}

// ---------------------------------------------------------------- the host

class WindowStartPageHost : public WindowStartPage {
protected:
    void TearDown() override
    {
        App()->CloseStartPage(true);
        WindowStartPage::TearDown();
    }
    void Open(bool docking)
    {
        VZS_ComponentFactory::Instance().layoutManager =
            VZS_ComponentFactory::LayoutManager{nullptr, nullptr, nullptr, [docking] { return docking; }};
        App()->OnOpenProjectWizard();
    }
    SU_ProjectWizard* Hosted() { return qobject_cast<SU_ProjectWizard*>(App()->WelcomeScreen()); }
};

TEST_F(WindowStartPageHost, CentredInTheMainWindowWhenDockingOnTheScreenWhenFloating)
{
    WriteWebTutorials(2);
    QWidget* main = App()->MainWindow();
    ASSERT_NE(main, nullptr);
    main->show();
    VZ_WAIT_TRUE(QTest::qWaitForWindowExposed(main));

    Open(true);
    auto* dialog = qobject_cast<VZS_StartPageDialog*>(App()->StartPage());
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(Hosted(), nullptr);
    EXPECT_EQ(dialog->Nested(), App()->WelcomeScreen());
    QWidget* central = App()->MainWindow()->centralWidget();
    EXPECT_EQ(dialog->parentWidget(), central);
    VZ_WAIT_TRUE(dialog->isVisible() && Hosted()->isVisible());
    VZ_WAIT_TRUE(std::abs(dialog->geometry().center().x() - central->rect().center().x()) <= 1 &&
                 std::abs(dialog->geometry().center().y() - central->rect().center().y()) <= 1);
    EXPECT_EQ(Hosted()->TutorialList()->Labels().size(), 2u);

    Open(false);
    auto* floating = qobject_cast<VZS_StartPageDialog*>(App()->StartPage());
    ASSERT_NE(floating, nullptr);
    EXPECT_NE(floating, dialog);
    EXPECT_TRUE(floating->isWindow());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(floating->pos(), QPoint(area.x() + (area.width() - floating->width()) / 2,
                                      area.y() + (area.height() - floating->height()) / 2));
    VZ_WAIT_TRUE(floating->isVisible());
    // Escape leaves it too.
    QTest::keyClick(floating, Qt::Key_Escape);
    QTest::qWait(50);
    EXPECT_TRUE(floating->isVisible());
}

TEST_F(WindowStartPageHost, ChosenTutorialsAndLinksOpenOnlyAsWebAddressesOrFiles)
{
    XdgOpenStandIn standIn;
    WriteText(Tutorials() + "page.html", "<html></html>");
    WriteText(Tutorials() + "notes.pdf", "%PDF-1.4");
    WriteTutorials("<t><tutorial><caption>web</caption><target>https://example.com/learn</target></tutorial>"
                   "<tutorial><caption>page</caption><target>$TUTOpage.html</target></tutorial>"
                   "<tutorial><caption>pdf</caption><target>$TUTOnotes.pdf</target></tutorial></t>");
    Open(false);
    ASSERT_NE(Hosted(), nullptr);
    const auto labels = Hosted()->TutorialList()->Labels();
    ASSERT_EQ(labels.size(), 3u);
    VZ_WAIT_TRUE(QTest::qWaitForWindowExposed(App()->StartPage()));
    for (SU_FileLabelWidget* label : labels)
        QTest::mouseClick(label, Qt::LeftButton);
    VZ_WAIT_EQ(standIn.Recorded().size(), 3);
    QStringList opened = standIn.Recorded();
    opened.sort();
    EXPECT_EQ(opened.at(0), QUrl::fromLocalFile(QFileInfo(Tutorials() + "notes.pdf").canonicalFilePath()).toString(QUrl::FullyEncoded));
    EXPECT_EQ(opened.at(1), QUrl::fromLocalFile(QFileInfo(Tutorials() + "page.html").canonicalFilePath()).toString(QUrl::FullyEncoded));
    EXPECT_EQ(opened.at(2), "https://example.com/learn");
    // The PDF is no project: said once, then handed to the desktop.
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(recorder.records[0].text.ToQString(), "File not compatible.");

    // Links: http and https only, without user, password and port.
    Hosted()->OnHtmlAnchorClicked(QUrl("https://user:secret@www.example.com:8443/a/b/"));
    Hosted()->OnHtmlAnchorClicked(QUrl("file:///etc/passwd"));
    Hosted()->OnHtmlAnchorClicked(QUrl("javascript:alert(1)"));
    Hosted()->OnHtmlAnchorClicked(QUrl("http://www.example.com/x"));
    VZ_WAIT_EQ(standIn.Recorded().size(), 5);
    QTest::qWait(300);
    EXPECT_EQ(standIn.Recorded().size(), 5);
    EXPECT_EQ(standIn.Recorded().at(3), "https://www.example.com/a/b");
    EXPECT_EQ(standIn.Recorded().at(4), "http://www.example.com/x");
}

TEST_F(WindowStartPageHost, TheSideWebMessageDialogGetsItsArrowsWhenTheContextIsSupported)
{
    WriteWebTutorials(1);
    struct Made {
        QDialog* nested = nullptr;
        int context = -1;
        bool leftNull = true, rightNull = true, arrows = false;
        QWidget* parent = nullptr;
    } made;
    bool supported = true;
    VZS_ComponentFactory& f = VZS_ComponentFactory::Instance();
    f.webMessages = VZS_ComponentFactory::WebMessages{nullptr, nullptr, [&](int context) { return supported && context == 1; }, nullptr};
    f.sideWebMessageDialog = VZS_ComponentFactory::SideWebMessageDialog{
        [&](QDialog* nested, int context, const QPixmap& left, const QPixmap& right, bool arrows, QWidget* parent) -> QDialog* {
            made = Made{nested, context, left.isNull(), right.isNull(), arrows, parent};
            auto* dialog = new QDialog(parent);
            nested->setParent(dialog, Qt::Widget);
            return dialog;
        },
        [](QDialog*) { return false; }};
    Open(false);
    EXPECT_EQ(made.nested, App()->WelcomeScreen());
    EXPECT_EQ(made.context, 1);
    EXPECT_FALSE(made.leftNull);
    EXPECT_FALSE(made.rightNull);
    EXPECT_TRUE(made.arrows);
    EXPECT_EQ(made.parent, static_cast<QWidget*>(App()->MainWindow()));
    EXPECT_EQ(qobject_cast<VZS_StartPageDialog*>(App()->StartPage()), nullptr);

    supported = false;
    Open(false);
    EXPECT_TRUE(made.leftNull);
    EXPECT_TRUE(made.rightNull);
    EXPECT_FALSE(made.arrows);
}

} // namespace

#include "test_WindowStartPage.moc"
