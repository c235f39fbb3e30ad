/*
 * Runs a card generation with the user's keys behind a corner pill and brings its cards to the
 * preview. start and restore put an AIJob in the slot returned by current_job(), then run() sends
 * the request to a worker. The worker reports through _progress and _done, which leave the job
 * ready or paused; a paused job is resumed by its clock or from its menu. Clicking the pill opens
 * what suits the state, and finish() removes the pill and frees the slot. The slot holds the job
 * strongly while the callbacks hold it weakly, so a job should be in the slot before it starts.
 */
#include "ui/ai/ia_jobs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "core/ai/generate.h"
#include "core/ai/keys.h"
#include "core/ai/pacing.h"
#include "core/ai/settings.h"
#include "core/text/codepoints.h"
#include "core/text/french.h"
#include "core/threads/stop.h"
#include "ui/ai/ai_host.h"
#include "ui/ai/preview.h"
#include "ui/ai/web_jobs.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/jobs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

// The constructor and restore both take the path from here; they must agree, or a saved job would
// not be found again.
std::string ai_job_file() {
  return (std::filesystem::path(ai_data_dir()) / JOB_FILE_NAME).string();
}

AIJob::AIJob(AiHost& host_in, std::string text_in, std::map<std::string, std::string> keys_in,
             long long count_in, std::string kind_in, std::string dest_in, Json source_in, Json saved_plan)
    : KeyJob(std::move(text_in), std::move(keys_in), count_in, std::move(kind_in), std::move(dest_in),
             std::move(source_in), std::move(saved_plan), ai_job_file()),
      host(host_in) {}

// Null when the slot is empty and also when it holds a job of another kind.
std::shared_ptr<AIJob> current_ai_job() {
  return std::dynamic_pointer_cast<AIJob>(current_job());
}

// Returns false, with nothing created, when a job already occupies the place. Otherwise true means
// launched, not succeeded: with no key at all the job pauses at once.
bool start(AiHost& host, const std::string& text, const std::map<std::string, std::string>& keys,
           long long count, const std::string& kind, const std::string& dest, const Json& source) {
  if (busy()) return false;
  auto job = std::make_shared<AIJob>(host, text, keys, count, kind, dest, source);
  current_job() = job;
  job->start();
  return true;
}

// Picks up the job saved on disk, unless one is already in the slot. No typed keys come back with
// it, so the map is empty and the run relies on the stored ones.
void restore(AiHost& host) {
  if (current_job()) return;
  RestorePlan saved = restore_plan(ai_job_file());
  if (saved.step == RestoreStep::none) return;
  auto job = std::make_shared<AIJob>(host, saved.text, std::map<std::string, std::string>{}, saved.count,
                                     saved.kind, saved.dest, saved.source, saved.state);
  current_job() = job;
  // The pill must exist before the branches below, since each of them ends up drawing on it.
  job->make_pill();
  if (saved.step == RestoreStep::ready) {
    job->state = "ready";
    job->result = job->undelivered();
    job->show();
  } else if (saved.step == RestoreStep::pause) {
    job->paused(AIPaused({}, {}, saved.reason, saved.resume_at));
  } else {
    job->run();
  }
}

void AIJob::start() {
  make_pill();
  run();
}

// Called at each run rather than once per job, so a retry goes through the stored keys again.
std::map<std::string, std::string> AIJob::_all_keys() const {
  std::vector<std::pair<std::string, std::string>> stored;
  try {
    stored = load_all_keys();
  } catch (...) {
    stored.clear();  // the typed keys alone
  }
  return all_keys(stored);
}

