#pragma once

#include <filesystem>
#include <memory>
#include <string>

class QLockFile;

namespace korvane {

// The data folder held by one running copy of the program: each copy keeps the whole collection
// in memory and writes it back whole, so a second copy on the same folder would undo the first's
// work. The lock is a file in the data folder naming the process that holds it; a lock left by a
// process that no longer runs is taken over. Held until destruction.
class DataFolderLock {
 public:
  static constexpr const char* FILE_NAME = ".sollvanta.lock";
  enum class State { Held, HeldElsewhere, Unavailable };

  explicit DataFolderLock(const std::string& folder);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  // Takes the lock, waiting up to `wait_ms` for a copy that is leaving (a relaunch starts the new
  // copy before the old one has quit). Unavailable: no lock file could be made at all.
  State acquire(int wait_ms);

 private:
  std::unique_ptr<QLockFile> lock_;
};

// Removes from `folder` the temporary files that interrupted atomic writes left behind
// (".tmp_XXXXXXXXXX.json") and that were last written before `started`. Only regular files
// directly in the folder are touched, links never followed. Call it only while the folder's lock
// is held, so that no other copy's write is in flight. Returns how many were removed.
int remove_write_leftovers(const std::string& folder, std::filesystem::file_time_type started);

}  // namespace korvane
