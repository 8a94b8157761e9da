// The helpers per element kind: which class the factory makes for each kind,
// the menus and editors each answers, the one helper per kind shared between
// items, the sound header that follows lip-sync anywhere in the element, and
// the name rule of the editors typed into on screen.

#include "exposuresheet/grid/GridRecorder.h"
#include "exposuresheet/grid/GridSceneFixture.h"
#include "exposuresheet/grid/DS_GridItemHelpers.h"

#include "document/media/AS_MediaLinkLevelObj.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QValidator>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

template <class T>
bool Is(DS_GridItemTypeHelperAbstract* helper)
{
    return dynamic_cast<T*>(helper) != nullptr;
}

class GridItemHelpers : public GridScene, public ::testing::Test {
protected:
    GridItemHelpers() : grid(40, 0), item(&grid), other(&grid)
    {
        item.SetProject(project.get(), scene);
        media = AS_MediaLinkLevelObj::BuildLevel(UT_String("Clips"), scene->GetNextLevelId());
        scene->AddLevel(media, false);
    }
    DS_GridItemTypeHelperAbstract* Helper(int kind, const DS_DopeSheetGridItem* to)
    {
        return GUT_HelperFactory::Instance().GetGridItemHelper(AS_DopeSheetLevelType(kind), to);
    }

    DS_DopeSheetGrid grid;
    DS_DopeSheetGridItem item, other;
    AS_MediaLinkLevelObj* media = nullptr;
};

TEST_F(GridItemHelpers, OneHelperPerKind)
{
    enum Made { None, Vector, Bitmap, Sound, Media };
    struct Case {
        int kind;
        Made made;
        const char* cellMenu;
        const char* topMenu;
        bool editor;
    };
    // Kind 6 is not a kind; 42 and -1 are unknown values.
    const Case cases[] = {
        {0, Vector, "drawing", "elementTop", true}, {1, Bitmap, "image", "elementTop", true},
        {2, Sound, "sound", "soundTop", true},      {3, None, "", "", false},
        {4, None, "", "", false},                   {5, Media, "media", "elementTop", false},
        {6, None, "", "", false},                   {7, None, "", "", false},
        {8, None, "", "", false},                   {9, Vector, "drawing", "elementTop", true},
        {42, None, "", "", false},                  {-1, None, "", "", false},
    };
    // The element of each kind with a helper, at a frame that has contents:
    // drawing "2" of the vector, a lip-sync cell of the sound.
    const std::map<int, AS_DopeSheetLevelObj*> elements = {
        {0, vector}, {1, bitmap}, {2, voice}, {5, media}, {9, page}};
    const int frame = 4;
    QWidget parent;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        DS_GridItemTypeHelperAbstract* helper = Helper(c.kind, &item);
        const size_t seen = GUT_HelperFactory::Instance().KindsSeen();
        // Asked again for another item: the same helper, now bound to it,
        // and nothing new in the factory.
        DS_GridItemTypeHelperAbstract* again = Helper(c.kind, &other);
        EXPECT_EQ(again, helper);
        EXPECT_EQ(GUT_HelperFactory::Instance().KindsSeen(), seen);
        if (c.made == None) {
            EXPECT_EQ(helper, nullptr);
            continue;
        }
        ASSERT_NE(helper, nullptr);
        EXPECT_EQ(helper->Item(), &other);
        EXPECT_EQ(Is<DS_GridItemVectorHelperImpl>(helper), c.made == Vector);
        EXPECT_EQ(Is<DS_GridItemBitmapHelperImpl>(helper), c.made == Bitmap);
        EXPECT_EQ(Is<DS_GridItemSoundHelperImpl>(helper), c.made == Sound);
        EXPECT_EQ(Is<DS_GridItemMediaHelperImpl>(helper), c.made == Media);
        EXPECT_EQ(Is<DS_GridItemDrawingHelperImpl>(helper), c.made == Vector || c.made == Bitmap);
        // The sound helper stands beside the element helpers, not under them.
        EXPECT_EQ(Is<DS_GridItemElementHelperImpl>(helper), c.made != Sound);

        AS_DopeSheetLevelObj* element = elements.at(c.kind);
        EXPECT_EQ(helper->ContextMenuName(element, frame), QString::fromLatin1(c.cellMenu));
        EXPECT_EQ(helper->TopContextMenuName(element), QString::fromLatin1(c.topMenu));
        std::unique_ptr<QWidget> editor(helper->CreateEditor(&parent, element, frame));
        EXPECT_EQ(editor != nullptr, c.editor);
        if (editor) {
            auto* edit = qobject_cast<QLineEdit*>(editor.get());
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->parentWidget(), &parent);
            EXPECT_NE(edit->validator(), nullptr);
        }
    }
    // The vector editor holds the drawing's name, the sound editor the mouth's.
    voice->SetLipSyncInfo(frame, 3);
    voice->SetLipSyncName(frame, UT_String("oh"));
    for (auto [kind, text] : {std::pair{0, "2"}, std::pair{2, "oh"}}) {
        std::unique_ptr<QWidget> editor(Helper(kind, &item)->CreateEditor(&parent, elements.at(kind), frame));
        auto* edit = qobject_cast<QLineEdit*>(editor.get());
        ASSERT_NE(edit, nullptr) << kind;
        EXPECT_EQ(edit->text(), QString::fromLatin1(text)) << kind;
    }
}

