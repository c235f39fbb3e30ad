#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane {

class AppState;

using NameSet = std::set<std::string, std::less<>>;
// A card together with the name of the module it is counted under.
using ModuleCard = std::pair<std::string, FicheRef>;

// The rules of review over the collection: which cards take part ("srs_off" in the configuration,
// "hors_srs" on a card), which are due on a day, the daily intake of new imported and pack cards,
// and the spreading of cards that come back into review. Held by AppState.
class DueRules {
 public:
  static constexpr int SPREAD_PER_DAY = 20;

  explicit DueRules(AppState& state) : state_(state) {}
  DueRules(const DueRules&) = delete;
  DueRules& operator=(const DueRules&) = delete;

  // Review inclusion. An empty `today` means today.
  std::pair<NameSet, NameSet> srs_off() const;
  NameSet srs_excluded_modules() const;
  bool folder_srs_off(std::string_view name) const;
  static bool in_srs(const Fiche& fiche, std::string_view module, const NameSet& excluded);

  // Due cards and the daily quota of new imported and pack cards.
  static bool is_due_srs(const Fiche& fiche, std::string_view module, std::string_view today,
                         const NameSet& excluded);
  int new_per_day() const;
  static bool is_limited_new(const Fiche& fiche);
  int introduced_today(std::string_view module, std::string_view today) const;
  int due_count(std::string_view module, std::string_view today = {},
                const NameSet* excluded = nullptr) const;
  // The due count of `module`'s list (which must be the module's own, for its quota) on `today`,
  // handing every card of review due later to `later` with its due date: both from one walk.
  int due_count_of(const FicheList& list, std::string_view module, std::string_view today,
                   const std::function<void(std::string_view)>& later) const;
  FicheList due_fiches(const std::vector<ModuleCard>& pairs, std::string_view today = {}) const;
  // The due judgement of each pair, made once for a list a window filters again and again (a live
  // count): not due, due, or due as a new card under the daily intake.
  enum class DueMark : unsigned char { NotDue, Due, DueNew };
  std::vector<DueMark> due_marks(const std::vector<ModuleCard>& pairs, std::string_view today = {}) const;
  // How many of the pairs at `picked` due_fiches would give, from their marks.
  size_t count_due(const std::vector<ModuleCard>& pairs, const std::vector<DueMark>& marks,
                   const std::vector<size_t>& picked, std::string_view today = {}) const;
  // How many cards due_fiches would give of the `n` pairs `at(i)` names (the module a card is
  // judged with, the card), without copying them: a page's header counts a module of tens of
  // thousands of cards after each session.
  using PairAt = std::function<std::pair<const std::string*, const Fiche*>(size_t)>;
  size_t due_count_among(size_t n, const PairAt& at, std::string_view today = {}) const;
  // The cards a review of `module` draws from: its own, or its sub-modules' when it holds none.
  // Every way into a session (today's review, studying ahead) takes this one pool.
  FicheList review_pool(std::string_view module) const;
  // The cards of review_pool due on `today`, as a review of the module takes them, without
  // gathering the pool first.
  FicheList review_due(std::string_view module, std::string_view today = {}) const;
  FicheList due_in(const FicheList& fiches, std::string_view module, std::string_view today = {}) const;
  // How many cards review_due gives, without gathering them.
  size_t review_due_count(std::string_view module, std::string_view today = {}) const;
  // due_in over fiches_tree(module), without gathering the tree first.
  FicheList due_in_tree(std::string_view module, std::string_view today = {}) const;
  // Each card with the module due_in judges it with, in the order given.
  std::vector<ModuleCard> judged_with(const FicheList& fiches, std::string_view module) const;
  // The name of the module judged_with pairs each card with, pointing into the collection or at
  // `module`.
  std::vector<const std::string*> homes_of(const FicheList& fiches, const std::string& module) const;

  // Studying ahead, and spreading cards that come back into review. spread_due returns the number
  // of days its cards now fill (0 when nothing moved) and saves the cards when `parent` is given
  // (a null window included).
  FicheList ahead_fiches(std::string_view module, int days, std::string_view today = {}) const;
  int spread_due(const FicheList& fiches, std::optional<QObject*> parent = std::nullopt);

  // Changing review inclusion, and keeping it across renames.
  int set_srs_off(std::string_view kind, std::string_view name, bool off, QObject* parent = nullptr);
  int set_fiches_srs(const FicheList& fiches, bool on, QObject* parent = nullptr);
  void rename_srs_off(std::string_view kind, std::string_view old, std::string_view new_name,
                      QObject* parent = nullptr);
  int spread_per_day() const;

 private:
  // The due judgement of every card of `module`'s tree, module by module, each module's daily
  // intake of new cards taken in its own order (a new card beyond it is not due), and how many of
  // each module's cards are due. None when a card of the tree is held anywhere else too: the
  // general rule over the gathered tree then holds.
  // With `collect`, each module's due cards are gathered too, in their order.
  struct TreeMarks {
    std::vector<const FicheList*> lists;
    std::vector<std::vector<DueMark>> marks;
    std::vector<size_t> due;
    std::vector<FicheList> cards;
  };
  std::optional<TreeMarks> tree_marks(const std::string& module, const std::string& day, bool collect) const;

  // The pairs kept under each module's daily intake of new imported and pack cards, in order.
  std::vector<ModuleCard> _new_quota(const std::vector<ModuleCard>& pairs, std::string_view today) const;

  AppState& state_;
};

}  // namespace korvane
