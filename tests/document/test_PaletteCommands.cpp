// The palette and colour commands on a real project and undo manager: every
// recorded change undone gives back the palette list's stored bytes and
// tells the views what changed; redone it gives the bytes of the change.
#include "PaletteCommandSupport.h"

#include "document/colour/CM_PaletteFile.h"
#include "core/settings/UT_MessageHandler.h"

#include <QFile>

#include <functional>

// Declared early because the functions held by Row take a reference to it, while the class itself
// uses Row in Check.
class PaletteCommands;

namespace {

using Kind = CM_PaletteListData::PaletteListNotif_t;

// Sets the first stop of a colour's style to a value, keeping its marker.
void Paint(CM_BaseColorObj* c, const CM_StyleId& s, const CM_Rgba& value)
{
    auto* colour = static_cast<CM_Color*>(c);
    // Works on a copy of the first stop, so its marker stays the same and ModifyColorMarker
    // changes that stop instead of adding one. The style must already have a stop, as Begin is
    // dereferenced unchecked.
    CM_GradientData stop = *colour->Begin(s);
    stop.m_color = value;
    colour->ModifyColorMarker(s, stop, false);
}

// What the observer must have received after an undo. The kinds are compared as a whole list, so
// an extra or missing message also fails, while the ids are compared for the first message alone.
struct Expected {
    std::vector<int> kinds;  // after undo, in order
    CM_ColorId_t palette;    // of the first notification
    CM_ColorId_t colour;     // of the first notification, when it names one
    // Left false where the message carries no particular colour, in which case the second id is
    // not compared.
    bool namesColour = false;
};

// One editor action with its undo label. The two functions are kept apart so that Check can take
// the bytes of before between them.
struct Row {
    const char* label;
    // Sets the scene up (before the bytes of before are taken).
    std::function<void(PaletteCommands&)> prepare;
    // Makes the change as the editor does and records the inverse; returns
    // what undo must tell.
    std::function<Expected(PaletteCommands&)> change;
};

} // namespace

// Adds to the fixture what the table of rows needs: recording an inverse, writing a palette file,
// and the do, undo and redo cycle with its comparisons.
class PaletteCommands : public PaletteCommandTest {
public:
    // Hands over a command that reverses a change made directly by the test, not one that makes
    // the change. The first undo therefore runs this command.
    void Record(UT_Command* inverse, const char* label) { undo()->AddUndo(inverse, UT_String(label)); }
    CM_ColorId_t Pid() const { return base->GetPaletteId(); }

    // Exports the palettes with the given ids to a file in the temporary folder and returns where
    // it is. An export that fails marks the test as failed, but the path is returned all the same.
    PL_FileSpec PaletteFile(const char* name, const std::list<CM_ColorId_t>& ids)
    {
        // Keeps the user and machine settings inside the temporary folder as well, so the tests
        // don't touch the real ones.
        UserSettings::SetStoreFolders(tmp.file("user"), tmp.file("machine"));
        PL_FileSpec file(UT_String(tmp.file(name)));
        CM_PaletteFileWriter writer(list, ids, file);
        EXPECT_TRUE(writer.ExportInFile());
        return file;
    }

    // Does the row, then undo and redo, comparing the list's bytes.
    void Check(const Row& row)
    {
        SCOPED_TRACE(row.label);
        if (row.prepare)
            row.prepare(*this);
        // Drops what the preparation may have recorded, so the count below starts from an empty
        // history.
        undo()->ClearAll();
        // The stored bytes stand for the whole state of the list. They are taken after the
        // preparation and before the change, and they are what undo must bring back.
        const auto before = ListBytes();
        const size_t count = undo()->GetUndoCount();
        const Expected expected = row.change(*this);
        const auto after = ListBytes();
        // However many parts a change has, it must appear to the user as one step.
        ASSERT_EQ(undo()->GetUndoCount(), count + 1);
        EXPECT_EQ(undo()->GetUndoLabel(), UT_String(row.label));
        // If the change left the bytes as they were, the comparisons after undo and redo would
        // pass without proving anything.
        EXPECT_NE(before, after);
        // The change may have sent messages of its own. Those are dropped, so the list holds just
        // what undo sends.
        observer.got.clear();
        ASSERT_TRUE(undo()->Undo());
        // Undo can put a new palette object in place of the old one, so the fixture's pointers are
        // fetched again before they are used.
        Refresh();
        EXPECT_TRUE(ListBytes() == before) << "undo did not give the bytes of before";
        EXPECT_EQ(observer.Kinds(), expected.kinds);
        // Guards the look at the first message. If none came although some were expected, the
        // comparison of kinds above has already failed.
        if (!observer.got.empty()) {
            EXPECT_EQ(observer.got.front().m_firstId, expected.palette);
            if (expected.namesColour)
                EXPECT_EQ(observer.got.front().m_secondId, expected.colour);
        }
        ASSERT_TRUE(undo()->Redo());
        Refresh();
        EXPECT_TRUE(ListBytes() == after) << "redo did not give the bytes of the change";
        // Redo must put the step back on the undo side, so the count is again one above the start.
        EXPECT_EQ(undo()->GetUndoCount(), count + 1);
    }
};

