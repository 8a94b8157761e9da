// The drag-and-drop special key on a track drop opens the timeline's own
// paste-special dialog in its drag-and-drop configuration; Escape cancels
// it and the drop changes nothing; OK keeps the chosen mode for the next
// drops.

#include "exposuresheet/DialogTestSupport.h"
#include "timeline/edits/EditFixture.h"

#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/payloads/DD_DragObject.h"
#include "sheetcommands/dragdrop/DD_DragUtilCmd.h"
#include "timeline/dialogs/TL_PasteSpecialDlg.h"
#include "timeline/toolkit/TL_DragObject.h"

#include <QCheckBox>
#include <QDialog>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Round-trips two cells of the scene's vector element through a memory store, then drops the
// result on that element's track with Meta held. The dialog runs inside the drop, so its answer
// has to be set up with WhenModal before Drop is called. The settings map is static and shared
// with other tests, so it is saved first and put back in TearDown, which runs even when an ASSERT
// ends SetUp early.
class WindowDropSpecialDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = UT_Config<UT_ConfigCore>::_boolConfigs;
        UT_Config<UT_ConfigCore>::_boolConfigs[UT_ConfigCore::kBool9_DragDropSpecialKey] = true;
        // A's first two cells as they arrive from another window.
        f.Select({f.Index(f.vector)}, 0, TL_CellsSelection(0, 2));
        std::unique_ptr<TL_DragObject> dragged(f.binding.CreateSelectionDragObject(false, false));
        auto* dd = dynamic_cast<TL_DDDragObject*>(dragged.get());
        ASSERT_TRUE(dd && dd->GetNativeDragObject());
        DD_DropMode mode;
        DB_MemFile file;
        {
            // The writing store ends with this block, before the file is reset and read through a
            // second store set to the same version.
            CPersistentStore store(&file, true);
            store.SetFileVersion(CPersistentStore::kCurrentVersion);
            DD_DragUtilCmd::StoreDragObjectToStore(store, *dd->GetNativeDragObject(), mode);
        }
        file.Reset();
        CPersistentStore store(&file, false);
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        std::unique_ptr<DD_DragObject> read(DD_DragUtilCmd::GetDragObjectFromStore(store, mode, true));
        drag = std::make_unique<TL_DDDragObject>(std::move(read), f.project.get());
    }
    void TearDown() override { UT_Config<UT_ConfigCore>::_boolConfigs = m_saved; }

    // Each call starts from a fresh copy mode but reuses the one drag object, so a cancelled drop
    // has to leave it usable.
    void Drop()
    {
        DD_DropMode mode;
        mode.SetCopy(true);
        f.binding.ExternalMoveOnTrack(*drag, mode, f.binding.GetVisibleIndex(f.Index(f.vector)),
                                      PL_Keyboard::Flags(static_cast<int>(Qt::MetaModifier)), 3, 0, false);
    }

    // Declared before drag, so it is destroyed after it: drag was given a pointer to this project.
    EditFixture f;
    std::unique_ptr<TL_DDDragObject> drag;
    std::string title;
    UT_Config<UT_ConfigCore>::BoolMap m_saved;
};

} // namespace

TEST_F(WindowDropSpecialDialog, EscapeCancelsTheDropAndOKKeepsTheMode)
{
    const DD_DropMode before = f.binding.GetRememberedDragDropMode();
    WhenModal<QDialog>([this](QDialog* dialog) {
        title = dialog->windowTitle().toStdString();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    f.NoStep([&] { Drop(); });
    // The title stays empty if no dialog opened, so this also proves that one did.
    EXPECT_EQ(title, "Timeline Drag & Drop Preferences");
    EXPECT_TRUE(f.binding.GetRememberedDragDropMode() == before);

    // OK with the update-colours box switched: the drop is made and the mode kept.
    bool wasChecked = false;
    WhenModal<QDialog>([&wasChecked](QDialog* dialog) {
        auto* box = dialog->findChild<QCheckBox*>("m_chUpdateColors");
        ASSERT_NE(box, nullptr);
        wasChecked = box->isChecked();
        // Clicks near the left edge, on the box itself, as the widget's centre may lie past its
        // label.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    f.Step([&] { Drop(); }, "Insert Files");
    EXPECT_NE(f.binding.GetRememberedDragDropMode().IsUpdateColors(), wasChecked);
    // Together with the line above, this shows the box opened on the remembered value. With before
    // false and the box opened checked, the click would give false and fail here.
    EXPECT_NE(f.binding.GetRememberedDragDropMode().IsUpdateColors(), before.IsUpdateColors());
}
