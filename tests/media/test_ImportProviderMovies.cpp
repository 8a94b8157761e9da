// The import provider answers for movies from the media framework's table
// (installed with this library), case ignored; SWF is not a movie here.
#include "document/payloads/UT_ImportProviderAbstract.h"
#include "media/MMX_Util.h"

#include <gtest/gtest.h>

TEST(ImportProviderMovies, MovieExtensionsOfTheMediaTableIgnoringCase)
{
    UT_ImportProviderAbstract* provider = UT_ImportProviderAbstract::_instance;
    ASSERT_NE(provider, nullptr) << "no import provider installed";
    const struct {
        const char* extension;
        bool movie;
    } cases[] = {{"MOV", true}, {"mov", true}, {"Avi", true}, {"m4v", true}, {"MP4", true}, {"swf", false}, {"png", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(provider->IsMovieFormatSupported(UT_String(c.extension)), c.movie) << c.extension;
        EXPECT_EQ(MMX_Util::IsMovieFormatSupported(UT_String(c.extension)), c.movie) << c.extension;
    }
}