// Runs the rows in order on one project. Check ends with a redo, so each change stays in place and
// the next row starts from it. A row that depends on a certain style or palette sets it up in its
// own preparation.
TEST_F(PaletteCommands, EveryLabelUndoesToTheStoredBytesAndRedoes)
{
    const Row rows[] = {
        {"Add Colour",
         nullptr,
         [](PaletteCommands& t) {
             auto* c = new CM_Color(t.Style(0), UT_String("New"), CM_Color::Solid, 0, false);
             c->AddColorMarker(t.Style(0), CM_GradientData(0.0, CM_Rgba(1, 2, 3, 255)));
             t.base->AddColor(c);
             // The inverse of adding is a removal, which needs just the id, so it can be made
             // after the colour is in the palette.
             t.Record(new CUI_RemoveColorCommand(t.list, t.Pid(), c->GetColorId(), t.scene, true), "Add Colour");
             return Expected{{Kind::ColorRemoved}, t.Pid(), c->GetColorId(), true};
         }},
        {"Delete Colour",
         nullptr,
         [](PaletteCommands& t) {
             CM_BaseColorObj* c = t.ColorAt(t.base, 3);
             const CM_ColorId_t id = c->GetColorId();
             t.undo()->OpenUndoMark();
             // Made before RemoveColor, since the command is given the colour object itself and
             // needs it while it is still in the palette.
             t.undo()->AddUndo(new CUI_AddColorCommand(t.list, t.Pid(), c, t.scene, true), UT_String());
             // The command inside the mark has an empty label. The text given here is the one the
             // user sees and the one Check compares.
             t.undo()->CloseUndoMark(UT_String("Delete Colour"));
             t.base->RemoveColor(id);
             return Expected{{Kind::PaletteColorsChanged}, t.Pid(), CM_ColorId_t(), false};
         }},
        {"Edit Colour",
         nullptr,
         [](PaletteCommands& t) {
             CM_BaseColorObj* c = t.ColorAt(t.base, 1);
             const CM_StyleId shown = t.list->GetPaletteStyleFor(t.scene, t.Pid());
             // Recorded before the edit so that the command can take the old value and the old
             // name. The style comes from the scene's choice, not from the palette's current type.
             t.Record(new CUI_EditColorCommand(t.list, t.Pid(), CM_StylizedColor(c, shown), t.scene),
                      "Edit Colour");
             Paint(c, shown, CM_Rgba(9, 9, 9, 255));
             c->SetName(UT_String("Renamed"));
             return Expected{{Kind::ColorEdited}, t.Pid(), c->GetColorId(), true};
         }},
        {"Move Colour",
         nullptr,
         [](PaletteCommands& t) {
             PaletteListBox box(t.base);
             // Moves the colour at position 5 in front of the one at position 2. The command gets
             // the same two positions.
             t.base->Dropped(t.IdAt(t.base, 5), t.IdAt(t.base, 2));
             t.Record(new CUI_DragColorCommand(t.list, t.Pid(), 5, 2, t.scene, &box), "Move Colour");
             return Expected{{Kind::ColorMoved}, t.Pid(), CM_ColorId_t(), false};
         }},
        {"Style Change",
         nullptr,
         [](PaletteCommands& t) {
             // Made while the old style is still shown. The two lines after it change both the
             // palette's current type and the scene's choice, and undo has to restore both.
             t.Record(new CUI_TypeChangePaletteCommand(t.list, t.Pid(), t.scene), "Style Change");
             t.base->SetCurrentType(1);
             t.list->SetPaletteStyleFor(t.scene, t.Pid(), t.Style(1));
             return Expected{{Kind::StyleChanged}, t.Pid(), CM_ColorId_t(), false};
         }},
        {"Duplicate Style",
         // Duplicating a style that is not the last: undo removes the copy
         // and shows the style copied again, not the last one.
         [](PaletteCommands& t) {
             t.base->SetCurrentType(0);
             t.list->SetPaletteStyleFor(t.scene, t.Pid(), t.Style(0));
         },
         [](PaletteCommands& t) {
             t.base->Clone(UT_String("Night copy"));
             t.list->SetPaletteStyleFor(t.scene, t.Pid(), t.base->GetCurrentStyleId());
             // True makes the command remove the palette's current style. The rows that add a
             // whole palette pass false to remove the palette itself.
             t.Record(new CUI_RemovePaletteCommand(t.list, t.Pid(), true, t.scene), "Duplicate Style");
             return Expected{{Kind::StyleRemoved}, t.Pid(), CM_ColorId_t(), false};
         }},
        {"Delete Style",
         [](PaletteCommands& t) { t.base->SetCurrentType(1); },
         [](PaletteCommands& t) {
             // Must be made before the style goes, as the command has to know everything the
             // deletion takes away. Undo replaces the palette, which is why two messages are
             // expected: one before the old palette goes and one when the other is in.
             t.Record(new CUI_ClonePaletteCommand(t.list, t.Pid(), t.scene), "Delete Style");
             t.list->RemovePaletteClone(t.base, t.base->GetCurrentStyleId());
             return Expected{{Kind::PaletteRemoving, Kind::PaletteReplaced}, t.Pid(), CM_ColorId_t(), false};
         }},
        {"Rename Style",
         nullptr,
         [](PaletteCommands& t) {
             t.Record(new CUI_RenameFlavourCommand(t.list, t.Pid(), t.scene), "Rename Style");
             t.base->SetStyleName(UT_String("Morning"));
             return Expected{{Kind::StyleRenamed}, t.Pid(), CM_ColorId_t(), false};
         }},
        {"Offset Style",
         nullptr,
         [](PaletteCommands& t) {
             // The copy is taken before the colours are painted, because the command needs the
             // values from before the tint.
             std::unique_ptr<CM_Palette> untinted = t.CopyOf(*t.base);
             for (CM_BaseColorObj* c : t.base->GetColors())
                 if (c->GetKindOfColor() == 0)
                     Paint(c, t.base->GetCurrentStyleId(), CM_Rgba(200, 0, 0, 255));
             t.Record(new CUI_TintPaletteCommand(t.list, t.Pid(), untinted.get(), t.scene), "Offset Style");
             return Expected{{Kind::PaletteTinted}, t.Pid(), CM_ColorId_t(), false};
         }},
        {"Blend Style",
         nullptr,
         [](PaletteCommands& t) {
             std::unique_ptr<CM_Palette> untinted = t.CopyOf(*t.base);
             for (CM_BaseColorObj* c : t.base->GetColors())
                 if (c->GetKindOfColor() == 0)
                     Paint(c, t.base->GetCurrentStyleId(), CM_Rgba(0, 200, 0, 128));
             // Uses the same command as Offset Style. The two rows differ in their label and in
             // the painted value, here with an alpha of 128.
             t.Record(new CUI_TintPaletteCommand(t.list, t.Pid(), untinted.get(), t.scene), "Blend Style");
             return Expected{{Kind::PaletteTinted}, t.Pid(), CM_ColorId_t(), false};
         }},
        {"Add Palette",
         nullptr,
         [](PaletteCommands& t) {
             CM_Palette* p = t.list->CreateNewPalette(UT_String("Skin"), UT_String("Normal"));
             t.Record(new CUI_RemovePaletteCommand(t.list, p->GetPaletteId(), false, t.scene), "Add Palette");
             return Expected{{Kind::PaletteRemoved}, p->GetPaletteId(), CM_ColorId_t(), false};
         }},
        {"Duplicate Palette",
         nullptr,
         [](PaletteCommands& t) {
             CM_Palette* p = t.list->CreateCopy(*t.base);
             t.Record(new CUI_RemovePaletteCommand(t.list, p->GetPaletteId(), false, t.scene),
                      "Duplicate Palette");
             return Expected{{Kind::PaletteRemoved}, p->GetPaletteId(), CM_ColorId_t(), false};
         }},
        {"Delete Palette",
         [](PaletteCommands& t) {
             CM_Palette* p = t.list->CreateNewPalette(UT_String("Eyes"), UT_String("Normal"));
             p->AddColors({CM_Rgba(1, 1, 1, 255)});
             // Moves the new palette from the end to the front, so undoing its deletion must
             // restore the position and not just append. It is detached first because Insert
             // refuses a palette that is already listed.
             t.list->Insert(t.list->DetachPalette(p->GetPaletteId()), 0);
         },
         [](PaletteCommands& t) {
             const CM_ColorId_t id = t.list->GetPalette(0u)->GetPaletteId();
             // Made while the palette is still in the list, since it is given the id alone and
             // must find the palette by it.
             t.Record(new CUI_AddPaletteCommand(t.list, id, t.scene), "Delete Palette");
             t.list->RemovePalette(id);
             return Expected{{Kind::PaletteAdded}, id, CM_ColorId_t(), false};
         }},
        {"Rename Palette",
         nullptr,
         [](PaletteCommands& t) {
             t.Record(new CUI_RenamePaletteCommand(t.list, t.Pid(), t.scene), "Rename Palette");
             t.base->SetName(UT_String("Main"));
             return Expected{{Kind::PaletteRenamed}, t.Pid(), CM_ColorId_t(), false};
         }},
        {"Import Palette",
         nullptr,
         [](PaletteCommands& t) {
             const PL_FileSpec file = t.PaletteFile("one.vzcp", {t.Pid()});
             CUI_ImportPaletteCommand import(t.list, t.Pid(), t.scene, file);
             // Execute does the import itself and returns the inverse, or null when nothing was
             // imported. The row records that inverse by hand.
             UT_Command* inverse = import.Execute();
             EXPECT_NE(inverse, nullptr);
             t.Record(inverse, "Import Palette");
             // Imported palettes are added at the end, so the last one is the one undo must name
             // as removed.
             const CM_ColorId_t added = t.list->GetPalette(t.list->GetNumberOfPalettes() - 1)->GetPaletteId();
             return Expected{{Kind::PaletteRemoved}, added, CM_ColorId_t(), false};
         }},
        {"Colour Recovery",
         nullptr,
         [](PaletteCommands& t) {
             CM_ColorRecoveryMap records;
             auto* c = new CM_Color(t.Style(0), UT_String("Lost"), CM_Color::Solid, 0, false);
             c->AddColorMarker(t.Style(0), CM_GradientData(0.0, CM_Rgba(5, 6, 7, 255)));
             const CM_ColorId_t id = c->GetColorId();
             records[id] = CM_ColorRecoveryInfo(t.base, c, t.Style(0));
             // Adds the lost colour to its palette and records the undo step itself, so this row
             // makes no call to Record.
             CM_RecoverPalette(t.list, records, t.scene);
             return Expected{{Kind::PaletteColorsChanged}, t.Pid(), CM_ColorId_t(), false};
         }},
        // Textures last: a palette snapshot does not share texture data
        // with the live palette's textures, so copies are stored apart.
        {"Add Texture",
         nullptr,
         [](PaletteCommands& t) {
             CM_Texture* tex = t.NewTexture("Paper");
             t.base->AddColor(tex);
             t.Record(new CUI_RemoveColorCommand(t.list, t.Pid(), tex->GetColorId(), t.scene, true), "Add Texture");
             return Expected{{Kind::ColorRemoved}, t.Pid(), tex->GetColorId(), true};
         }},
        {"Edit Texture",
         [](PaletteCommands& t) { t.base->AddColor(t.NewTexture("Canvas")); },
         [](PaletteCommands& t) {
             // The preparation appended the texture, so it is the last colour.
             auto* tex = static_cast<CM_Texture*>(t.ColorAt(t.base, t.base->Size() - 1));
             t.Record(new CUI_EditColorCommand(t.list, t.Pid(), CM_StylizedColor(tex, t.Style(0)), t.scene),
                      "Edit Texture");
             tex->SetTiling(t.Style(0), false);
             // Changes the second style as well, although the command was made with the first.
             // Since the whole list is compared, undo must bring back both versions.
             tex->SetTiling(t.Style(1), false);
             return Expected{{Kind::ColorEdited}, t.Pid(), tex->GetColorId(), true};
         }},
    };
    for (const Row& row : rows) {
        Check(row);
        // Empties the history between rows, so no step reaches back into the state of an earlier
        // one.
        undo()->ClearAll();
    }
}

