// Save As and the close question with the real alerts and progress windows
// on a display, answered like a user would.

#include "app/document/DocumentTestSupport.h"

#include "document/project/CAnimationSetObj.h"
#include "gui/ModalAnswerer.h"
#include "gui/dialogs/GUT_MessageHandler.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Only the file dialog is scripted; alerts and progress windows are real.
class DialogDocument : public VZSDocument {
public:
    std::string next;

protected:
    PL_FileSpec AskSaveAsPath() override
    {
        return next.empty() ? PL_FileSpec() : PL_FileSpec(UT_String(QString::fromStdString(next)));
    }
};

class WindowProjectSave : public ::testing::Test {
protected:
    void SetUp() override { VZS_ComponentFactory::Instance().Reset(); }
    void TearDown() override
    {
        EXPECT_TRUE(answerer.Failures().empty()) << answerer.Failures().front();
        EXPECT_EQ(answerer.Pending(), 0u);
        CAnimationSetObj::SetOpenProject(nullptr);
    }

    TestTempDir dir;
    ModalAnswerer answerer;
    GUT_MessageHandler alerts;
    UT_MsgHandlerSetter handler{&alerts};
};

ModalAnswerer::Answer Read(QString& text, const QString& click)
{
    return [&text, click](QWidget* dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(dialog))
            text = box->text() + "\n" + box->informativeText();
        ModalAnswerer::ClickButton(click)(dialog);
    };
}

} // namespace

TEST_F(WindowProjectSave, OverwritingAskedInARealAlert)
{
    DialogDocument doc;
    doc.InitDocument();
    doc.next = dir.file("First");
    ASSERT_TRUE(doc.saveAs());
    fs::create_directories(dir.file("Taken.vzpd"));
    std::ofstream(dir.file("Taken.vzpd/keep")) << "keep";
    doc.GetAnimationSet()->SetModified(true);

    QString question, cancelled;
    answerer.Then(Read(question, "No"));
    answerer.Then(Read(cancelled, "OK"));
    doc.next = dir.file("Taken");
    EXPECT_FALSE(doc.saveAs());
    EXPECT_TRUE(question.contains("already exists")) << question.toStdString();
    EXPECT_TRUE(cancelled.contains("Save As operation cancelled.")) << cancelled.toStdString();
    EXPECT_TRUE(fs::exists(dir.file("Taken.vzpd/keep")));
    EXPECT_TRUE(doc.IsDocumentDirty());

    answerer.Then(Read(question, "Yes"));
    EXPECT_TRUE(doc.saveAs());
    EXPECT_FALSE(fs::exists(dir.file("Taken.vzpd/keep")));
    EXPECT_TRUE(fs::exists(dir.file("Taken.vzpd/Taken.vzp")));
    EXPECT_FALSE(doc.IsDocumentDirty());
    // The progress windows are gone once the save is over.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->inherits("GUT_AdvancedProgressWidget"));
}

TEST_F(WindowProjectSave, TheSaveQuestionWhenClosingCanCancel)
{
    DialogDocument doc;
    doc.InitDocument();
    doc.next = dir.file("Close");
    ASSERT_TRUE(doc.saveAs());
    doc.GetAnimationSet()->SetModified(true);
    answerer.Then(ModalAnswerer::ClickButton("Cancel"));
    EXPECT_FALSE(doc.CanCloseDocument(false));
    EXPECT_EQ(answerer.Answered(), 1);
    EXPECT_TRUE(doc.IsDocumentDirty());
}

namespace {

// Sees, at every event, whether a progress window shows "Completed...".
class CompletionWatch : public QObject {
public:
    bool seen = false;
    bool eventFilter(QObject*, QEvent*) override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits("GUT_AdvancedProgressWidget"))
                if (auto* label = w->findChild<QLabel*>("mainLabel"); label && label->text() == "Completed...")
                    seen = true;
        return false;
    }
};

} // namespace

// An open ends with the project, not with its progress window held on
// "Completed..." (the save keeps the hold: the user waits for it anyway).
TEST_F(WindowProjectSave, OpeningHoldsNoCompletionText)
{
    {
        DialogDocument doc;
        doc.InitDocument();
        doc.next = dir.file("Held");
        ASSERT_TRUE(doc.saveAs());
    }
    CAnimationSetObj::SetOpenProject(nullptr);
    CompletionWatch watch;
    qApp->installEventFilter(&watch);
    {
        DialogDocument doc;
        doc.InitDocument(PL_FileSpec(UT_String(QString::fromStdString(dir.file("Held.vzpd/Held.vzp")))));
        EXPECT_EQ(doc.GetAnimationSet()->Get_AnimationSet_Name().ToQString(), "Held");
    }
    qApp->removeEventFilter(&watch);
    EXPECT_FALSE(watch.seen) << "the open held its window on \"Completed...\"";
}
