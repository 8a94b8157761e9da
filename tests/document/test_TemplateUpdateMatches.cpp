// Template updates of a drawing element: which drawings each template frame
// matches (by template drawing id, by name, or both), the entries the query
// lists, and what the update then does to the drawings and the bank — on a
// table of cases, in the C and Turkish locales (names are compared by case
// folding, whatever the locale).

#include "DocumentTestSupport.h"
#include "DrawingTestSupport.h"

#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DrawingUpdateInfo.h"
#include "document/payloads/DD_DropMode.h"
#include "document/payloads/DD_SharedCellsBank.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Level = std::unique_ptr<AS_DrawingLevelObj>;

// The caller owns the level through the returned unique_ptr. The id keeps levels apart even when
// they share a name: below, the template level is 1 and the receiving one is 2.
Level Vector(const char *name, int id) { return Level(AS_VectorGraphicLevelObj::BuildLevel(UT_String(name), id)); }

// Existing drawings carry kOldVersion and the update brings kVersion, so a drawing the update
// passed over can be told by its version alone, even if its cell value says nothing.
const UT_Id kTemplate(500), kOtherTemplate(501), kVersion(3), kOldVersion(2);

// One drawing placed in the receiving element before the update. The values in the table are all
// below 10, while updated drawings get multiples of 100, so old and new contents can't be
// confused. With templateDrawing 0, templ is ignored.
struct Existing {
    const char *suffix;
    int value;
    int templateDrawing; // 0: no template ids
    int templ;           // 1: the updating template, 2: another one
};

// One frame of the template's sequence. The label is the bare suffix ("1"), which the query shows
// joined to the element name ("Hero-1"), and content 2 becomes a drawing value of 200.
struct Frame {
    const char *label;
    int templateDrawing;
    int content; // frames of one value share one data store
};

// One row of the table. The three expected strings are compared exactly, so they depend on the
// format and order written by Query, Drawings and Cells below; changing a helper means changing
// every row.
struct Case {
    const char *what;
    const char *element; // the receiving element's name; the template's is "Hero"
    std::vector<Existing> existing;
    std::vector<Frame> frames;
    bool byId, byName;
    std::vector<const char *> refused; // template drawing names ("Hero-2") refused before the update
    const char *query;                 // the query's entries
    const char *drawings;              // after the update, id order
    const char *cells;                 // the bank after the update
};

// Writes each entry as drawing id, receiving name, "<", template name, "#" template drawing id,
// "v" version, then the flags N, M and S in that order. "-1:Hero-3<Hero-3#13v3NS" is a new
// drawing, with no id yet, in the same element; "1002:Hero-1<Hero-1#11v2S" is an existing drawing
// still at version 2.
std::string Query(const DD_DrawingUpdateInfoCol &col)
{
    std::string out;
    for (auto it = col.Begin(); it != col.End(); ++it) {
        if (!out.empty())
            out += ' ';
        out += std::to_string(it->m_drawingId.GetId()) + ":" + it->m_drawingName.utf8() + "<" +
               it->m_templateDrawingName.utf8() + "#" + std::to_string(it->m_templateDrawingId.Value()) + "v" +
               std::to_string(it->m_templateVersionId.Value()) + (it->m_new ? "N" : "") + (it->m_modified ? "M" : "") +
               (it->m_sameElement ? "S" : "");
    }
    return out;
}

// "suffix:value#templateDrawing" in id order; "#-" when not of the template.
std::string Drawings(AS_DrawingLevelObj &level)
{
    // Only drawings whose template id is kTemplate show a template drawing id, followed by "old"
    // unless their version is kVersion. So "2:8#12old" was left as it was, while "2:200#12" has
    // both the new cells and the new version.
    std::string out;
    AS_CommonDrawingLevel *common = level.GetCommon();
    for (auto it = common->BeginDrawing(); it != common->EndDrawing(); ++it) {
        const AS_DopeSheetDrawingObj &d = it->second;
        // The cast gives null when no drawing object is loaded or it is of another class. That is
        // printed as -1, a value no row uses, so the comparison fails readably instead of
        // crashing.
        auto *v = dynamic_cast<FakeVectorDrawing *>(d.GetLoadedDrawingObj());
        if (!out.empty())
            out += ',';
        out += d.GetNameSuffix().utf8() + ":" + std::to_string(v ? v->value : -1) + "#" +
               (d.GetTemplateId() == kTemplate ? std::to_string(d.GetTemplateDrawingId().Value()) +
                                                     (d.GetTemplateVersionId() == kVersion ? "" : "old")
                                               : std::string("-"));
    }
    return out;
}

