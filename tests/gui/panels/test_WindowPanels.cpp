// A panel's field commit under a real display: the commit moves the focus
// to the next field, and the focus change does not commit a second time.
#include "gui/fields/FieldTestSupport.h"
#include "support/WaitFor.h"
#include "gui/fields/GUT_LineEdit.h"
#include "gui/panels/GUT_BasePanelDlg.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class CommittingPanel : public GUT_BasePanelDlg {
public:
    CommittingPanel() : GUT_BasePanelDlg(nullptr, "committing")
    {
        auto* layout = new QVBoxLayout(this);
        first = new GUT_LineEdit(this, "first");
        second = new GUT_LineEdit(this, "second");
        layout->addWidget(first);
        layout->addWidget(second);
        connect(first, &QLineEdit::returnPressed, this, &GUT_BasePanelDlg::OnLineEditLostFocus);
        first->installEventFilter(this);
    }
    void Refresh() override {}
    // Commits the first field and moves on to the second.
    void OnEditLostFocus() override
    {
        commits.push_back(first->text());
        second->setFocus(Qt::TabFocusReason);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The first field's lost-focus signal.
        if (watched == first && event->type() == QEvent::FocusOut)
            OnLineEditLostFocus();
        return false;
    }

    GUT_LineEdit* first = nullptr;
    GUT_LineEdit* second = nullptr;
    QStringList commits;
};

TEST(WindowPanels, CommitThatMovesTheFocusCommitsOnce)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest gui_window)";
    CommittingPanel panel;
    EXPECT_EQ(panel.objectName(), "committing");
    panel.resize(200, 100);
    panel.show();
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    panel.first->setFocus();
    VZ_WAIT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(panel.first));

    TypeInto(panel.windowHandle(), "12");
    QTest::keyClick(panel.windowHandle(), Qt::Key_Return);
    VZ_WAIT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(panel.second));
    QTest::qWait(50);
    EXPECT_EQ(panel.commits, QStringList{"12"});

    // Leaving the field by a click is a commit of its own.
    QTest::mouseClick(panel.first, Qt::LeftButton);
    VZ_WAIT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(panel.first));
    TypeInto(panel.windowHandle(), "3");
    QTest::mouseClick(panel.second, Qt::LeftButton);
    VZ_WAIT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(panel.second));
    QTest::qWait(50);
    EXPECT_EQ(panel.commits, (QStringList{"12", "123"}));
}

}  // namespace
