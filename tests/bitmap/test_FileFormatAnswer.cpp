// The program's answer to which files are images, sounds and movies: each
// question goes to its gateway when it is asked.
#include "bitmap/BM_System.h"
#include "document/payloads/DD_FileFormatSupport.h"
#include "document/sound/SE_SoundBuffer.h"

#include <gtest/gtest.h>

namespace {

// Claims wav alone, so the test can tell its answer from that of an absent manager.
class WavPlayer : public SE_SoundPlayerManagerAbstract {
public:
    bool IsFormatSupported(const UT_String& extension) override { return extension == "wav"; }
};

TEST(FileFormatAnswer, EachGatewayAnswersWhenItIsThere)
{
    ASSERT_NE(DD_FileFormatSupport::GetInstance(), nullptr);
    ASSERT_NE(BM_System::m_impl, nullptr);
    EXPECT_TRUE(DD_FileFormatSupport::IsImage(UT_String("png")));
    // Compared with the gateway's own answer, so the test holds whether or not tga is supported
    // here.
    EXPECT_EQ(DD_FileFormatSupport::IsImage(UT_String("tga")), BM_System::m_impl->IsFormatSupported(UT_String("tga")));
    EXPECT_FALSE(DD_FileFormatSupport::IsImage(UT_String("wav")));

    SE_SoundPlayerManagerAbstract* previous = SE_SoundPlayerManagerAbstract::m_impl;
    SE_SoundPlayerManagerAbstract::m_impl = nullptr;
    // No manager installed counts as no.
    EXPECT_FALSE(DD_FileFormatSupport::IsSound(UT_String("wav")));
    WavPlayer player;
    SE_SoundPlayerManagerAbstract::m_impl = &player;
    EXPECT_TRUE(DD_FileFormatSupport::IsSound(UT_String("wav")));
    EXPECT_FALSE(DD_FileFormatSupport::IsSound(UT_String("png")));
    // The pointer is static and player is local, so it must be put back before player goes out of
    // scope; the EXPECT checks above do not return early.
    SE_SoundPlayerManagerAbstract::m_impl = previous;
}

} // namespace
