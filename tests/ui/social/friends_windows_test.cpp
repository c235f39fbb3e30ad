/*
 * Drives the friends windows from the inside while they run modally, with a scripted server and a
 * scripted neighbour finder behind them. A test registers one driver per window title, then opens
 * a window; the modal runner set by the fixture shows it, hands it to its driver and closes it if
 * the driver did not. A click inside a driver can open a second window, whose driver then runs
 * nested in the first. Replies and timers arrive through the Qt event loop, so drivers wait on
 * conditions, and checks after the opening call see what closing left behind.
 */
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <map>

#include "../../support/route_double.h"
#include "../controller/fixture.h"
#include "core/server/friends.h"
#include "core/server/lan_finder.h"
#include "core/server/server_link.h"
#include "ui/controller/friends_wiring.h"
#include "ui/home/home.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/jobs.h"
#include "ui/kit/page_background.h"
#include "ui/social/friends_ui.h"

namespace korvane {
namespace {

// A finder the test drives: it records what the window asks and lists the neighbours it is given.
struct FakeFinder : PeerFinder {
  // Shared between the test and the finder, because the finder itself is handed over to the window
  // as a unique_ptr: the test can still read the log once the window is gone.
  struct Log {
    std::optional<Json> started;
    bool stopped = false;
    std::vector<LanPeer> peers;
    std::string error;
  };
  explicit FakeFinder(std::shared_ptr<Log> log) : log(std::move(log)) {}
  void start(const Json& payload, double) override {
    // Holds the payload of the latest start made before the stop; it stays empty when there was
    // none.
    if (!log->stopped) log->started = payload;
  }
  void stop() override { log->stopped = true; }
  std::vector<LanPeer> peers() override { return log->peers; }
  std::string error() const override { return log->error; }
  std::shared_ptr<Log> log;
};

// Runs the event loop while it polls, so replies, queued calls and timers are delivered meanwhile.
// It returns false after 10 seconds; an ASSERT_TRUE around it inside a driver leaves that driver
// only, and the runner then closes the window.
bool until(const std::function<bool()>& cond) {
  return QTest::qWaitFor(cond, 10000);
}

// A missing label gives a marker rather than an empty string, so that waiting for a status to
// become empty cannot succeed because the label does not exist.
QString text_of(QDialog& d, const char* name) {
  auto* l = d.findChild<QLabel*>(name);
  return l ? l->text() : QStringLiteral("<absent>");
}

// Needs the window to be shown already: a child of a hidden window does not count as visible, and
// the result is then null.
QPushButton* button(QWidget& w, const QString& text) {
  for (QPushButton* b : w.findChildren<QPushButton*>())
    if (b->text() == text && b->isVisible()) return b;
  return nullptr;
}

// Accepts null, so the result of a findChild can be passed straight in: a container that is not
// there reads as one without labels.
QStringList labels_in(QWidget* w) {
  QStringList out;
  if (!w) return out;
  for (QLabel* l : w->findChildren<QLabel*>())
    if (!l->text().isEmpty() && l->isVisible()) out << l->text();
  return out;
}

// Speeds a window's repeating timer up: the test does not wait for its real period.
void hurry(QDialog& d, int interval) {
  // The period is what identifies the timer. Starting it with 1 also replaces its interval, so
  // after hurry(d, 800) a later hurry(d, 8000) leaves that timer alone, and a second call with 800
  // would no longer find it.
  for (QTimer* t : d.findChildren<QTimer*>())
    if (t->interval() == interval) t->start(1);
}

// Paints the window whole, as it is seen; the picture is kept only when SOLLVANTA_TEST_SHOTS names
// a folder to look at it in, so that runs side by side write nothing in a shared place.
void shoot(QWidget& w, const char* name) {
  // The grab comes before the folder is looked up, so the painting code runs in each run, even
  // when no picture is kept.
  const QPixmap shot = w.grab();
  EXPECT_FALSE(shot.isNull()) << name;
  const QString folder = qEnvironmentVariable("SOLLVANTA_TEST_SHOTS");
  if (folder.isEmpty()) return;
  std::filesystem::create_directories(folder.toStdString());
  EXPECT_TRUE(shot.save(folder + "/" + name + ".png")) << name;
}

// Puts the controller, the server double and the finder double together, and replaces the modal
// runner for the length of one test.
class FriendsWindows : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    finder_log = std::make_shared<FakeFinder::Log>();
    // The log is looked up when a window asks for its finder, not when this is set: a test that
    // assigns a new finder_log gives the next window a fresh record.
    services.lan_finder = [this]() -> std::unique_ptr<PeerFinder> {
      return std::make_unique<FakeFinder>(finder_log);
    };
    // Default replies for the calls a window makes by itself. A test overrides one by calling `on`
    // again with the same path, even while a window is open.
    server.on("/amis/profil", R"({"ok": true, "id": "moi"})");
    server.on("/amis/liste", R"({"ok": true, "amis": []})");
    server.on("/amis/code", R"({"ok": true, "code": "482913"})");
    // Stands in for the blocking loop of a modal window. The driver runs while the window is
    // shown, and the code that opened the window goes on only when this returns.
    previous_runner = set_modal_runner([this](QDialog& d) {
      auto it = drivers.find(d.windowTitle());
      // A window nobody expects is reported and rejected without being shown, so the test fails
      // instead of waiting on it.
      if (it == drivers.end()) {
        ADD_FAILURE() << "unexpected window " << d.windowTitle().toStdString();
        return int(QDialog::Rejected);
      }
      // Noted before the driver runs, so a window opened from within a driver comes after its
      // parent in the list.
      opened.push_back(d.windowTitle());
      d.show();
      it->second(d);
      // An empty driver therefore means "open, then close as rejected". If the window closed
      // itself, its own result is kept.
      if (d.isVisible()) d.reject();
      return d.result();
    });
  }
  void TearDown() override {
    // Every exchange a window started ends against the double before it and the controller go.
    server.release();
    // The order matters: withheld replies are let go first, then the workers can finish, and
    // settle() runs what they queued for the interface while the controller still exists.
    EXPECT_TRUE(until([] { return background_workers().running() == 0; }));
    settle();
    set_modal_runner(previous_runner);
    set_server_url("");
    ControllerTest::TearDown();
  }
  // Gives an app with an adopted cat and, unless `agreed` is false, consent and a first name. The
  // friends feature refuses to open without the cat, so tests of the consent window still need it.
  KorvaneApp& ready(bool agreed = true) {
    KorvaneApp& a = make();
    settle();
    a.state->config["pet_release"] = "2026-01-01";
    a.state->config["pet"] = {{"name", "Moka"}, {"coat", "gris"}};
    if (agreed) {
      a.state->config["amis_ok"] = true;
      a.state->config["amis"] = {{"prenom", "Inès"}};
    }
    set_server_url(server.url());
    return a;
  }
  // Goes through the controller's slot, as the program does, and returns once the windows it
  // opened have been driven and closed.
  void open_friends(KorvaneApp& a) { a.services.friends_dialog(a, nullptr); }

