// The text tool's paste: the clipboard's plain text goes into the text as
// the same characters typed would, and Edit > Paste records one "Typing"
// step of its own (the step's undo is covered with a document in the editor
// window's tests); with nothing to paste it records nothing.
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

TEST(TextPaste, EditPasteIsOneStepOfItsOwn)
{
    TextObject t;
    ASSERT_NE(t.layer(), nullptr);
    const auto before = BytesOf(*t.layer());
    GR_TextLayer typed;
    typed = *t.layer();
    const size_t steps = t.undo.GetUndoCount();
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted\ttext\nhere"));
    t.access.Paste();
    ASSERT_NE(t.layer(), nullptr);

    for (unsigned short c : UT_String("pasted\ttext\nhere"))
        typed.insertCharacter(c);
    EXPECT_EQ(BytesOf(*t.layer()), BytesOf(typed));
    ASSERT_EQ(t.undo.GetUndoCount(), steps + 1);
    EXPECT_EQ(t.undo.GetUndoLabel().ToQString(), QStringLiteral("Typing"));

    // Nothing to paste: no step, no change.
    const auto pasted = BytesOf(*t.layer());
    QGuiApplication::clipboard()->clear();
    t.access.Paste();
    EXPECT_EQ(t.undo.GetUndoCount(), steps + 1);
    EXPECT_EQ(BytesOf(*t.layer()), pasted);
    EXPECT_NE(pasted, before);
}
