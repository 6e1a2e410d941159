// A driver folder that exists but may not be read is refused with the system's reason. POSIX only:
// run as root, the check runs in a child that has given up root, which any folder of mode 0700
// then keeps out.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "quorvel/app/command_line.h"
#include "test_support.h"

namespace quorvel::app {
namespace {

TEST(DriverFolder, UnreadableFolderIsRefusedWithTheReason) {
  testing::TempDir dir;
  const std::filesystem::path locked = dir.Path() / "locked";
  std::filesystem::create_directory(locked);
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(locked.c_str(), 0300), 0);  // may be entered, not listed

  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(channel[0]);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    std::string error;
    const std::string folder = DriverFolder(locked.string(), error);
    const std::string answer = folder + "|" + error;
    const bool sent =
        ::write(channel[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
    ::_exit(sent ? 0 : 4);
  }
  ::close(channel[1]);
  std::string answer;
  char buffer[512];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(channel[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(answer, "|Cannot read the folder \"" + locked.string() + "\": Permission denied.");
  ::chmod(locked.c_str(), 0700);
}

}  // namespace
}  // namespace quorvel::app