TEST_F(PaletteCommands, DeletingAColourWithTwoCorrectionsIsOneStep)
{
    auto* original = static_cast<CM_Color*>(ColorAt(base, 2));
    const CM_ColorId_t originalId = original->GetColorId();
    std::vector<CM_ColorId_t> corrections;
    for (double alpha : {0.5, 0.25}) {
        auto* c = new CM_CorrectedColor(1.0, 1.0, 1.0, alpha, Style(0), list, originalId);
        base->AddColor(c);
        // The original lists its corrections by alpha, and the corrected colour points back by the
        // original's id. Both directions have to be set, as adding the colour to the palette is
        // not enough.
        original->GetCorrections()[static_cast<float>(alpha)] = c->GetColorId();
        corrections.push_back(c->GetColorId());
    }
    const auto ids = Ids(base);
    const auto before = ListBytes();

    // The mark joins the three commands, one per correction and one for the original, into a
    // single step.
    undo()->OpenUndoMark();
    // All three commands are made before the first removal, while the colours and the links
    // between them are still complete.
    for (const CM_ColorId_t& id : corrections)
        undo()->AddUndo(new CUI_AddCorrectionColorCommand(list, base->GetPaletteId(), base->GetColor(id), scene),
                        UT_String());
    undo()->AddUndo(new CUI_AddColorCommand(list, base->GetPaletteId(), original, scene), UT_String());
    undo()->CloseUndoMark(UT_String("Delete Colour"));
    for (const CM_ColorId_t& id : corrections)
        base->RemoveColor(id);
    base->RemoveColor(originalId);
    const auto after = ListBytes();

    ASSERT_TRUE(undo()->Undo());
    // Comparing the ids in order shows that the three colours are back in their old places, not
    // just present.
    EXPECT_EQ(Ids(base), ids);
    // Fetched again by id, since the pointer from before the deletion may no longer be the object
    // in the palette.
    const auto* back = static_cast<const CM_Color*>(base->GetColor(originalId));
    ASSERT_NE(back, nullptr);
    // A map sorts by key, so 0.25 comes first although it was added second. That is why its id is
    // corrections[1].
    EXPECT_EQ(back->GetCorrections(),
              (std::map<float, CM_ColorId_t>{{0.25f, corrections[1]}, {0.5f, corrections[0]}}));
    EXPECT_TRUE(ListBytes() == before);

    ASSERT_TRUE(undo()->Redo());
    for (const CM_ColorId_t& id : corrections)
        EXPECT_EQ(base->GetColor(id), nullptr);
    EXPECT_EQ(base->GetColor(originalId), nullptr);
    EXPECT_TRUE(ListBytes() == after);
}