// Writes each cell as the template's label, ">" and the name of the drawing that stands for it in
// the receiving element. In "1>x+saved", frame 1 went to the renamed drawing x, whose entry also
// holds saved content.
std::string Cells(const DD_SharedCellsBankList &banks, const char *element)
{
    const DD_SharedCellsBank *bank = banks.FindBank(UT_String(element));
    // A missing bank and an empty one are different results: "none" is expected when neither ids
    // nor names are matched, and an empty string when matching was on but no frame led to a
    // change.
    if (!bank)
        return "none";
    std::string out;
    for (const auto &[label, cell] : bank->GetCells()) {
        if (!out.empty())
            out += ',';
        out += label.utf8() + ">" + cell.m_drawingName.utf8() + (cell.m_savedContent ? "+saved" : "");
    }
    return out;
}

} // namespace

// Runs each row under both locales with fresh objects: build the template sequence, build the
// receiving level, query, refuse some entries, update, then compare drawings and bank. The query
// must come before the update because the update is given the collection that the query filled and
// the refusals changed.
TEST(TemplateUpdateMatches, EachFrameMeetsTheDrawingsOfItsIdAndNameInEveryLocale)
{
    // U+10400 / U+10428 (a pair that folds), the Kelvin sign and "k".
    const char *deseretUpper = "\xF0\x90\x90\x80";
    // These are UTF-8 bytes of characters outside the basic plane, which take two units each in
    // UTF-16. A comparison that folds one 16-bit unit at a time would not see them as equal.
    const char *deseretLower = "\xF0\x90\x90\xA8";
    const char *kelvin = "\xE2\x84\xAA";
    // Some rows pin down ties. With "repeated frames" the first content wins: 2 gets 300, not 400.
    // Met again by name, a created drawing keeps the first content but takes the last id
    // (2:200#14). Of two drawings with one name, the first gets the cells (2:100#12) and the
    // second only the new version (2:6#12). In "same id, other name", drawing 9 has the id of
    // frame 1 and the name of frame 9, so nothing is listed, updated or created.
    const std::vector<Case> cases = {
        {"ids and names",
         "Hero",
         {{"1", 7, 11, 1}, {"2", 8, 12, 1}},
         {{"1", 11, 1}, {"2", 12, 2}, {"3", 13, 3}},
         true,
         true,
         {},
         "-1:Hero-3<Hero-3#13v3NS 1002:Hero-1<Hero-1#11v2S 1003:Hero-2<Hero-2#12v2S",
         "1:100#11,2:200#12,3:300#13",
         "1>1+saved,2>2+saved,3>3"},
        {"name of another case",
         "Hero",
         {{"a", 7, 11, 1}},
         {{"A", 11, 1}},
         true,
         true,
         {},
         "1002:Hero-a<Hero-A#11v2S",
         "a:100#11",
         "A>a+saved"},
        {"ids only, a renamed drawing",
         "Hero",
         {{"x", 7, 11, 1}, {"1", 9, 0, 2}},
         {{"1", 11, 1}, {"2", 12, 2}},
         true,
         false,
         {},
         "-1:Hero-2<Hero-2#12v3NS 1002:Hero-x<Hero-1#11v2S",
         "x:100#11,1:9#-,2:200#12",
         "1>x+saved,2>2"},
        {"names only, another template",
         "Hero",
         {{"1", 7, 0, 2}, {"2", 8, 12, 1}},
         {{"1", 11, 1}, {"3", 13, 3}},
         false,
         true,
         {},
         "-1:Hero-3<Hero-3#13v3NS 1002:Hero-1<Hero-1#11v0MS",
         "1:7#-,2:8#12old,3:300#13",
         "1>3,3>3+saved"},
        {"two drawings of one name",
         "Hero",
         {{"2", 5, 12, 1}, {"2", 6, 12, 1}, {"2", 4, 0, 2}},
         {{"2", 12, 1}},
         true,
         true,
         {},
         "1002:Hero-2<Hero-2#12v2S 1003:Hero-2<Hero-2#12v2S",
         "2:100#12,2:6#12,2:4#-",
         "2>2+saved"},
        {"two drawings of one id",
         "Hero",
         {{"p", 5, 12, 1}, {"q", 6, 12, 1}},
         {{"2", 12, 1}, {"3", 13, 2}},
         true,
         false,
         {},
         "-1:Hero-3<Hero-3#13v3NS 1002:Hero-p<Hero-2#12v2S 1003:Hero-q<Hero-2#12v2S",
         "p:100#12,q:6#12,3:200#13",
         "2>p+saved,3>3"},
        {"neither ids nor names",
         "Hero",
         {{"1", 7, 11, 1}, {"x", 9, 0, 2}},
         {{"1", 11, 1}, {"2", 12, 2}},
         false,
         false,
         {},
         "",
         "1:7#11old,x:9#-",
         "none"},
        {"the id of another template", "Hero", {{"1", 7, 11, 2}}, {{"1", 11, 1}}, true, true, {}, "", "1:7#-", ""},
        {"same id, other name",
         "Hero",
         {{"9", 7, 11, 1}},
         {{"1", 11, 1}, {"9", 19, 2}},
         true,
         true,
         {},
         "",
         "9:7#11old",
         ""},
        {"repeated frames",
         "Hero",
         {{"1", 7, 11, 1}},
         {{"1", 11, 1}, {"1", 11, 2}, {"2", 12, 3}, {"2", 12, 4}},
         true,
         true,
         {},
         "-1:Hero-2<Hero-2#12v3NS 1002:Hero-1<Hero-1#11v2S",
         "1:100#11,2:300#12",
         "1>1+saved,2>2"},
        {"a created drawing met again, names only",
         "Hero",
         {{"1", 7, 11, 1}},
         {{"1", 11, 1}, {"2", 12, 2}, {"2", 14, 3}},
         false,
         true,
         {},
         "-1:Hero-2<Hero-2#14v3NS 1002:Hero-1<Hero-1#11v2S",
         "1:100#11,2:200#14",
         "1>1+saved,2>2"},
        {"a created drawing met again, ids only",
         "Hero",
         {{"1", 7, 11, 1}},
         {{"1", 11, 1}, {"2", 12, 2}, {"5", 12, 3}},
         true,
         false,
         {},
         "-1:Hero-2<Hero-2#12v3NS -1:Hero-5<Hero-5#12v3NS 1002:Hero-1<Hero-1#11v2S",
         "1:100#11,2:200#12",
         "1>1+saved,2>2"},
        {"a label taken by a drawing of another template",
         "Hero",
         {{"1", 7, 11, 1}, {"2", 9, 0, 2}},
         {{"1", 11, 1}, {"2", 12, 2}},
         true,
         false,
         {},
         "-1:Hero-?<Hero-2#12v3NS 1002:Hero-1<Hero-1#11v2S",
         "1:100#11,2:9#-,3:200#12",
         "1>1+saved,2>3"},
        {"another element",
         "Villain",
         {{"1", 7, 11, 1}, {"3", 8, 13, 1}},
         {{"1", 11, 1}, {"2", 12, 2}},
         true,
         true,
         {},
         "-1:Villain-2<Hero-2#12v3N 1002:Villain-1<Hero-1#11v2",
         "1:100#11,3:8#13old,2:200#12",
         "1>1+saved,2>2"},
        {"refused entries",
         "Hero",
         {{"1", 7, 11, 1}, {"2", 8, 12, 1}},
         {{"1", 11, 1}, {"2", 12, 2}, {"3", 13, 3}},
         true,
         true,
         {"Hero-1", "Hero-3"},
         "-1:Hero-3<Hero-3#13v3NS 1002:Hero-1<Hero-1#11v2S 1003:Hero-2<Hero-2#12v2S",
         "1:7#11old,2:200#12",
         "2>2+saved"},
        {"refused entries, names only", "Hero",
         {{"1", 7, 11, 1}, {"2", 8, 12, 1}, {"b", 9, 21, 1}, {"B", 6, 22, 1}},
         {{"1", 11, 1}, {"2", 12, 2}, {"b", 13, 3}}, false, true, {"Hero-1", "Hero-b"},
         "1002:Hero-1<Hero-1#11v2S 1003:Hero-2<Hero-2#12v2S 1004:Hero-b<Hero-b#13v2S 1005:Hero-B<Hero-b#13v2S",
         "1:7#11old,2:200#12,b:9#21old,B:6#22old", "2>2+saved"},
        {"dotted and dotless i",
         "Hero",
         {{"i", 7, 11, 1}, {"I", 8, 12, 1}},
         {{"I", 11, 1}, {"i", 12, 2}},
         false,
         true,
         {},
         "1002:Hero-i<Hero-i#12v2S 1003:Hero-I<Hero-i#12v2S",
         "i:200#12,I:8#12",
         "I>i+saved,i>i+saved"},
        {"folding beyond the basic plane",
         "Hero",
         {{deseretUpper, 7, 11, 1}, {kelvin, 8, 12, 1}},
         {{deseretLower, 11, 1}, {"k", 12, 2}},
         true,
         true,
         {},
         "1002:Hero-\xF0\x90\x90\x80<Hero-\xF0\x90\x90\xA8#11v2S 1003:Hero-\xE2\x84\xAA<Hero-k#12v2S",
         "\xF0\x90\x90\x80:100#11,\xE2\x84\xAA:200#12",
         "k>\xE2\x84\xAA+saved,\xF0\x90\x90\xA8>\xF0\x90\x90\x80+saved"},
    };
    // A default-constructed QLocale copies the current default, so this must be taken before the
    // loop changes it.
    const QLocale before;
    // Turkish is the telling locale: its lower case of "I" is the dotless i, so locale-aware
    // folding would separate "I" from "i", which the "dotted and dotless i" row expects to match.
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::Turkish, QLocale::Turkey)}) {
        QLocale::setDefault(locale);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + " / " + locale.name().toStdString());
            DrawingEnvironment env;
            // One source drawing per content value, captured in turn.
            std::vector<int> values;
            // Collects distinct contents in order of first appearance. A content's position here
            // is also its source cell and its frame in the captured sequence, so the three must
            // stay in step.
            for (const Frame &f : c.frames)
                if (std::find(values.begin(), values.end(), f.content) == values.end())
                    values.push_back(f.content);
            Level source = Vector("Hero", 1);
            source->CreateCells(0, false, static_cast<int>(values.size()));
            for (size_t i = 0; i < values.size(); ++i) {
                const DopeSheetDrawingId id = source->CreateDrawing(UT_String(("s" + std::to_string(i)).c_str()));
                auto *v = new FakeVectorDrawing;
                // The factor of 100 makes the origin of a result readable: 300 in the drawings can
                // only have come from content 3.
                v->value = 100 * values[i];
                source->GetDrawing(id)->SetDrawingObj(v);
                source->SetCellDrawingId(id, static_cast<unsigned>(i));
            }
            DB_RegisterObjList captureTable;
            // The captured sequence is declared before seq, so it is destroyed after it. Its data
            // frames are also used by the frames of seq, and this order keeps the owner alive for
            // as long as they are.
            std::unique_ptr<DD_DragSequence> captured(static_cast<DD_DragSequence *>(source->CreateSequence(
                0, static_cast<long>(values.size()), captureTable, DD_DragMode(false), AS_DopeSheetId(1), nullptr)));
            DD_DragSequence seq;
            for (const Frame &f : c.frames) {
                // The search can't fail, because every content was put into values above. Frames
                // with equal content find the same position and so are given the same data
                // pointer, while label and template drawing id may differ.
                const size_t at = std::find(values.begin(), values.end(), f.content) - values.begin();
                auto *data = static_cast<DD_DragFrame *>(captured->GetFrame(static_cast<unsigned>(at)))->GetDataFrame();
                seq.AddFrame(new DD_DragFrame(data, false, UT_String(f.label), UT_Id(f.templateDrawing), kTemplate,
                                              kVersion, UT_String()),
                             true);
            }

            // The receiving level is a separate one even when it is also called "Hero". The
            // expected entries carry S for "Hero" and lack it for "Villain".
            Level level = Vector(c.element, 2);
            for (const Existing &e : c.existing) {
                // Creation order matters: the expected entries take the first drawing to have id
                // 1002, the second 1003, and so on in the order of the row.
                const DopeSheetDrawingId id = level->CreateDrawing(UT_String(e.suffix));
                auto *v = new FakeVectorDrawing;
                v->value = e.value;
                level->GetDrawing(id)->SetDrawingObj(v);
                // Drawings without template ids are left untouched here; they show as "#-" in the
                // results and as v0 if the query lists them.
                if (e.templateDrawing)
                    level->GetDrawing(id)->SetTemplateId(UT_Id(e.templateDrawing),
                                                         e.templ == 1 ? kTemplate : kOtherTemplate, kOldVersion);
            }
            DD_DropMode mode(DD_DropMode::kOverwrite);
            // These are the same template and version that the frames of seq carry; the two must
            // agree for the rows to hold.
            mode.SetTemplateSource(kTemplate, kVersion);
            DD_DrawingUpdateInfoCol col;
            // The template's element name and the two matching switches have to be set before the
            // query, which reads its choices from this collection.
            col.SetTemplateLevelName(UT_String("Hero"));
            col.SetDrawingId(c.byId);
            col.SetDrawingName(c.byName);
            level->QueryUpdateDrawings(seq, mode, col);
            // Checked before any refusal, so entries that are about to be refused are still
            // expected in the list.
            EXPECT_EQ(Query(col), c.query);
            for (const char *name : c.refused) {
                bool refusedOne = false;
                for (auto it = col.Begin(); it != col.End(); ++it)
                    if (it->m_templateDrawingName == UT_String(name)) {
                        // Only the first entry with the name is refused, using that entry's own
                        // drawing id. In "refused entries, names only" this is 1004 (b), yet 1005
                        // (B), listed for the same template drawing, is expected to stay at its
                        // old version too: B:6#22old.
                        refusedOne = col.SetAuthorisation(level->GetCommonLevelId(), it->m_drawingId,
                                                          it->m_templateDrawingName, false);
                        break;
                    }
                // Fails if no entry has that name or the collection turns the change down;
                // otherwise a misspelt name in a row would pass as a refusal that did nothing.
                EXPECT_TRUE(refusedOne) << name;
            }

            DD_SharedCellsBankList banks;
            DB_RegisterObjList table;
            std::set<CPersistentObjBase *> loaded, used;
            level->UpdateDrawings(seq, banks, table, mode, col, loaded, used, 1);
            EXPECT_EQ(Drawings(*level), c.drawings);
            EXPECT_EQ(Cells(banks, c.element), c.cells);
            // Objects reported as loaded but not used are left to the caller, so they are deleted
            // here. Those in both sets must not be, since they are in use elsewhere.
            for (CPersistentObjBase *object : loaded)
                if (!used.count(object))
                    delete object;
        }
    }
    // EXPECT failures don't leave the test, so this is reached after a failed row as well, and
    // later tests don't inherit the Turkish default.
    QLocale::setDefault(before);
}

