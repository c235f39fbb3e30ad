/*
 * Keeps one friends host per main window and offers visiting cats to the pages' backgrounds.
 * friends_host finds the host among the window's children by its name or creates it there, and
 * both the sync and the friends' window go through it. friends_try_visit turns the existing
 * backgrounds into offers, hands them to amis::try_visit and shows a toast when a visit comes
 * back.
 */
#include "ui/controller/friends_wiring.h"
#include <memory>
#include "core/server/lan_finder.h"
#include "ui/controller/services.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

#include "core/server/friends.h"
#include "core/state/state.h"
#include "ui/controller/controller_host.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/dashboard/dashboard.h"
#include "ui/home/home.h"
#include "ui/kit/page_background.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace {

// A child of the main window, as the friends' jobs are: a completion that lands after its window
// closed still finds the host it calls.
class AppFriendsHost : public QObject, public ControllerHost<FriendsHost> {
 public:
  explicit AppFriendsHost(KorvaneApp& app) : QObject(app.window.get()), ControllerHost(app) {
    setObjectName(QStringLiteral("friends_host"));
  }
  // The slot comes first so that another finder can be put in; an empty slot falls back to the LAN
  // finder.
  std::unique_ptr<PeerFinder> make_finder() const override {
    if (app_.services.lan_finder) return app_.services.lan_finder();
    return std::make_unique<LanFinder>();
  }
};

}  // namespace

FriendsHost& friends_host(KorvaneApp& app) {
  QObject* found =
      app.window->findChild<QObject*>(QStringLiteral("friends_host"), Qt::FindDirectChildrenOnly);
  // The class declares no Q_OBJECT, so dynamic_cast rather than qobject_cast confirms what the
  // name found. The window must exist, as it is searched here and owns a new host.
  if (auto* host = dynamic_cast<AppFriendsHost*>(found)) return *host;
  return *new AppFriendsHost(app);
}

bool friends_try_visit(KorvaneApp& app) {
  std::vector<amis::SkyOffer> skies;
  std::vector<PageBackground*> backgrounds;
  if (app.home) backgrounds.push_back(app.home->sky);
  if (app.dashboard) backgrounds.push_back(app.dashboard->sky());
  auto start_visit = app.services.sky_start_visit;
  for (PageBackground* sky : backgrounds) {
    if (!sky) continue;
    QPointer<PageBackground> guard = sky;
    // An offer refuses when the background is destroyed or hidden, or when no service can start
    // the visit. The QPointer covers a page that goes away between the making of the offer and its
    // use.
    skies.push_back([guard, start_visit](const amis::FriendVisit& visit) {
      return guard && guard->isVisible() && start_visit && start_visit(guard.data(), visit);
    });
  }
  std::optional<amis::FriendVisit> visit = amis::try_visit(*app.state, skies, app.window.get());
  if (!visit) return false;
  toast(app.window.get(), QString::fromStdString(visit->text), 5000);
  return true;
}

void wire_friends(ControllerServices& s) {
  s.amis_enabled = [](AppState& state) { return amis::enabled(state); };
  s.amis_sync = [](KorvaneApp& app, OnDone<Json> on_done) {
    return amis::sync(friends_host(app), std::move(on_done));
  };
  s.amis_try_visit = [](KorvaneApp& app) { friends_try_visit(app); };
  s.friends_dialog = [](KorvaneApp& app, QWidget* parent) {
    amis::friends_dialog(friends_host(app), parent);
  };
  s.lan_finder = []() -> std::unique_ptr<PeerFinder> { return std::make_unique<LanFinder>(); };
}

}  // namespace korvane
