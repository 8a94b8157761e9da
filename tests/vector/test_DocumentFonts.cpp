// The project's font services are the vector library's once it is loaded:
// the font list and added fonts (the fonts of elements' drawings are tested
// with the motion library, which elements need).
#include "FontConfigPin.h"

#include "document/project/AS_ProjectServices.h"
#include "vector/text/FontManager.h"

#include <gtest/gtest.h>

#include <vector>

TEST(DocumentFonts, TheProjectServicesUseTheFontManager)
{
    ASSERT_TRUE(vz_test::kFontConfigPinned);
    AS_ProjectServices& services = AS_ProjectServices::Get();
    const FontManager::FontList* list = nullptr;
    FontManager::getAvailableFonts(list);
    ASSERT_NE(list, nullptr);
    std::vector<UT_String> available = services.GetAvailableFonts();
    ASSERT_EQ(available.size(), list->size());
    ASSERT_FALSE(available.empty());
    for (size_t i = 0; i < available.size(); ++i)
        EXPECT_EQ(available[i], (*list)[i].first);

    // A font of another system keeps its number: the list's former length.
    services.AddFont(UT_String("Nowhere Grotesk"), 15);
    const std::vector<UT_String> grown = services.GetAvailableFonts();
    ASSERT_EQ(grown.size(), available.size() + 1);
    EXPECT_EQ(grown.back().utf8(), "Nowhere Grotesk");
    services.AddFont(UT_String("Nowhere Grotesk"), 15);
    EXPECT_EQ(services.GetAvailableFonts().size(), grown.size());
}
