/*
 * Writes files on one worker thread, from snapshots queued by path. A caller either posts and goes
 * on, or waits for the result; a newer snapshot replaces one still queued for the same path. The
 * worker joins the pieces, writes them and records the outcome, and the callbacks run later on
 * whichever thread delivers them, not on the worker. One mutex guards the queue, the outcomes and
 * the busy flag.
 */
#include "core/state/save_writer.h"

#include <QMetaObject>
#include <algorithm>
#include <utility>

#include "core/storage/deflate.h"
#include "core/storage/jsonio.h"

namespace korvane {

void FileBytes::append(std::shared_ptr<const std::string> piece) {
  if (!piece) return;
  // The view is taken before the pointer is moved; it stays valid because the owner keeps the same
  // string alive.
  const std::string_view text = *piece;
  append(std::move(piece), text);
}

// The piece is not copied: its place is the length of the own text so far. Own "ab", shared "XY",
// own "c" gives "abc" with a piece at 2, joined as "abXYc".
void FileBytes::append(std::shared_ptr<const void> owner, std::string_view piece) {
  if (!piece.empty()) shared_.push_back({own_.size(), std::move(owner), piece});
}

void FileBytes::append(std::shared_ptr<const PackedBytes> packed) {
  if (!packed || packed->size == 0) return;
  // Read before the move, which leaves the parameter null.
  const PackedBytes* bytes = packed.get();
  shared_.push_back({own_.size(), std::move(packed), {}, bytes});
}

void FileBytes::append(std::shared_ptr<const FileRange> range) {
  if (!range || range->size == 0) return;
  const FileRange* bytes = range.get();
  shared_.push_back({own_.size(), std::move(range), {}, nullptr, bytes});
}

size_t FileBytes::size() const {
  size_t n = own_.size();
  for (const Shared& s : shared_) n += s.range ? s.range->size : s.packed ? s.packed->size : s.piece.size();
  return n;
}

std::string FileBytes::join() && {
  if (shared_.empty()) return std::move(own_);
  std::string out;
  out.reserve(size());
  size_t taken = 0;
  for (const Shared& s : shared_) {
    // Own text since the previous piece; nothing when two pieces follow each other.
    out.append(own_, taken, s.own_before - taken);
    if (s.range)
      read_range_into(out, *s.range);
    else if (s.packed)
      unpack_bytes_into(out, *s.packed);
    else
      out += s.piece;
    taken = s.own_before;
  }
  out.append(own_, taken);
  shared_.clear();
  own_ = std::string();
  return out;
}

SaveWriter::SaveWriter(WriteFile write)
    : write_(write ? std::move(write) : WriteFile([](const std::string& path, std::string_view bytes) {
        write_atomically(path, bytes);
      })),
      receiver_(std::make_unique<SaveWriterReceiver>(*this)) {
  // Started once the members that the worker uses are built.
  worker_ = ThreadPool::shared().start_thread([this] { run(); });
}

void SaveWriterReceiver::deliver() {
  writer_.deliver();
}

SaveWriter::~SaveWriter() {
  {
    // Set under the lock so the worker cannot miss it between its test and its sleep. The join
    // then lasts until the queue is written out.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
  // Deliveries still posted to the receiver go with it.
}

void SaveWriter::queue(Job job, Supersede mode) {
  {
    std::lock_guard lock(mutex_);
    auto older = std::find_if(queue_.begin(), queue_.end(), [&](const Job& j) { return j.path == job.path; });
    if (older == queue_.end()) {
      queue_.push_back(std::move(job));
    } else {
      // Waiters of the replaced job get the newer write's outcome, while its callback is dropped
      // uncalled. With A, B queued, a new A gives A, B in place, or B, A otherwise. A job already
      // being written has left the queue and is not replaced.
      job.waiters.insert(job.waiters.begin(), older->waiters.begin(), older->waiters.end());
      if (mode == Supersede::in_place) {
        *older = std::move(job);
      } else {
        queue_.erase(older);
        queue_.push_back(std::move(job));
      }
    }
  }
  wake_.notify_one();
}

void SaveWriter::post(std::string path, FileBytes bytes, Supersede mode, Done done) {
  queue({std::move(path), std::move(bytes), std::move(done), {}}, mode);
}

std::exception_ptr SaveWriter::write(std::string path, FileBytes bytes, Supersede mode) {
  auto waiter = std::make_shared<std::promise<std::exception_ptr>>();
  std::future<std::exception_ptr> outcome = waiter->get_future();
  queue({std::move(path), std::move(bytes), {}, {waiter}}, mode);
  std::exception_ptr error = outcome.get();
  // Runs the callbacks of earlier writes before returning.
  deliver();
  return error;
}

void SaveWriter::finish() {
  {
    std::unique_lock lock(mutex_);
    settled_.wait(lock, [this] { return queue_.empty() && !busy_; });
  }
  deliver();
}

bool SaveWriter::idle() const {
  std::lock_guard lock(mutex_);
  return queue_.empty() && !busy_;
}

void SaveWriter::deliver() {
  for (;;) {
    Ended ended;
    {
      std::lock_guard lock(mutex_);
      if (ended_.empty()) return;
      ended = std::move(ended_.front());
      ended_.pop_front();
    }
    // Called without the lock, so a callback may queue another save.
    if (ended.done) ended.done(ended.error);
  }
}

void SaveWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, with everything written
    Job job = std::move(queue_.front());
    queue_.pop_front();
    // Set under the same lock as the removal, so nobody sees an empty queue and an idle worker
    // while this job is pending.
    busy_ = true;
    lock.unlock();

    std::exception_ptr error;
    try {
      const std::string bytes = std::move(job.bytes).join();
      write_(job.path, bytes);
    } catch (...) {
      // A failure to join or write becomes the job's outcome and the worker carries on.
      error = std::current_exception();
    }
    job.bytes = FileBytes();  // the snapshot can be large: free it before waiting again

    lock.lock();
    // Recorded before the waiters wake, so that a wait delivers this write with those before it.
    ended_.push_back({std::move(job.done), error});
    busy_ = false;
    for (const auto& waiter : job.waiters) waiter->set_value(error);
    // Queued to the receiver's own thread, so callbacks run from its event loop.
    if (!stopping_) QMetaObject::invokeMethod(receiver_.get(), "deliver", Qt::QueuedConnection);
    settled_.notify_all();
  }
}

}  // namespace korvane