TEST_F(PaletteCommands, RemovingACorrectionTakesItsLinkAndGivesItBack)
{
    auto* original = static_cast<CM_Color*>(ColorAt(base, 0));
    auto* c = new CM_CorrectedColor(1.0, 1.0, 1.0, 0.5, Style(0), list, original->GetColorId());
    base->AddColor(c);
    const CM_ColorId_t id = c->GetColorId();
    // Sets the link from the original by hand, since the removal must take away this entry along
    // with the colour.
    original->GetCorrections()[0.5f] = id;
    const auto before = ListBytes();
    // As the feather edges record a correction they added.
    undo()->AddUndo(new CUI_RemoveCorrectionColorCommand(list, base->GetPaletteId(), id), UT_String("Feather"));
    observer.got.clear();
    ASSERT_TRUE(undo()->Undo());
    EXPECT_EQ(base->GetColor(id), nullptr);
    // The entry must go with the colour, or the original would name an id that no colour has.
    EXPECT_TRUE(original->GetCorrections().empty());
    EXPECT_EQ(observer.Kinds(), std::vector<int>({Kind::CorrectionRemoved}));
    ASSERT_TRUE(undo()->Redo());
    // The bytes were taken after the correction was added, so they are the state of redo here, not
    // of undo.
    EXPECT_TRUE(ListBytes() == before);
    EXPECT_EQ(original->GetCorrections().at(0.5f), id);
}

