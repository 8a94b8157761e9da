// What the GUI library has made before main runs: the cursor manager, empty
// registries, the shared constants.
#include "core/geometry/UT_Measure.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "gui/base/WM_WebMessageNames.h"
#include "gui/kit/DUV_BuilderFactory.h"
#include "gui/resource/RM_CursorManager.h"
#include "gui/toolbars/UI_CarbonToolBar.h"
#include "gui/widgets/UI_DragListBox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

// Taken while this program's own load-time objects are made, before main:
// the libraries below it are loaded and initialised by then.
struct AtLoad {
    // The pointer is copied now, so the test can later tell whether the instance was replaced
    // between loading and running.
    RM_CursorManagerInterface* cursorManager = RM_CursorManagerInterface::m_instance;
    bool builders = DUV_BuilderFactory::hasBuilders();
    size_t toolbars = UI_CarbonToolBar::GetToolBarList().size();
    QString mime = QString::fromLatin1(UI_DragListBox::DragObject::MIME_TYPE);
};
// The member initialisers run when this object is constructed. The order against objects in other
// source files of the same program is not fixed, so only state made by the libraries belongs in
// AtLoad.
const AtLoad atLoad;

TEST(LoadTime, ObjectsExistBeforeMain)
{
    ASSERT_NE(atLoad.cursorManager, nullptr);
    // The interface pointer is cast to the GUI class to prove which implementation registered
    // itself, not merely that one did.
    EXPECT_NE(dynamic_cast<RM_CursorManager*>(atLoad.cursorManager), nullptr);
    EXPECT_EQ(atLoad.cursorManager, RM_CursorManagerInterface::m_instance) << "one manager for the whole run";
    EXPECT_FALSE(atLoad.builders);
    EXPECT_EQ(atLoad.toolbars, 0u);
    EXPECT_EQ(atLoad.mime, "application/vzs.ui.draglistbox");
    EXPECT_EQ(UT_COORDINATE_WORLD_SIZE, 5000.0f);
    EXPECT_EQ(UT_COORDINATE_24_FIELD_SIZE, 5000.0f);
}

TEST(LoadTime, WebMessageNames)
{
    using namespace WM_XML_tags;
    // Each constant is paired with its literal text. Most repeat their own identifier, but the
    // five tokens at the end do not: appIDToken holds "#PRODUCTID#". A renamed constant therefore
    // does not call for a changed string.
    const std::vector<std::pair<QString, const char*>> tags = {
        {result, "result"},           {item, "item"},
        {id, "id"},                   {expiration, "expiration"},
        {source, "source"},           {map, "map"},
        {area, "area"},               {rect, "rect"},
        {circle, "circle"},           {shape, "shape"},
        {href, "href"},               {alt, "alt"},
        {message, "message"},         {context, "context"},
        {file, "file"},               {imageFile, "imageFile"},
        {lastUpdate, "lastUpdate"},   {config, "config"},
        {server, "server"},           {host, "host"},
        {urlPath, "urlPath"},         {argFormat, "argFormat"},
        {refreshrate, "refreshrate"}, {contexts, "contexts"},
        {sdesc, "sdesc"},             {reqArg, "reqArg"},
        {fileName, "fileName"},       {appIDToken, "#PRODUCTID#"},
        {appVersionToken, "#PRODUCTVERSION#"}, {appBuildNumberToken, "#BUILDNUMBER#"},
        {msgContextToken, "#MSGCONTEXT#"},     {languageToken, "#LANGUAGE#"},
    };
    for (const auto& [value, expected] : tags)
        EXPECT_EQ(value, QString::fromLatin1(expected));
    using namespace WM_StoreLoad;
    EXPECT_EQ(WebMessagesConfigFile, "wmessageconfig.xml");
    EXPECT_EQ(WebMessageSubFolder, "wmessage");
    EXPECT_EQ(WebMessageInfoFile, "wmessagesinfo.xml");
    EXPECT_EQ(WebMessageExt, "wmi");
    EXPECT_EQ(WebMessageImageExt, "png");
    // The base names are patterns with a place marker that arg() fills, so 3 gives "message3" and
    // 12 gives "image12". The number is not padded.
    EXPECT_EQ(WebMessageBaseName.arg(3), "message3");
    EXPECT_EQ(WebMessageBaseImage.arg(12), "image12");
}

}  // namespace
