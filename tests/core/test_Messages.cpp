/*
 * Exercises the message functions that forward to whichever handler is currently installed. A
 * scoped setter installs a handler and puts the previous one back when it goes out of scope, so
 * tests share one global handler slot and must leave it empty. A recording handler supplies preset
 * replies and keeps what it was sent, a minimal one shows the base class defaults, and a console
 * one is checked through the bytes it writes. Messages the user has ticked away are remembered in
 * the user preferences, keyed by their text.
 */
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_MessageHandler.h"
#include "test_PrefsSupport.h"

#include <cstdio>

namespace {

using Rec = UT_RecordingMessageHandler;
UT_String S(const char* s) { return UT_String(s); }

// With no handler the calls must return quietly with 0. The fatal assertion comes first because a
// handler left behind by another test would make the remaining checks meaningless.
TEST(Messages, NothingWithoutAHandler)
{
    ASSERT_EQ(UT_GetMessageHandler(), nullptr);
    UT_ErrorMessage(S("lost"));
    EXPECT_EQ(UT_MessageBox(UT_MessageHandler::kWarning, S("t"), S("x"), S("OK"), S(""), S("")), 0);
    EXPECT_EQ(UT_AskSaveChange(true, S("doc"), S("")), 0);
}

TEST(Messages, NestedSettersRestoreInReverseOrder)
{
    Rec outer, inner;
    {
        // The handlers are declared before their setters, so they outlive them and the global slot
        // does not point at a destroyed object.
        UT_MsgHandlerSetter a(&outer);
        EXPECT_EQ(UT_GetMessageHandler(), &outer);
        {
            UT_MsgHandlerSetter b(&inner);
            EXPECT_EQ(UT_GetMessageHandler(), &inner);
            UT_InfoMessage(S("to inner"));
        }
        EXPECT_EQ(UT_GetMessageHandler(), &outer);
        UT_InfoMessage(S("to outer"));
    }
    EXPECT_EQ(UT_GetMessageHandler(), nullptr);
    ASSERT_EQ(inner.records.size(), 1u);
    EXPECT_EQ(inner.records[0].text, "to inner");
    ASSERT_EQ(outer.records.size(), 1u);
    EXPECT_EQ(outer.records[0].text, "to outer");
}

TEST(Messages, BoxesAndSaveQuestions)
{
    Rec rec;
    UT_MsgHandlerSetter set(&rec);
    // The handler's reply is passed back unchanged as the box's result, so 2 stands for whatever
    // the recorder was told to answer.
    rec.messageReply = 2;
    EXPECT_EQ(UT_MessageBox(UT_MessageHandler::kWarning, S("Title"), S("Detail"), S("Yes"), S("No"), S("Other")), 2);
    UT_ErrorMessage(S("e"));
    UT_WarningMessage(S("w"));
    UT_InfoMessage(S("i"));
    ASSERT_EQ(rec.records.size(), 4u);
    EXPECT_EQ(rec.records[0].title, "Title");
    EXPECT_EQ(rec.records[0].button3, "Other");
    const UT_MessageHandler::MessageType types[] = {UT_MessageHandler::kError, UT_MessageHandler::kWarning,
                                                    UT_MessageHandler::kInformation};
    // Record 0 is the full box above, so the three short calls start at index 1. They carry text
    // and type alone; choosing a title and button captions is left to the handler.
    for (int i = 0; i < 3; ++i) {
        const auto& r = rec.records[i + 1];
        EXPECT_EQ(r.type, types[i]);
        EXPECT_TRUE(r.title.empty() && r.button1.empty() && r.button2.empty() && r.button3.empty());
    }

    // 0 is also what the function returns without a handler, so the record checks below are what
    // prove the question got through.
    rec.saveReply = 0;
    EXPECT_EQ(UT_AskSaveChange(true, S("Film"), S("Why")), 0);
    EXPECT_EQ(rec.records.back().kind, Rec::Kind::AskSaveChange);
    EXPECT_TRUE(rec.records.back().quitting);
    EXPECT_EQ(rec.records.back().documentName, "Film");
}

// Only the mandatory operation: the base gives the other two.
class PlainHandler : public UT_MessageHandler {
public:
    // Returns a fixed reply and keeps the last type and title, so the test can see what the base
    // class passes on.
    int HandleMessage(MessageType type, const UT_String& title, const UT_String& text, const UT_String&,
                      const UT_String&, const UT_String&) override
    {
        shown.push_back(text);
        lastType = type;
        lastTitle = title;
        return 1;
    }
    std::vector<UT_String> shown;
    // The starting values differ from what the test expects, kInformation and an empty title, so
    // its checks cannot pass on untouched fields.
    MessageType lastType = kError;
    UT_String lastTitle{"unset"};
};

using AnnoyingMessages = PrefsTest;

TEST_F(AnnoyingMessages, SuppressionCycle)
{
    Rec rec;
    UT_MsgHandlerSetter set(&rec);
    const UT_String text = S("Layers were merged.");

    // As long as the box is not ticked, repeated messages keep reaching the handler and nothing is
    // stored against them.
    rec.tickDontShowAgain = false;
    UT_AnnoyingInfoMessage(text);
    UT_AnnoyingInfoMessage(text);
    EXPECT_EQ(rec.records.size(), 2u);
    EXPECT_TRUE(UT_ShouldShowThisAnnoyingMessage(text));

    // This message is still shown, as the tick is part of the answer to it. Suppression, stored as
    // 1 under the message text, begins with the next call, which leaves the record count at 3.
    rec.tickDontShowAgain = true;
    UT_AnnoyingInfoMessage(text);
    ASSERT_EQ(rec.records.size(), 3u);
    EXPECT_EQ(rec.records.back().kind, Rec::Kind::AnnoyingMessage);
    EXPECT_EQ(rec.records.back().type, UT_MessageHandler::kInformation);
    EXPECT_FALSE(UT_ShouldShowThisAnnoyingMessage(text));
    EXPECT_EQ(PR_Preferences::LoadUserPref(S("AnnoyingMessage"), text, 0), 1);

    UT_AnnoyingInfoMessage(text);
    EXPECT_EQ(rec.records.size(), 3u); // suppressed
    UT_AnnoyingInfoMessage(S("Layers were merged!"));
    EXPECT_EQ(rec.records.size(), 4u); // one character differs: shown

    // Forgets the stored answers, so the same text is shown once more. The tick is turned off
    // first; otherwise that showing would suppress it again.
    ShowMeAllAnnoyingMessageAgain();
    EXPECT_TRUE(UT_ShouldShowThisAnnoyingMessage(text));
    rec.tickDontShowAgain = false;
    UT_AnnoyingInfoMessage(text);
    EXPECT_EQ(rec.records.size(), 5u);

    // A stored zero does not suppress; any other number does.
    PR_Preferences::StoreUserPref(S("AnnoyingMessage"), S("zero"), 0);
    PR_Preferences::StoreUserPref(S("AnnoyingMessage"), S("two"), 2);
    EXPECT_TRUE(UT_ShouldShowThisAnnoyingMessage(S("zero")));
    EXPECT_FALSE(UT_ShouldShowThisAnnoyingMessage(S("two")));
}

// Without an override, the base turns such a message into an ordinary untitled information box
// through HandleMessage. It has no tick to report, so both calls are shown and no preference is
// written. Its answer to a save question is 2.
TEST_F(AnnoyingMessages, BaseHandlerShowsPlainBoxAndNeverSuppresses)
{
    PlainHandler plain;
    UT_MsgHandlerSetter set(&plain);
    for (int i = 0; i < 2; ++i)
        UT_AnnoyingInfoMessage(S("Again"));
    ASSERT_EQ(plain.shown.size(), 2u);
    EXPECT_EQ(plain.lastType, UT_MessageHandler::kInformation);
    EXPECT_TRUE(plain.lastTitle.empty());
    EXPECT_TRUE(UT_ShouldShowThisAnnoyingMessage(S("Again")));
    EXPECT_EQ(plain.AskSaveChange(false, S("doc"), S("")), 2);
}

TEST(Messages, ConsoleHandler)
{
    // Without a title the text follows the type on one line. With a title, the title takes that
    // place and the text moves to a second line indented by four spaces. A type outside the
    // enumeration gets no prefix at all.
    EXPECT_EQ(UT_ConsoleMessageHandler::Format(UT_MessageHandler::kError, S(""), S("Disk full")),
              "Error: Disk full\n");
    EXPECT_EQ(UT_ConsoleMessageHandler::Format(UT_MessageHandler::kWarning, S("Saved"), S("2 files skipped")),
              "Warning: Saved\n    2 files skipped\n");
    EXPECT_EQ(UT_ConsoleMessageHandler::Format(static_cast<UT_MessageHandler::MessageType>(7), S(""), S("x")), "x\n");

    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    UT_ConsoleMessageHandler console(out);
    // Declared after console, so it is destroyed first and uninstalls the handler while that still
    // exists.
    UT_MsgHandlerSetter set(&console);
    EXPECT_EQ(UT_MessageBox(UT_MessageHandler::kInformation, S(""), S("caf\xC3\xA9"), S("OK"), S("Cancel"), S("")), 1);
    // The console cannot ask, so it answers with fixed values: 1 for a box and 2 for a save
    // question. The latter prints nothing, as the file check below shows.
    EXPECT_EQ(UT_AskSaveChange(false, S("doc"), S("")), 2);
    // Moves back to the start and also makes the switch from writing to reading valid, which C
    // streams require on the same file.
    std::rewind(out);
    char buffer[64] = {};
    // The string is built from the byte count returned, so extra output would show up as a
    // mismatch. The accented letter is two bytes in UTF-8 and must arrive unaltered.
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, out);
    std::fclose(out);
    EXPECT_EQ(std::string(buffer, n), "Information: caf\xC3\xA9\n");
}

} // namespace