TEST_F(PaletteCommands, MovesAreUndoneAndRedone)
{
    struct Case {
        int source, target, landed;
    };
    // Moving up, 5 to 2, the colour lands on the target's position. Moving down, 2 to 6, it is put
    // in front of the target, and taking it out first shifts that target from 6 to 5, so the
    // colour lands at 5.
    for (const Case& m : {Case{5, 2, 2}, Case{2, 6, 5}}) {
        SCOPED_TRACE(m.source);
        const auto ids = Ids(base);
        PaletteListBox box(base);
        const CM_ColorId_t moved = IdAt(base, m.source);
        base->Dropped(moved, IdAt(base, m.target));
        ASSERT_EQ(IdAt(base, m.landed), moved);
        const auto movedIds = Ids(base);
        // The command is given the position the colour was dropped on, 6 in the second case, and
        // not the 5 where it ended up. It has to work out that difference for itself.
        undo()->AddUndo(new CUI_DragColorCommand(list, base->GetPaletteId(), m.source, m.target, scene, &box),
                        UT_String("Move Colour"));
        observer.got.clear();
        ASSERT_TRUE(undo()->Undo());
        EXPECT_EQ(Ids(base), ids);
        ASSERT_EQ(observer.got.size(), 1u);
        // The message names the row the colour returns to, so a view can select it there.
        EXPECT_EQ(observer.got[0].m_position, m.source);
        ASSERT_TRUE(undo()->Redo());
        EXPECT_EQ(Ids(base), movedIds);
        // A second undo after the redo shows that the positions don't drift as the step goes back
        // and forth.
        ASSERT_TRUE(undo()->Undo());
        EXPECT_EQ(Ids(base), ids);
        // Drops the recorded step, which was given the address of box, before box goes out of
        // scope at the end of this pass.
        undo()->ClearAll();
    }
}

TEST_F(PaletteCommands, AMoveIsUndoneInItsOwnPaletteWhateverTheListBoxShows)
{
    CM_Palette* other = list->CreateNewPalette(UT_String("Other"), UT_String("Day"));
    // Three colours are enough to show a wrong target, as position 5 doesn't exist in this
    // palette.
    other->AddColors({CM_Rgba(1, 1, 1, 255), CM_Rgba(2, 2, 2, 255), CM_Rgba(3, 3, 3, 255)});
    const auto ids = Ids(base);
    const auto otherIds = Ids(other);
    PaletteListBox box(base);
    base->Dropped(IdAt(base, 5), IdAt(base, 2));
    undo()->AddUndo(new CUI_DragColorCommand(list, base->GetPaletteId(), 5, 2, scene, &box),
                    UT_String("Move Colour"));
    box.shown = other; // the panel now shows another palette
    ASSERT_TRUE(undo()->Undo());
    EXPECT_EQ(Ids(base), ids);
    // Undo must go by the recorded palette id. Had it used the list box, this palette would have
    // been reordered or indexed past its end.
    EXPECT_EQ(Ids(other), otherIds);
}

