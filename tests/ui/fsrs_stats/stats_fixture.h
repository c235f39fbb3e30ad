#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../support/event_loop.h"
#include "../../support/qstring_print.h"
#include "core/clock/clock.h"
#include "core/state/state.h"
#include "ui/fsrs_stats/stats_app.h"
#include "ui/kit/applink.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane::testing {

// The statistics windows over a real state in a data folder of its own, on Tuesday 4 March 2025,
// with the light theme and a main window. Modal dialogs are handed to the handler registered for
// their title (a dialog nobody expects fails the test); message boxes are recorded.
class StatsHost {
  struct Link : AppLink {
    const StatsHost* host;
    explicit Link(const StatsHost* h) : host(h) {}
    const Json* config() const override { return &host->st->config; }
    const Theme* theme() const override { return host->th.get(); }
    QWidget* window() const override { return host->main_win.get(); }
  };

 public:
  using Handler = std::function<int(QDialog&)>;

  QTemporaryDir dir;
  std::shared_ptr<ManualClock> clock =
      std::make_shared<ManualClock>(QDateTime(QDate(2025, 3, 4), QTime(10, 0)));
  std::unique_ptr<AppState> st;
  std::unique_ptr<Theme> th;
  std::unique_ptr<QWidget> main_win;
  Link link{this};
  std::unique_ptr<FsrsStatsApp> app;
  std::map<QString, Handler> handlers;
  std::vector<QString> opened;  // titles, in order
  std::vector<BoxRequest> boxes;

  StatsHost() {
    AppStateOptions o;
    o.data_dir = dir.path().toStdString();
    o.clock = clock;
    o.notifier = [](const Notice&) {};
    st = std::make_unique<AppState>(o);
    th = std::make_unique<Theme>("clair");
    main_win = std::make_unique<QWidget>();
    main_win->resize(1000, 900);
    app = std::make_unique<FsrsStatsApp>(FsrsStatsApp{*st, *th, link});
    app->exec = [this](QDialog& d) {
      opened.push_back(d.windowTitle());
      auto it = handlers.find(d.windowTitle());
      if (it == handlers.end()) {
        ADD_FAILURE() << "unexpected dialog " << d.windowTitle().toStdString();
        return int(QDialog::Rejected);
      }
      return it->second(d);
    };
    previous_ = set_notifier([this](const BoxRequest& r) {
      boxes.push_back(r);
      return BoxAnswer{};
    });
  }
  ~StatsHost() {
    set_notifier(previous_);
    st->finish_writes();
  }

  // The busy window runs for real: shown, its runner's timer fired until it closes.
  static int run_busy(QDialog& d) {
    d.show();
    // A real fit on a sanitised build takes seconds: a generous bound of rounds.
    EXPECT_TRUE(run_until(
        d, [&] { return !d.isVisible(); }, 50'000'000));
    return d.result();
  }

  void add_module(const std::string& name, std::vector<Json> cards) {
    FicheList list;
    for (auto& c : cards) list.push_back(make_fiche(std::move(c)));
    st->data.set(name, make_fiche_list(std::move(list)));
  }

 private:
  Notifier previous_;
};

inline QStringList label_texts(const QWidget& w) {
  QStringList out;
  for (const QLabel* l : w.findChildren<QLabel*>()) out << l->text();
  return out;
}

inline QPushButton* button(const QWidget& w, const QString& text) {
  for (QPushButton* b : w.findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

inline std::string day(int offset) {
  return QDate(2025, 3, 4).addDays(offset).toString(Qt::ISODate).toStdString();
}

// A learned card followed since its first review 60 days ago, then graded `passed` times "good"
// and `failed` times "again" on the day `offset` days from today, each `elapsed` days after the
// one before as the log records it.
inline Json reviewed(int passed, int failed, int offset = -2, int elapsed = 3, Json extra = Json::object()) {
  Json log = Json::array({Json::array({day(-60), 3, -1})});
  for (int i = 0; i < passed + failed; ++i)
    log.push_back(Json::array({day(offset), i < passed ? 3 : 1, elapsed}));
  Json card = {{"question", "Q"}, {"repetition", 2}, {"interval", 3}, {"due_date", day(1)}, {"revlog", log}};
  for (auto& [k, v] : extra.items()) card[k] = v;
  return card;
}

}  // namespace korvane::testing
