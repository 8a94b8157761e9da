#pragma once
// The exposure-sheet window shown over the fixture's scene, with messages
// recorded, helpers that answer the next modal dialog, and the shared undo
// round trip with the scene's id counters (level ids, drawing ids of the
// named elements), which may only advance.

#include "SheetWindowFixture.h"
#include "../DialogTestSupport.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/UT_ConfigStrings.h"
#include "document/drawings/AS_CommonDrawingLevel.h"
#include "support/UndoRoundTrip.h"
#include "support/WaitFor.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

class SheetOperationsTest : public SheetWindowTest {
protected:
    SheetOperationsTest() : setter(&recorder) {}

    void SetUp() override
    {
        SheetWindowTest::SetUp();
        // The product's menu texts, which some undo labels are.
        if (!UT_Config<UT_ConfigStrings>::GetInstance())
            UT_Config<UT_ConfigStrings>::Register(new UT_ConfigStrings);
        if (showElementList)
            PR_Preferences::StoreUserPref(UT_String(CDopeSheetView::kShowElementListKey), UT_String(), 1);
        MakeWindow();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    UT_UndoRedoManager& Undo() const { return *project->GetUndoRedoManager(); }
    std::string UndoLabel() const { return Undo().GetUndoLabel().utf8(); }

    UndoRoundTrip Trip(std::vector<AS_DrawingLevelObj*> levels = {})
    {
        std::vector<UndoIdCounter> counters;
        counters.push_back({"level ids", [this] { return static_cast<long long>(scene->GetLastLevelId()); },
                            [this](long long v) { scene->SetLastLevelId(static_cast<int32_t>(v)); }});
        for (AS_DrawingLevelObj* level : levels)
            counters.push_back({"drawing ids",
                                [level] { return static_cast<long long>(level->GetCommon()->GetNextDrawingId()); },
                                [level](long long v) { level->GetCommon()->SetNextDrawingId(static_cast<int32_t>(v)); }});
        UndoRoundTrip trip(*project, counters);
        if (liveOnly)
            trip.SetStore([this] { return LiveStore(); });
        return trip;
    }

    // The scene's live elements in composition order, then the order: undo
    // keeps an element it removes in the scene's list, marked deleted, for
    // a redo (saving purges it), so element round trips compare these.
    UndoRoundTrip::Bytes LiveStore() const
    {
        DB_MemFile file;
        {
            CPersistentStore store(&file, true);
            store.SetFileVersion(CPersistentStore::kCurrentVersion);
            store.SetColorContext(project->GetMainPaletteList(), scene->GetDopeSheetId());
            AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
            for (int i = 0; i < order->GetSize(); ++i)
                EXPECT_TRUE(store.StoreObject(order->GetLevelPtr(static_cast<unsigned>(i))));
            EXPECT_TRUE(store.StoreObject(order));
        }
        return UndoRoundTrip::Bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength());
    }

    // Runs doIt as one undo step through the harness and checks its label.
    UndoRoundTrip::Result RoundTrip(const std::function<void()>& doIt, const std::string& label,
                                    std::vector<AS_DrawingLevelObj*> levels = {})
    {
        UndoRoundTrip::Result r = Trip(std::move(levels)).Run([&] {
            doIt();
            EXPECT_EQ(UndoLabel(), label);
        });
        return r;
    }

    // doIt changes nothing and leaves the undo history as it was.
    void ExpectNothing(const std::function<void()>& doIt)
    {
        const size_t undo = Undo().GetUndoCount();
        const QByteArray before = Stored();
        doIt();
        EXPECT_EQ(Undo().GetUndoCount(), undo);
        EXPECT_EQ(Stored(), before);
    }

    // Answers the next modal dialog: act fills it, then OK (or Cancel).
    static void Answer(const std::function<void(QDialog*)>& act, bool ok = true)
    {
        WhenModal<QDialog>([act, ok](QDialog* d) {
            act(d);
            auto* pair = d->findChild<UI_OKCancelButtons*>("m_OKCancelButtons");
            ASSERT_NE(pair, nullptr);
            QTest::mouseClick(ok ? pair->getOKButton() : pair->getCancelButton(), Qt::LeftButton);
        });
    }
    static void Type(QDialog* d, const char* field, const QString& text)
    {
        if (auto* edit = d->findChild<QLineEdit*>(field)) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, text);
        } else if (auto* spin = d->findChild<QSpinBox*>(field)) {
            spin->setFocus();
            spin->selectAll();
            QTest::keyClick(spin, Qt::Key_Backspace);
            QTest::keyClicks(spin, text);
        } else if (auto* plain = d->findChild<QPlainTextEdit*>(field)) {
            plain->setFocus();
            plain->selectAll();
            QTest::keyClick(plain, Qt::Key_Backspace);
            QTest::keyClicks(plain, text);
        } else {
            ADD_FAILURE() << "no field " << field;
        }
    }

    // The element names of the columns, left to right.
    std::vector<std::string> Columns() const
    {
        std::vector<std::string> out;
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        for (int c = 0; c < order->GetVisibleSize(AS_COVisIdx::ColumnGroup); ++c)
            out.push_back(order->GetLevelVisiblePtr(AS_COVisIdx::ColumnGroup, c)->GetLevelName().utf8());
        return out;
    }
    int Position(AS_DopeSheetLevelObj* level) const
    {
        return scene->GetSPCompositionOrder()->GetIdxFromLevelId(level->GetLevelId());
    }
    // Selects a whole element as current (column and frame 0).
    void Current(AS_DopeSheetLevelObj* level, int frame = 0) { SelectCells(level, frame, frame); }

    // The drawing names of the cells first..last ("" for an empty cell).
    static std::vector<std::string> Cells(AS_DrawingLevelObj* level, int first, int last)
    {
        std::vector<std::string> out;
        for (int f = first; f <= last; ++f) {
            AS_DopeSheetDrawingObj* drawing =
                f < static_cast<int>(level->GetCells().size()) ? level->GetDrawing(static_cast<unsigned>(f)) : nullptr;
            out.push_back(drawing ? drawing->GetNameSuffix().utf8() : std::string());
        }
        return out;
    }

    MessageRecorder recorder;
    UT_MsgHandlerSetter setter;
    // Element tests: compare live elements only (see LiveStore).
    bool liveOnly = false;
    // Shows the element list from the start (set before SetUp).
    bool showElementList = false;
};
