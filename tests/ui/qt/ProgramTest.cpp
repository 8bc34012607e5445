// The built program: it starts into its window on the offscreen platform, or with an archive
// into the archive window, and ends normally when asked to close.
#include <QProcess>

#include "WindowTestSupport.h"

namespace kelvorn_test {
namespace {

TEST(Program, StartsAndCloses) {
    ScratchDir dir;
    const std::string archive = dir / "game.jfl";
    WriteFile(archive, ArchiveOfStreams({{"a.txt", LiteralChunks(ToBytes("a"))}}));
    for (const QStringList& args : {QStringList{}, QStringList{"--names", "CP1251", Q(archive)}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        program.start(KELVORN_PROGRAM, args);
        ASSERT_TRUE(program.waitForStarted(10000));
        EXPECT_FALSE(program.waitForFinished(1500))
            << "ended by itself: " << program.readAllStandardError().toStdString();
        ASSERT_EQ(program.state(), QProcess::Running);

        program.terminate();  // a window-close request on Windows, SIGTERM elsewhere
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }
}

}  // namespace
}  // namespace kelvorn_test