TEST_F(PaletteCommands, AnAddUndoneInAHiddenPaletteRemovesTheColourAndRedoAddsOne)
{
    base->SetHidden(true);
    auto* c = new CM_Color(Style(0), UT_String("New"), CM_Color::Solid, 0, false);
    c->AddColorMarker(Style(0), CM_GradientData(0.0, CM_Rgba(1, 2, 3, 255)));
    base->AddColor(c);
    const CM_ColorId_t id = c->GetColorId();
    // Counted with the new colour included, so undo must give one less and redo the same number
    // again.
    const size_t size = base->Size();
    // No panel observes the list: the command itself takes the colour out.
    undo()->AddUndo(new CUI_RemoveColorCommand(list, base->GetPaletteId(), id, scene, true), UT_String("Add Colour"));
    ASSERT_TRUE(undo()->Undo());
    EXPECT_EQ(base->GetColor(id), nullptr);
    EXPECT_EQ(base->Size(), size - 1);
    ASSERT_TRUE(undo()->Redo());
    EXPECT_EQ(base->Size(), size);
    const auto after = Ids(base);
    // The colour must come back under its old id and just once. A second entry would appear if
    // both the command and an observer added it.
    EXPECT_EQ(std::count(after.begin(), after.end(), id), 1);
}

TEST_F(PaletteCommands, StylesAndTints)
{
    // Undoing a style deletion gives back every scene's choice.
    base->SetCurrentType(1);
    undo()->AddUndo(new CUI_ClonePaletteCommand(list, base->GetPaletteId(), scene), UT_String("Delete Style"));
    // Removes the second style, which the second scene was showing, so that scene falls back to
    // the remaining one.
    list->RemovePaletteClone(base, base->GetCurrentStyleId());
    ASSERT_EQ(list->GetPaletteStyleFor(second, base->GetPaletteId()), Style(0));
    ASSERT_TRUE(undo()->Undo());
    Refresh();
    EXPECT_EQ(base->GetNumberOfStyles(), 2u);
    // The two scenes had different choices, so undo can't satisfy both by giving every scene the
    // palette's current style.
    EXPECT_EQ(list->GetPaletteStyleFor(scene, base->GetPaletteId()), Style(0));
    EXPECT_EQ(list->GetPaletteStyleFor(second, base->GetPaletteId()), Style(1));
    undo()->ClearAll();

    // A tint undone restores the current style only; textures stay.
    base->SetCurrentType(0);
    CM_Texture* tex = NewTexture("Paper");
    base->AddColor(tex);
    // Taken before the painting and before the tiling is switched off, so it holds the old values
    // of the colours and of the texture.
    std::unique_ptr<CM_Palette> untinted = CopyOf(*base);
    for (CM_BaseColorObj* c : base->GetColors())
        if (c != tex) {
            Paint(c, Style(0), CM_Rgba(200, 0, 0, 255));
            Paint(c, Style(1), CM_Rgba(0, 0, 200, 255)); // not the tint's: stays
        }
    tex->SetTiling(Style(0), false);
    undo()->AddUndo(new CUI_TintPaletteCommand(list, base->GetPaletteId(), untinted.get(), scene),
                    UT_String("Offset Style"));
    ASSERT_TRUE(undo()->Undo());
    // The first colour of the fixture was 10, 0, 0 in this style. Its other style keeps the blue
    // painted above, because undoing the tint restores the current style alone.
    EXPECT_EQ(Value(ColorAt(base, 0), Style(0)), CM_Rgba(10, 0, 0, 255));
    EXPECT_EQ(Value(ColorAt(base, 0), Style(1)), CM_Rgba(0, 0, 200, 255));
    // The copy still has the texture tiled, so finding it off shows that undo left the texture
    // out.
    EXPECT_FALSE(tex->IsTile(Style(0)));
    undo()->ClearAll();

    // Undoing a duplication removes the copy and shows the style it was
    // copied from, the first of two here; so again after a redo.
    base->SetCurrentType(0);
    list->SetPaletteStyleFor(scene, base->GetPaletteId(), Style(0));
    const CM_StyleId first = Style(0);
    // Makes a third style and turns the palette to it. The command recorded below is meant to
    // remove that current style.
    base->Clone(UT_String("Copy"));
    const CM_StyleId copy = base->GetCurrentStyleId();
    list->SetPaletteStyleFor(scene, base->GetPaletteId(), copy);
    undo()->AddUndo(new CUI_RemovePaletteCommand(list, base->GetPaletteId(), true, scene),
                    UT_String("Duplicate Style"));
    // The second round undoes a step that has already been redone, so the command made by the redo
    // must know the copied style just as the first one did.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(undo()->Undo());
        Refresh();
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(base->GetNumberOfStyles(), 2u);
        for (const CM_PaletteType& type : base->GetStyles())
            EXPECT_NE(type.m_styleId, copy);
        EXPECT_EQ(base->GetCurrentStyleId(), first);
        EXPECT_EQ(list->GetPaletteStyleFor(scene, base->GetPaletteId()), first);
        ASSERT_TRUE(undo()->Redo());
        Refresh();
        ASSERT_NE(base, nullptr);
        // Redo must bring the copy back under the same style id, since scenes refer to styles by
        // id.
        EXPECT_EQ(base->GetCurrentStyleId(), copy);
    }
}

