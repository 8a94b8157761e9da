// The start page's small widgets in a real window: file lists (lines, the
// browse line, the empty line, cut captions, tool tips, repeated choices,
// the browse filter), file labels under the pointer, and web buttons that
// swap pictures and reach a recording xdg-open with their https address.
#include "app/startup/StartPageTestSupport.h"

#include "app/startup/SU_FileLabelWidget.h"
#include "app/startup/SU_FileListWidget.h"
#include "app/startup/SU_WebButtonWidget.h"

#include <QCursor>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <list>

namespace {

class WindowFileList : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        QCursor::setPos(0, 0);
        m_window.resize(400, 300);
        m_window.move(100, 100);
    }
    static std::list<SU_Tutorial> Entries(int n, const QString& prefix = "entry")
    {
        std::list<SU_Tutorial> entries;
        for (int i = 0; i < n; ++i)
            entries.emplace_back(UT_String(prefix + QString::number(i)), UT_String("/p/" + prefix + QString::number(i) + ".vzp"),
                                 UT_String("tip"), UT_String(), QPixmap());
        return entries;
    }
    static PL_FileSpec Folder() { return PL_FileSpec(UT_String("/tmp")); }
    void Show(QWidget* w)
    {
        m_window.show();
        w->show();
        VZ_WAIT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }
    // Moves the real pointer onto a widget's centre.
    static void Hover(QWidget* w) { QTest::mouseMove(w, w->rect().center()); }

    QWidget m_window;
};

// Two recent projects of one name show the folder each lies in; a name
// shown once stays as it is.
TEST_F(WindowFileList, ProjectsOfOneNameShowTheirFolders)
{
    std::list<SU_Tutorial> entries;
    for (const char* path : {"/home/a/Desk/Walk.vzpd/Walk.vzp", "/home/a/Films/Walk.vzpd/Walk.vzp",
                             "/home/a/Films/Run.vzpd/Run.vzp"}) {
        const QFileInfo file(path);
        entries.emplace_back(UT_String(file.completeBaseName()), UT_String(path), UT_String("tip"), UT_String(),
                             QPixmap());
    }
    SU_FileListWidget list(&m_window);
    list.setMaximumWidth(380);
    list.InitializeContents(entries, UT_String(), Folder(), 5);
    Show(&list);
    QStringList shown;
    for (SU_FileLabelWidget* label : list.Labels())
        shown << label->ShownText();
    EXPECT_EQ(shown, QStringList({"Walk (in Desk)", "Walk (in Films)", "Run"}));
}

TEST_F(WindowFileList, LinesUpToTheMaximumThenBrowse)
{
    SU_FileListWidget list(&m_window);
    const struct {
        int entries;
        int max;
        QStringList shown;
        int browseIndex;
    } rows[] = {
        {5, 3, {"entry0", "entry1", "entry2"}, 4},
        {0, 3, {"No file is available"}, 1},
        {2, 7, {"entry0", "entry1"}, 3},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.entries);
        list.InitializeContents(Entries(r.entries), UT_String("Browse..."), Folder(), r.max);
        QStringList shown;
        for (SU_FileLabelWidget* label : list.Labels())
            shown << label->ShownText();
        EXPECT_EQ(shown, r.shown);
        ASSERT_NE(list.BrowseLabel(), nullptr);
        EXPECT_EQ(list.BrowseLabel()->Index(), r.browseIndex);
        EXPECT_EQ(list.BrowseLabel()->ShownText(), "Browse...");
        EXPECT_FALSE(list.BrowseLabel()->IconLabel()->pixmap().isNull());
    }
    // No caption or no folder: no browse line.
    list.InitializeContents(Entries(1), UT_String(), Folder(), 3);
    EXPECT_EQ(list.BrowseLabel(), nullptr);
    list.InitializeContents(Entries(1), UT_String("Browse..."), PL_FileSpec(), 3);
    EXPECT_EQ(list.BrowseLabel(), nullptr);
}

TEST_F(WindowFileList, TheEmptyLineAnswersNoClick)
{
    SU_FileListWidget list(&m_window);
    list.InitializeContents({}, UT_String(), PL_FileSpec(), 3);
    Show(&list);
    QSignalSpy chosen(&list, &SU_FileListWidget::FileSelected);
    ASSERT_EQ(list.Labels().size(), 1u);
    QTest::mouseClick(list.Labels().front(), Qt::LeftButton);
    EXPECT_EQ(chosen.count(), 0);
    SU_Tutorial out;
    EXPECT_FALSE(list.GetSelectedFile(out));
}

