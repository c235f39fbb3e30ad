#pragma once

// The key-based background generation as the student sees it: the worker thread, the resume
// clock, the corner pill, its pause menu, and the delivery and end of the job.

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "core/ai/job.h"
#include "ui/kit/jobs.h"
#include "ui/kit/pill.h"

class QObject;
class QPushButton;
class QTimer;
class QWidget;

namespace korvane {

class AiHost;

class AIJob : public KeyJob, public std::enable_shared_from_this<AIJob> {
 public:
  AIJob(AiHost& host, std::string text, std::map<std::string, std::string> keys, long long count,
        std::string kind, std::string dest, Json source, Json saved_plan = Json::object());

  AiHost& host;
  QPushButton* pill() const { return pill_; }

  void start();
  void run();
  // Builds the pill of the corner; show() brings it up to date with the job's state.
  void make_pill();
  void show();
  // Stops for a while: the pill says why, the resume clock runs until the job may go on.
  void paused(const AIPaused& pause);
  void finish();

  // What the job runs on, as its pill follows it: whether a worker is writing cards now, and the
  // clock that looks every minute, from the first pause on, whether the job may go on (none before).
  bool working() const { return !_timer.isNull(); }
  const QTimer* resume_clock() const;

 private:
  QPointer<QPushButton> pill_;  // in the main window's bottom row while the job lasts
  QPointer<QTimer> _timer;      // the polling timer of a live worker
  QPointer<QTimer> _clock;      // the resume clock, from the first pause on

  std::map<std::string, std::string> _all_keys() const;
  void _progress(long long received, long long planned, const QString& note);
  void _done(JobEnd kind, const std::exception_ptr& error, const CardBatch* cards);
  QWidget* _where() const;
  void _arm_clock();
  void _tick();
  void _clicked();
  void _running_menu(const QString& summary);
  void _paused_menu();
  void _deliver(const CardBatch& ready);
  void _finish_on_web(const CardBatch& ready, const std::string& rest_text, long long rest_n,
                      const std::string& site = "chatgpt");
};

// The key-based job in the slot, if that is what the slot holds.
std::shared_ptr<AIJob> current_ai_job();
// Launches a key-based job; false when a generation holds the slot.
bool start(AiHost& host, const std::string& text, const std::map<std::string, std::string>& keys,
           long long count, const std::string& kind, const std::string& dest, const Json& source);
// Brings back the job of the job file, unless a job holds the slot.
void restore(AiHost& host);
std::string ai_job_file();

}  // namespace korvane
