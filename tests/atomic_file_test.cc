// AtomicFile as users expect a file to be written: through a symbolic link,
// keeping a replaced file's mode and hard links, under any legal name, into
// a directory renamed meanwhile or a file mounted on its own; and, run as a
// user of its own, refusing what that user may not write before the run.
#include "host/platform/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/capture_support.h"
#include "tests/support/child_process.h"
#include "tests/support/limits.h"
#include "tests/support/process.h"

namespace cloudplane {
namespace {

using testing::ReadFile;
using testing::TempDir;

void WriteText(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

// Open, write `text`, commit; the error line if any step fails.
std::string WriteAtomically(const std::string& path, const std::string& text) {
  AtomicFile file;
  std::string error;
  if (!file.Open(path, error) || !file.Write(text.data(), text.size(), error) || !file.Commit(error)) return error;
  return {};
}

struct stat Stat(const std::string& path) {
  struct stat info {};
  lstat(path.c_str(), &info);
  return info;
}

TEST(AtomicFileTest, SymbolicLinksAreWrittenThrough) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> links;  // (link, what it holds)
    const char* written;                                     // the file that gets the bytes
  };
  const Case kCases[] = {
      {"link to a file", {{"out.gif", "real.gif"}}, "real.gif"},
      {"link to a link", {{"out.gif", "middle.gif"}, {"middle.gif", "real.gif"}}, "real.gif"},
      {"link into another directory", {{"out.gif", "sub/real.gif"}}, "sub/real.gif"},
      {"link to nothing yet", {{"out.gif", "new.gif"}}, "new.gif"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
    WriteText(dir / "real.gif", "old");
    WriteText(dir / "sub/real.gif", "old");
    for (const auto& [link, target] : c.links) ASSERT_EQ(symlink(target, (dir / link).c_str()), 0);

    EXPECT_EQ(WriteAtomically(dir / "out.gif", "new"), "");
    EXPECT_EQ(ReadFile(dir / c.written), "new");
    for (const auto& [link, target] : c.links) {
      EXPECT_TRUE(S_ISLNK(Stat(dir / link).st_mode)) << link << " is no longer a link";
    }
    for (const std::string& name : dir.Names()) EXPECT_FALSE(name.starts_with(".")) << name;
  }
}

// The replacement has the old file's permission bits, not the umask's; a
// file with more names keeps them all, each showing the new bytes.
TEST(AtomicFileTest, ReplacedFileKeepsItsModeAndItsLinks) {
  for (const mode_t mode : {0600, 0640, 0755, 0664}) {
    SCOPED_TRACE(mode);
    TempDir dir;
    WriteText(dir / "out.gif", "old");
    ASSERT_EQ(chmod((dir / "out.gif").c_str(), mode), 0);
    EXPECT_EQ(WriteAtomically(dir / "out.gif", "new"), "");
    EXPECT_EQ(ReadFile(dir / "out.gif"), "new");
    EXPECT_EQ(Stat(dir / "out.gif").st_mode & 07777, mode);
  }
  TempDir dir;
  WriteText(dir / "out.gif", "old");
  ASSERT_EQ(link((dir / "out.gif").c_str(), (dir / "other-name.gif").c_str()), 0);
  EXPECT_EQ(WriteAtomically(dir / "out.gif", "new and longer"), "");
  EXPECT_EQ(ReadFile(dir / "out.gif"), "new and longer");
  EXPECT_EQ(ReadFile(dir / "other-name.gif"), "new and longer");
  EXPECT_EQ(Stat(dir / "out.gif").st_ino, Stat(dir / "other-name.gif").st_ino);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"other-name.gif", "out.gif"}));
}

TEST(AtomicFileTest, AnyLegalName) {
  for (const std::size_t length : {5, 200, 252, 255}) {
    SCOPED_TRACE(length);
    TempDir dir;
    const std::string name = std::string(length - 4, 'n') + ".gif";
    EXPECT_EQ(WriteAtomically(dir / name, "new"), "");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{name});
  }
}

