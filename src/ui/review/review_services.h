#pragma once

// What the review windows need of their neighbours (the pet, the mini-game, the badges, the study
// cat, the floating companion, the translation and the session summary), declared here in the
// review's own terms so that the review folder includes none of them. The controller fills the
// table with the real units (ui/controller/review_wiring.h); the defaults below are a review with
// nothing around it, and a test replaces one entry to watch it or to make it fail.

#include <QString>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/play/study_motion.h"
#include "core/storage/fiche.h"

class QTimer;
class QWidget;

namespace korvane {

class AppState;
class ReviewHost;
class ReviewWindow;

// The record of a finished session handed to the summary window.
using SessionStats = Json;
using BadgeList = std::vector<std::string>;

// The pet as the end-of-session line tells of it.
struct PetStatus {
  bool adopted = false;
  QString name;
  int croquettes = 0;
  // The reserve's size, named when it is full.
  int cap = 0;
};

// The cat that studies beside the card, as the review window drives it.
class StudyCompanion {
 public:
  virtual ~StudyCompanion() = default;
  // The widget itself, a child of the review window, placed and shown by the window.
  virtual QWidget* widget() = 0;
  // The current scale (1 at the cat's own size).
  virtual double scale() const = 0;
  // Scales the cat for a window and card of these sizes; true when its size changed.
  virtual bool fit(int window_height, int card_width) = 0;
  virtual void wake() = 0;
  virtual void react(srs::Grade grade) = 0;
  virtual void react(study::Cue cue) = 0;
};

// The card translation as the review windows use it.
struct ReviewTranslation {
  using Done = std::function<void(bool ok, const QString& msg, const std::set<const Fiche*>& got)>;
  // The most cards one live batch asks for.
  int live_batch = 1;
  std::function<std::optional<Json>(const Fiche&)> cached = [](const Fiche&) { return std::nullopt; };
  std::function<bool(const Fiche&)> looks_english = [](const Fiche&) { return false; };
  std::function<bool(const Fiche*)> needs = [](const Fiche*) { return false; };
  std::function<bool(const Fiche*)> inflight = [](const Fiche*) { return false; };
  // Starts one batch over the cards that need it; the poll timer, or null when nothing started.
  std::function<QTimer*(AppState&, QWidget* parent, const FicheList&, Done, bool quiet)> translate_many =
      [](AppState&, QWidget*, const FicheList&, Done, bool) -> QTimer* { return nullptr; };
};

// The reactions and rewards of a session, one entry per call the session window makes.
struct ReviewServices {
  std::function<int(AppState&, QWidget*)> pet_on_rating = [](AppState&, QWidget*) { return 0; };
  std::function<int(AppState&, QWidget*)> pet_daily_bonus = [](AppState&, QWidget*) { return 0; };
  std::function<PetStatus(const AppState&)> pet_status = [](const AppState&) { return PetStatus{}; };
  std::function<bool(AppState&)> minijeu_on_rating = [](AppState&) { return false; };
  std::function<bool(AppState&, QWidget*)> minijeu_give_token = [](AppState&, QWidget*) { return false; };
  std::function<void(AppState&, const std::string&)> note_rating = [](AppState&, const std::string&) {};
  std::function<BadgeList(AppState&, const std::string&, QWidget*)> check_mastery =
      [](AppState&, const std::string&, QWidget*) { return BadgeList{}; };
  std::function<BadgeList(AppState&, srs::Grade, QWidget*)> badges_on_rating =
      [](AppState&, srs::Grade, QWidget*) { return BadgeList{}; };
  // The study cat for a review window (its parent), or none when the student has no cat studying.
  std::function<StudyCompanion*(ReviewHost&, QWidget* window)> study_cat = [](ReviewHost&, QWidget*) {
    return static_cast<StudyCompanion*>(nullptr);
  };
  // Places the floating companion in the window (its `chibi`), or leaves it none.
  std::function<void(ReviewHost&, ReviewWindow&)> attach_review = [](ReviewHost&, ReviewWindow&) {};
  std::function<void(ReviewWindow&, srs::Grade)> chibi_on_rating = [](ReviewWindow&, srs::Grade) {};
  // Shows the end-of-session window modally and returns when it is closed.
  std::function<void(ReviewHost&, QWidget*, const SessionStats&)> session_summary =
      [](ReviewHost&, QWidget*, const SessionStats&) {};
  ReviewTranslation translation;
};

}  // namespace korvane
