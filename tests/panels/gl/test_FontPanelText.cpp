// The font panel beside the editor window with the real text tool: what the
// panel changes reaches the text being edited through the font-property
// channel and the drawing tool manager.
#include "views/gl/TextToolSupport.h"

#include "core/settings/RM_CoreResource.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "panels/fonts/FUI_FontTabDlg.h"

#include <QFile>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace text_test;

const bool s_pinned = kFontsPinned;

std::unique_ptr<FUI_FontTabDlg> LoadFontPanel()
{
    QFile file(RM_CoreResource::RM_GetResourcePath(UT_String("forms/FUI_FontDlgForm.ui")).ToQString());
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    UI_WidgetFactory factory;
    std::unique_ptr<FUI_FontTabDlg> panel(dynamic_cast<FUI_FontTabDlg*>(factory.load(&file, nullptr)));
    if (panel)
        panel->FinishCreate();
    return panel;
}

// The panel's size field committed as the user commits it.
void CommitSize(FUI_FontTabDlg& panel, int size)
{
    QSpinBox* spin = panel.findChild<QSpinBox*>(QStringLiteral("m_sizeSpin"));
    ASSERT_NE(spin, nullptr);
    spin->setValue(size);
    emit spin->editingFinished();
}

TEST(FontPanelText, ASizeChangedInThePanelReachesTheTextBeingEdited)
{
    ASSERT_TRUE(s_pinned);
    TextEditor t;
    std::unique_ptr<FUI_FontTabDlg> panel = LoadFontPanel();
    ASSERT_NE(panel, nullptr);
    t.Click(QPoint(120, 150));
    ASSERT_EQ(t.Tool().GetMode(), DT_TextTool::kTyping);
    t.Type("ab");
    ASSERT_NE(t.Layer(), nullptr);
    // Without a selection the size holds for what is typed next.
    size_t steps = t.Undo().GetUndoCount();
    CommitSize(*panel, 48);
    EXPECT_EQ(t.Undo().GetUndoCount(), steps);
    t.Type("c");
    EXPECT_EQ(t.Layer()->getState()->size, 48u);
    EXPECT_EQ(TextOf(*t.Layer()), "abc");
    // With the text selected it is one undo step.
    {
        XTestModifiers held(Qt::ControlModifier);
        t.Key(Qt::Key_A, Qt::ControlModifier, "\x01");
    }
    ASSERT_FALSE(t.Layer()->getSelectedText().empty());
    steps = t.Undo().GetUndoCount();
    CommitSize(*panel, 20);
    EXPECT_EQ(t.Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(t.Undo().GetUndoLabel().utf8(), "Text Property Modified");
    EXPECT_EQ(t.Layer()->getState()->size, 20u);
    // Alignment is a paragraph property: it reaches the text too.
    QToolButton* right = panel->findChild<QToolButton*>(QStringLiteral("m_rightB"));
    ASSERT_NE(right, nullptr);
    right->click();
    EXPECT_EQ(t.Layer()->getAlignment(), GR_TextLayer::RIGHT);
}

} // namespace
