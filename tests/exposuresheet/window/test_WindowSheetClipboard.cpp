// Copy, cut and paste in the exposure-sheet window on the X server's
// clipboard: xclip lists the exposure-sheet format after Copy and reads its
// bytes (the byte 1, then the payload); Paste reads "&Paste Cell" and is
// enabled only with such data and an editable column; "P&aste New Object"
// pastes new drawings; a cut pasted elsewhere moves the cells, and undoing
// both gives the stored bytes back.

#include "SheetDropFixture.h"

#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_PasteRedirector.h"
#include "sheetcommands/clipboard/DC_ClipBoardInfo.h"

#include <QClipboard>
#include <QProcess>

namespace {

class WindowSheetClipboard : public SheetDropTest {
protected:
    void TearDown() override
    {
        // Taking the clipboard back ends any xclip serving it.
        QGuiApplication::clipboard()->setText("done");
        QTest::qWait(50);
        SheetDropTest::TearDown();
    }
    // xclip's output while the event loop serves the clipboard.
    static QByteArray Xclip(const QStringList& args)
    {
        QProcess xclip;
        xclip.start("xclip", QStringList{"-selection", "clipboard", "-o"} + args);
        EXPECT_TRUE(xclip.waitForStarted(5000));
        QByteArray out;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            out += xclip.readAllStandardOutput();
            return xclip.state() == QProcess::NotRunning;
        }, 10000));
        return out + xclip.readAllStandardOutput();
    }
    void Select(AS_DopeSheetLevelObj* level, int first, int last)
    {
        const int c = Column(level);
        Grid()->selectCells(first, c, last, c);
        Grid()->setCurrentCell(first, c);
        Impl()->SelectionChange();
        QApplication::processEvents();
    }
    GUT_CmdUI Update(void (CDopeSheetView::*slot)(GUT_CmdUI*))
    {
        GUT_CmdUI record;
        (window.get()->*slot)(&record);
        return record;
    }
};

TEST_F(WindowSheetClipboard, CopyPutsTheFormatOnTheClipboardAndPasteIsOfferedOnlyWithIt)
{
    QGuiApplication::clipboard()->setText("not cells");
    QTest::qWait(50);
    GUT_CmdUI paste = Update(&CDopeSheetView::updatePaste);
    EXPECT_FALSE(paste.IsEnabled());
    EXPECT_EQ(paste.GetText().utf8(), "&Paste");
    EXPECT_FALSE(Update(&CDopeSheetView::OnUpdateEditPasteNewObject).IsEnabled());

    Select(a, 0, 2);
    const GUT_CmdUI copy = Update(&CDopeSheetView::updateCopy);
    EXPECT_TRUE(copy.IsEnabled());
    EXPECT_EQ(copy.GetText().utf8(), "&Copy Cell");
    EXPECT_EQ(Update(&CDopeSheetView::updateCut).GetText().utf8(), "Cu&t Cell");
    const size_t steps = Undo().GetUndoCount();
    window->copy();
    EXPECT_EQ(Undo().GetUndoCount(), steps) << "copying records nothing";

    const QString format = DC_ClipBoardInfo::GetFormat().ToQString();
    const QByteArray targets = Xclip({"-t", "TARGETS"});
    EXPECT_TRUE(targets.split('\n').contains(format.toLatin1())) << targets.toStdString();
    const QByteArray item = Xclip({"-t", format});
    ASSERT_GT(item.size(), 1);
    EXPECT_EQ(item[0], '\1');

    paste = Update(&CDopeSheetView::updatePaste);
    EXPECT_TRUE(paste.IsEnabled());
    EXPECT_EQ(paste.GetText().utf8(), "&Paste Cell");
    EXPECT_EQ(GUT_PasteRedirector::GetInstance().GetCurrentStrategy(),
              static_cast<GUT_PasteStrategyInterface*>(window.get()));
    const GUT_CmdUI asNew = Update(&CDopeSheetView::OnUpdateEditPasteNewObject);
    EXPECT_TRUE(asNew.IsEnabled());
    EXPECT_EQ(asNew.GetText().utf8(), "P&aste New Object");

    // Not into a column that cannot be edited there: a looped sound taken in part.
    {
        SE_SoundBufferDesc loop;
        loop.m_startFrame = 0;
        loop.m_stopFrame = 24;
        loop.m_outTime = 0.5f;
        loop.m_loopCount = 2;
        ASSERT_GT(voice->Import(tone, loop), 0);
        AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
        const int at = Order()->GetVisIdxFromLevelId(AS_COVisIdx::AllGroup, voice->GetLevelId()).GetIndex();
        cursor.SetSelection(AS_COVisIdx::AllGroup, 2, at, 4, at);
        cursor.SetCurrentPos(2, AS_COVisIdx(AS_COVisIdx::AllGroup, at));
        ASSERT_FALSE(Impl()->IsEditable());
        const GUT_CmdUI refused = Update(&CDopeSheetView::updatePaste);
        EXPECT_FALSE(refused.IsEnabled());
        EXPECT_EQ(refused.GetText().utf8(), "&Paste");
        EXPECT_TRUE(Update(&CDopeSheetView::OnUpdateEditPasteNewObject).IsEnabled()) << "data is all it asks";
    }

    // An empty selection is nothing to copy or cut.
    Select(b, 5, 6);
    EXPECT_FALSE(Update(&CDopeSheetView::updateCopy).IsEnabled());
    EXPECT_EQ(Update(&CDopeSheetView::updateCopy).GetText().utf8(), "&Copy");
    EXPECT_FALSE(Update(&CDopeSheetView::updateCut).IsEnabled());
}

