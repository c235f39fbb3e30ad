#include "ui/review/review_host.h"

#include "core/clock/clock.h"
#include "core/state/state.h"
#include "ui/ai/traduction.h"
#include "ui/kit/anim.h"
#include "ui/kit/theme.h"
#include "ui/play/badges.h"
#include "ui/play/chibi.h"
#include "ui/play/minijeu.h"
#include "ui/play/pet.h"
#include "ui/play/study_cat.h"
#include "ui/stats/session_summary.h"

namespace korvane {

ReviewServices default_review_services() {
  ReviewServices s;
  s.pet_on_rating = [](AppState& state, QWidget* parent) { return pet::on_rating(state, parent); };
  s.pet_daily_bonus = [](AppState& state, QWidget* parent) { return pet::daily_bonus(state, parent); };
  s.minijeu_on_rating = [](AppState& state) { return minijeu::on_rating(state); };
  s.minijeu_give_token = [](AppState& state, QWidget* parent) { return minijeu::give_token(state, parent); };
  s.note_rating = [](AppState& state, const std::string& module) { note_rating(state, module); };
  s.check_mastery = [](AppState& state, const std::string& module, QWidget* parent) {
    return badges::check_mastery(state, module, parent);
  };
  s.badges_on_rating = [](AppState& state, const std::string& grade, QWidget* parent) {
    return badges::on_rating(state, grade, parent);
  };
  s.attach_review = [](ReviewHost& app, ReviewWindow& win) { attach_review(app, win); };
  s.chibi_on_rating = [](ReviewWindow& win, const std::string& grade) { chibi::on_rating(win, grade); };
  s.session_summary = [](ReviewHost& app, QWidget* parent, const SessionStats& stats) {
    session_summary(app, parent, stats);
  };
  return s;
}

ReviewHost::ReviewHost() : services(default_review_services()) {}
ReviewHost::~ReviewHost() = default;

const Json& ReviewHost::config() const {
  return state().config;
}
const ModuleCollection& ReviewHost::data() const {
  return state().data;
}

const Palette& ReviewHost::palette() const {
  // The theme switches its palette in place; the copy follows whenever the record differs.
  const Json& c = theme().c();
  if (c != palette_source_) {
    palette_source_ = c;
    palette_.clear();
    for (auto it = c.begin(); it != c.end(); ++it)
      if (it.value().is_string())
        palette_[QString::fromStdString(it.key())] = QString::fromStdString(it.value().get<std::string>());
  }
  return palette_;
}

void ReviewHost::flip(QWidget* target, const std::function<void()>& change,
                      const QList<QPointer<QWidget>>& keep_still) {
  std::vector<QWidget*> still;
  for (const auto& w : keep_still)
    if (w) still.push_back(w);
  korvane::flip(link(), target, change, still);
}

std::optional<Json> ReviewHost::cached_translation(const Fiche& fiche) const {
  return traduction::cached(fiche);
}

}  // namespace korvane
