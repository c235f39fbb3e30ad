#pragma once

// What the review windows need of the application around them, behind one door: the state, the
// theme, the main window, the card editor and the page refreshes of the controller, plus the units
// that react to a session (review_services.h). The controller provides it (review_wiring.h);
// tests give a host over a real state in a temporary folder.

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/clock/clock.h"
#include "core/storage/fiche.h"
#include "ui/kit/app_host.h"
#include "ui/review/card_host.h"
#include "ui/review/review_services.h"

class QWidget;

namespace korvane {

class AppLink;
class PlateIndex;
class AppState;
class Theme;

class ReviewHost : public CardHost, public AppHost {
 public:
  ReviewServices services;

  // The time of the sessions: opening time, timed returns, the pause hint.
  virtual const Clock& clock() const = 0;
  // The card view's and the kit's one main window.
  QWidget* main_window() const override = 0;
  // Opens the editor on the card; true when the card was changed (and saved by the editor).
  virtual bool edit_fiche(const FicheRef& fiche, QWidget* parent,
                          const std::optional<std::string>& module) = 0;
  virtual void pack_readonly(QWidget* parent, const QString& what = QStringLiteral("Cette fiche")) = 0;
  virtual void refresh_counts_live() = 0;
  // The home page, shown once control is back in the event loop: the window asking may close,
  // and take this host with it, first.
  virtual void show_home() = 0;
  virtual void refresh_pet() = 0;

  // The card view's needs, answered from the state and the theme.
  const Json& config() const override;
  const ModuleCollection& data() const override;
  const Palette& palette() const override;
  void flip(QWidget* target, const std::function<void()>& change,
            const QList<QPointer<QWidget>>& keep_still) override;
  std::optional<Json> cached_translation(const Fiche& fiche) const override;
  // From plate_index(): the host's own, unless the program keeps one from a window to the next.
  std::optional<std::pair<int, int>> plate_position(const Fiche* fiche) const override;
  virtual PlateIndex& plate_index() const;

 private:
  mutable Palette palette_;
  mutable Json palette_source_;
  mutable std::shared_ptr<PlateIndex> plates_;
};

}  // namespace korvane
