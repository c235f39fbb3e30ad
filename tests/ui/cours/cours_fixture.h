/*
 * Builds the surroundings of a course window and closes them again in the right order. SetUp
 * creates the state over the temporary folder, then the host that refers to it, then a notifier
 * that records each box and answers it. A test stores its courses first and calls open afterwards,
 * because the window fills itself while it is being built.
 */
#pragma once

// A course window over a temporary data folder: a real state and theme, recorded message boxes,
// and neighbours (drawing window, AI assistant) that only record what they were handed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../support/bytes.h"
#include "core/cours/listing.h"
#include "core/cours/store.h"
#include "core/state/state.h"
#include "core/storage/json_format.h"
#include "ui/cours/cours_edit.h"
#include "ui/cours/cours_host.h"
#include "ui/cours/cours_window.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/modal.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane::cours {

// Holds references, not copies, so the state, the theme and the main widget must outlive it.
struct FakeHost : CoursHost {
  AppState& st;
  Theme& th;
  QWidget* win;
  // What annotate will return; a test sets it beforehand, and an empty value stands for no
  // drawing.
  std::optional<QString> drawn;
  std::vector<QString> annotated;
  // Whether the PDF exists and how large it is are read during the call, since the file may be
  // gone by the time a test looks.
  struct Handoff {
    QString pdf;
    bool existed;
    qint64 size;
    std::string module;
    QString source;
  };
  std::vector<Handoff> handoffs;
  FakeHost(AppState& s, Theme& t, QWidget* w) : st(s), th(t), win(w) {}
  AppState& state() const override { return st; }
  const Theme& theme() const override { return th; }
  QWidget* main_window() const override { return win; }
  ImageRowHandle image_row(QStringList&, QStringList&, RichEdit*, RichEdit*, QWidget*) override { return {}; }
  std::optional<QString> annotate(const QString& path, QWidget*) override {
    annotated.push_back(path);
    return drawn;
  }
  void ai_assistant(QWidget*, const QString& pdf, const std::string& module, const QString& source) override {
    handoffs.push_back({pdf, QFileInfo(pdf).isFile(), QFileInfo(pdf).size(), module, source});
  }
};

class CoursFixture : public ::testing::Test {
 protected:
  QTemporaryDir tmp;
  std::string file = QString(tmp.path() + "/mes_cours.json").toStdString();
  std::unique_ptr<AppState> st;
  Theme theme;
  QWidget main;
  std::unique_ptr<FakeHost> host;
  std::vector<BoxRequest> boxes;
  // Read when a box is shown, so a test can change the answer between two steps.
  bool answer_yes = true;
  Notifier previous_;
  std::unique_ptr<CoursWindow> w;

  void SetUp() override {
    AppStateOptions o;
    o.data_dir = tmp.path().toStdString();
    o.notifier = [](const Notice&) {};
    st = std::make_unique<AppState>(o);
    host = std::make_unique<FakeHost>(*st, theme, &main);
    previous_ = set_notifier([this](const BoxRequest& r) {
      boxes.push_back(r);
      BoxAnswer a;
      a.yes = answer_yes;
      return a;
    });
  }
  // The dialog deletes the window object, so w gives it up first; otherwise it would be deleted
  // twice. The pointer to the dialog is read before that. With w empty, a test may call TearDown
  // and SetUp itself to reopen over the same files.
  void TearDown() override {
    if (w) {
      QDialog* d = w->dlg;
      w.release();  // owned by its dialog
      delete d;
    }
    set_notifier(previous_);
  }

  void put(const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }
  void put_courses(const Json& courses) {
    Json store = Json::object();
    store["v"] = 1;
    store["cours"] = courses;
    put(dump_json(store));
  }
  std::string on_disk() const { return testing::slurp(file); }
  Json stored() const { return Json::parse(on_disk()); }

  CoursWindow& open(std::optional<std::string> open_id = std::nullopt) {
    w = std::make_unique<CoursWindow>(*host, nullptr, std::move(open_id), file);
    // Set after the constructor, so the course shown on opening was loaded before this folder was
    // known.
    w->edit->images_dir = tmp.path() + "/images_stockees";
    return *w;
  }
  // The autosave timer's expiry, at once.
  void expire() const { QMetaObject::invokeMethod(w->timer, "timeout"); }
  QStringList lines() const {
    QStringList out;
    for (int i = 0; i < w->lst->count(); ++i) out << w->lst->item(i)->text();
    return out;
  }
  QString current_line() const { return w->lst->currentItem() ? w->lst->currentItem()->text() : QString(); }
  // One insertion per character, to act like a burst of edits.
  void type(const QString& text) {
    w->edit->moveCursor(QTextCursor::End);
    for (QChar ch : text) w->edit->insertPlainText(QString(ch));
  }
};

// The one date serves as both creation and modification.
inline Json course(const char* id, const char* titre, const char* module, const char* modifie,
                   const char* html = "", const char* texte = "") {
  return Json{{"id", id},       {"titre", titre},  {"module", module},  {"html", html},
              {"texte", texte}, {"cree", modifie}, {"modifie", modifie}};
}

}  // namespace korvane::cours