  RouteDouble server;
  std::shared_ptr<FakeFinder::Log> finder_log;
  // Keyed by exact window title. Assigning a title again replaces its driver for the next opening.
  std::map<QString, std::function<void(QDialog&)>> drivers;
  std::vector<QString> opened;
  ModalRunner previous_runner;
};

TEST_F(FriendsWindows, ConsentNeedsAFirstNameAndKeepsTheRestOfTheRecord) {
  KorvaneApp& a = ready(false);
  // A record with friends data but no first name: consent has to add the name to it without
  // replacing the rest.
  a.state->config["amis"] = {{"vus", {{"x", "2026-01-15"}}}, {"liste", Json::array()}};
  drivers["Les amis de Mon chat"] = [&](QDialog& d) {
    EXPECT_TRUE(labels_in(&d).contains("👥  Les amis de Moka"));
    auto* field = d.findChild<QLineEdit*>("prenom");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->maxLength(), 24);
    // Spaces alone count as no name: the message appears and the window stays open. Further down,
    // "  Inès " is accepted and stored trimmed.
    field->setText("   ");
    button(d, "👥 Activer les amis")->click();
    EXPECT_EQ(last_box_text(), "Indiquez le prénom que vos amis verront.");
    EXPECT_TRUE(d.isVisible());
    field->setText("  Inès ");
    button(d, "👥 Activer les amis")->click();
  };
  // Consent leads straight on to this window; the empty driver lets the runner close it.
  drivers["Mes amis"] = [](QDialog&) {};
  open_friends(a);
  EXPECT_EQ(opened, (std::vector<QString>{"Les amis de Mon chat", "Mes amis"}));
  EXPECT_EQ(a.state->config["amis_ok"], true);
  EXPECT_EQ(a.state->config["amis"]["prenom"], "Inès");
  EXPECT_EQ(a.state->config["amis"]["vus"], (Json{{"x", "2026-01-15"}}));

  // "Plus tard" stores nothing and opens nothing.
  a.state->config["amis_ok"] = false;
  opened.clear();
  // The driver for "Mes amis" is still registered, so its absence from `opened` shows that the
  // window was not opened.
  drivers["Les amis de Mon chat"] = [](QDialog& d) { button(d, "Plus tard")->click(); };
  open_friends(a);
  EXPECT_EQ(opened, (std::vector<QString>{"Les amis de Mon chat"}));
  EXPECT_EQ(a.state->config["amis_ok"], false);
}

