// The add-element, rename-element and note dialogs in a real window: what
// they accept and refuse as a user types, and what the getters return.
#include "DialogTestSupport.h"

#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "exposuresheet/dialogs/DS_ElementDialogs.h"

#include <QComboBox>
#include <QPlainTextEdit>

#include <memory>

namespace {

// The full text of the refusal, compared exactly. It lists the same ten characters that the
// pattern test types one by one.
const char* const kInvalid = "Invalid character : \\ / : * ? < > \" | .";

// Supplies a scene with the elements Anna and Bob for the name clash checks, which the dialogs
// make only once the scene has been attached to them.
class WindowElementDialogs : public DialogTest {
protected:
    WindowElementDialogs()
    {
        project = std::make_unique<CAnimationSetObj>();
        project->InitializeEmptyAnim("Scene");
        scene = project->GetCurrentDopeSheet();
        AS_DopeSheetLevelObj* ghost = nullptr;
        for (const char* name : {"Anna", "Bob", "Ghost"}) {
            // The pointer is overwritten on each pass and ends on the last name, so the deletion
            // after the loop removes Ghost and leaves Anna and Bob.
            ghost = AS_VectorGraphicLevelObj::BuildLevel(UT_String(name), scene->GetNextLevelId());
            scene->AddLevel(ghost, false);
        }
        // A deleted element's name is free again.
        scene->DeleteLevel(ghost->GetLevelId(), false);
    }
    // Owns the scene that the plain pointer below refers to, so it has to stay alive as long as a
    // dialog is attached to that scene.
    std::unique_ptr<CAnimationSetObj> project;
    CDopeSheetObj* scene = nullptr;
};

// One attempt to add an element. A null message marks an accepted row, and only then is name
// compared.
struct AddCase {
    const char* what;
    const char* preset; // set by the caller, not validated
    const char* typed;  // typed after the preset was cleared (null: keep the preset)
    const char* count;
    bool attach;
    const char* message; // null: accepted
    const char* name;    // the name once accepted
};

TEST_F(WindowElementDialogs, AddElementAcceptsAndRefusesTypedInput)
{
    // The second row breaks two rules at once and expects only the amount message, which fixes the
    // order of the checks. Names clash without regard to case, so aNNA meets Anna. The same name
    // passes when no scene is attached, because there is nothing to compare it with.
    const AddCase cases[] = {
        {"99 accepted", "Walk", nullptr, "99", true, nullptr, "Walk"},
        {"100 refused before the empty name", "", nullptr, "100", true, "Maximum amount is 99.", nullptr},
        {"empty name", "", nullptr, "3", true, "The name of the element cannot be empty.", nullptr},
        {"blanks, tabs and line feeds trimmed", " \t Walk \n", nullptr, "1", true, nullptr, "Walk"},
        {"a trailing blank typed stays, OK trims it", "", "Run ", "1", true, nullptr, "Run"},
        {"clash in another letter case", "", "aNNA", "1", true, "The new element name already exists.", nullptr},
        {"a deleted element's name", "", "ghost", "1", true, nullptr, "ghost"},
        {"no scene attached", "", "Anna", "1", false, nullptr, "Anna"},
        {"one character typed", "", "B", "1", true, nullptr, "B"},
        {"a forbidden character preset", "a:b", nullptr, "1", true, kInvalid, nullptr},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.messages.clear();
        CAddLevelDlg dlg(nullptr);
        dlg.SetName(UT_String(c.preset));
        dlg.SetNumber(1);
        dlg.SetType(0);
        if (c.attach)
            dlg.Attach(scene);
        auto* name = Child<QLineEdit>(dlg, "m_nameEdit");
        auto* count = Child<QSpinBox>(dlg, "m_numberEdit");
        const int result = Run(dlg, [&] {
            if (c.typed != nullptr) {
                Retype(name, QString::fromUtf8(c.typed));
                // The field keeps a trailing blank while the user types. It is removed only when
                // OK is pressed.
                EXPECT_EQ(name->text(), QString::fromUtf8(c.typed));
            }
            // The spin box itself takes 100, so the limit of 99 is enforced by OK and not by the
            // widget's range.
            Retype(count, QString::fromLatin1(c.count));
            ClickOK(dlg);
            if (c.message != nullptr)
                ClickCancel(dlg);
        });
        if (c.message == nullptr) {
            EXPECT_EQ(result, 1);
            EXPECT_TRUE(recorder.messages.empty());
            EXPECT_EQ(dlg.GetName().utf8(), c.name);
            EXPECT_EQ(dlg.GetNumber(), QString::fromLatin1(c.count).toInt());
        } else {
            EXPECT_EQ(result, 0);
            // Checking stops at the first broken rule, so one OK gives exactly one message.
            ASSERT_EQ(recorder.messages.size(), 1u);
            EXPECT_EQ(recorder.messages[0].type, UT_MessageHandler::kWarning);
            EXPECT_EQ(recorder.messages[0].title, "Error");
            EXPECT_EQ(recorder.messages[0].text, c.message);
        }
    }
}

TEST_F(WindowElementDialogs, ThePatternRefusesEachForbiddenCharacterAndALeadingBlank)
{
    CRenameDlg dlg(UT_String("Rename Drawing Element"), nullptr);
    auto* name = Child<QLineEdit>(dlg, "m_nameEdit");
    EXPECT_EQ(dlg.GetDialog()->windowTitle(), QStringLiteral("Rename Drawing Element"));
    Run(dlg, [&] {
        for (const char* bad : {".", "*", "/", "\\", "<", ">", ":", "?", "\"", "|"}) {
            // Starts each character from the same text, so one that slipped through could not
            // affect the next.
            Retype(name, QStringLiteral("ab"));
            QTest::keyClicks(name, QString::fromLatin1(bad));
            EXPECT_EQ(name->text(), QStringLiteral("ab")) << bad;
        }
        Retype(name, QStringLiteral(" x"));
        // The leading blank is dropped but typing goes on, so the x after it still arrives.
        EXPECT_EQ(name->text(), QStringLiteral("x"));
        // At most 20 characters.
        Retype(name, QString(25, QLatin1Char('n')));
        EXPECT_EQ(name->text(), QString(20, QLatin1Char('n')));
        ClickCancel(dlg);
    });
}

// A new name typed over Anna. A null message means that the rename is accepted.
struct RenameCase {
    const char* what;
    const char* typed;
    const char* message;
};

TEST_F(WindowElementDialogs, RenameAcceptsItsOwnNameInAnotherCaseAndRefusesAnothersName)
{
    const RenameCase cases[] = {
        {"own name in another case", "ANNA", nullptr},
        {"another element's name in any case", "bOB", "The new element name already exists."},
        {"emptied", "", "The name of the cell cannot be empty."},
        {"one character", "Z", nullptr},
        {"a trailing blank", "Anne ", nullptr},
    };
    for (const RenameCase& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.messages.clear();
        CRenameDlg dlg(UT_String("Rename"), nullptr);
        // The preset name is all that tells the dialog which element is being renamed. That is why
        // ANNA is accepted as a change of case although Anna exists in the scene, while bOB
        // clashes with Bob.
        dlg.SetName(UT_String("Anna"));
        dlg.Attach(scene);
        auto* name = Child<QLineEdit>(dlg, "m_nameEdit");
        EXPECT_EQ(name->selectedText(), QStringLiteral("Anna"));
        const int result = Run(dlg, [&] {
            Retype(name, QString::fromUtf8(c.typed));
            ClickOK(dlg);
            if (c.message != nullptr)
                ClickCancel(dlg);
        });
        if (c.message == nullptr) {
            EXPECT_EQ(result, 1);
            // The dialog returns the name without outer blanks, so "Anne " comes back as "Anne".
            EXPECT_EQ(dlg.GetName().ToQString(), QString::fromUtf8(c.typed).trimmed());
            EXPECT_TRUE(recorder.messages.empty());
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(recorder.Texts(), std::vector<std::string>{c.message});
        }
    }
}

TEST_F(WindowElementDialogs, RenameRefusesAPresetForbiddenCharacter)
{
    CRenameDlg dlg(UT_String("Rename"), nullptr);
    // The pattern filters typing only. A preset gets past it, so OK has to check the characters
    // again.
    dlg.SetName(UT_String("a|b"));
    EXPECT_EQ(Run(dlg, [&] {
        ClickOK(dlg);
        ClickCancel(dlg);
    }), 0);
    EXPECT_EQ(recorder.Texts(), std::vector<std::string>{kInvalid});
}

TEST_F(WindowElementDialogs, EveryKindRowGivesItsKindAndAnnotationTheNoteFlag)
{
    CAddLevelDlg dlg(nullptr);
    auto* kinds = Child<QComboBox>(dlg, "m_typeComboBox");
    ASSERT_EQ(kinds->count(), 11);
    EXPECT_EQ(kinds->itemText(10), QStringLiteral("Annotation"));
    // For these rows the kind is simply the row number, and the note flag stays off.
    for (int row = 0; row <= 8; ++row) {
        dlg.SetType(row);
        EXPECT_EQ(dlg.GetType(), row);
        EXPECT_FALSE(dlg.GetIsNoteLevel());
    }
    // OK refuses an empty name, so one is needed before the row can be accepted.
    dlg.SetName(UT_String("Note"));
    // The user picks the last row with the keyboard.
    const int result = Run(dlg, [&] {
        kinds->setFocus();
        QTest::keyClick(kinds, Qt::Key_End);
        EXPECT_EQ(kinds->currentIndex(), 10);
        ClickOK(dlg);
    });
    EXPECT_EQ(result, 1);
    // Annotation reports kind 0, the same as the first row. A caller can tell the two apart only
    // by the note flag.
    EXPECT_EQ(dlg.GetType(), 0);
    EXPECT_TRUE(dlg.GetIsNoteLevel());
}

TEST_F(WindowElementDialogs, ANoteOnSeveralIndentedLinesComesBackAsOneLine)
{
    DS_AnnotationDlg dlg(nullptr);
    dlg.SetAnnotation(UT_String("old"));
    auto* editor = Child<QPlainTextEdit>(dlg, "m_annotationEdit");
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("old"));
    const int result = Run(dlg, [&] {
        editor->setFocus();
        // Selects the old text so that the typed lines replace it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("  walk cycle"));
        // Return adds a line in this editor and does not close the dialog.
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, QStringLiteral("\t\tkeep   the heel"));
        QTest::keyClick(editor, Qt::Key_Return);
        ClickOK(dlg);
    });
    EXPECT_EQ(result, 1);
    // Line breaks, tabs and repeated blanks each shrink to one blank, and those at either end
    // disappear. The three blanks after "keep" become one, and the final Return leaves nothing
    // behind.
    EXPECT_EQ(dlg.GetAnnotation().utf8(), "walk cycle keep the heel");
}

} // namespace
