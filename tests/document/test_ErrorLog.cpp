/*
 * Checks when and how collected errors are shown, and how an error stops a save. The log reports
 * when it is destroyed, so the tests keep it in an inner scope and look at the recording handler
 * afterwards. The handler has to be installed before the log is created and removed after it is
 * gone. The shared error log also ties into the save log: an error in the first makes the second
 * refuse to replace files.
 */
#include "DocumentTestSupport.h"

#include "core/settings/UT_MessageHandler.h"
#include "document/storage/DB_ErrorLog.h"
#include "document/storage/DB_SaveLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

std::string Numbered(int n)
{
    std::string text;
    for (int i = 1; i <= n; ++i)
        text += "m" + std::to_string(i) + "\n";
    return text;
}

TEST(ErrorLog, LayoutAndMoreErrorsLine)
{
    struct Case {
        int messages;
        const char* headline;
        std::string text;
    };
    // Up to 11 messages are listed in full. With 12, the last one gives way to the line about more
    // errors.
    const Case cases[] = {
        {12, "H", "H\n\n" + Numbered(11) + "More errors...\n"},
        {11, "H", "H\n\n" + Numbered(11)},
        {2, "", Numbered(2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.messages);
        UT_RecordingMessageHandler handler;
        UT_MsgHandlerSetter setter(&handler);
        {
            DB_ErrorLog log;
            EXPECT_TRUE(log.SetHeadline(UT_String(c.headline)));
            // The first headline stays; a later one is refused and reported with false.
            EXPECT_FALSE(log.SetHeadline(UT_String("later")));
            for (int i = 1; i <= c.messages; ++i)
                log.AddErrorMessage(UT_String(("m" + std::to_string(i)).c_str()));
            EXPECT_TRUE(handler.records.empty());
        }
        ASSERT_EQ(handler.records.size(), 1u);
        const auto& r = handler.records[0];
        EXPECT_EQ(r.type, UT_MessageHandler::kError);
        EXPECT_TRUE(r.title.empty() && r.button1.empty() && r.button2.empty() && r.button3.empty());
        EXPECT_EQ(r.text.utf8(), c.text);
    }
}

TEST(ErrorLog, SilentWithoutHeadlineOrMessages)
{
    UT_RecordingMessageHandler handler;
    UT_MsgHandlerSetter setter(&handler);
    {
        DB_ErrorLog log;
        // Without a headline the message is stored, as IsEmpty shows, but it is not displayed when
        // the log goes away.
        log.AddErrorMessage(DB_Exception("lost"));
        EXPECT_FALSE(log.IsEmpty());
    }
    {
        DB_ErrorLog log;
        log.SetHeadline(UT_String("H"));
        log.DisplayErrorMessages(UT_String("H"));
    }
    EXPECT_TRUE(handler.records.empty());
}

TEST(ErrorLog, SharedLogAndAFailingSave)
{
    TestTempDir dir;
    WriteText(dir.file("Walk.vzp"), "old");
    UT_RecordingMessageHandler handler;
    UT_MsgHandlerSetter setter(&handler);
    {
        SmPtr<DB_ErrorLog> errors = DB_ErrorLog::GetShared();
        SmPtr<DB_SaveLog> save = DB_SaveLog::GetShared();
        // While a holder is alive, GetShared returns the same log.
        EXPECT_EQ(DB_ErrorLog::GetShared().get(), errors.get());
        errors->SetHeadline(UT_String("Error while saving the animation set."));
        // The new content goes to a temporary file, so the old project stays untouched until
        // Execute.
        const PL_FileSpec temp = save->AddNewFileEntry(PL_FileSpec(UT_String(dir.file("Walk.vzp").c_str())));
        WriteText(temp.GetUTF8Path(), "new");
        // A drawing failed on its own while the project was stored.
        errors->AddErrorMessage(UT_String("Unable to save the image file : a.tga"));
        // Nothing was reported to the save log itself; the message in the shared error log is
        // enough to mark it as failed.
        EXPECT_TRUE(save->IsFailed());
        EXPECT_FALSE(save->Execute());
    }
    // Both holders are gone, so the shared log has been destroyed and has shown its messages.
    EXPECT_EQ(DB_ErrorLog::GetLive(), nullptr);
    EXPECT_EQ(ReadText(dir.file("Walk.vzp")), "old");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir.file("Walk.vzp.new"))));
    ASSERT_EQ(handler.records.size(), 1u);
    EXPECT_EQ(handler.records[0].text.utf8(),
              "Error while saving the animation set.\n\nUnable to save the image file : a.tga\n");
}

} // namespace
