// The widget kit's localizer registry: the base localizer changes nothing,
// a registration replaces (and destroys) the one before.
#include "gui/kit/KitTestSupport.h"

#include "gui/kit/DUV_Localizer.h"

#include <gtest/gtest.h>

namespace {

class CountingLocalizer : public DUV_Localizer {
public:
    explicit CountingLocalizer(int* destroyed) : m_destroyed(destroyed) {}
    ~CountingLocalizer() override { ++*m_destroyed; }
    QString GetString(const QString& text) const override { return text.isNull() ? text : "x" + text; }

private:
    int* m_destroyed;
};

} // namespace

TEST(KitLocalizer, BaseInstanceBeforeRegistrationChangesNothing)
{
    DUV_Localizer::Register(nullptr); // as at program start
    DUV_Localizer* base = DUV_Localizer::Instance();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(DUV_Localizer::Instance(), base) << "the base instance is registered once";
    EXPECT_EQ(base->GetString("&File"), "&File");
    EXPECT_EQ(base->GetResourcePath("images/a.png"), "images/a.png");
    EXPECT_EQ(base->GetHelpString("HELP_KEY"), "HELP_KEY");
    // Null in, null out: callers tell "not given" by a null result.
    EXPECT_TRUE(base->GetString(QString()).isNull());
    EXPECT_TRUE(base->GetResourcePath(QString()).isNull());
    EXPECT_TRUE(base->GetHelpString(QString()).isNull());
    EXPECT_FALSE(base->GetString("").isNull()) << "an empty text stays a given text";
}

TEST(KitLocalizer, SecondRegistrationDestroysTheFirst)
{
    int firstGone = 0, secondGone = 0;
    auto* first = new CountingLocalizer(&firstGone);
    DUV_Localizer::Register(first);
    EXPECT_EQ(DUV_Localizer::Instance(), first);
    EXPECT_EQ(DUV_Localizer::Instance()->GetString("a"), "xa");

    DUV_Localizer::Register(first); // the same one again: kept alive
    EXPECT_EQ(firstGone, 0);
    EXPECT_EQ(DUV_Localizer::Instance(), first);

    auto* second = new CountingLocalizer(&secondGone);
    DUV_Localizer::Register(second);
    EXPECT_EQ(firstGone, 1);
    EXPECT_EQ(secondGone, 0);
    EXPECT_EQ(DUV_Localizer::Instance(), second);

    DUV_Localizer::Register(nullptr);
    EXPECT_EQ(secondGone, 1);
    EXPECT_EQ(DUV_Localizer::Instance()->GetString("a"), "a") << "a base localizer again";
}