void AIJob::run() {
  // The clock and the retry button may both ask for a run. The state alone doesn't decide: a job
  // marked running with no worker behind it may still start one.
  if (closed || (state == "running" && _timer)) return;
  const auto run_keys = _all_keys();
  begin_run();
  show();
  // With no key there is nothing to ask, so the job goes straight to a pause with the reason
  // "auth" and no worker is started.
  if (run_keys.empty()) {
    paused(AIPaused(std::string(KEY_MESSAGE), {}, "auth"));
    return;
  }
  write("running");
  // The worker holds the job strongly: finish() may empty the slot while a request is under way,
  // and the job must outlast the thread's use of it.
  std::shared_ptr<KeyJob> core = shared_from_this();
  auto work = [core, run_keys](const Progress& progress) -> CardBatch {
    // A stop from the pill ends the worker's requests and rests at once, as a quit does.
    StopScope stop_scope(core->stop);
    // The worker runs on its own copy; every finished part is handed back under the job's lock.
    Json plan = core->plan();
    CardRunHooks hooks;
    hooks.progress = [&progress](long long done, long long planned, const std::string& part_note) {
      if (part_note.empty())
        progress(done, planned);
      else
        progress(done, planned, QString::fromStdString(part_note));
    };
    hooks.on_save = [core](const Json& p) { core->save_from_worker(p); };
    // Two ways to stop: the job's own flag, raised from the pill's menu, and the cancellation of
    // the background task.
    hooks.should_stop = [core, &progress] { return core->stop.load() || progress.cancelled(); };
    Json keys_json = Json::object();
    for (const auto& [p, k] : run_keys) keys_json[p] = k;
    try {
      CardBatch batch = ask_ai_cards(core->text, keys_json, core->count, core->kind, &plan, hooks);
      core->adopt_plan(plan);
      return batch;
    } catch (...) {
      // The plan is adopted on failure too, so the parts finished before the error are kept.
      // Rethrowing then carries the error to _done, which turns it into a pause.
      core->adopt_plan(plan);
      throw;
    }
  };
  std::weak_ptr<AIJob> weak = shared_from_this();
  _timer = run_background(
      host.main_window(), std::move(work),
      [weak](JobEnd end, const JobPayload<CardBatch>& payload) {
        auto self = weak.lock();
        if (!self) return;
        // The batch is looked at only after a normal end; in the other cases _done receives null
        // and goes by the error.
        const CardBatch* cards = end == JobEnd::ok ? payload.result() : nullptr;
        self->_done(end, payload.error, cards);
      },
      [weak](long long done, long long planned, const std::optional<QString>& part_note) {
        if (auto self = weak.lock()) self->_progress(done, planned, part_note.value_or(QString()));
      });
}

void AIJob::_progress(long long received, long long planned, const QString& note_in) {
  on_progress(received, planned, note_in.toStdString());
  show();
}

void AIJob::_done(JobEnd end, const std::exception_ptr& err, const CardBatch* cards) {
  // Cleared first, because run() refuses to start while the state is "running" and a worker is
  // still recorded.
  _timer = nullptr;
  // The job may have been closed while the worker was finishing; its late result is then ignored.
  if (closed) return;
  if (end == JobEnd::ok && cards) {
    on_ready(*cards);
    show();
    const QString ready = result->size() == 1 ? QStringLiteral("✅ Votre fiche IA est prête")
                                              : QStringLiteral("✅ Vos ") +
                                                    fr::number(static_cast<long long>(result->size())) +
                                                    QStringLiteral(" fiches IA sont prêtes");
    toast(_where(), ready + QStringLiteral("\u00a0: cliquez sur « Voir » en bas à droite"), 4500);
    // The sound is an extra: the cards are already ready and announced, so a failure to play it is
    // swallowed.
    try {
      host.sfx(QStringLiteral("succes"));
    } catch (...) {
    }
    return;
  }
  // An end with neither cards nor error still needs a reason to show, hence the general message.
  paused(pause_for(err ? err : std::make_exception_ptr(AIError("Un souci est survenu."))));
}

// Common end of a failed run, a run without keys and a restored pause. The pause is recorded
// before show(), which draws the pill from the job's state.
void AIJob::paused(const AIPaused& pause) {
  on_paused(pause);
  show();
  _arm_clock();
  toast(_where(), QStringLiteral("🤖 ") + text::qstr(pause_text(*this, true)), 5000);
}

// A message on the main window could be hidden by a modal dialog, so the dialog gets it when there
// is one.
QWidget* AIJob::_where() const {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return host.main_window();
}