TEST_F(FriendsWindows, FeatureNotAvailableSaysSo) {
  KorvaneApp& a = ready();
  // Consent and first name stay in place, so the missing cat alone is the reason for the refusal.
  a.state->config.erase("pet");
  open_friends(a);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(last_box_text(), "Les amis arrivent avec « Mon chat »\u00a0: adoptez-le d'abord.");
}

TEST_F(FriendsWindows, FriendsWindowShowsTheStoredListThenTheServersAndRemoves) {
  KorvaneApp& a = ready();
  // The outermost braces make an array and the next pair one object in it: a stored list of one
  // friend, who has no cat name.
  a.state->config["amis"]["liste"] = {{{"id", "old"}, {"prenom", "Ancien"}}};
  // The three friends cover the singular and plural counts, no cards today, a name with markup
  // that is too long, a missing first name, and a cat name that is empty or absent.
  server.on("/amis/liste", R"({"ok": true, "amis": [
      {"id": "a", "prenom": "Léa", "chat": {"nom": "Minou"}, "fiches": 1},
      {"id": "b", "prenom": "<b>Zoé</b> aux très très longs prénoms", "fiches": 2},
      {"id": "c", "chat": {"nom": ""}, "fiches": 0}]})");
  server.on("/amis/retirer", R"({"ok": true})");
  drivers["Mes amis"] = [&](QDialog& d) {
    // Checked before the event loop has run again: the stored list must be on screen while the
    // server is still being asked.
    EXPECT_EQ(text_of(d, "status"), "Mise à jour…");
    EXPECT_TRUE(labels_in(d.findChild<QWidget*>("liste")).contains("🐱  Son chat  ·  Ancien"));
    ASSERT_TRUE(until([&] { return text_of(d, "status").isEmpty(); }));
    // The rows get a wait of their own, since an empty status does not prove that the new labels
    // are visible yet.
    ASSERT_TRUE(
        until([&] { return labels_in(d.findChild<QWidget*>("liste")).contains("🐱  Minou  ·  Léa"); }));
    QStringList rows = labels_in(d.findChild<QWidget*>("liste"));
    EXPECT_TRUE(rows.contains("1 fiche aujourd'hui"));
    EXPECT_TRUE(rows.contains("2 fiches aujourd'hui"));
    EXPECT_TRUE(rows.contains("pas encore révisé aujourd'hui"));
    // The name is cut to 24 characters, the same limit as the consent field: "<b>Zoé</b>" is 10, "
    // aux" makes 14, and " très" twice makes 24. The tags are counted and shown as ordinary
    // characters.
    EXPECT_TRUE(rows.contains("🐱  Son chat  ·  <b>Zoé</b> aux très très")) << rows.join("|").toStdString();
    EXPECT_TRUE(rows.contains("🐱  Son chat  ·  "));
    // Names come from other people through the server, so no label may interpret them as rich
    // text.
    for (QLabel* l : d.findChildren<QLabel*>()) EXPECT_EQ(l->textFormat(), Qt::PlainText);
    shoot(d, "mes_amis");

    // Taken before the removal, so that a higher count proves the list was asked for again
    // afterwards.
    const int lists = server.count("/amis/liste");
    QList<QPushButton*> removes;
    for (QPushButton* b : d.findChildren<QPushButton*>())
      if (b->text() == "Retirer") removes << b;
    // Three buttons for three friends: the row of the stored friend "Ancien" has been replaced,
    // not kept beside the new ones.
    ASSERT_EQ(removes.size(), 3);
    removes[0]->click();
    ASSERT_TRUE(until([&] { return server.count("/amis/liste") > lists; }));
    EXPECT_EQ(boxes.back().text, "Retirer Léa de vos amis\u00a0?");
    ASSERT_EQ(server.count("/amis/retirer"), 1);
    for (const auto& r : server.requests)
      if (r.path == "/amis/retirer") {
        // Compares the raw text, so the id has to be the last field, written with a space after
        // the colon.
        EXPECT_TRUE(r.body.endsWith(R"("id": "a"})")) << r.body.toStdString();
      }
  };
  open_friends(a);
  EXPECT_EQ(opened, (std::vector<QString>{"Mes amis"}));
  // The student's own id comes from the reply to the profile call and is kept in the record.
  EXPECT_EQ(a.state->config["amis"]["id"], "moi");
}

