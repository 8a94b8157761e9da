// The Uploads page of the preferences without a secret store to reach: the
// user is told why, and nothing is written, neither the keys nor the
// addresses; with no secret changed the page saves all the same. A secret still in the preference file (an older version's) is
// used as it is. (With a store, the upload journey covers the page.)
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_MessageHandler.h"
#include "export/web/EX_WebSettings.h"
#include "export/web/EX_WebUploadPage.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Recorder : public UT_MessageHandler {
public:
    int HandleMessage(MessageType type, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
                      const UT_String&) override
    {
        types.push_back(type);
        shown.push_back(text.utf8());
        return 0;
    }
    std::vector<MessageType> types;
    std::vector<std::string> shown;
};

QString Stored(const char* key)
{
    return PR_Preferences::LoadUserPref(UT_String("WebUpload"), UT_String(key), UT_String()).ToQString();
}

} // namespace

TEST(WebUploadPage, WithoutASecretStoreNothingIsSavedAndTheUserIsTold)
{
    // No session bus: no store answers.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    PR_Preferences::DeleteUserPref(UT_String("WebUpload"));
    EX_WebUploadPage page;
    const struct {
        const char* key;
        const char* text;
    } typed[] = {{"YouTubeUploadHost", "127.0.0.1:8443"}, {"YouTubeDeveloperKey", "dev-key-typed"}};
    for (const auto& t : typed) {
        auto* edit = page.findChild<QLineEdit*>(t.key);
        ASSERT_NE(edit, nullptr) << t.key;
        edit->setText(t.text);
    }
    EXPECT_EQ(page.findChild<QLineEdit*>("YouTubeDeveloperKey")->echoMode(), QLineEdit::Password);
    Recorder recorder;
    {
        UT_MsgHandlerSetter setter(&recorder);
        EXPECT_FALSE(page.Save());
    }
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_EQ(recorder.types[0], UT_MessageHandler::kError);
    EXPECT_EQ(recorder.shown[0].rfind("The upload keys could not be kept in the desktop's secret store: ", 0), 0u)
        << recorder.shown[0];
    EXPECT_TRUE(Stored("YouTubeUploadHost").isEmpty());
    EXPECT_TRUE(Stored("YouTubeDeveloperKey").isEmpty());

    // Nothing typed into a secret: the page saves without the store.
    EX_WebUploadPage untouched;
    untouched.findChild<QLineEdit*>("YouTubeUploadHost")->setText("127.0.0.1:8443");
    {
        UT_MsgHandlerSetter setter(&recorder);
        EXPECT_TRUE(untouched.Save());
    }
    EXPECT_EQ(recorder.shown.size(), 1u);
    EXPECT_EQ(Stored("YouTubeUploadHost"), "127.0.0.1:8443");

    // A key an older version left in the file is still used, the store not asked.
    PR_Preferences::StoreUserPref(UT_String("WebUpload"), UT_String("FacebookSecret"), UT_String("old-secret"));
    EXPECT_EQ(EX_WebSettings::fromPreferences().facebookSecret, "old-secret");
    PR_Preferences::DeleteUserPref(UT_String("WebUpload"));
}
