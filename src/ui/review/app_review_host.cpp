/*
 * Connects the review windows to the application: the host passes each request on to the
 * controller, and two functions build the windows around it. Each window gets a host of its own,
 * and owns it once built. The host holds no data itself, only a reference to the controller, which
 * must therefore outlive every window made here.
 */
#include "ui/review/app_review_host.h"

#include <QTimer>
#include <memory>

#include "core/state/state.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/controller/music.h"
#include "ui/controller/standins.h"
#include "ui/kit/anim.h"
#include "ui/kit/theme.h"
#include "ui/review/browse_window.h"
#include "ui/review/srs_window.h"

namespace korvane {

AppState& AppReviewHost::state() const {
  return *app_.state;
}
const Theme& AppReviewHost::theme() const {
  return *app_.theme;
}
const Clock& AppReviewHost::clock() const {
  return app_.state->clock();
}
const AppLink* AppReviewHost::link() const {
  return app_.link();
}
QWidget* AppReviewHost::main_window() const {
  return app_.window.get();
}

bool AppReviewHost::edit_fiche(const FicheRef& fiche, QWidget* parent,
                               const std::optional<std::string>& module) {
  return app_.edit_fiche(fiche, parent, module);
}

void AppReviewHost::pack_readonly(QWidget* parent, const QString& what) {
  app_.pack_readonly(parent, what);
}
void AppReviewHost::refresh_counts_live() {
  app_.refresh_counts_live();
}
void AppReviewHost::show_home() {
  // The window keeping this host is closing: the deferred switch holds only the controller, and
  // runs on the main window's timer, which goes before the controller does.
  KorvaneApp& app = app_;
  QTimer::singleShot(0, app.window.get(), [&app] { app.show_home(); });
}
void AppReviewHost::refresh_pet() {
  app_.refresh_pet();
}
void AppReviewHost::confetti(QWidget* over) {
  korvane::confetti(app_.link(), over);
}

void AppReviewHost::sfx(const QString& kind) {
  // The player may be absent, in which case the sound is skipped.
  if (app_.music) app_.music->sfx(kind.toStdString());
}

QDialog* make_browse_window(KorvaneApp& app, BrowseRequest request) {
  auto host = std::make_unique<AppReviewHost>(app);
  // Unnarrowed, the window works on the module's own list, so that a card removed from the
  // module is gone from the window at once.
  FicheListRef own = app.state->data.get(request.module);
  // The stored list is shared only when it equals the requested cards, order included. A narrowed
  // request, or a module without a stored list, gets a separate list.
  FicheListRef list = own && *own == request.cards ? own : make_fiche_list(std::move(request.cards));
  std::optional<FicheIds> table;
  // No table and an empty table stay distinct: only a missing one leaves `table` unset.
  if (request.table_ids) table = FicheIds(request.table_ids->begin(), request.table_ids->end());
  auto text = [](const std::optional<std::string>& s) -> std::optional<QString> {
    return s ? std::optional<QString>(QString::fromStdString(*s)) : std::nullopt;
  };
  // The window takes the host by reference in its constructor, so the host must exist first.
  // keep_host then hands over ownership; moving the unique_ptr leaves the host at the same
  // address, so that reference stays valid.
  auto* win = new BrowseWindow(*host, request.module, list, request.pos, text(request.label), request.keyword,
                               table, text(request.table_label));
  win->keep_host(std::move(host));
  win->setAttribute(Qt::WA_DeleteOnClose);
  return win;
}

QDialog* make_srs_window(KorvaneApp& app, SrsRequest request) {
  std::optional<QString> label;
  if (request.label) label = QString::fromStdString(*request.label);
  auto host = std::make_unique<AppReviewHost>(app);
  // Same order as for the browse window: host, window, then ownership.
  auto* win = new SrsWindow(*host, request.module, request.due, label);
  win->keep_host(std::move(host));
  win->setAttribute(Qt::WA_DeleteOnClose);
  return win;
}

}  // namespace korvane