TEST_F(FriendsWindows, OfflineShowsTheLastListsTimeAndFailuresAsWarnings) {
  KorvaneApp& a = ready();
  // An error status with a body that is not JSON: the window has to treat it as being offline.
  server.on("/amis/profil", "<html>panne</html>", "502 Bad Gateway");
  server.on("/amis/supprimer", "<html>panne</html>", "502 Bad Gateway");
  drivers["Mes amis"] = [&](QDialog& d) {
    ASSERT_TRUE(until([&] { return text_of(d, "status").startsWith("Hors ligne"); }));
    // No synchronisation has succeeded yet, so there is no stored time and a dash takes its place.
    EXPECT_EQ(text_of(d, "status"), "Hors ligne\u00a0: liste du —");
    EXPECT_TRUE(until([&] {
      return labels_in(&d).contains(
          "Pas encore d'amis\u00a0: ajoutez-en un, à côté de vous ou avec son code.");
    }));
    button(d, "Retirer mes données")->click();
    ASSERT_TRUE(until([&] { return last_box_title() == "Amis"; }));
    // Unlike the failed synchronisation, which only changes the status line, a failed erasure is
    // told in a box with the HTTP status, and the window stays open.
    EXPECT_EQ(last_box_text(), "Erreur du serveur (502).");
    EXPECT_TRUE(d.isVisible());
  };
  open_friends(a);
  EXPECT_EQ(a.state->config["amis_ok"], true) << "a failed erasure changes nothing";

  // The stored time is shown with a space in place of the "T", without any other conversion.
  a.state->config["amis"]["maj"] = "2026-01-14T18:05";
  drivers["Mes amis"] = [&](QDialog& d) {
    ASSERT_TRUE(until([&] { return text_of(d, "status").startsWith("Hors ligne"); }));
    EXPECT_EQ(text_of(d, "status"), "Hors ligne\u00a0: liste du 2026-01-14 18:05");
  };
  open_friends(a);
}

TEST_F(FriendsWindows, ErasingTurnsTheFeatureOffAndClosesTheWindow) {
  KorvaneApp& a = ready();
  server.on("/amis/supprimer", R"({"ok": true})");
  drivers["Mes amis"] = [&](QDialog& d) {
    button(d, "Retirer mes données")->click();
    // Waits inside the driver for the window to close itself; once the driver returns, the runner
    // would close it anyway and hide the difference.
    ASSERT_TRUE(until([&] { return !d.isVisible(); }));
  };
  open_friends(a);
  // The whole record goes, while the consent flag stays as an explicit false. The toast is looked
  // for on the main window, as the friends window has closed.
  EXPECT_FALSE(a.state->config.contains("amis"));
  EXPECT_EQ(a.state->config["amis_ok"], false);
  ASSERT_TRUE(current_toast(a.window.get()));
  EXPECT_EQ(current_toast(a.window.get())->text(), "Vos données d'amis ont été effacées.");
}