// While it is written the temporary has no name, so a process killed
// outright leaves nothing; where the file system has no unnamed files (a
// FUSE file system), it has a short name and goes as well, committed or
// not.
TEST(AtomicFileTest, TemporaryHasNoNameWhereTheFileSystemAllows) {
  TempDir plain;
  TempDir under;
  TempDir fuse;
  ASSERT_EQ(chmod(fuse.path().c_str(), 0755), 0);
  const auto mounted = testing::RunProcess({"bindfs", under.path(), fuse.path()});
  // Unmounted before the folders go, whatever the test's end.
  struct Unmount {
    explicit Unmount(std::string folder) : path(std::move(folder)) {}
    ~Unmount() {
      if (!path.empty()) umount2(path.c_str(), MNT_DETACH);
    }
    Unmount(const Unmount&) = delete;
    Unmount& operator=(const Unmount&) = delete;
    Unmount(Unmount&&) = delete;
    Unmount& operator=(Unmount&&) = delete;
    std::string path;
  };
  const Unmount unmount(mounted.exitCode == 0 ? fuse.path() : std::string());
  struct Case {
    const char* name;
    std::string folder;
    bool named;
  };
  std::vector<Case> cases = {{"a file system with unnamed files", plain.path(), false}};
  if (mounted.exitCode == 0) {
    cases.push_back({"a FUSE file system", fuse.path(), true});
  } else {
    std::printf("[  NOTE    ] no FUSE file system to write into (needs bindfs and /dev/fuse): %s\n",
                mounted.err.c_str());
  }
  for (const Case& c : cases) {
    for (const bool commit : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (commit ? ", committed" : ", abandoned"));
      AtomicFile file;
      std::string error;
      ASSERT_TRUE(file.Open(c.folder + "/out.gif", error)) << error;
      ASSERT_TRUE(file.Write("new", 3, error)) << error;
      const std::vector<std::string> open = testing::NamesIn(c.folder);
      if (c.named) {
        ASSERT_EQ(open.size(), 1U);
        EXPECT_TRUE(open[0].starts_with(".cloudplane-")) << open[0];
      } else {
        EXPECT_TRUE(open.empty()) << open[0];
      }
      if (commit) {
        ASSERT_TRUE(file.Commit(error)) << error;
        EXPECT_EQ(testing::NamesIn(c.folder), std::vector<std::string>{"out.gif"});
        EXPECT_EQ(ReadFile(c.folder + "/out.gif"), "new");
        ASSERT_EQ(unlink((c.folder + "/out.gif").c_str()), 0);
      } else {
        file.Abandon();
        EXPECT_TRUE(testing::NamesIn(c.folder).empty());
      }
    }
  }
}

// A recording killed outright (SIGKILL, the out-of-memory killer) leaves no
// hidden temporary behind.
TEST(AtomicFileTest, ARunKilledOutrightLeavesNothing) {
  for (const char* name : {"run.gif", "run.mp4"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    testing::ChildProcess child;
    ASSERT_TRUE(child.Start({testing::CloudplaneBinary(), "--headless", "--fps", "20", "--record", dir / name}));
    // Until the recording's file is open.
    const bool writing = child.RunsUntil([&] { return testing::FilesOpenIn(child.Pid(), dir.path()).size() == 1; });
    ASSERT_TRUE(writing) << child.ErrSoFar();
    child.Signal(SIGKILL);
    EXPECT_TRUE(child.Wait().signalled);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{});
  }
}

// The file lands in, or its temporary leaves, the directory it was opened
// in, wherever that has moved to since.
TEST(AtomicFileTest, DirectoryRenamedMeanwhile) {
  for (const bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "committed" : "abandoned");
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
    AtomicFile file;
    std::string error;
    ASSERT_TRUE(file.Open(dir / "sub/out.gif", error)) << error;
    ASSERT_EQ(rename((dir / "sub").c_str(), (dir / "moved").c_str()), 0);
    ASSERT_TRUE(file.Write("new", 3, error)) << error;
    if (commit) {
      EXPECT_TRUE(file.Commit(error)) << error;
    } else {
      file.Abandon();
    }
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"moved"});
    EXPECT_EQ(testing::NamesIn(dir / "moved"),
              commit ? std::vector<std::string>{"out.gif"} : std::vector<std::string>{});
  }
}

