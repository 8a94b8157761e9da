/*
 * Checks the values the product gives through the core and GUI configuration registries, both as
 * composed texts and as single settings looked up by key. The fixture registers one configuration
 * object in each registry, and the tests then read through the registries' static accessors, so
 * registration has to come first. The tests change nothing in the registries, so their order does
 * not matter. The last test reads through the core library's temporary folder instead of asking
 * the registry directly.
 */
#include "app/VZSCoreConfig.h"
#include "app/VZSGUIConfig.h"
#include "core/cache/UT_InstanceFile.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Core = UT_Config<UT_ConfigCore>;
using Gui = UT_Config<GUT_ConfigGUI>;

class ProductConfig : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so all tests share the same two registered
    // objects. Nothing here deletes them or takes them out again.
    static void SetUpTestSuite()
    {
        Core::Register(new VZSCoreConfig);
        Gui::Register(new VZSGUIConfig);
    }
};

TEST_F(ProductConfig, Identity)
{
    UT_ConfigCore* c = Core::GetInstance();
    EXPECT_EQ(c->BuildProductNameText(), "Vorl Zask Studio");
    EXPECT_EQ(c->GetVersionText(), "5.0");
    EXPECT_EQ(c->GetVersionNumber(), 50);
    EXPECT_EQ(c->GetProductNumber(), 0);
    EXPECT_EQ(c->GetProductNumberMac(), 1);
    // The full name is the product text, a space and the version text: "Vorl Zask Studio" and
    // "5.0" give "Vorl Zask Studio 5.0". The registry header below carries the same full name and
    // ends in a backslash.
    EXPECT_EQ(c->BuildProductName(), "Vorl Zask Studio 5.0");
    EXPECT_EQ(c->BuildProductNameTextForDisplay(), "Vorl Zask Studio 5.0");
    EXPECT_EQ(c->BuildRegistryHeader(), "Software\\Vorl Zask Animation Inc.\\Vorl Zask Studio 5.0\\");
    EXPECT_EQ(c->Build_DD_MimeType(), "application/vzs.dd");
    for (int kind : {0, 1, 5})
        EXPECT_EQ(c->GetDefaultDrawingLevelName(kind), "Drawing") << kind;
}

TEST_F(ProductConfig, CoreValues)
{
    // Product values over the base, and base values the product leaves alone.
    const std::pair<int, bool> bools[] = {
        {22, false}, {2, true},   {3, true},  {5, true},  {6, true},  {8, true},   {12, true},
        {13, true},  {17, false}, {24, true}, {37, true}, {27, false}, {49, true},
        {0, false},  {4, true},   {7, false}, {16, false}, {42, true}, {51, false}, {57, true},
    };
    // The keys are plain numbers cast to the enum, and all rows fail on the same source line, so
    // the message names the key.
    for (const auto& [key, value] : bools)
        EXPECT_EQ(Core::GetConfig(static_cast<UT_ConfigCore::BoolConfig_t>(key)), value) << "bool " << key;

    EXPECT_EQ(Core::GetConfig(UT_ConfigCore::kInt13_DopeSheetColumnWidth), 100);
    EXPECT_EQ(Core::GetConfig(UT_ConfigCore::kInt14_DopeSheetColumnResetWidth), 60);
    EXPECT_EQ(Core::GetConfig(UT_ConfigCore::kInt1_MaxFrameCount), 100000);
    EXPECT_EQ(Core::GetConfig(static_cast<UT_ConfigCore::IntConfig_t>(9)), 0);

    EXPECT_EQ(Core::GetConfig(UT_ConfigCore::kString13_SmallAppIcon), "VZS.png");
    EXPECT_EQ(Core::GetConfig(UT_ConfigCore::kString20_GlobalLibraryFolder),
              "Vorl Zask Studio - Global Library 5.0");
    // These keyed strings repeat what the Build and Get methods return in the Identity test. A
    // change of name or version has to reach both ways of asking.
    EXPECT_EQ(Core::GetConfig(UT_ConfigCore::kString9_RegistryHeader),
              "Software\\Vorl Zask Animation Inc.\\Vorl Zask Studio 5.0\\");
    EXPECT_EQ(Core::GetConfig(UT_ConfigCore::kString10_ProductName), "Vorl Zask Studio 5.0");
    EXPECT_EQ(Core::GetConfig(UT_ConfigCore::kString11_ProductNameText), "Vorl Zask Studio");
    EXPECT_EQ(Core::GetConfig(UT_ConfigCore::kString14_ProductNameText), "Vorl Zask Studio");
    EXPECT_EQ(Core::GetConfig(UT_ConfigCore::kString15_VersionText), "5.0");
    EXPECT_EQ(Core::GetConfig(UT_ConfigCore::kString19_DragMimeType), "application/vzs.dd");
    EXPECT_EQ(Core::GetConfig(UT_ConfigCore::kString22_DefaultSkin), "Default_mac");
    // The first part of the path depends on the platform, so the expected value is put together
    // from PlatformTemporaryFolder. Only the product's own part, with a slash on both sides, is
    // spelled out.
    const UT_String temp = Core::GetConfig(UT_ConfigCore::kString2_TemporaryFolder);
    EXPECT_EQ(temp, UT_ConfigCore::PlatformTemporaryFolder() + "/Vorl Zask Studio 5.0/");
    EXPECT_TRUE(Core::GetConfig(UT_ConfigCore::kString18).empty());
}