// One timer serves the whole life of the job: it is created at the first pause, keeps beating
// through later runs and is stopped by finish().
void AIJob::_arm_clock() {
  if (_clock) return;
  _clock = new QTimer(host.main_window());
  std::weak_ptr<AIJob> weak = shared_from_this();
  QObject::connect(_clock, &QTimer::timeout, _clock, [weak] {
    if (auto self = weak.lock()) self->_tick();
  });
  _clock->start(RESUME_CLOCK_MS);
}

void AIJob::_tick() {
  // Each beat only asks whether the resume time has come; run() itself turns away a beat that
  // falls during a run.
  if (due(_wall())) run();
}

// Null before the first pause and again after finish().
const QTimer* AIJob::resume_clock() const {
  return _clock.data();
}

void AIJob::make_pill() {
  std::weak_ptr<AIJob> weak = shared_from_this();
  pill_ = make_corner_pill(host.main_window(), [weak] {
    if (auto self = weak.lock()) self->_clicked();
  });
  show();
}

// The look is computed afresh from the job each time, so a change of state has to be followed by a
// call here to become visible.
void AIJob::show() {
  const PillLook look = pill_look(*this);
  show_pill(pill_, text::qstr(look.text), text::qstr(look.tooltip), text::qstr(look.background));
}

void AIJob::_clicked() {
  // The menus run nested event loops and may end in finish(), which empties the slot; this
  // reference keeps the object alive until the method returns.
  auto keep = shared_from_this();
  if (state == "running") {
    QString summary = QStringLiteral("L'IA rédige vos fiches\u00a0: ") + QString::number(got) +
                      QStringLiteral(" / ") + QString::number(total) + QStringLiteral(" pour l'instant.\n");
    if (!note.empty()) summary += QStringLiteral("(") + text::qstr(note) + QStringLiteral(".)\n");
    summary += QStringLiteral(
        "\nContinuez à réviser ou à parcourir vos fiches\u00a0: la pastille deviendra verte quand ce sera "
        "prêt. "
        "Tout est "
        "enregistré au fur et à mesure.");
    _running_menu(summary);
  } else if (state == "paused") {
    _paused_menu();
  } else if (result) {
    // The job ends only if the import went through. Otherwise it stays ready and the pill can be
    // clicked again.
    if (import_generated(host, proposed(*result), dest, host.main_window())) finish();
  }
}

void AIJob::_running_menu(const QString& summary) {
  auto keep = shared_from_this();
  QMessageBox box(QMessageBox::Information, QStringLiteral("Fiches IA"), summary, QMessageBox::NoButton,
                  host.main_window());
  // Without this, Qt guesses the format and could take characters of the note for markup.
  box.setTextFormat(Qt::PlainText);
  // Pausing loses nothing: the cards written so far stay, and the paused job offers to go on or
  // to abandon.
  QPushButton* pause = box.addButton(QStringLiteral("⏸  Mettre en pause"), QMessageBox::ActionRole);
  QPushButton* close_btn = box.addButton(QStringLiteral("Fermer"), QMessageBox::RejectRole);
  box.setDefaultButton(close_btn);
  box.setEscapeButton(close_btn);
  dress_box(&box);
  run_modal(box);
  // The run may have ended while the box was open; a job no longer running has nothing to stop.
  if (box.clickedButton() == pause && state == "running") stop = true;
}