// A friend made in the add-a-friend window shows in the friends window behind it, through the
// synchronisation that the add window's callback starts.
TEST_F(FriendsWindows, FriendAddedFromTheFriendsWindowJoinsItsList) {
  KorvaneApp& a = ready();
  server.on("/amis/lier", R"({"ok": true, "ami": {"id": "n", "prenom": "Noé"}})");
  drivers["Mes amis"] = [&](QDialog& d) {
    // The first synchronisation must be over before the route changes. Otherwise it could bring
    // Noé itself, and the test would prove nothing about the add window's callback.
    ASSERT_TRUE(until([&] { return text_of(d, "status").isEmpty(); }));
    server.on("/amis/liste",
              R"({"ok": true, "amis": [{"id": "n", "prenom": "Noé", "chat": {"nom": "Plume"}}]})");
    // Blocks until the add window's driver has finished and that window is closed; the wait below
    // then covers the synchronisation of the window behind.
    button(d, "👋 Ajouter un ami")->click();
    EXPECT_TRUE(
        until([&] { return labels_in(d.findChild<QWidget*>("liste")).contains("🐱  Plume  ·  Noé"); }));
  };
  drivers["Ajouter un ami"] = [&](QDialog& d) {
    auto* entry = d.findChild<QLineEdit*>("entry");
    // A code may be typed with the space it is displayed with.
    entry->setText("654 321");
    QTest::keyClick(entry, Qt::Key_Return);
    ASSERT_TRUE(until([&] { return current_toast(&d) != nullptr; }));
    EXPECT_EQ(current_toast(&d)->text(), "✅ Vous êtes amis avec Noé 🐾");
    EXPECT_TRUE(entry->text().isEmpty());
  };
  open_friends(a);
  EXPECT_EQ(opened, (std::vector<QString>{"Mes amis", "Ajouter un ami"}));
}

// The window is gone before the server answers: the synchronisation still stores its list, and
// nothing of the window is touched.
TEST_F(FriendsWindows, ReplyAfterTheFriendsWindowClosedOnlyStores) {
  KorvaneApp& a = ready();
  server.on("/amis/liste", R"({"ok": true, "amis": [{"id": "a", "prenom": "Léa"}]})");
  server.hold = true;
  drivers["Mes amis"] = [&](QDialog& d) {
    // Leaves the driver, and so closes the window, as soon as one request is under way; `hold`
    // keeps its reply back until release().
    ASSERT_TRUE(until([&] { return !server.requests.empty(); }));
    (void)d;
  };
  open_friends(a);
  settle();
  server.release();
  // The time of the last list is the sign that the synchronisation went through to the end.
  ASSERT_TRUE(until([&] { return a.state->config["amis"].contains("maj"); }));
  EXPECT_EQ(a.state->config["amis"]["liste"][0]["prenom"], "Léa");
}

