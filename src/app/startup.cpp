#include "app/startup.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStyleFactory>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#ifdef SOLLVANTA_MIMALLOC
#include <mimalloc.h>
#endif

#include "art/brand/artwork.h"
#include "core/clock/clock.h"
#include "core/startup/journal.h"
#include "core/startup/trace.h"
#include "core/state/data_lock.h"
#include "core/threads/thread_pool.h"
#include "platform/paths.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/kit/errors.h"
#include "ui/kit/qt_french.h"
#include "ui/kit/splash.h"
#include "ui/kit/text_cache.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {
namespace {

std::string program_path() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("sollvanta") : exe.string();
}

// Set in automated start checks: boxes are written to the error stream instead of waiting for a
// click, and the program quits as soon as its window has been painted.
bool smoke_run() {
  return !qEnvironmentVariableIsEmpty("SOLLVANTA_SMOKE_TEST");
}

void install_smoke_notifier() {
  set_notifier([](const BoxRequest& req) {
    std::string text = "[bo\u00EEte] " + req.title.toStdString() + "\n" + req.text.toStdString() + "\n";
    std::fputs(text.c_str(), stderr);
    return BoxAnswer{};
  });
}

// The allocator gives freed pages back to the system only some time after they were freed, and only
// when the thread that freed them allocates again: the pooled threads that read the cards file and
// write the day's backup then sit idle on tens of megabytes that nobody uses. They go back at once,
// and each pooled thread collects its own heap's freed pages as it runs out of work.
void give_freed_memory_back_at_once() {
#ifdef SOLLVANTA_MIMALLOC
  mi_option_set(mi_option_decommit_delay, 0);
  ThreadPool::set_on_idle([] { mi_collect(false); });
#endif
}

// How long a start waits for the copy that holds the data folder: a relaunch starts the new copy
// while the old one is still quitting.
constexpr int LOCK_WAIT_MS = 3000;

}  // namespace

int run_program(int argc, char** argv) {
  give_freed_memory_back_at_once();
  const auto started = file_time(default_clock().now());
  const std::string& data_dir = DATA_DIR();
  const std::string log_file = data_dir + "/" + LOG_NAME;
  const std::string trace_file = data_dir + "/" + TRACE_NAME;

  StartupTrace trace(trace_file, program_path());
  const MarkFn mark = [&trace](std::string_view what) { trace.mark(what); };
  mark("d\u00E9marrage du script");
  install_error_log(log_file);
  mark("Qt6 charg\u00E9");

  // Outlives the controller, so that the last save at quit is still made under it.
  DataFolderLock lock(data_dir);
  std::optional<GuardedApplication> qapp;
  std::unique_ptr<Splash> splash;
  std::unique_ptr<KorvaneApp> app;
  try {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    qapp.emplace(argc, argv);
    if (smoke_run()) install_smoke_notifier();

    if (!DATA_PROBLEM().empty()) {
      critical(nullptr, "Sollvanta \u2014 dossier de donn\u00E9es",
               QString::fromStdString(DATA_PROBLEM()) +
                   "\n\nSollvanta ne d\u00E9marre pas, pour ne pas travailler sur une base vide ou sur la "
                   "mauvaise "
                   "copie de vos fiches.");
      return 1;
    }
    switch (lock.acquire(LOCK_WAIT_MS)) {
      case DataFolderLock::State::HeldElsewhere:
        critical(nullptr, "Sollvanta", "Sollvanta est d\u00E9j\u00E0 ouvert sur ce dossier de donn\u00E9es.");
        return 1;
      case DataFolderLock::State::Held:
        remove_write_leftovers(data_dir, started);
        break;
      case DataFolderLock::State::Unavailable:
        // No lock file can be made: the saves will say what is wrong with the folder.
        break;
    }

    splash.reset(make_splash(logo_pixmap(BRAND_STOPS(), 120, 34)));
    splash->setAttribute(Qt::WA_TranslucentBackground);
    splash->show();
    qapp->processEvents();
    Splash* shown = splash.get();
    trace.set_progress_sink([shown](double v) { shown->set_progress(v); });
    mark("\u00E9cran de d\u00E9marrage");

    install_qt_french(*qapp);
    qapp->setApplicationName("Sollvanta");
    qapp->setStyle(new TextCacheStyle(QStyleFactory::create("Fusion")));
    mark("QApplication + modules Sollvanta");

    install_font_fallbacks();
    qapp->setFont(font(13));
    mark("  \u00B7 liste des polices (" + std::to_string(QFontDatabase::families().size()) + ")");
    QFontMetrics(font(13)).horizontalAdvance("Sollvanta");
    mark("  \u00B7 police principale");
    QFontMetrics(font(13)).horizontalAdvance(QString::fromUtf8("\u21B6 \u21B7 \u2716"));
    mark("  \u00B7 symboles");
    QFontMetrics(font(13)).horizontalAdvance(
        QString::fromUtf8("\U0001F525 \U0001F4C1 \U0001F9ED \U0001F9E0 \U0001F4BE"));
    mark("  \u00B7 emoji");

    app = std::make_unique<KorvaneApp>(*qapp, mark);
    trace.set_progress_sink({});
    splash->finish(app->window.get());
    // Closed now: its picture and its window's buffer would be kept for the whole run.
    splash.release()->deleteLater();
    mark("fen\u00EAtre pr\u00EAte");

    QWidget* window = app->window.get();
    QTimer::singleShot(0, &*qapp, [&mark, window] {
      mark("fen\u00EAtre affich\u00E9e");
      if (smoke_run()) QCoreApplication::exit(window && window->isVisible() ? 0 : 3);
    });
    QObject::connect(&*qapp, &QCoreApplication::aboutToQuit, &*qapp, [] { note_clean_exit(); });
  } catch (...) {
    report_uncaught(std::current_exception(), "d\u00E9marrage");
    return 1;
  }
  return qapp->exec();
}

}  // namespace korvane
