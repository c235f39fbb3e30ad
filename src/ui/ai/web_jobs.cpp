/*
 * Runs a card generation through a chat website, with the clipboard as the way back. Each prompt
 * part is copied and its site opened; when the student copies an answer, _clip extracts the new
 * cards and moves to the next part or completes the job. The state goes from "running" to "ready"
 * to "done", or straight to "done" on cancel, and the callbacks test it before acting. The job
 * lives in the shared current_job slot, while Qt callbacks hold weak pointers to it.
 */
#include "ui/ai/web_jobs.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <set>

#include "core/ai/cards.h"
#include "core/ai/oneshot.h"
#include "core/ai/paste.h"
#include "core/text/codepoints.h"
#include "core/text/french.h"
#include "ui/ai/ai_host.h"
#include "ui/ai/preview.h"
#include "ui/kit/widgets.h"

namespace korvane {

const std::map<std::string, ChatSite> SITES = {
    {"chatgpt", {"ChatGPT", "https://chatgpt.com/?q=", "https://chatgpt.com", true}},
    {"claude", {"Claude", "https://claude.ai/new?q=", "https://claude.ai/new", false}},
    {"gemini", {"Gemini", "", "https://gemini.google.com/app", false}},
};

namespace {

// An unknown key falls back to the ChatGPT row, so callers need no check of their own.
const ChatSite& site_of(const std::string& key) {
  auto it = SITES.find(key);
  return it != SITES.end() ? it->second : SITES.at("chatgpt");
}

}  // namespace

// Addresses shorter than LONG_URL go straight to the browser. Longer ones are put in a one-shot
// page that redirects, and the browser gets that page's short address instead. False means that
// the text was not accepted as a web address and nothing was opened.
bool _open_long(const QString& url) {
  if (!web_address(url)) return false;
  if (url.size() < LONG_URL) {
    QDesktopServices::openUrl(QUrl(url));
    return true;
  }
  // Owned by the application, so that a page nobody fetched still goes at the latest at exit.
  auto* page = new OneShotPage(redirect_page(url));
  page->setParent(QCoreApplication::instance());
  QDesktopServices::openUrl(QUrl(page->address()));
  return true;
}

std::shared_ptr<WebJob> current_web_job() {
  return std::dynamic_pointer_cast<WebJob>(current_job());
}

bool web_start(AiHost& host, const std::string& text, long long count, const std::string& kind,
               const std::string& dest, const std::string& site) {
  if (busy()) return false;
  auto job = std::make_shared<WebJob>(host, text, count, kind, dest, site);
  // The slot is filled before start, since the timer that opens later parts checks that this job
  // is still in it.
  current_job() = job;
  job->start();
  return true;
}

WebJob::WebJob(AiHost& host_in, const std::string& text, long long count, const std::string& kind,
               std::string dest_in, std::string site_in)
    : host(host_in), dest(std::move(dest_in)), site(std::move(site_in)), name(site_of(site).name) {
  const ChatSite& row = site_of(site);
  // A site that takes the prompt in its address gets parts limited by URL_MAX; one where the
  // student pastes the prompt has no such limit.
  parts = paste_prompts(text, count, kind,
                        row.prefill.empty() ? std::nullopt : std::optional<long long>(URL_MAX));
}

// Needs a shared_ptr to exist already because of shared_from_this, so this work cannot move into
// the constructor.
void WebJob::start() {
  _make_pill();
  std::weak_ptr<WebJob> weak = shared_from_this();
  // The pill is the connection's context, so it must be made first, and its deletion also ends the
  // clipboard watch.
  watch_ = QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, pill_, [weak] {
    if (auto self = weak.lock()) self->_clip();
  });
  _watching = true;
  open_part();
}

void WebJob::open_part() {
  if (i >= parts.size()) return;
  const QString prompt = text::qstr(parts[i].first);
  // Remembered before the clipboard is written: that write triggers _clip, which must recognise
  // the job's own prompt and ignore it.
  _own = prompt;
  // The prompt is copied even when the address carries it, so that Ctrl+V remains possible if the
  // site does not fill it in.
  QGuiApplication::clipboard()->setText(prompt);
  const ChatSite& row = site_of(site);
  _open_long(row.prefill.empty() ? text::qstr(row.home) : text::qstr(row.prefill) + percent_encode(prompt));
  _show();
  toast(host.main_window(), _hint(), 6000);
}

