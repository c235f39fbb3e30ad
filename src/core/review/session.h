#pragma once

// A spaced-repetition session over due cards, without any window: the order of the cards, the
// answer shown or not, grades applied through the scheduler, cards due again today brought back
// after their minutes, undo of the last grades, the counts and leeches, the moment of the pause
// hint and the record handed to the summary. The review window displays it and forwards the
// student's actions; time comes from the clock it is given.

#include <QString>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/clock/clock.h"
#include "core/srs/srs.h"
#include "core/state/state.h"
#include "core/storage/fiche.h"

namespace korvane {

// Cards compared by identity: the very records the collection holds.
using FicheIds = std::set<const Fiche*>;

class ReviewSession {
 public:
  // Seconds of study before the pause hint.
  static constexpr double PAUSE_AFTER = 1500;
  // Whatever the state takes as the window its notices are shown over.
  using NoticeParent = decltype(Notice::parent);

  struct UndoEntry {
    FicheRef card;
    Fiche snapshot;
    srs::Grade grade;
    bool became_leech = false;
  };
  // What a grade did, for the reactions that follow it.
  struct Graded {
    FicheRef card;
    // The module the grade is counted under (a starred card's own module).
    std::optional<std::string> module;
  };
  // A card due again today and the monotonic second it comes back at.
  using Return = std::pair<double, FicheRef>;

  // Orders `cards` for the session (entries that are no cards are left out); the session starts now.
  ReviewSession(AppState& state, const Clock& clock, std::string module, const FicheList& cards,
                std::optional<QString> label_text = std::nullopt);

  // The card on screen; null once the queue is done.
  FicheRef current() const;
  // Makes the current card ready: when the queue is done but cards wait for their time, the
  // earliest comes now (the session never waits). Null when nothing is left.
  FicheRef settle();
  // Cards in the session, waiting ones included, and how many are still ahead, the current included.
  int total() const { return int(due_.size() + pending_.size()); }
  int left() const { return total() - index_; }
  // The cards met next, the current first, each once, at most n.
  FicheList upcoming(int n) const;

  // Shows the answer of the current card; false when there is none or it was shown already.
  bool reveal();
  // The interval a grade of the current card would give, with the module's load of today.
  long long preview_days(srs::Grade grade) const;
  // Minutes before the current card comes back after `grade` while it is still due today.
  int return_minutes(srs::Grade grade) const;

  // Grades the current card once its answer is shown: the scheduler's grade, the timed return of
  // a card due again today, the undo step, the counts, the delayed save and the day's history.
  // Nothing when no answer is shown. The caller runs its reactions, then calls move_on().
  std::optional<Graded> rate(srs::Grade grade, NoticeParent parent = nullptr);
  // Goes past the graded card; returning cards whose time has come are put at the new position,
  // earliest first.
  void move_on();
  void release_pending();
  // True once, at the first call after PAUSE_AFTER seconds, when the hint is switched on then.
  bool take_pause_hint();
  // Takes the last grade back: the card's earlier record in the same object, its return dropped,
  // counts and history one less, the card shown again on its question. False when nothing is undone.
  bool undo(NoticeParent parent = nullptr);

  // After an edit or a deletion: the modules' loads are counted anew at their next use (the one
  // of the answer on screen at once).
  void cards_changed();
  // After an edit or a deletion: cards no longer in the collection leave the queue, the position
  // follows the cards before it.
  void keep_alive(const FicheIds& alive);
  void forget_undo(const FicheRef& fiche);
  // The cards graded in the session, each once however often it came back; undone grades leave
  // their card out again.
  int cards_graded() const;
  // Ends the session; false when it had ended already.
  bool finish();
  // The load of today in the module holding the card, counted over the whole module; none when it
  // cannot be read.
  std::optional<srs::DueLoad> module_load(const FicheRef& fiche) const;

  // The record handed to the summary: counts, time, leeches, streak, badges, the pet's line, the
  // module, its shown name, the scope and the cards still due there.
  Json record(const std::optional<QString>& pet) const;

  // What the session stands at, for the window that shows it.
  // The session's cards in their order, the current one at position(), returned copies included.
  const FicheList& queue() const { return due_; }
  int position() const { return index_; }
  bool answered() const { return answered_; }
  // Cards due again today, with the monotonic second each comes back at.
  const std::vector<Return>& waiting() const { return pending_; }
  // The grades that undo would take back, the last one at the back.
  const std::vector<UndoEntry>& undo_steps() const { return undo_steps_; }
  // How often the session gave `grade`; an undone grade counts no more.
  int count(srs::Grade grade) const { return counts_[srs::grade_position(grade)]; }
  // Cards the session flagged as leeches, undone ones left out.
  int leeches() const { return leeches_; }
  // The load of today the answer on screen is graded against: its module's, or none.
  const srs::DueLoad* answer_load() const { return load_; }
  const srs::SchedulerSettings& settings() const { return settings_; }
  bool pause_hinted() const { return pause_hinted_; }
  bool ended() const { return ended_; }

  // Puts the current card back on its question, the answer hidden.
  void show_question();
  // Badges won during the session, kept in their order for the summary.
  void add_badges(const std::vector<std::string>& won);

 private:
  AppState& state_;
  const Clock& clock_;
  std::string module_;
  std::optional<QString> label_text_;
  FicheList due_;
  int index_ = 0;
  bool answered_ = false;
  std::vector<Return> pending_;
  std::vector<UndoEntry> undo_steps_;
  std::array<int, srs::GRADES.size()> counts_{};
  int leeches_ = 0;
  std::vector<std::string> badges_;
  double t0_ = 0;
  // The scheduler settings of the session, made effective once when it starts.
  srs::SchedulerSettings settings_;
  // The load of the module holding the card whose answer is on screen (one of `loads_`), or none.
  srs::DueLoad* load_ = nullptr;
  bool pause_hinted_ = false;
  bool ended_ = false;

  std::optional<std::string> review_module(const FicheRef& fiche) const;
  // The kept load of the module holding the card, counted there at the first need of the day
  // (unless `count` is false); null when there is none or the card is in no module.
  srs::DueLoad* load_of(const FicheRef& fiche, bool count = true);
  // Runs `change` on the card and moves the card's due day in `kept`, its module's load, if any.
  void moving_due(const Fiche& fiche, srs::DueLoad* kept, const std::function<void()>& change) const;

  // The module holding the card, as AppState::module_of finds it, from the places gathered over the
  // collection in one pass at the first need; a card gathered nowhere or moved since is looked up.
  std::optional<std::string> holder_of(const FicheRef& fiche) const;
  void forget_places();

  // Each module's load of today, counted once and then kept equal to a new count as the session's
  // grades and undos move its cards; `loads_day` is the day they count for.
  std::map<std::string, srs::DueLoad, std::less<>> loads;
  std::string loads_day;
  // Where each card of the session stands: its module (in `place_modules`) and its position there.
  // Forgotten with the loads, whenever cards change.
  struct Place {
    size_t module;
    size_t position;
  };
  mutable std::unordered_map<const Fiche*, Place> places;
  mutable std::vector<std::string> place_modules;
  mutable bool places_gathered = false;
};

// Whether a session label is the one of studying ahead ("⏩ …") rather than a keyword.
bool study_ahead(const std::optional<QString>& label);

}  // namespace korvane