TEST_F(WindowSheetClipboard, PasteReusesTheDrawingsAndPasteNewObjectMakesNewOnes)
{
    Select(a, 0, 2);
    window->copy();
    Select(a, 10, 10);
    const auto pasted = Trip([&] {
        GUT_CmdUI record;
        window->updatePaste(&record);
        window->paste();
        EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Paste");
    });
    EXPECT_TRUE(pasted.recorded);
    EXPECT_EQ(a->GetCellDrawingId(10), one) << "the same drawing \"1\"";
    EXPECT_EQ(a->GetCellDrawingId(12), one);

    Select(a, 20, 20);
    const auto asNew = Trip([&] { window->OnEditPasteNewObject(); });
    EXPECT_TRUE(asNew.recorded);
    const DopeSheetDrawingId made = a->GetCellDrawingId(20);
    EXPECT_NE(made, one) << "a new drawing";
    ASSERT_NE(a->GetDrawing(made), nullptr);
    EXPECT_NE(a->GetDrawing(made)->GetName().utf8(), "1");
    EXPECT_EQ(a->GetCellDrawingId(22), made);
}

TEST_F(WindowSheetClipboard, CutThenPasteElsewhereMovesTheCellsAndTwoUndosGiveTheBytesBack)
{
    const QByteArray before = Stored();
    const int32_t nextInB = b->GetCommon()->GetNextDrawingId();
    Select(a, 0, 2);
    window->cut();
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Cu&t");
    EXPECT_EQ(Shown(a, 0), "");
    EXPECT_EQ(Shown(a, 2), "");
    Select(b, 4, 4);
    GUT_CmdUI record;
    window->updatePaste(&record);
    ASSERT_TRUE(record.IsEnabled());
    window->paste();
    EXPECT_EQ(Shown(b, 4), "1");
    EXPECT_EQ(Shown(b, 6), "1");
    EXPECT_EQ(Shown(b, 0), "x");
    ASSERT_TRUE(Undo().Undo());
    ASSERT_TRUE(Undo().Undo());
    // The drawing id the paste gave out stays given out.
    EXPECT_GE(b->GetCommon()->GetNextDrawingId(), nextInB);
    b->GetCommon()->SetNextDrawingId(nextInB);
    EXPECT_EQ(Stored(), before);
}

} // namespace