// The entry questions an update asks for each drawing it meets (is there an
// entry of this element and template, and the first one's same-element flag)
// keep the answers of a walk over the entries in order, as entries are
// added, replaced, authorised and deleted between the questions.
TEST(TemplateUpdateMatches, EntryQuestionsFollowEveryChangeOfTheEntries)
{
    // One collection serves all the steps, so each expected answer depends on all the changes
    // before it. Moving or removing a step alters the answers that follow.
    DD_DrawingUpdateInfoCol col;
    // All entries share version and names unless told otherwise, so they differ only by element,
    // drawing, template and the same-element flag. Drawing -1 stands for one that doesn't exist
    // yet.
    auto entry = [](int common, int drawing, const UT_Id& templ, bool same, const char* name = "T-1") {
        return DD_DrawingUpdateInfo(AS_CommonLevelId(common), DopeSheetDrawingId(drawing), templ, kVersion,
                                    UT_String("A-1"), UT_String(name), UT_Id(1), false, drawing == -1, same);
    };
    // What a walk over the entries in order answers.
    auto walk = [&](int common, const UT_Id& templ) {
        // A plain scan that stops at the first entry of the element and template. Being slow and
        // simple, it serves as the reference for the collection's own answers.
        for (auto it = col.Begin(); it != col.End(); ++it)
            if (it->m_commonId == AS_CommonLevelId(common) && it->m_templateId == templ)
                return std::string(it->m_sameElement ? "same" : "other");
        return std::string("none");
    };
    // Asks both questions and requires them to agree on whether an entry exists. The flag counts
    // only when the answer is yes; otherwise it is ignored and "none" is returned.
    auto ask = [&](int common, const UT_Id& templ) {
        bool same = false;
        const bool name = col.IsElementName(AS_CommonLevelId(common), templ, same);
        EXPECT_EQ(col.IsElementReference(AS_CommonLevelId(common), templ), name);
        return name ? std::string(same ? "same" : "other") : std::string("none");
    };
    struct Step {
        const char* change;
        std::vector<std::string> answers; // elements 1, 2 by kTemplate, then element 1 by kOtherTemplate
    };
    // For element 1 by kTemplate, the answer follows whichever entry comes first. Drawing 5 says
    // "same"; 3 goes ahead of it and says "other"; -1 goes ahead of both and turns it back to
    // "same"; replacing -1 gives "other" again. Switching off authorisation changes nothing, and
    // the entry 2/4 doesn't show because element 2 is asked only by kTemplate.
    const std::vector<Step> steps = {
        {"empty", {"none", "none", "none"}},
        {"add 1/5 same", {"same", "none", "none"}},
        {"add 1/3 other (orders first)", {"other", "none", "none"}},
        {"add 1/-1 same (missing drawings order first)", {"same", "none", "none"}},
        {"add 2/4 other-template", {"same", "none", "none"}},
        {"add 1/7 other-template other", {"same", "none", "other"}},
        {"authorise 1/-1 off", {"same", "none", "other"}},
        {"replace 1/-1 by other", {"other", "none", "other"}},
        {"delete 1 kTemplate", {"none", "none", "other"}},
        {"add 2/1 same", {"none", "same", "other"}},
        {"delete 1 kOtherTemplate", {"none", "same", "none"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        const std::string change = step.change;
        // The text of a step selects its action, some by prefix because they carry a remark.
        // "empty" matches no branch on purpose, so the questions are also asked of an empty
        // collection; a new step needs its own branch or it will change nothing.
        if (change == "add 1/5 same")
            col.AddInfo(entry(1, 5, kTemplate, true));
        else if (change.rfind("add 1/3", 0) == 0)
            col.AddInfo(entry(1, 3, kTemplate, false));
        else if (change.rfind("add 1/-1", 0) == 0)
            col.AddInfo(entry(1, -1, kTemplate, true));
        else if (change == "add 2/4 other-template")
            col.AddInfo(entry(2, 4, kOtherTemplate, true));
        else if (change == "add 1/7 other-template other")
            col.AddInfo(entry(1, 7, kOtherTemplate, false));
        else if (change == "authorise 1/-1 off")
            EXPECT_TRUE(col.SetAuthorisation(AS_CommonLevelId(1), DopeSheetDrawingId(-1), UT_String("T-1"), false));
        else if (change == "replace 1/-1 by other")
            col.AddInfo(entry(1, -1, kTemplate, false));
        else if (change == "delete 1 kTemplate")
            col.DeleteAllReference(AS_CommonLevelId(1), kTemplate);
        else if (change == "add 2/1 same")
            col.AddInfo(entry(2, 1, kTemplate, true));
        else if (change == "delete 1 kOtherTemplate")
            col.DeleteAllReference(AS_CommonLevelId(1), kOtherTemplate);
        // Asked after every step, not just at the end, so an answer remembered from an earlier
        // step would show up as soon as it became stale.
        const std::vector<std::string> got = {ask(1, kTemplate), ask(2, kTemplate), ask(1, kOtherTemplate)};
        EXPECT_EQ(got, step.answers);
        // The table fixes the expected answers by hand, and the walk checks them against the
        // entries actually held, so a wrong order of entries and a wrong answer can be told apart.
        EXPECT_EQ(got, (std::vector<std::string>{walk(1, kTemplate), walk(2, kTemplate), walk(1, kOtherTemplate)}));
    }
}
