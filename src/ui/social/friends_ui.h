#pragma once

// The friends windows: the consent dialog, "Mes amis" and "Ajouter un ami", and the two ways they
// send work to the server in the background. The rules and the server routes are
// core/server/friends.h; the local-network finder is core/server/lan_finder.h.

#include <functional>
#include <memory>

#include "core/storage/fiche.h"
#include "ui/kit/app_host.h"
#include "ui/kit/jobs.h"

class QTimer;
class QWidget;

namespace korvane {

class PeerFinder;

// What the friends windows need of the program. The main window owns the windows without a
// parent, the background jobs and their toasts; a job's completion may call the host after the
// window that started it has closed, so the host lives as long as the main window.
class FriendsHost : public AppHost {
 public:
  // A new local-network finder for one opening of the add-a-friend window.
  virtual std::unique_ptr<PeerFinder> make_finder() const = 0;
};

namespace amis {

// Runs work on a worker thread; done gets JobEnd::ok and its Json, or JobEnd::err and the error, on the GUI
// thread. The job belongs to the main window, so that its outcome lands even after the window that
// asked has closed (the caller guards its widgets); its poll timer is dropped once done.
QTimer* _run(const FriendsHost& host, std::function<Json()> work, OnDone<Json> done);

// Sends today's profile and stores the friend list, in the background; none when the feature is
// off or no first name is known. on_done gets the outcome after it was stored.
QTimer* sync(const FriendsHost& host, OnDone<Json> on_done = {});

// The consent dialog; true once the student agreed (the configuration was updated and saved).
bool _consent(const FriendsHost& host, QWidget* parent = nullptr);

// "Mes amis", modal; runs the consent dialog first when needed.
void friends_dialog(const FriendsHost& host, QWidget* parent = nullptr);

// "Ajouter un ami", modal; on_added is called after each friendship made or discovered.
void add_dialog(const FriendsHost& host, QWidget* parent = nullptr, std::function<void()> on_added = {});

}  // namespace amis
}  // namespace korvane
