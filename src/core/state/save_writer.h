#pragma once

// The one background writer of the data files. The interface thread hands it whole files (a path
// and the bytes to put there) and goes on; one worker thread writes them one after the other, in
// the order they came, so that no file ever overtakes one that was handed in before it. What each
// write came to (done, or the error it threw) comes back to the thread that made the writer, where
// its handler runs; the worker thread touches nothing of its callers.

#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/threads/thread_pool.h"

namespace korvane {

struct PackedBytes;
struct FileRange;

// The bytes of a file as the interface thread hands them over: its own texts and shared pieces
// that it keeps for later files (and never changes), put together in order on the worker thread.
class FileBytes {
 public:
  FileBytes() = default;
  // A file in one text.
  FileBytes(std::string whole) : own_(std::move(whole)) {}
  FileBytes(const char* whole) : own_(whole) {}

  void append(std::string_view text) { own_ += text; }
  void append(std::shared_ptr<const std::string> piece);
  // Bytes that `owner` keeps alive and that nobody changes.
  void append(std::shared_ptr<const void> owner, std::string_view piece);
  // Bytes kept packed, unpacked where the file is put together.
  void append(std::shared_ptr<const PackedBytes> packed);
  // Bytes left in a file read earlier, read again where the file is put together (which throws
  // Error when they changed there).
  void append(std::shared_ptr<const FileRange> range);
  size_t size() const;
  // The whole file; a file made of one text alone is moved, not copied.
  std::string join() &&;

 private:
  struct Shared {
    size_t own_before;  // the length of the own texts ahead of the piece
    std::shared_ptr<const void> owner;
    std::string_view piece;
    const PackedBytes* packed = nullptr;  // kept alive by owner; the piece then is empty
    const FileRange* range = nullptr;     // the same
  };
  std::string own_;
  std::vector<Shared> shared_;
};

class SaveWriter;

// Hears the worker's word on the thread that made the writer. The worker calls it by name through
// Qt's queued call, so nothing the worker thread made (a functor, an argument) is read on the
// caller's thread: the one hand-over is Qt's own event, under Qt's lock, which is also what lets
// the thread checker (blind to Qt's locks) see every write of ours in order.
class SaveWriterReceiver : public QObject {
  Q_OBJECT

 public:
  explicit SaveWriterReceiver(SaveWriter& writer) : writer_(writer) {}
  Q_INVOKABLE void deliver();

 private:
  SaveWriter& writer_;
};

class SaveWriter {
 public:
  // Puts `bytes` at `path` on the worker thread; throws on failure.
  using WriteFile = std::function<void(const std::string& path, std::string_view bytes)>;
  // Runs on the thread that made the writer once the write is over; the error is null when it
  // went through.
  using Done = std::function<void(std::exception_ptr error)>;

  // Where a newer file takes the place of an older one for the same path that is still waiting.
  // Either way only the newer bytes are written, once, and the older handler is dropped.
  enum class Supersede {
    // In the older one's place, which may be before files handed in between: for a file that
    // others must never overtake (the cards file).
    in_place,
    // At the end of the queue, after everything handed in before it: for a file that must never
    // overtake others (the review history).
    at_end,
  };

  // `write` empty: write_atomically.
  explicit SaveWriter(WriteFile write = {});
  // Writes what is still queued, then stops; no handler runs any more.
  ~SaveWriter();
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  // Queues the file and returns at once; `done` runs later on this thread, from its event loop or
  // from a wait below.
  void post(std::string path, FileBytes bytes, Supersede mode, Done done);
  // Queues the file and blocks until it is written; first runs the handlers of every write that
  // ended before it, then gives its outcome.
  std::exception_ptr write(std::string path, FileBytes bytes, Supersede mode);
  // Blocks until every queued file is written, then runs the handlers of those that ended.
  void finish();
  // Runs the handlers of the writes that ended, in their order; what the event loop calls.
  void deliver();
  // Nothing queued, nothing being written.
  bool idle() const;

 private:
  struct Job {
    std::string path;
    FileBytes bytes;
    Done done;
    std::vector<std::shared_ptr<std::promise<std::exception_ptr>>> waiters;
  };
  struct Ended {
    Done done;
    std::exception_ptr error;
  };

  void queue(Job job, Supersede mode);
  void run();

  WriteFile write_;
  // Lives on the caller's thread; the worker posts deliver() to it.
  std::unique_ptr<SaveWriterReceiver> receiver_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable settled_;
  std::deque<Job> queue_;
  std::deque<Ended> ended_;
  bool busy_ = false;
  bool stopping_ = false;
  ThreadPool::Thread worker_;
};

}  // namespace korvane