// The wording follows what the student still has to do: nothing but copy the answer when the site
// sends by itself, press Enter when the prompt is prefilled, or paste and send when it is not.
QString WebJob::_hint() const {
  const size_t n = parts.size();
  const QString label = n > 1 ? QStringLiteral(" (partie ") + QString::number(i + 1) + QLatin1Char('/') +
                                    QString::number(n) + QLatin1Char(')')
                              : QString();
  const ChatSite& row = site_of(site);
  const QString nm = text::qstr(name);
  if (row.autosend)
    return QStringLiteral("🤖 ") + nm + QStringLiteral(" rédige vos fiches") + label +
           QStringLiteral(
               ". Quand il a fini, cliquez sur « Copier » sous sa réponse\u00a0: Sollvanta fait le reste.");
  if (!row.prefill.empty())
    return QStringLiteral("🤖 Envoyez la demande dans ") + nm + label +
           QStringLiteral(
               " (Entrée ; sinon Ctrl+V puis Entrée). Quand il a fini, cliquez sur « Copier » sous sa "
               "réponse.");
  return QStringLiteral("🤖 Dans ") + nm + QStringLiteral(", collez la demande (Ctrl+V) et envoyez") +
         label + QStringLiteral(". Quand il a fini, cliquez sur « Copier » sous sa réponse.");
}

void WebJob::_clip() {
  if (state != "running") return;
  QClipboard* clip = QGuiApplication::clipboard();
  if (!clip) return;
  // The copied text is read here and dropped unless it holds cards: nothing of it is logged.
  const QString text = clip->text();
  if (text.isEmpty() || text == _own) return;
  const std::vector<Json> items = parse_pasted(text.toStdString());
  if (items.empty()) return;
  // Cards are compared with those already received by question key, so copying the same answer
  // again adds nothing and does not advance the job. With 10 cards held, a copied text with those
  // 10 and 2 new ones adds 2.
  std::set<std::string> seen;
  for (const auto& item : got) seen.insert(question_key(item));
  std::vector<Json> fresh;
  for (const auto& item : items)
    if (!seen.count(question_key(item))) fresh.push_back(item);
  if (fresh.empty()) return;
  got.insert(got.end(), fresh.begin(), fresh.end());
  // Any new card counts as the answer to the current part. With three parts, the first answer
  // moves i from 0 to 1 and announces part 2/3; an answer at i = 2 completes the job.
  if (i + 1 < parts.size()) {
    ++i;
    toast(host.main_window(),
          QStringLiteral("✓ ") + fr::count(fresh.size(), u"fiche reçue", u"fiches reçues") +
              QStringLiteral(". Partie ") + QString::number(i + 1) + QLatin1Char('/') +
              QString::number(parts.size()) + QStringLiteral("\u00a0: elle s'ouvre…"),
          3000);
    std::weak_ptr<WebJob> weak = shared_from_this();
    // The next part waits 1.5 seconds so that the message can be read before the browser opens and
    // the clipboard is overwritten.
    _next = new QTimer(pill_ ? static_cast<QObject*>(pill_) : host.main_window());
    _next->setSingleShot(true);
    QObject::connect(_next, &QTimer::timeout, _next, [weak] {
      auto self = weak.lock();
      // A job finished, cancelled or no longer in the slot opens nothing and leaves the clipboard alone.
      if (!self || self->state != "running" || current_job() != self) return;
      self->open_part();
    });
    _next->start(1500);
    _show();
    return;
  }
  _complete();
}

// Reached from the last answer or from the menu's early end. The state changes first, so later
// clipboard changes and a pending part timer do nothing.
void WebJob::_complete() {
  state = "ready";
  result = CardBatch(got.begin(), got.end());
  _disconnect();
  _show();
  // A sound that fails must not keep the cards from being delivered.
  try {
    host.sfx(QStringLiteral("succes"));
  } catch (...) {
  }
  if (QWidget* w = host.main_window()) {
    if (w->isMinimized()) w->showNormal();
    w->raise();
    w->activateWindow();
  }
  std::weak_ptr<WebJob> weak = shared_from_this();
  // Opens the review once control is back in the event loop, with the window already raised. The
  // weak pointer and the state test in review make it harmless if the job has ended meanwhile.
  QTimer::singleShot(300, pill_ ? static_cast<QObject*>(pill_) : host.main_window(), [weak] {
    if (auto self = weak.lock()) self->review();
  });
}

void WebJob::review() {
  if (!result || state != "ready") return;
  // The preview runs its own event loop, and finish may release the slot's reference; this copy
  // keeps the job alive until the call returns. When the import answers false, the job stays ready
  // and a click on the pill opens the review again.
  auto keep = shared_from_this();
  if (import_generated(host, proposed(*result), dest, host.main_window(), LATER_DEFAULT)) finish();
}

