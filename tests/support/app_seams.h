#pragma once

// What the controller's tests read and drive inside the application, where no public way shows
// it: the timers of its background work, its periodic steps, the update reply and installer, and
// the full-screen buttons it keeps in step. `seam(x)` (seam.h) opens it.

#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <vector>

#include "core/test_seam.h"
#include "seam.h"

#include "ui/controller/korvane_app.h"

namespace korvane {

template <>
struct TestSeam<KorvaneApp> {
  KorvaneApp& of;

  QPointer<QTimer>& _amis_timer = of._amis_timer;
  QPointer<QTimer>& _backup_timer = of._backup_timer;
  QPointer<QTimer>& _update_timer = of._update_timer;
  QPointer<QTimer>& _dashboard_timer = of._dashboard_timer;
  const std::vector<QPointer<QPushButton>>& _fs_buttons = of._fs_buttons;
  void _messages_tick() { of._messages_tick(); }
  void _amis_tick() { of._amis_tick(); }
  void _check_update() { of._check_update(); }
  void _on_update_reply(const Json& reply) { of._on_update_reply(reply); }
  void _install_update(const VerifiedAnnouncement& info) { of._install_update(info); }
};

}  // namespace korvane