void AIJob::_paused_menu() {
  auto keep = shared_from_this();
  // Both are taken before the box opens, so the buttons act on what its text and labels announced,
  // even if the clock resumes the job behind it.
  const CardBatch ready = undelivered();
  const auto [rest, rest_n] = remaining_text();
  const bool rest_left = !QString::fromStdString(rest).trimmed().isEmpty();
  QMessageBox box(QMessageBox::Information, QStringLiteral("Fiches IA"), text::qstr(pause_text(*this)),
                  QMessageBox::NoButton, host.main_window());
  box.setTextFormat(Qt::PlainText);
  QPushButton* review = nullptr;
  if (!ready.empty())
    review = box.addButton(QStringLiteral("👀  Relire ") + fr::agree(ready.size(), u"la", u"les") + u' ' +
                               fr::count(ready.size(), u"fiche prête", u"fiches prêtes"),
                           QMessageBox::AcceptRole);
  QPushButton* drop = box.addButton(QStringLiteral("Abandonner"), QMessageBox::DestructiveRole);
  QPushButton* close_btn = box.addButton(QStringLiteral("Fermer"), QMessageBox::RejectRole);
  box.setEscapeButton(close_btn);
  dress_box(&box);
  // The ways to go on with the course get a row of their own above: six buttons, or even four, in
  // one row pass the width a box may take on a 1200 pixel wide screen.
  std::vector<QString> go_on;
  // With text left the row holds ChatGPT, Gemini and retry, at indexes 0, 1 and 2; without it,
  // retry stands alone at 0. Retry must stay last, as it is fetched with back().
  if (rest_left)
    go_on = {QStringLiteral("✨  Finir sans clé (ChatGPT)"), QStringLiteral("Finir sans clé (Gemini)")};
  go_on.push_back(QStringLiteral("🔄  Réessayer maintenant"));
  const std::vector<QPushButton*> row = add_box_row(&box, go_on);
  QPushButton* chatgpt = rest_left ? row[0] : nullptr;
  QPushButton* gemini = rest_left ? row[1] : nullptr;
  QPushButton* retry = row.back();
  run_modal(box);
  QAbstractButton* clicked = clicked_box_button(box);
  // No button recorded means no choice, and the job stays as it is.
  if (!clicked) return;
  if (clicked == retry) {
    run();
  } else if (review && clicked == review) {
    _deliver(ready);
  } else if (chatgpt && clicked == chatgpt) {
    _finish_on_web(ready, rest, rest_n, "chatgpt");
  } else if (gemini && clicked == gemini) {
    _finish_on_web(ready, rest, rest_n, "gemini");
  } else if (clicked == drop) {
    QString question = QStringLiteral("Abandonner cette génération\u00a0?");
    if (ready.size() == 1)
      question += QStringLiteral("\n\nLa fiche pas encore relue sera perdue.");
    else if (!ready.empty())
      question += QStringLiteral("\n\nLes ") + fr::number(static_cast<long long>(ready.size())) +
                  QStringLiteral(" fiches pas encore relues seront perdues.");
    if (confirm(host.main_window(), QStringLiteral("Fiches IA"), question)) finish();
  }
}

// A refused preview changes nothing: the cards stay with the job and can be opened again from the
// pill.
void AIJob::_deliver(const CardBatch& ready) {
  auto keep = shared_from_this();
  if (!import_generated(host, proposed(ready, true), dest, host.main_window(),
                        QStringLiteral("elles restent dans la pastille")))
    return;
  // Exactly the cards the preview showed are settled: cards written while it was open stay ready.
  mark_delivered(ready.size());
  if (QString::fromStdString(remaining_text().first).trimmed().isEmpty()) {
    finish();
    return;
  }
  write("paused");
  show();
}

void AIJob::_finish_on_web(const CardBatch& ready, const std::string& rest_text, long long rest_n,
                           const std::string& site) {
  auto keep = shared_from_this();
  // Cards already written are offered first. If that preview is refused, the move to the website
  // is called off and the paused job is kept.
  if (!ready.empty() && !import_generated(host, proposed(ready, true), dest, host.main_window())) return;
  AiHost& h = host;
  const std::string k = kind, d = dest;
  finish();
  // The number asked for is held between 5 and 100: 3 remaining becomes 5, 37 stays 37 and 240
  // becomes 100.
  const long long n = std::max(5LL, std::min(100LL, rest_n));
  try {
    web_start(h, rest_text, n, k, d, site);
  } catch (const ValueError& e) {
    warn(h.main_window(), QStringLiteral("Fiches IA"), QString::fromUtf8(e.what()));
  }
}

void AIJob::finish() {
  // Emptying the slot below may drop the last other reference to this job, so one is held until
  // the end.
  auto keep = shared_from_this();
  close();
  if (_clock) {
    _clock->stop();
    _clock->deleteLater();
  }
  _clock = nullptr;
  drop_pill(pill_);
  // The slot is emptied only if it still holds this job, so that another one placed there isn't
  // thrown away.
  if (current_job().get() == this) current_job().reset();
}

}  // namespace korvane
