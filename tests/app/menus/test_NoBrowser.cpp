// A web page the desktop cannot open (no browser to start: an empty PATH
// here, and no browser named) is said to the user with its address, and the
// opening answers false. (The platform's services keep the first browser
// they find: nothing in this program's plain run has opened a page before.)
#include "app/shell/MainApplication.h"
#include "core/settings/UT_MessageHandler.h"
#include "support/TempDir.h"

#include <QByteArray>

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

} // namespace

TEST(NoBrowser, AWebPageThatCannotBeOpenedIsSaidWithItsAddress)
{
    TestTempDir empty;
    const QByteArray path = qgetenv("PATH");
    const QByteArray browser = qgetenv("BROWSER");
    const QByteArray defaultBrowser = qgetenv("DEFAULT_BROWSER");
    qputenv("PATH", QByteArray::fromStdString(empty.path()));
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
    Recorder recorder;
    bool opened = true;
    {
        UT_MsgHandlerSetter setter(&recorder);
        opened = MainApplication::ShowURL(UT_String("https://www.vorlzask.example/studio/"), false);
    }
    qputenv("PATH", path);
    if (!browser.isEmpty())
        qputenv("BROWSER", browser);
    if (!defaultBrowser.isEmpty())
        qputenv("DEFAULT_BROWSER", defaultBrowser);
    EXPECT_FALSE(opened);
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_EQ(recorder.types[0], UT_MessageHandler::kError);
    EXPECT_EQ(recorder.shown[0], "No web browser could be started to open https://www.vorlzask.example/studio/.");
}
