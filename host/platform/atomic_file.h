// AtomicFile: a file that appears completely or not at all.
//
// Open() finds out, before the run, how the target can be written and
// creates a temporary for it; Write() adds bytes; Commit() puts the complete
// temporary in the target's place. If the object goes away uncommitted, or
// Commit() fails, the temporary is removed and the target is left as it was,
// however the process ends: on Linux a temporary has no name to leave
// behind (below), and one that has a name is registered
// (linux/temporaries.h) for the signal handlers to remove; on Windows it is
// marked to go when its handle closes.
//
// - A symbolic link is followed: the file it leads to is written and the
//   link stays a link, as cp and a shell's > do.
// - The temporary is in the target's directory and renamed onto the target.
//   On Linux it has no name until Commit() (O_TMPFILE), so that a process
//   killed outright (SIGKILL, the out-of-memory killer) leaves nothing; it
//   is linked in as ".cloudplane-XXXXXX" for the rename. Where the file
//   system has no unnamed files it has that name from Open() on, and a
//   process killed outright leaves it. The short name is legal beside a
//   target of any legal name, on Windows too. A file it replaces keeps its
//   permission bits (and its owner, where the system allows); a file the
//   user may not write is refused.
// - Where a rename would split a file's hard links or can't be done (a file
//   that is a mount point of its own, another user's file in a sticky
//   directory, a directory that refuses new files), the complete temporary,
//   in that directory or else in $TMPDIR (or /tmp), is copied into the
//   target at Commit(), its room there reserved first. A new file in a
//   directory that refuses new files is refused at Open(), naming the
//   directory.
// - The directory is held open from Open() on, so the file lands in it (and
//   a dropped temporary is removed from it) even if it is renamed meanwhile.
// - "-" stands for standard output; a target that exists and is not a
//   regular file (a device such as /dev/full, a FIFO) is written in place,
//   since it can't be renamed over. Opening a FIFO waits for its reader, or
//   until a stop signal.
// - Write() goes through WriteAll (descriptor_writer.h): a
//   stalled reader holds it up only until a stop signal, and then it returns
//   false with no error (the run ends and drops the file anyway).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cloudplane {

// The line for a file that can't be written: "cannot write PATH: REASON",
// or "cannot write to standard output: REASON" for "-".
std::string CannotWrite(const std::string& path, std::string_view reason);

class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&& other) noexcept;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // On failure returns false with a one-line reason in `error`.
  bool Open(const std::string& path, std::string& error);
  // False with the line in `error` when the bytes can't be written, or with
  // `error` empty when a stop signal cut the write short.
  bool Write(const void* bytes, std::size_t size, std::string& error);
  // The same for a writer that keeps errno values (a module's byte sink): 0
  // when written, else the errno of the failure, EINTR when a stop signal
  // cut it short.
  int WriteReason(const void* bytes, std::size_t size);
  // Moves the write position as lseek does (a file being written through a
  // temporary can be revisited, as video containers do for their index):
  // the new position, or minus the errno (ESPIPE on a pipe).
  std::int64_t Seek(std::int64_t offset, int whence);
  bool Commit(std::string& error);
  // Removes the temporary file now.
  void Abandon();

  const std::string& path() const { return path_; }
  bool is_open() const { return kind_ != Kind::kNone; }

 private:
  enum class Kind : std::uint8_t { kNone, kStandardOutput, kInPlace, kRename, kCopyIn };

  bool OpenInPlace(std::string& error);
  bool CreateTemporaryIn(int directory);
  bool NameTemporary();
  bool CopyIntoTarget(int& reason) const;
  void CloseAll();

  std::string path_;
  Kind kind_ = Kind::kNone;
  int fd_ = -1;         // where Write() goes
  int directory_ = -1;  // the target's directory
  std::string name_;    // the target's name in it
  int target_ = -1;     // the target open for writing, when it exists
  int temporaryDirectory_ = -1;
  std::string temporary_;  // the temporary's name in temporaryDirectory_ (empty while it has none)
  int slot_ = -1;          // its place among the registered temporaries
};

}  // namespace cloudplane
