/*
 * Reports exceptions that escape an event handler and lets the event loop go on.
 * GuardedApplication::notify passes each delivery through deliver_guarded, which hands an escaping
 * error to report_uncaught with a text naming the event and its receiver. The journal sits in a
 * single slot filled by install_error_log; while it is empty, the journal steps are skipped and
 * the other outputs still work.
 */
#include "ui/kit/errors.h"

#include <unistd.h>

#include <QEvent>
#include <memory>

#include "core/startup/journal.h"
#include "ui/kit/widgets.h"

namespace korvane {
namespace {

// Built on first use, so the slot exists however early it is asked for.
std::unique_ptr<ErrorJournal>& journal_slot() {
  static std::unique_ptr<ErrorJournal> j;
  return j;
}

std::string describe_receiver(QObject* receiver, QEvent* event) {
  // The type is written as its number: a paint event gives 12, a null event -1.
  std::string where = "\u00E9v\u00E9nement " + std::to_string(event ? int(event->type()) : -1);
  if (receiver) {
    where += " pour ";
    where += receiver->metaObject()->className();
    if (!receiver->objectName().isEmpty())
      where += " \u00AB" + receiver->objectName().toStdString() + "\u00BB";
  }
  return where;
}

}  // namespace

void install_error_log(const std::string& path) {
  // The slot owns the journal: a second call would destroy the first one and leave pointers taken
  // from error_journal() dangling.
  journal_slot() = std::make_unique<ErrorJournal>(path);
  journal_slot()->install();
}

ErrorJournal* error_journal() {
  return journal_slot().get();
}

void note_clean_exit() {
  if (ErrorJournal* j = error_journal()) j->note_clean_exit();
}

void report_uncaught(std::exception_ptr error, std::string_view where) {
  const std::string details = describe_error(error, where);
  if (ErrorJournal* j = error_journal()) j->append_entry(details);
  ssize_t ignored = ::write(STDERR_FILENO, details.data(), details.size());
  (void)ignored;
  // A message box needs an application object, so an error raised before it exists ends with the
  // two written copies.
  if (!QCoreApplication::instance()) return;
  try {
    critical(nullptr, "Erreur Sollvanta", QString::fromStdString(error_box_text(details)));
  } catch (...) {
    // A box that cannot be shown must not turn one error into two.
  }
}

bool deliver_guarded(const std::function<bool()>& deliver, QObject* receiver, QEvent* event) {
  try {
    return deliver();
  } catch (...) {
    report_uncaught(std::current_exception(), describe_receiver(receiver, event));
    return false;
  }
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  return deliver_guarded([&] { return QApplication::notify(receiver, event); }, receiver, event);
}

}  // namespace korvane