void WebJob::_disconnect() {
  if (!_watching) return;
  _watching = false;
  QObject::disconnect(watch_);
}

// Clears the slot only if it still holds this job, so that another job is not thrown out. The
// local reference matters because the slot's may be the last one.
void WebJob::finish() {
  auto keep = shared_from_this();
  state = "done";
  _disconnect();
  if (_next) _next->stop();
  drop_pill(pill_);
  if (current_job().get() == this) current_job().reset();
}

void WebJob::_make_pill() {
  // A strong pointer here would let the pill's click handler keep the job alive.
  std::weak_ptr<WebJob> weak = shared_from_this();
  pill_ = make_corner_pill(host.main_window(), [weak] {
    if (auto self = weak.lock()) self->_clicked();
  });
}

void WebJob::_show() {
  if (state == "running") {
    const QString part = parts.size() > 1 ? QStringLiteral(" · partie ") + QString::number(i + 1) +
                                                QLatin1Char('/') + QString::number(parts.size())
                                          : QString();
    const QString received =
        got.empty() ? QString()
                    : QStringLiteral(" · ") + QString::number(got.size()) + QStringLiteral(" reçues");
    show_pill(pill_,
              QStringLiteral("🤖  ") + text::qstr(name) + part + received +
                  QStringLiteral(" — en attente de « Copier »"),
              _hint() + QStringLiteral("\n\nClic\u00a0: rouvrir, passer ou annuler."),
              QStringLiteral("rgba(124, 58, 237, 235)"));
  } else {
    show_pill(pill_,
              QStringLiteral("✅  ") + fr::count(got.size(), u"fiche prête", u"fiches prêtes") +
                  QStringLiteral(" — Voir"),
              QStringLiteral("Relire les fiches proposées, puis les ranger."),
              QStringLiteral("rgba(22, 163, 74, 240)"));
  }
}

// Gives the full delay set on the timer, 1500 ms, not the time left; none when no part is waiting
// to open.
std::optional<int> WebJob::next_part_wait() const {
  if (!_next || !_next->isActive()) return std::nullopt;
  return _next->interval();
}

void WebJob::_clicked() {
  auto keep = shared_from_this();
  if (state == "ready") {
    review();
    return;
  }
  if (!pill_) return;
  QMenu menu(pill_);
  QAction* reopen =
      menu.addAction(QStringLiteral("↻  Rouvrir ") + text::qstr(name) + QStringLiteral(" avec la demande"));
  // Skipping is offered while a later part exists, and ending early once a card has arrived.
  // Otherwise the action stays null, which the tests below allow for.
  QAction* skip = i + 1 < parts.size() ? menu.addAction(QStringLiteral("⏭  Passer cette partie")) : nullptr;
  QAction* end = !got.empty() ? menu.addAction(QStringLiteral("✅  Terminer avec ") +
                                               fr::agree(got.size(), u"la", u"les") + u' ' +
                                               fr::count(got.size(), u"fiche reçue", u"fiches reçues"))
                              : nullptr;
  menu.addSeparator();
  QAction* cancel = menu.addAction(QStringLiteral("✕  Annuler"));
  const QPoint at = pill_->mapToGlobal(QPoint(0, 0));
  QAction* chosen = run_menu(menu, at);
  // Closing the menu without a choice changes nothing.
  if (!chosen) return;
  if (chosen == reopen)
    open_part();
  else if (skip && chosen == skip)
    _skip();
  else if (end && chosen == end)
    _complete();
  else if (chosen == cancel)
    _cancel();
}

void WebJob::_skip() {
  if (i + 1 >= parts.size()) return;
  ++i;
  open_part();
}

// Asks for confirmation only when received cards would be lost; with none, the job ends at once.
void WebJob::_cancel() {
  if (got.empty()) {
    finish();
    return;
  }
  const QString question =
      got.size() == 1
          ? QStringLiteral(
                "1 fiche reçue n'est pas encore rangée. Annuler quand même (elle sera perdue)\u00a0?")
          : fr::number(static_cast<long long>(got.size())) +
                QStringLiteral(
                    " fiches reçues ne sont pas encore rangées. Annuler quand même (elles seront "
                    "perdues)\u00a0?");
  if (!confirm(host.main_window(), QStringLiteral("Annuler"), question)) return;
  finish();
}

}  // namespace korvane