TEST_F(PaletteCommands, ImportAddsUniqueNamesAsOneStepAndRefusesForeignFiles)
{
    CM_Palette* skin = list->CreateNewPalette(UT_String("Skin"), UT_String("Day"));
    skin->AddColors({CM_Rgba(1, 1, 1, 255)});
    // The file is written while both palettes are in the list, so both names are taken when it is
    // imported.
    const PL_FileSpec file = PaletteFile("two.vzcp", {base->GetPaletteId(), skin->GetPaletteId()});
    const auto before = ListBytes();

    CUI_ImportPaletteCommand import(list, base->GetPaletteId(), scene, file);
    // ExecuteCommand runs the import and keeps the inverse it returns. The import object itself
    // stays a local of the test.
    ASSERT_TRUE(undo()->ExecuteCommand(&import, UT_String("Import Palette")));
    // Two palettes were there and two are added. The new ones follow at positions 2 and 3 in the
    // order of the file.
    ASSERT_EQ(list->GetNumberOfPalettes(), 4u);
    EXPECT_EQ(list->GetPalette(2u)->GetName(), UT_String("Base 2"));
    EXPECT_EQ(list->GetPalette(3u)->GetName(), UT_String("Skin 2"));
    const auto after = ListBytes();
    ASSERT_TRUE(undo()->Undo());
    EXPECT_TRUE(ListBytes() == before);
    ASSERT_TRUE(undo()->Redo());
    EXPECT_TRUE(ListBytes() == after);

    // A foreign signature: nothing added, the history as it was.
    {
        // The inner block closes the file, so its text is on disk before the import opens it.
        QFile f(QString::fromStdString(tmp.file("foreign.vzcp")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Not a palette file at all, just words.");
    }
    const size_t undoCount = undo()->GetUndoCount();
    const auto now = ListBytes();
    CUI_ImportPaletteCommand foreign(list, base->GetPaletteId(), scene,
                                     PL_FileSpec(UT_String(tmp.file("foreign.vzcp"))));
    EXPECT_FALSE(undo()->ExecuteCommand(&foreign, UT_String("Import Palette")));
    // A refused import must not leave an empty step behind, which the user would undo without
    // seeing a change.
    EXPECT_EQ(undo()->GetUndoCount(), undoCount);
    EXPECT_EQ(undo()->GetRedoCount(), 0u);
    EXPECT_TRUE(ListBytes() == now);
}

// A palette file that gives nothing says why, naming the file; nothing is
// added and the history stays as it was.
TEST_F(PaletteCommands, ImportOfADamagedFileSaysWhyAndAddsNothing)
{
    // Takes the place of the message handler, so the texts are collected instead of being shown
    // and the test doesn't wait for an answer.
    struct Collect : UT_MessageHandler {
        int HandleMessage(MessageType, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
                          const UT_String&) override
        {
            shown.push_back(text.utf8());
            return 1;
        }
        std::vector<std::string> shown;
    } messages;
    // Kept so that it can be put back at the end, since the collecting handler is a local of this
    // test.
    UT_MessageHandler* previous = UT_GetMessageHandler();
    UT_SetMessageHandler(&messages);
    QFile whole(QString::fromStdString(
        PaletteFile("whole.vzcp", {base->GetPaletteId()}).GetFilePath().utf8()));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QByteArray random;
    // A fixed start value makes the same bytes on each run, so a failure can be repeated.
    uint32_t state = 12345;
    for (int i = 0; i < 2048; ++i) {
        state = state * 1103515245u + 12345u;
        // Takes the top eight bits of the state, because the low bits of such a generator repeat
        // after a short cycle.
        random.append(char(state >> 24));
    }
    // Each damage has its own reason: bytes without the signature, a real file cut in half, whose
    // start is still recognised, and a file with no content.
    const struct {
        const char* name;
        QByteArray content;
        const char* says;
    } cases[] = {
        {"random.vzcp", random, "Cannot import palette file random.vzcp: it is not a palette file"},
        {"cut.vzcp", bytes.left(bytes.size() / 2), "Cannot import palette file cut.vzcp: the file is damaged or cut short"},
        {"empty.vzcp", QByteArray(), "Cannot import palette file empty.vzcp: the file is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile f(QString::fromStdString(tmp.file(c.name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        messages.shown.clear();
        const size_t undoCount = undo()->GetUndoCount();
        const auto now = ListBytes();
        CUI_ImportPaletteCommand import(list, base->GetPaletteId(), scene, PL_FileSpec(UT_String(tmp.file(c.name))));
        EXPECT_FALSE(undo()->ExecuteCommand(&import, UT_String("Import Palette")));
        EXPECT_EQ(undo()->GetUndoCount(), undoCount);
        EXPECT_TRUE(ListBytes() == now);
        // One message per failed import: neither silence nor a second text for the same fault.
        ASSERT_EQ(messages.shown.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message begins with the expected text. Whatever follows it is left open.
        EXPECT_EQ(messages.shown.front().rfind(c.says, 0), 0u) << messages.shown.front();
    }
    UT_SetMessageHandler(previous);
}

TEST_F(PaletteCommands, UpdateCommandNotifiesAfterUndoAndRedo)
{
    undo()->OpenUndoMark();
    undo()->AddUndo(new CUI_RenamePaletteCommand(list, base->GetPaletteId(), scene), UT_String());
    base->SetName(UT_String("Changed"));
    // The command passed with the closing label is added to the step in order to tell the views
    // once the rest is done.
    undo()->CloseUndoMark(UT_String("Feather Edges"), new CUI_UpdatePalettesCommand(list, base->GetPaletteId()));
    for (bool undoing : {true, false}) {
        observer.got.clear();
        ASSERT_TRUE(undoing ? undo()->Undo() : undo()->Redo());
        ASSERT_FALSE(observer.got.empty());
        // Looks at the last message, as the rename inside the mark may send its own first. The
        // colours-changed message must come after it in both directions.
        EXPECT_EQ(observer.got.back().m_kind, Kind::PaletteColorsChanged);
        EXPECT_EQ(observer.got.back().m_kind, 7);
        EXPECT_EQ(observer.got.back().m_firstId, base->GetPaletteId());
    }
}

TEST_F(PaletteCommands, UndoMakesTheCommandsSceneCurrent)
{
    // Recorded for the second scene although the first one is current, so undo has to switch
    // scenes for the user to see the change it takes back.
    undo()->AddUndo(new CUI_RenamePaletteCommand(list, base->GetPaletteId(), second), UT_String("Rename Palette"));
    base->SetName(UT_String("Changed"));
    ASSERT_EQ(project->GetCurrentDopeSheet()->GetDopeSheetId(), scene);
    ASSERT_TRUE(undo()->Undo());
    EXPECT_EQ(project->GetCurrentDopeSheet()->GetDopeSheetId(), second);
    EXPECT_EQ(base->GetName(), UT_String("Base"));
}

namespace {
// Holds the colour and position in plain fields and counts the calls to Activated, so the command
// can be tried without a real control.
class FakePot : public CM_FavoriteColorBase {
public:
    void InitColor(const CM_Rgba& c) override { colour = c; }
    CM_Rgba GetColor() const override { return colour; }
    void SetColorPos(const UT_Point& p) override { position = p; }
    UT_Point GetColorPos() const override { return position; }
    void Activated() override { ++activated; }
    CM_Rgba colour{1, 2, 3, 255};
    UT_Point position{4, 5};
    int activated = 0;
};
} // namespace

TEST_F(PaletteCommands, FavouritePotEditIsOneStepBothWays)
{
    FakePot pot;
    // The command takes the new colour and position. The old ones have to be read from the pot
    // when it runs, or undo could not restore them.
    CUI_EditFavoriteColorCommand change(&pot, CM_Rgba(9, 8, 7, 255), UT_Point(20, 30));
    ASSERT_TRUE(undo()->ExecuteCommand(&change, UT_String("Edit Colour")));
    EXPECT_EQ(pot.colour, CM_Rgba(9, 8, 7, 255));
    EXPECT_EQ(pot.position, UT_Point(20, 30));
    ASSERT_TRUE(undo()->Undo());
    EXPECT_EQ(pot.colour, CM_Rgba(1, 2, 3, 255));
    EXPECT_EQ(pot.position, UT_Point(4, 5));
    ASSERT_TRUE(undo()->Redo());
    EXPECT_EQ(pot.colour, CM_Rgba(9, 8, 7, 255));
    // The pot is activated once by the edit, once by undo and once by redo, which makes three.
    EXPECT_EQ(pot.activated, 3);
}