TEST_F(GridItemHelpers, OneLipSyncCellMakesTheSoundHeaderLipSync)
{
    // A second clip on frames 30-39 shows its waveform; one mouth on frame 3
    // of the first clip is the element's only lip-sync.
    ASSERT_GT(Place(30, 40), 0);
    DS_GridItemTypeHelperAbstract* sound = Helper(AS_DopeSheetLevelType::kSound, &item);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->TopContextMenuName(voice), QStringLiteral("soundTop"));
    EXPECT_EQ(sound->ContextMenuName(voice, 35), QStringLiteral("sound"));
    voice->SetLipSyncInfo(3, 2);
    ASSERT_TRUE(voice->ContainLipSync());
    QWidget parent;
    // Frame 35 is a waveform cell, 50 has no sound: both without lip-sync.
    for (int frame : {35, 50}) {
        EXPECT_NE(voice->GetSoundCellType(frame), 0) << frame;
        EXPECT_EQ(sound->TopContextMenuName(voice), QStringLiteral("lipsyncTop")) << frame;
        EXPECT_EQ(sound->ContextMenuName(voice, frame), QStringLiteral("lipsync")) << frame;
        EXPECT_EQ(std::unique_ptr<QWidget>(sound->CreateEditor(&parent, voice, frame)), nullptr) << frame;
    }
    EXPECT_EQ(voice->GetSoundCellType(35), 1);
    EXPECT_EQ(voice->GetSoundCellType(50), 2);
}

// The name editor of a vector cell in the shown grid, typed into through the
// X server (xdotool): refused characters never reach the editor, and what is
// committed, an empty name too, goes to the grid's observers as typed.
class WindowGridItemHelpers : public GridScene, public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            GTEST_FAIL() << "xdotool is needed to type into the editor";
        grid = std::make_unique<DS_DopeSheetGrid>(30, 4);
        item = std::make_unique<DS_DopeSheetGridItem>(grid.get());
        item->SetProject(project.get(), scene);
        grid->SetCellSource(item.get());
        grid->setNumLevels(3);
        grid->AddObserver(&rec);
        grid->resize(600, 400);
        grid->show();
        grid->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(grid.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return HoldsServerFocus(); }, 10000))
            << "the X server's focus never settled on the grid";
    }
    // Qt calls a window active from the last focus-in it handled, and keeps
    // it so for 400 ms after a focus-out in case a focus-in follows. While
    // the window manager is still settling the focus after the last test's
    // window went, the grid can look active with the server's focus
    // elsewhere; the deactivation then lands while the name editor is open
    // and closes it (a focus-out commits the edit) in the middle of the
    // typing. So the grid counts as ready only once the server itself gives
    // it the focus, and the focus events that came before that answer have
    // been handled.
    bool HoldsServerFocus()
    {
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11)
            return false;
        xcb_connection_t* c = x11->connection();
        xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
        const bool ours = reply && reply->focus == xcb_window_t(grid->winId());
        free(reply);
        QCoreApplication::processEvents();
        return ours && grid->isActiveWindow();
    }
    // The editor of the cell, open and focused.
    QLineEdit* Edit(int frame)
    {
        if (!grid->editCell(frame, Column(vector)))
            return nullptr;
        auto* edit = qobject_cast<QLineEdit*>(grid->cellWidget());
        if (!edit || !QTest::qWaitFor([&] { return edit->hasFocus(); }, 5000))
            return nullptr;
        return edit;
    }
    static bool Xdotool(const QStringList& args) { return QProcess::execute("xdotool", args) == 0; }

    GridRecorder rec;
    std::unique_ptr<DS_DopeSheetGrid> grid;
    std::unique_ptr<DS_DopeSheetGridItem> item;
};

TEST_F(WindowGridItemHelpers, TheNameRuleHoldsForTypedKeys)
{
    // Held weakly: the grid deletes its editor whenever the edit ends.
    QPointer<QLineEdit> edit = Edit(4);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("2"));
    edit->selectAll();
    ASSERT_TRUE(Xdotool({"type", "--delay", "40", "B/:7"}));
    // The last key arrives only after the refused ones were handled.
    VZ_WAIT_TRUE_T(edit && edit->text().endsWith('7'), 10000);
    EXPECT_EQ(edit->text(), QStringLiteral("B7"));
    ASSERT_TRUE(Xdotool({"key", "--delay", "40", "Return"}));
    VZ_WAIT_TRUE_T(!rec.OfKind(DS_WebVorlGridUpdateData::RenameCell).empty(), 10000);
    auto renames = rec.OfKind(DS_WebVorlGridUpdateData::RenameCell);
    ASSERT_EQ(renames.size(), 1u);
    EXPECT_EQ(renames[0].name.utf8(), "B7");

    // Emptied and committed: an empty name passes the rule.
    grid->endEdit(false);
    rec.records.clear();
    edit = Edit(4);
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(Xdotool({"key", "--delay", "40", "End", "BackSpace"}));
    VZ_WAIT_TRUE_T(edit && edit->text().isEmpty(), 10000);
    QString text;
    int pos = 0;
    EXPECT_EQ(edit->validator()->validate(text, pos), QValidator::Acceptable);
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    VZ_WAIT_TRUE_T(!rec.OfKind(DS_WebVorlGridUpdateData::RenameCell).empty(), 10000);
    renames = rec.OfKind(DS_WebVorlGridUpdateData::RenameCell);
    ASSERT_EQ(renames.size(), 1u);
    EXPECT_EQ(renames[0].name.utf8(), "");
}

} // namespace