TEST_F(ProductConfig, GuiValuesAndWindowMenu)
{
    const std::pair<GUT_ConfigGUI::BoolConfig_t, bool> bools[] = {
        {GUT_ConfigGUI::InsertBlankCellFlag, false}, {GUT_ConfigGUI::IconViewTexts, true},
        {GUT_ConfigGUI::ActionHelpTexts, true},      {GUT_ConfigGUI::DopeSheetFixedHeight, false},
        {GUT_ConfigGUI::DopeSheetDropInserts, false}, {GUT_ConfigGUI::NewProjectDialog, true},
        {GUT_ConfigGUI::LibraryListNumbering, false}, {GUT_ConfigGUI::DopeSheetVertical, true},
        {GUT_ConfigGUI::SaveAlwaysAsks, false},
    };
    for (const auto& [key, value] : bools)
        EXPECT_EQ(Gui::GetConfig(key), value) << "gui bool " << key;
    EXPECT_EQ(Gui::GetConfig(GUT_ConfigGUI::HelpDocument),
              "English.lproj/help/Vorl_Zask_Studio_v5_Help_System.pdf");
    EXPECT_EQ(Gui::GetConfig(GUT_ConfigGUI::DopeSheetExtraFrames), 100);

    // The 99 shows whether the call appends. If the call cleared the list first, pop_front would
    // remove the 2 instead and the comparison below would fail.
    std::list<int> order{99};
    Gui::GetInstance()->GetWindowsMenuOrder(order);
    order.pop_front(); // appended after what was there
    EXPECT_EQ(order, (std::list<int>{2, 3, 5, 4, -1, 10, 6, 9, -1, 14, 15, 12, 13, 11, 16, -1, 7, 8}));
    // The 18 entries are the ids 2 to 16, each once, and three -1 entries; ids 0 and 1 do not
    // occur.
    EXPECT_EQ(std::count(order.begin(), order.end(), -1), 3);
    EXPECT_EQ(std::count_if(order.begin(), order.end(), [](int id) { return id >= 0; }), 15);
    EXPECT_EQ(std::count(order.begin(), order.end(), 0) + std::count(order.begin(), order.end(), 1), 0);
}

} // namespace

namespace {

// The program registers in its own code while the core library reads: both
// must see the one registry.
TEST_F(ProductConfig, CoreLibrarySeesTheProgramsRegistration)
{
    // The folder is worked out inside the core library. If that library held its own copy of the
    // registry, the product's folder name would be missing from the result.
    const UT_String folder = UT_TempFolder::GetConfigured();
    EXPECT_NE(folder.utf8().find("/Vorl Zask Studio 5.0/"), std::string::npos) << folder.utf8();
}

} // namespace
