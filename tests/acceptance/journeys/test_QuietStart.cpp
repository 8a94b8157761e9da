// Journey: started from a terminal on a new project, the program prints
// nothing while nothing is wrong. Its own traces are debug messages that a
// logging rule turns on; program.log (its standard output and error, merged)
// holds nothing once it has quit. The same start with the start-up rule on
// shows the traces in that log, so an empty log means a quiet program and
// not a log that catches nothing.
#include "acceptance/journeys/AcJourneys.h"

#include <QRegularExpression>

namespace {

class QuietStart : public ::testing::TestWithParam<AcBackend> {};

// The program's environment as a user's terminal gives it: no logging rules
// or message pattern of the test run's own, or the given rules.
class LoggingEnvironment {
public:
    explicit LoggingEnvironment(const QByteArray& rules = QByteArray())
    {
        for (const char* name : kNames) {
            m_saved.append(qgetenv(name));
            m_was.append(qEnvironmentVariableIsSet(name));
            qunsetenv(name);
        }
        if (!rules.isEmpty())
            qputenv("QT_LOGGING_RULES", rules);
    }
    ~LoggingEnvironment()
    {
        for (int i = 0; i < 2; ++i) {
            if (m_was.at(i))
                qputenv(kNames[i], m_saved.at(i));
            else
                qunsetenv(kNames[i]);
        }
    }

private:
    static constexpr const char* kNames[2] = {"QT_LOGGING_RULES", "QT_MESSAGE_PATTERN"};
    QList<QByteArray> m_saved;
    QList<bool> m_was;
};

// The log's lines, less what the test run itself causes: journeys and other
// test programs run side by side on one machine, and each program starting
// looks for network scanners through SANE at about the same moment; the
// Canon network backend then finds its broadcast port taken and says so on
// the error output. One program alone on a desktop binds it.
QStringList ProgramLines(const QString& log)
{
    static const QRegularExpression sideBySide(QStringLiteral(
        "^\\[[0-9:.]+\\] \\[bjnp\\] create_broadcast_socket: ERROR - bind socket to local address failed - "
        "Address already in use$"));
    QStringList lines;
    for (const QString& line : log.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!sideBySide.match(line).hasMatch())
            lines << line;
    return lines;
}

} // namespace

TEST_P(QuietStart, ANewProjectPrintsNothing)
{
    LoggingEnvironment user;
    AcSession s(GetParam(), AcTestName());
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    ASSERT_TRUE(AcQuit(s));
    const QStringList lines = ProgramLines(s.Log());
    EXPECT_TRUE(lines.isEmpty()) << "the program printed:\n" << lines.join(QLatin1Char('\n')).toStdString();
}

TEST_P(QuietStart, TheStartupRuleShowsTheStepsInTheSameLog)
{
    LoggingEnvironment traced("vz.startup.debug=true");
    AcSession s(GetParam(), AcTestName());
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    ASSERT_TRUE(AcQuit(s));
    const QStringList lines = ProgramLines(s.Log());
    for (const char* step : {"vz.startup: Start ManageStartup", "vz.startup: Load Actions",
                             "vz.startup: Done new document"})
        EXPECT_TRUE(lines.contains(QLatin1String(step))) << step << " missing in:\n"
                                                         << lines.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, QuietStart, ::testing::ValuesIn(AcBackends()), AcBackendRowName());
