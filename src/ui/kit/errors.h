#pragma once

#include <QApplication>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace korvane {

class ErrorJournal;

// Opens the journal at path (kept for the whole run) and makes it the one that report_uncaught
// writes to. Once, at the very start.
void install_error_log(const std::string& path);
// The run's journal, or null before install_error_log.
ErrorJournal* error_journal();
// Connected to aboutToQuit: the note after a crash report the run survived.
void note_clean_exit();

// The handler of every error nothing else caught: a dated journal entry, a copy on the standard
// error stream and, once an application object exists, the "Erreur Sollvanta" box. Returns when
// the box is closed; the program goes on.
void report_uncaught(std::exception_ptr error, std::string_view where = {});

// Runs deliver and hands any error escaping it to report_uncaught, so that no error unwinds
// through Qt's event loop. Returns deliver's result, false after an error.
bool deliver_guarded(const std::function<bool()>& deliver, QObject* receiver, QEvent* event);

// The program's application object: every event, and so every slot and timer callback, is
// delivered under deliver_guarded.
class GuardedApplication : public QApplication {
  Q_OBJECT
 public:
  GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace korvane