TEST_F(FriendsWindows, AddWindowShowsTheCodeListsNeighboursAndLinks) {
  KorvaneApp& a = ready();
  // Already a friend before the window opens, so the poll further down must not announce this one.
  a.state->config["amis"]["liste"] = {{{"id", "known"}, {"prenom", "Déjà"}}};
  server.on("/amis/lier", R"({"ok": true})");
  int added = 0;
  drivers["Ajouter un ami"] = [&](QDialog& d) {
    EXPECT_EQ(text_of(d, "code_lbl"), "…");
    EXPECT_EQ(text_of(d, "near_hint"), "Recherche…");
    ASSERT_TRUE(until([&] { return text_of(d, "code_lbl") == "482 913"; }));
    // The default reply carries no "minutes", so the window falls back to 10.
    EXPECT_EQ(text_of(d, "valid"), "Valable 10 minutes");
    ASSERT_TRUE(finder_log->started);
    // What neighbours are told: the first name from the friends record, the cat's name and coat
    // from the pet, and the code without its display space.
    EXPECT_EQ(*finder_log->started,
              (Json{{"prenom", "Inès"}, {"chat", "Moka"}, {"robe", "gris"}, {"code", "482913"}}));
    EXPECT_EQ(server.count("/amis/profil"), 1) << "the profile is published before the code";

    hurry(d, 800);
    ASSERT_TRUE(until([&] { return text_of(d, "near_hint").startsWith("Personne pour l'instant."); }));
    // Léa's cat has no name and is listed as "Son chat".
    finder_log->peers = {{"Léa", "", "roux", "654321", 0}, {"Moi-même", "Moka", "gris", "482913", 0}};
    ASSERT_TRUE(until([&] { return text_of(d, "near_hint").isEmpty(); }));
    // A neighbour with the student's own code is not listed.
    EXPECT_TRUE(until([&] {
      return labels_in(d.findChild<QWidget*>("near_box")) == QStringList{"🐱  Son chat  ·  Léa"};
    })) << labels_in(d.findChild<QWidget*>("near_box")).join("|").toStdString();
    shoot(d, "ajouter_un_ami");

    // A crowded network: a screenful of rows, the others counted.
    const std::vector<LanPeer> one = finder_log->peers;
    // With the two peers already there this makes 502. The student's own entry is left out, which
    // gives 501; 8 rows are shown and 493 are counted in the hint.
    for (int i = 0; i < 500; ++i)
      finder_log->peers.push_back(
          {"Voisin " + std::to_string(1000 + i), "", "", std::to_string(100000 + i), 0});
    ASSERT_TRUE(until([&] { return text_of(d, "near_hint").startsWith("… et "); }));
    EXPECT_TRUE(until([&] { return labels_in(d.findChild<QWidget*>("near_box")).size() == 8; }))
        << labels_in(d.findChild<QWidget*>("near_box")).size();
    EXPECT_EQ(text_of(d, "near_hint"), "… et 493 autres à proximité\u00a0: ajoutez-les par leur code.");
    finder_log->peers = one;
    ASSERT_TRUE(until([&] { return text_of(d, "near_hint").isEmpty(); }));

    auto* entry = d.findChild<QLineEdit*>("entry");
    // Recognised as the student's own code despite the space, and refused without asking the
    // server, like the two malformed codes after it.
    entry->setText("482 913");
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_EQ(last_box_text(), "C'est votre propre code.");
    for (const char* bad : {"12345", "abcdef"}) {
      entry->setText(bad);
      QTest::keyClick(entry, Qt::Key_Return);
      EXPECT_EQ(last_box_text(), "Le code d'ami a 6 chiffres.") << bad;
    }
    EXPECT_EQ(server.count("/amis/lier"), 0);

    // Two quick clicks send one request.
    server.hold = true;
    QPushButton* add = nullptr;
    // Keeps the last button found, which is Léa's, since the list is back to a single neighbour.
    for (QPushButton* b : d.findChild<QWidget*>("near_box")->findChildren<QPushButton*>()) add = b;
    ASSERT_TRUE(add);
    add->click();
    add->click();
    // The reply is withheld, so the second click falls while the first request is still pending.
    ASSERT_TRUE(until([&] { return server.count("/amis/lier") == 1; }));
    server.release();
    ASSERT_TRUE(until([&] { return added == 1; }));
    EXPECT_EQ(server.count("/amis/lier"), 1);
    EXPECT_TRUE(server.requests.back().body.endsWith(R"("code": "654321"})"));
    ASSERT_TRUE(current_toast(&d));
    // The reply to the link request names nobody here, so the name comes from the neighbour's row.
    EXPECT_EQ(current_toast(&d)->text(), "✅ Vous êtes amis avec Léa 🐾");

    // Friendships made from the other side arrive with the poll, each announced once.
    server.on(
        "/amis/liste",
        R"({"ok": true, "id": "moi", "amis": [{"id": "known"}, {"id": "n1", "prenom": "Noé"}, {"id": "n2"}]})");
    hurry(d, 8000);
    // One from the click on Léa, then n1 and n2 from the poll; "known" was stored beforehand and
    // adds nothing. The stored list becomes the server's three entries.
    ASSERT_TRUE(until([&] { return added == 3; }));
    EXPECT_EQ(a.state->config["amis"]["liste"].size(), 3u);
    const int polls = server.count("/amis/liste");
    // Waits for two more polls with the same list before checking that the count has not moved.
    ASSERT_TRUE(until([&] { return server.count("/amis/liste") > polls + 1; }));
    EXPECT_EQ(added, 3) << "the same list announces nobody again";
  };
  // Opened directly rather than from the friends window, so that the callback is the test's own
  // counter.
  amis::add_dialog(friends_host(a), nullptr, [&] { ++added; });
  EXPECT_TRUE(finder_log->stopped);
}

