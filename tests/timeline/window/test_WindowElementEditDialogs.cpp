// The binding's element edits that ask through a dialog, driven in real
// windows: the dialog is answered as a user would (typing, choosing, OK or
// Cancel) and the result read back from the scene, one undo step each.

#include "timeline/edits/EditFixture.h"

#include "core/settings/UT_MessageHandler.h"
#include "gui/widgets/UI_OKCancelButtons.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Once the modal dialog is up, drive it and press OK (or Cancel).
void Answer(const std::function<void(QDialog&)>& fill, bool ok, std::string* title = nullptr)
{
    // The call that opens the dialog blocks in the dialog's event loop, so Answer() must come
    // before it; the zero timer then fires from inside that loop. The captures are copies because
    // Answer() has returned by that time. Of title only the pointer is copied, so its string must
    // live until the dialog is closed.
    QTimer::singleShot(0, [=] {
        QDialog* dialog = nullptr;
        // At most 2000 tries of 10 ms, about 20 seconds, for a dialog that is slow to appear;
        // qWait keeps events running meanwhile.
        for (int tries = 0; tries < 2000 && !dialog; ++tries) {
            dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                QTest::qWait(10);
        }
        ASSERT_NE(dialog, nullptr) << "no dialog came up";
        // Read before the click below, which closes the dialog.
        if (title)
            *title = dialog->windowTitle().toStdString();
        fill(*dialog);
        auto* buttons = dialog->findChild<UI_OKCancelButtons*>(QStringLiteral("m_OKCancelButtons"));
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(ok ? buttons->getOKButton() : buttons->getCancelButton(), Qt::LeftButton);
    });
}

// Sends key events instead of calling setText(), so the dialog sees a user's edit: textEdited is
// emitted and a validator would apply. A null edit, from a findChild that found nothing, ends the
// function with a failure.
void Retype(QLineEdit* edit, const QString& text)
{
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// The title follows the kind of the selected element: the peg gives "Rename Peg Element", which is
// also the label of its undo step, and the bitmap gives "Rename Image Element". The second title
// is checked although the dialog is cancelled, since it is read before the button is pressed.
TEST(WindowTimelineElementDialogs, RenameAsksWithTheTitleOfTheKind)
{
    EditFixture f;
    f.Select({f.Index(f.peg)}, 0);
    std::string title;
    f.Step(
        [&] {
            Answer([](QDialog& d) { Retype(d.findChild<QLineEdit*>(QStringLiteral("m_nameEdit")), "Root"); }, true,
                   &title);
            f.binding.RenameSelection();
        },
        "Rename Peg Element");
    EXPECT_EQ(title, "Rename Peg Element");
    EXPECT_EQ(f.peg->GetLevelName().utf8(), "Root");

    // Cancelled: nothing changes, nothing is recorded.
    f.Select({f.Index(f.bitmap)}, 0);
    f.NoStep([&] {
        Answer([](QDialog& d) { Retype(d.findChild<QLineEdit*>(QStringLiteral("m_nameEdit")), "Other"); }, false,
               &title);
        f.binding.RenameSelection();
    });
    EXPECT_EQ(title, "Rename Image Element");
    EXPECT_EQ(f.bitmap->GetLevelName().utf8(), "B");
}

TEST(WindowTimelineElementDialogs, TheElementNoteIsOneStep)
{
    EditFixture f;
    f.Select({f.Index(f.vector)}, 0);
    f.Step(
        [&] {
            Answer(
                [](QDialog& d) {
                    // A QPlainTextEdit, which Retype() does not take, so the keys are typed
                    // straight into it after whatever text it holds.
                    auto* edit = d.findChild<QPlainTextEdit*>(QStringLiteral("m_annotationEdit"));
                    ASSERT_NE(edit, nullptr);
                    edit->setFocus();
                    QTest::keyClicks(edit, "walk cycle");
                },
                true);
            f.binding.InsertSelectionAnnotation();
        },
        "Modify Element Note");
    EXPECT_EQ(f.vector->GetAnnotation().utf8(), "walk cycle");
}

// The add-element dialog proposes the project's name; a media element in a
// template scene is refused with a warning, the other kinds are added.
TEST(WindowTimelineElementDialogs, TheAddElementDialogAndTemplateScenes)
{
    EditFixture f;
    // Cut to 16 characters, then made unique beside an element of that name.
    f.project->Set_AnimationSet_Name(UT_String("Forest Chase Sequence"));
    f.AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Forest Chase Seq"), f.scene->GetNextLevelId()));
    f.Select({f.Index(f.camera)}, 0);
    std::string proposed;
    f.Step(
        [&] {
            Answer(
                [&](QDialog& d) {
                    auto* name = d.findChild<QLineEdit*>(QStringLiteral("m_nameEdit"));
                    ASSERT_NE(name, nullptr);
                    // Saved here because Retype() below replaces the proposal with "Walk".
                    proposed = name->text().toStdString();
                    auto* number = d.findChild<QSpinBox*>(QStringLiteral("m_numberEdit"));
                    ASSERT_NE(number, nullptr);
                    number->setValue(2);
                    Retype(name, "Walk");
                },
                true);
            f.binding.AddElement();
        },
        "Add new Elements", f.LevelIdCounter());
    EXPECT_NE(proposed, "Forest Chase Seq");
    // rfind with position 0 can match only at the start, so this asks for a prefix: the cut name
    // must lead, followed by whatever made it unique.
    EXPECT_EQ(proposed.rfind("Forest Chase Seq", 0), 0u) << proposed;
    // The fixture's nine elements, the one added by hand and the two asked for in the number
    // field: 9 + 1 + 2 = 12.
    EXPECT_EQ(f.Order()->GetSize(), 12);

    // Declared before the setter that installs it, so at the end of the test the setter is
    // destroyed first and the recorder outlives its use.
    UT_RecordingMessageHandler messages;
    UT_MsgHandlerSetter setter(&messages);
    f.project->SetCurrentDopeSheet(f.scene, CAnimationSetObj::TemplateScene);
    f.NoStep([&] {
        Answer(
            [](QDialog& d) {
                auto* kinds = d.findChild<QComboBox*>(QStringLiteral("m_typeComboBox"));
                ASSERT_NE(kinds, nullptr);
                // This entry has to be the media kind: another kind would be added and NoStep
                // would fail. OK is pressed, so the refusal, not a cancel, is what leaves the
                // project unchanged.
                kinds->setCurrentIndex(5);
                Retype(d.findChild<QLineEdit*>(QStringLiteral("m_nameEdit")), "Clip");
            },
            true);
        f.binding.AddElement();
    });
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_EQ(messages.records[0].text.utf8(), "Not allowed in template edit mode.");
    // Put back so that the fixture is torn down with the kind of scene that the first half of the
    // test worked in.
    f.project->SetCurrentDopeSheet(f.scene, CAnimationSetObj::ProjectScene);
}

} // namespace
