#pragma once

// The review windows as the controller opens them: the units that react to a session plugged in
// behind the review's own interfaces, the host over KorvaneApp, and the two factories the
// controller's launchers call.

#include <QDialog>

#include "ui/controller/controller_host.h"
#include "ui/review/review_host.h"

namespace korvane {

struct ControllerServices;

class KorvaneApp;
struct BrowseRequest;
struct SrsRequest;

// The real pet, mini-game, badges, study cat, companion, translation and summary, adapted to
// what the review windows ask of them.
ReviewServices default_review_services();

class AppReviewHost : public ControllerHost<ReviewHost> {
 public:
  explicit AppReviewHost(KorvaneApp& app);

  const Clock& clock() const override;
  bool edit_fiche(const FicheRef& fiche, QWidget* parent, const std::optional<std::string>& module) override;
  void pack_readonly(QWidget* parent, const QString& what) override;
  void refresh_counts_live() override;
  PlateIndex& plate_index() const override;
  void show_home() override;
  void refresh_pet() override;
  void confetti(QWidget* over) override;
  void sfx(const QString& kind) override;
};

// Windows deleted when closed, as the controller expects, each keeping its host.
QDialog* make_browse_window(KorvaneApp& app, BrowseRequest request);
QDialog* make_srs_window(KorvaneApp& app, SrsRequest request);

// Fills the services slots of the keyword filter and the two review windows.
void wire_review(ControllerServices& s);

}  // namespace korvane
