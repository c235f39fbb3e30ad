/*
 * Holds the data folder through a QLockFile and sweeps out leftover temporary files, chosen by
 * name, type and age. The two parts share no state. The sweep takes file system errors as codes,
 * so a failing file is skipped and a failing walk ends early with the count so far.
 */
#include "core/state/data_lock.h"

#include <QLockFile>
#include <QString>
#include <string_view>

namespace korvane {
namespace {

namespace fs = std::filesystem;

// The atomic writer's temporary name: ".tmp_", ten characters of [a-z0-9_], ".json".
bool is_write_leftover(std::string_view name) {
  constexpr std::string_view head = ".tmp_", tail = ".json";
  constexpr size_t random_length = 10;
  // 5 + 10 + 5 = 20 characters exactly, so head and tail cannot overlap.
  if (name.size() != head.size() + random_length + tail.size()) return false;
  if (!name.starts_with(head) || !name.ends_with(tail)) return false;
  for (char c : name.substr(head.size(), random_length))
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

}  // namespace

DataFolderLock::DataFolderLock(const std::string& folder)
    : lock_(std::make_unique<QLockFile>(QString::fromStdString((fs::path(folder) / FILE_NAME).string()))) {
  // A program open for days keeps an old lock file: only a dead owner makes it stale.
  lock_->setStaleLockTime(0);
}

// Defaulted here because unique_ptr needs the complete QLockFile to delete it.
DataFolderLock::~DataFolderLock() = default;

DataFolderLock::State DataFolderLock::acquire(int wait_ms) {
  if (lock_->tryLock(wait_ms)) return State::Held;
  return lock_->error() == QLockFile::LockFailedError ? State::HeldElsewhere : State::Unavailable;
}

int remove_write_leftovers(const std::string& folder, fs::file_time_type started) {
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    if (!is_write_leftover(entry.path().filename().string())) continue;
    std::error_code file_ec;
    // symlink_status describes the link itself, so a link to a regular file is skipped.
    if (!fs::is_regular_file(entry.symlink_status(file_ec)) || file_ec) continue;
    const fs::file_time_type written = fs::last_write_time(entry.path(), file_ec);
    // A file stamped exactly at `started` is kept.
    if (file_ec || written >= started) continue;
    if (fs::remove(entry.path(), file_ec) && !file_ec) ++removed;
  }
  return removed;
}

}  // namespace korvane