TEST_F(FriendsWindows, AddWindowFailuresAndRepliesAfterClosing) {
  KorvaneApp& a = ready();
  server.on("/amis/code", R"({"ok": false, "erreur": "Trop de codes aujourd'hui."})");
  finder_log->error = "Address in use";
  drivers["Ajouter un ami"] = [&](QDialog& d) {
    ASSERT_TRUE(until([&] { return text_of(d, "code_lbl") == "—"; }));
    // The server's own message takes the place of the validity text, and the code becomes a dash.
    EXPECT_EQ(text_of(d, "valid"), "Trop de codes aujourd'hui.");
    EXPECT_EQ(text_of(d, "near_hint"), "Hors ligne\u00a0: impossible d'ajouter un ami pour le moment.");
    // The next look at the neighbours finds the finder's error, and its message replaces the
    // offline hint.
    hurry(d, 800);
    ASSERT_TRUE(
        until([&] { return text_of(d, "near_hint").startsWith("Recherche sur le Wi-Fi impossible"); }));
  };
  amis::add_dialog(friends_host(a), nullptr, {});
  // Without a code there is nothing to announce, so the search was not started.
  EXPECT_FALSE(finder_log->started);

  // The code and a poll both answer after the window closed: the finder stays stopped and the
  // stored list is not touched.
  finder_log = std::make_shared<FakeFinder::Log>();
  server.on("/amis/code", R"({"ok": true, "code": "482913", "minutes": 5})");
  server.on("/amis/liste", R"({"ok": true, "amis": [{"id": "tard", "prenom": "Tardif"}]})");
  const Json before = a.state->config["amis"];
  // Tells when pending work is over: the main window's direct child timers are counted at rest,
  // then waited on until the number is the same again.
  auto jobs = [&] { return a.window->findChildren<QTimer*>(Qt::FindDirectChildrenOnly).size(); };
  settle();
  const auto idle = jobs();
  // Forgets the calls of the first window, so the counts below concern the second one alone.
  server.requests.clear();
  drivers["Ajouter un ami"] = [&](QDialog& d) {
    server.hold = true;
    hurry(d, 8000);
    // The driver ends with a poll unanswered, so the window closes before its reply.
    ASSERT_TRUE(until([&] { return server.count("/amis/liste") >= 1; }));
  };
  amis::add_dialog(friends_host(a), nullptr, [] { ADD_FAILURE() << "nobody was added"; });
  server.release();
  ASSERT_TRUE(until([&] { return server.count("/amis/code") == 1 && jobs() == idle; }));
  EXPECT_FALSE(finder_log->started) << "a stopped finder is not started again";
  EXPECT_EQ(a.state->config["amis"], before);
}

// A friend's cat reaches the sky of the page shown, through the controller's slot.
TEST_F(FriendsWindows, VisitGoesToTheShownPagesSky) {
  std::vector<PageBackground*> offered;
  bool takes = false;
  // `takes` is captured by reference, so the test can have the sky refuse the first visit and
  // accept the second.
  services.sky_start_visit = [&](PageBackground* sky, const amis::FriendVisit&) {
    offered.push_back(sky);
    return takes;
  };
  KorvaneApp& a = ready();
  a.state->config["amis"]["liste"] = {
      {{"id", "a"}, {"prenom", "Léa"}, {"chat", {{"nom", "Minou"}}}, {"fiches", 1}}};
  a.show_home();
  settle();
  ASSERT_TRUE(a.home && a.home->sky && a.home->sky->isVisible());
  // A refused visit must leave no mark, or the friend would count as seen today without the cat
  // having appeared.
  EXPECT_FALSE(friends_try_visit(a));
  EXPECT_EQ(offered, std::vector<PageBackground*>{a.home->sky}) << "only the visible sky is offered the cat";
  EXPECT_FALSE(a.state->config["amis"].contains("vus"));
  takes = true;
  EXPECT_TRUE(friends_try_visit(a));
  // An accepted visit is noted as friend id to today's date, taken from the state's clock.
  EXPECT_EQ(a.state->config["amis"]["vus"], (Json{{"a", a.state->clock().today_str()}}));
  ASSERT_TRUE(current_toast(a.window.get()));
  EXPECT_EQ(current_toast(a.window.get())->text(),
            "👋 Minou, le chat de Léa, est passé vous voir\u00a0: Léa a révisé 1 fiche aujourd'hui");
}

}  // namespace
}  // namespace korvane
