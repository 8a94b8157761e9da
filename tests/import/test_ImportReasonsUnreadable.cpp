// A file the user may not read is named as such by every kind's check. The
// tests run as root, which reads everything: the checks run in a child that
// has become another user.
#include "core/platform/PL_FileSpecs.h"
#include "import/dispatch/IM_ImportReasons.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each sample file is written, closed to everyone but its owner, and then put to its check from a
// forked child that has given up root. The child sends the check's words back through a pipe, and
// its exit code tells whether the change of user and the write worked. The parent reads the pipe
// to its end, reaps the child and compares the text.
constexpr uid_t kNobody = 65534;

TEST(ImportReasons, AFileTheUserMayNotReadIsNamedSoByEveryKind)
{
    TestTempDir tmp;
    // The other user needs the execute bit on the folder to reach a file in it by name; 0600 on
    // the file then denies just the reading.
    ASSERT_EQ(chmod(tmp.path().c_str(), 0711), 0);
    const struct {
        const char* name;
        UT_String (*check)(const PL_FileSpec&);
    } rows[] = {
        {"any.dat", IM_ImportReasons::FileProblem},
        {"picture.png", IM_ImportReasons::ImageProblem},
        {"picture.jpg", IM_ImportReasons::ImageCutShort},
        {"movie.mp4", IM_ImportReasons::MovieProblem},
        {"sound.wav", IM_ImportReasons::SoundProblem},
        {"layers.psd", IM_ImportReasons::LayeredImageProblem},
        {"movie.swf", [](const PL_FileSpec& f) {
             bool videoOnly = false;
             return IM_ImportReasons::FlashProblem(f, videoOnly);
         }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string path = tmp.file(r.name);
        {
            QFile f(QString::fromStdString(path));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(64, 'x'));
        }
        ASSERT_EQ(chmod(path.c_str(), 0600), 0);
        int answer[2];
        ASSERT_EQ(pipe(answer), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(answer[0]);
            // The group has to change first: once setuid has given up root, setgid is no longer
            // permitted.
            if (setgid(kNobody) != 0 || setuid(kNobody) != 0)
                _exit(2);
            const std::string said = r.check(PL_FileSpec(UT_String(path.c_str()))).utf8();
            const ssize_t written = write(answer[1], said.data(), said.size());
            _exit(written == ssize_t(said.size()) ? 0 : 3);
        }
        // While the parent holds its own copy of the write end, read never reports the end of the
        // data.
        close(answer[1]);
        std::string said;
        char buffer[256];
        for (ssize_t n; (n = read(answer[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, size_t(n));
        close(answer[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child could not become another user";
        EXPECT_EQ(said, "the file cannot be read (no permission)");
    }
}

} // namespace
