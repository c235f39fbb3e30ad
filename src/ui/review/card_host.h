#pragma once

// What the card view and the multiple-choice widgets need of the application around them: the
// cards and the settings (read only), the colours of the active palette, the flip effect and the
// small rewards of the quiz. The controller provides it; tests use BasicCardHost.

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "core/storage/fiche.h"

namespace korvane {

using Palette = std::map<QString, QString>;

class CardHost {
 public:
  virtual ~CardHost() = default;
  virtual const Json& config() const = 0;
  virtual const ModuleCollection& data() const = 0;
  virtual const Palette& palette() const = 0;
  // The window that parents dialogs and whose screen sizes them; may be null.
  virtual QWidget* main_window() const { return nullptr; }
  // Runs `change` exactly once before returning, animating the turn over `target` when effects are on.
  virtual void flip(QWidget* target, const std::function<void()>& change,
                    const QList<QPointer<QWidget>>& keep_still) {
    (void)target;
    (void)keep_still;
    change();
  }
  // The card's up-to-date French translation, or nothing.
  virtual std::optional<Json> cached_translation(const Fiche& fiche) const {
    (void)fiche;
    return std::nullopt;
  }
  // The place (k, n) of an occlusion card among the cards of its plate (plate_position over data()).
  virtual std::optional<std::pair<int, int>> plate_position(const Fiche* fiche) const;
  virtual void confetti(QWidget* over) { (void)over; }
  virtual void sfx(const QString& kind) { (void)kind; }

  // A palette colour by role; "#000000" for a role the palette lacks.
  QString color(const QString& role) const {
    auto it = palette().find(role);
    return it == palette().end() ? QStringLiteral("#000000") : it->second;
  }
};

// A host that owns plain values: enough for tests and for tools that show a card on its own.
class BasicCardHost : public CardHost {
 public:
  Json cfg = Json::object();
  ModuleCollection cards;
  Palette colors = {{"bg_main", "#F8FAFC"},  {"bg_panel", "#FFFFFF"}, {"fg_text", "#0F172A"},
                    {"fg_muted", "#64748B"}, {"success", "#10B981"},  {"danger", "#EF4444"},
                    {"border", "#E2E8F0"},   {"accent", "#6366F1"}};
  std::function<std::optional<Json>(const Fiche&)> translations;
  QPointer<QWidget> window;
  int confetti_count = 0;
  QStringList sounds;

  const Json& config() const override { return cfg; }
  const ModuleCollection& data() const override { return cards; }
  const Palette& palette() const override { return colors; }
  QWidget* main_window() const override { return window; }
  std::optional<Json> cached_translation(const Fiche& fiche) const override {
    return translations ? translations(fiche) : std::nullopt;
  }
  void confetti(QWidget*) override { ++confetti_count; }
  void sfx(const QString& kind) override { sounds << kind; }
};

}  // namespace korvane
