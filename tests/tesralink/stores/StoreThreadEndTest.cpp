// A thread that opened store connections may end after the program's main
// returned (a pooled worker is joined late in the exit): removing its
// connections then must not touch what the exit already destroyed.
#include "CTestHost.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/wait.h>

using namespace std::chrono_literals;

TEST(StoreThreadEnd, AThreadEndingAfterMainLetsTheProgramEndCleanly)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::string output;
    const int status = RunProgram(TestPaths::BuildFile(STORE_THREAD_END_HOST_PATH), { folder.path() }, 60s, &output);
    ASSERT_NE(status, -1) << output;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status)) : output);
    EXPECT_NE(output.find("opened"), std::string::npos) << output;
}