// A file that is a mount point of its own (a container's single-file
// volume) can't be renamed over: it is written in place, both names of it
// showing the new bytes.
TEST(AtomicFileTest, FileMountedOnItsOwn) {
  TempDir dir;
  WriteText(dir / "volume.gif", "old");
  WriteText(dir / "out.gif", "");
  if (mount((dir / "volume.gif").c_str(), (dir / "out.gif").c_str(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "cannot bind-mount a file here: " << std::strerror(errno);
  }
  EXPECT_EQ(WriteAtomically(dir / "out.gif", "new"), "");
  EXPECT_EQ(ReadFile(dir / "out.gif"), "new");
  umount((dir / "out.gif").c_str());
  EXPECT_EQ(ReadFile(dir / "volume.gif"), "new");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"out.gif", "volume.gif"}));
}

// Run as a user of its own: a file that user may not write is refused, one
// that it may write but not replace is written in place, and a directory
// that takes no new file is named; all before the run begins.
TEST(AtomicFileUserTest, RefusedOrWrittenAsTheUserMay) {
  if (!testing::CanBecomeOtherUsers()) GTEST_SKIP() << "needs root, to run as another user";
  struct Case {
    const char* name;
    mode_t directoryMode;
    bool directoryMine;  // else root's
    int fileMode;        // -1: no file there
    bool fileMine;
    const char* error;  // after "cloudplane: cannot write DIR/map.png: "; nullptr: written
  };
  const Case kCases[] = {
      {"a file of mode 0444", 0755, true, 0444, true, "Permission denied"},
      {"another user's file in a sticky directory", 01777, false, 0644, false, "Permission denied"},
      {"another user's writable file in a sticky directory", 01777, false, 0666, false, nullptr},
      {"a directory that refuses new files, a writable file", 0555, true, 0644, true, nullptr},
      {"a directory that refuses new files, no file", 0555, true, -1, true,
       "cannot create files in DIR: Permission denied"},
  };
  const uid_t user = testing::FreshUserId(0);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir top;
    ASSERT_EQ(chmod(top.path().c_str(), 0755), 0);
    const std::string folder = top / "dir";
    const std::string temporaries = top / "tmp";
    const std::string target = folder + "/map.png";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(temporaries.c_str(), 0700), 0);
    ASSERT_EQ(chown(temporaries.c_str(), user, user), 0);
    if (c.fileMode >= 0) {
      WriteText(target, "old");
      ASSERT_EQ(chmod(target.c_str(), static_cast<mode_t>(c.fileMode)), 0);
      if (c.fileMine) {
        ASSERT_EQ(chown(target.c_str(), user, user), 0);
      }
    }
    if (c.directoryMine) {
      ASSERT_EQ(chown(folder.c_str(), user, user), 0);
    }
    ASSERT_EQ(chmod(folder.c_str(), c.directoryMode), 0);
    const struct stat before = Stat(target);

    std::vector<std::string> argv{"/usr/bin/env", "TMPDIR=" + temporaries};
    for (const std::string& arg :
         testing::AsFreshUser(user, {testing::CloudplaneBinary(), "--headless", "--export-map", target})) {
      argv.push_back(arg);
    }
    const auto result = testing::RunProcess(argv, "x");
    if (c.error == nullptr) {
      EXPECT_EQ(result.exitCode, 0) << result.err;
      EXPECT_TRUE(ReadFile(target).starts_with("\x89PNG")) << "not written";
      EXPECT_EQ(Stat(target).st_ino, before.st_ino) << "replaced, not written in place";
      EXPECT_EQ(Stat(target).st_uid, before.st_uid);
    } else {
      std::string reason = c.error;
      if (const auto at = reason.find("DIR"); at != std::string::npos) reason.replace(at, 3, folder);
      EXPECT_EQ(result.exitCode, 1);
      // Before the run: not even the console line.
      std::string line = "cloudplane: cannot write ";
      line += target;
      line += ": ";
      line += reason;
      EXPECT_EQ(result.err, line + "\n");
      if (c.fileMode >= 0) {
        EXPECT_EQ(ReadFile(target), "old");
      }
    }
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(testing::NamesIn(folder),
              c.fileMode >= 0 ? std::vector<std::string>{"map.png"} : std::vector<std::string>{});
    EXPECT_TRUE(testing::NamesIn(temporaries).empty());
  }
}

}  // namespace
}  // namespace cloudplane
