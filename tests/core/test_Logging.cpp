// The program's logging categories: each quiet below warnings until a rule
// turns it on, warnings always shown, and every name under "vz." so that one
// rule reaches them all.
#include "core/base/UT_Logging.h"

#include <QLoggingCategory>
#include <QStringList>
#include <gtest/gtest.h>

#include <vector>

namespace {

using Category = const QLoggingCategory& (*)();

// The entries are the accessor functions, not the category objects, so each test asks for a
// category by calling its entry. A new category has to be added here to be covered by the loops
// below.
const std::vector<Category> kCategories = {
    lcStartup, lcStartupTiming, lcSettings,  lcFiles,       lcCache,  lcDocument, lcLibrary, lcText,
    lcVector,  lcCanvas,        lcGui,       lcCursor,      lcWorkspace, lcPanels, lcTools,  lcSwfExport,
    lcSwf,     lcExport,        lcImport,    lcMedia,       lcAcquisition, lcTwain, lcWebMessages,
};

class Logging : public ::testing::Test {
protected:
    // Filter rules apply to the whole process. Clearing them here, even after a failed test, keeps
    // one test's rule out of the next.
    void TearDown() override { QLoggingCategory::setFilterRules(QString()); }
};

TEST_F(Logging, EveryCategoryShowsOnlyWarningsAndErrorsByDefault)
{
    for (Category category : kCategories) {
        const QLoggingCategory& c = category();
        SCOPED_TRACE(c.categoryName());
        // Qt turns debug and info on for a category declared without a threshold, so each one has
        // to be declared with warnings as its lowest level.
        EXPECT_FALSE(c.isDebugEnabled());
        EXPECT_FALSE(c.isInfoEnabled());
        EXPECT_TRUE(c.isWarningEnabled());
        EXPECT_TRUE(c.isCriticalEnabled());
    }
}

TEST_F(Logging, EveryCategoryIsNamedUnderVzAndNamesAreDistinct)
{
    QStringList names;
    for (Category category : kCategories) {
        const QString name = QString::fromLatin1(category().categoryName());
        EXPECT_TRUE(name.startsWith(QLatin1String("vz."))) << name.toStdString();
        // The name is looked up before it is added; the other way round it would always find
        // itself.
        EXPECT_FALSE(names.contains(name)) << name.toStdString();
        names << name;
    }
    // The ones the README and the benchmark name.
    for (const char* named : {"vz.startup", "vz.startup.timing", "vz.webmessages", "vz.swf.export"})
        EXPECT_TRUE(names.contains(QLatin1String(named))) << named;
}

TEST_F(Logging, ARuleTurnsOnOnlyTheCategoryItNames)
{
    // The rule has no wildcard, so it matches that exact name and not "vz.startup.timing" below
    // it, and it covers debug messages but not info.
    QLoggingCategory::setFilterRules(QStringLiteral("vz.startup.debug=true"));
    EXPECT_TRUE(lcStartup().isDebugEnabled());
    EXPECT_FALSE(lcStartup().isInfoEnabled());
    // The benchmark's clock marks stay out of the step traces.
    EXPECT_FALSE(lcStartupTiming().isDebugEnabled());
    EXPECT_FALSE(lcStartupTiming().isInfoEnabled());
    EXPECT_FALSE(lcWebMessages().isDebugEnabled());

    // Each call replaces the earlier rules, which is why debug for lcStartup is off again below.
    QLoggingCategory::setFilterRules(QStringLiteral("vz.startup.timing.info=true"));
    EXPECT_TRUE(lcStartupTiming().isInfoEnabled());
    EXPECT_FALSE(lcStartup().isDebugEnabled());
}

TEST_F(Logging, OneRuleReachesThemAll)
{
    // The last part names the message type and "vz.*" the categories, so the star also covers
    // names with further dots.
    QLoggingCategory::setFilterRules(QStringLiteral("vz.*.debug=true"));
    for (Category category : kCategories) {
        SCOPED_TRACE(category().categoryName());
        EXPECT_TRUE(category().isDebugEnabled());
    }
    // Clearing the rules brings back the declared defaults at once, also for categories already in
    // use.
    QLoggingCategory::setFilterRules(QString());
    for (Category category : kCategories)
        EXPECT_FALSE(category().isDebugEnabled()) << category().categoryName();
}

} // namespace
