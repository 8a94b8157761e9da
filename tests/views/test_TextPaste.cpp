// The text tool's paste: the clipboard's plain text goes into the text as
// the same characters typed would, and Edit > Paste records one step of its
// own that undo takes back to the text as it was.
#include "core/commands/UT_UndoRedoManager.h"
#include "drawtools/text/DT_TextAccess.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/text/GR_TextLayer.h"
#include "views/tools/DT_ToolContext.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> BytesOf(const GR_TextLayer& layer) { return layer.getStream().bytes; }

struct TextObject {
    TextObject()
    {
        access.SetCurrentDrawing(&drawing);
        access.CreateNewTextObject(GR_Point2d(10, 20), GR_Point2d(10, 20), false, nullptr, GR_Vector2d());
        layer()->insertString(UT_String("ab"));
        access.EndTyping();
    }
    GR_TextLayer* layer() { return access.GetCurrentTextLayer(); }

    UT_UndoRedoManager undo;
    DT_VectorToolContext context{nullptr, nullptr, nullptr, &undo};
    GR_VectorDrawingObj drawing;
    DT_TextAccess access{&context};
};

} // namespace

TEST(TextPaste, EditPasteIsOneStepThatUndoTakesBack)
{
    TextObject t;
    ASSERT_NE(t.layer(), nullptr);
    const auto before = BytesOf(*t.layer());
    const size_t steps = t.undo.GetUndoCount();
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted\ttext\nhere"));
    t.access.Paste();
    ASSERT_NE(t.layer(), nullptr);

    GR_TextLayer typed;
    typed.insertString(UT_String("ab"));
    for (unsigned short c : UT_String("pasted\ttext\nhere"))
        typed.insertCharacter(c);
    EXPECT_EQ(BytesOf(*t.layer()), BytesOf(typed));
    ASSERT_EQ(t.undo.GetUndoCount(), steps + 1);
    EXPECT_EQ(t.undo.GetUndoLabel().ToQString(), QStringLiteral("Typing"));

    ASSERT_TRUE(t.undo.Undo());
    ASSERT_NE(t.layer(), nullptr);
    EXPECT_EQ(BytesOf(*t.layer()), before);

    // Nothing to paste: no step.
    QGuiApplication::clipboard()->clear();
    t.access.Paste();
    EXPECT_EQ(t.undo.GetUndoCount(), steps);
    EXPECT_EQ(BytesOf(*t.layer()), before);
}