TEST_F(WindowFileList, LongCaptionsAreCutToTheirLongestStartThatFits)
{
    SU_FileLabelWidget label(&m_window);
    label.setMaximumWidth(120);
    const QString caption = "A very long project name that cannot fit in the line";
    label.Initialize(7, UT_String(caption), UT_String("tip"), UT_String("status"), nullptr);
    const QFontMetrics metrics(label.NormalFont());
    const int available = 120 - label.IconLabel()->width() / 2;
    // The reference: the longest start with "..." that fits.
    QString expected = "...";
    for (int k = caption.size() - 1; k > 0; --k)
        if (metrics.horizontalAdvance(caption.left(k) + "...") <= available) {
            expected = caption.left(k) + "...";
            break;
        }
    EXPECT_EQ(label.ShownText(), expected);
    EXPECT_LE(metrics.horizontalAdvance(label.ShownText()), available);
    EXPECT_EQ(label.Caption().ToQString(), caption);

    label.Initialize(7, UT_String("Short"), UT_String("<p>tip</p>"), UT_String("status"), nullptr);
    EXPECT_EQ(label.ShownText(), "Short");
    EXPECT_EQ(label.toolTip(), "<p>tip</p>");
    label.Initialize(7, UT_String("Short"), UT_String("tip"), UT_String("status"), nullptr);
    EXPECT_EQ(label.toolTip(), "<p>tip");
    EXPECT_EQ(label.statusTip(), "status");
    EXPECT_TRUE(label.IconLabel()->isHidden());
    // Not even "..." fits: the cutting stops there.
    label.setMaximumWidth(1);
    label.Initialize(7, UT_String("Short"), UT_String(), UT_String(), nullptr);
    EXPECT_EQ(label.ShownText(), "...");
}

TEST_F(WindowFileList, TheSameLineClickedTwiceSignalsTwice)
{
    SU_FileListWidget list(&m_window);
    list.InitializeContents(Entries(3), UT_String("Browse..."), Folder(), 3);
    Show(&list);
    QSignalSpy chosen(&list, &SU_FileListWidget::FileSelected);
    auto second = std::next(list.Labels().begin());
    QTest::mouseClick(*second, Qt::LeftButton);
    QTest::mouseClick(*second, Qt::LeftButton);
    EXPECT_EQ(chosen.count(), 2);
    SU_Tutorial out;
    ASSERT_TRUE(list.GetSelectedFile(out));
    EXPECT_EQ(out.caption().ToQString(), "entry1");
    EXPECT_EQ(out.target().ToQString(), "/p/entry1.vzp");
    EXPECT_FALSE(list.GetSelectedFile(out));
}

TEST_F(WindowFileList, TheBrowseFilterTurnsHyphensIntoSpaces)
{
    EXPECT_EQ(SU_FileListWidget::BrowseFilter(UT_String(QString("%S Docs (*.vzp);;Pr\u00e9-sets - all (*)")),
                                              UT_String("Vorl-Zask")),
              "Vorl Zask Docs (*.vzp);;Pre sets   all (*)");
    const QString shipped = SU_FileListWidget::BrowseFilter();
    EXPECT_FALSE(shipped.contains('-'));
    EXPECT_TRUE(shipped.contains("*.vzp")) << shipped.toStdString();
}

TEST_F(WindowFileList, HoverFontsAndCursorOnlyWhenEnabled)
{
    SU_FileLabelWidget enabled(&m_window), disabled(&m_window);
    enabled.Initialize(1, UT_String("enabled"), UT_String(), UT_String(), nullptr);
    disabled.Initialize(2, UT_String("disabled"), UT_String(), UT_String(), nullptr);
    enabled.setGeometry(10, 10, 150, 24);
    disabled.setGeometry(10, 60, 150, 24);
    disabled.setEnabled(false);
    Show(&enabled);
    disabled.show();
    EXPECT_FALSE(enabled.TextLabel()->font().underline());

    Hover(&enabled);
    VZ_WAIT_TRUE(enabled.TextLabel()->font().underline());
    EXPECT_EQ(enabled.TextLabel()->font().pixelSize(), 11);
    EXPECT_EQ(enabled.cursor().shape(), Qt::PointingHandCursor);

    Hover(&disabled);
    VZ_WAIT_TRUE(!enabled.TextLabel()->font().underline());
    QTest::qWait(100);
    EXPECT_EQ(disabled.TextLabel()->font(), disabled.NormalFont());
    EXPECT_NE(disabled.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(enabled.TextLabel()->font().pixelSize(), 12);
}

TEST_F(WindowFileList, WebButtonsSwapPicturesAndOpenTheirAddress)
{
    XdgOpenStandIn standIn;
    QPixmap normal(40, 20), hover(40, 20);
    normal.fill(Qt::red);
    hover.fill(Qt::green);
    SU_WebButtonWidget button(&m_window);
    button.Initialize(normal, hover, UT_String("Forum"), UT_String("https://www.vorlzask.com/support/forums/?sl=US"));
    button.setGeometry(20, 20, 242, 125);
    Show(&button);
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(button.toolTip(), "Forum");
    EXPECT_EQ(button.statusTip(), "https://www.vorlzask.com/support/forums/?sl=US");
    EXPECT_EQ(button.ImageLabel()->pixmap().toImage(), normal.toImage());

    Hover(&button);
    VZ_WAIT_TRUE(button.ImageLabel()->pixmap().toImage() == hover.toImage());
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(&button, Qt::LeftButton);
    VZ_WAIT_EQ(standIn.Recorded().size(), 1);
    EXPECT_EQ(standIn.Recorded().at(0), "https://www.vorlzask.com/support/forums/?sl=US");
    QTest::mouseMove(&m_window, QPoint(390, 290));
    VZ_WAIT_TRUE(button.ImageLabel()->pixmap().toImage() == normal.toImage());

    // Anything but http and https never reaches the desktop.
    button.Initialize(normal, hover, UT_String("x"), UT_String("file:///etc/passwd"));
    button.click();
    button.Initialize(normal, hover, UT_String("x"), UT_String("javascript:alert(1)"));
    button.click();
    QTest::qWait(300);
    EXPECT_EQ(standIn.Recorded().size(), 1);
}

} // namespace
