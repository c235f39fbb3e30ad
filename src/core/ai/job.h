#pragma once

// The background AI generation without its widgets: the one generation slot, the key-based job's
// record file, its plan shared with the worker thread, its pauses and the texts that explain them.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ai/errors.h"
#include "core/storage/fiche.h"

namespace korvane {

inline constexpr std::string_view JOB_FILE_NAME = "ia_travail_en_cours.json";
inline constexpr int RESUME_CLOCK_MS = 60000;
inline constexpr int RESTORE_DELAY_MS = 3000;

// A job in the slot: the key-based job or the web chatbot job.
class SlotJob {
 public:
  virtual ~SlotJob() = default;
  // "running", "paused" or "ready"
  std::string state = "running";
  // Whether the job comes back after a restart (the key-based job writes itself as it goes).
  virtual bool saved_on_disk() const { return false; }
};

// The slot of the whole program, GUI thread only.
std::shared_ptr<SlotJob>& current_job();
bool running();
bool busy();

// The key-based job: course, options, counters and the generation plan. The plan is changed by the
// worker and read by the interface; both go through `lock`, under which the record is written too.
class KeyJob : public SlotJob {
 public:
  KeyJob(std::string text, std::map<std::string, std::string> keys, long long count, std::string kind,
         std::string dest, Json source, Json saved_plan, std::string job_file);
  bool saved_on_disk() const override { return true; }

  const std::string text;
  const std::map<std::string, std::string> keys;  // typed in the assistant for this job; never written
  const long long count;
  const std::string kind, dest;
  const Json source;  // text or null
  const std::string job_file;

  long long got = 0, total = 0;
  std::optional<CardBatch> result;
  std::optional<AIPaused> error;
  std::string provider, note, reason;
  std::optional<double> resume_at;
  std::atomic<bool> stop{false}, closed{false};

  // A copy of the plan, taken under the lock.
  Json plan() const;
  // Runs f on the plan under the lock.
  template <class F>
  auto with_plan(F&& f) const {
    std::lock_guard guard(lock_);
    return f(plan_);
  }

  // The record with this status, keys in their fixed order.
  Json record(const std::string& status) const;
  // Writes the record; a failure goes to the AI journal and the job goes on.
  void write(const std::string& status);
  // The generation's save, on the worker thread: takes the worker's plan and writes "running",
  // unless the job was closed meanwhile.
  void save_from_worker(const Json& worker_plan);
  // The worker's plan handed back at the end of a run (nothing once closed).
  void adopt_plan(const Json& worker_plan);

  // The typed keys with the stored ones over them, empty keys dropped.
  std::map<std::string, std::string> all_keys(
      const std::vector<std::pair<std::string, std::string>>& stored_keys) const;
  // Clears the pause before a run.
  void begin_run();
  void on_progress(long long received, long long planned, const std::string& note_in);
  // The completion of a run with cards.
  void on_ready(CardBatch batch);
  // The pause a failed run becomes (unexpected errors are journalled here).
  AIPaused pause_for(const std::exception_ptr& err) const;
  // Enters the pause and writes "paused".
  void on_paused(const AIPaused& pause);
  // Whether the resume clock, ticking at `now` (seconds since the epoch), should run the job.
  bool due(double now) const;

  // The course not yet treated and the cards it still owes.
  std::pair<std::string, long long> remaining_text() const;
  // The cards not yet filed, with the plan's providers.
  CardBatch undelivered() const;
  // After `handed` cards from "delivered" on were shown and settled: advances "delivered" by them.
  void mark_delivered(size_t handed);
  // Ends the job: closed and stopped, the record deleted under the lock.
  void close();

 private:
  mutable std::mutex lock_;
  Json plan_;
  Json record_locked(const std::string& status) const;
  void write_locked(const std::string& status);
};

// What restore does with a saved record.
enum class RestoreStep { none, ready, pause, run };
struct RestorePlan {
  RestoreStep step = RestoreStep::none;
  std::string text, kind, dest;
  long long count = 40;
  Json source;  // null when absent
  Json state;
  std::string reason;
  std::optional<double> resume_at;
};
RestorePlan restore_plan(const std::string& job_file);

std::string pause_text(const KeyJob& job, bool short_form = false);
std::string error_text(const std::exception_ptr& err);

struct PillLook {
  std::string text, background, tooltip;
};
PillLook pill_look(const KeyJob& job);

// The display name of a provider, empty for an unknown one.
std::string ai_name(const std::string& provider);

}  // namespace korvane
