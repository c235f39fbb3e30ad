/*
 * Lets the student share a first name, a cat and a daily count with friends, through modal dialogs
 * that list friends, remove them and add new ones. Server calls run in background jobs, which get
 * values copied beforehand; their completion callbacks update the configuration and whichever
 * widgets still exist. The friend list is drawn from the saved configuration, so a change on the
 * server shows only once a sync has stored it. A job can finish after its dialog has closed, so
 * callbacks share their state by shared_ptr and check the dialog's QPointer before using it.
 */
#include "ui/social/friends_ui.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/config/settings.h"
#include "core/server/friends.h"
#include "core/server/lan_finder.h"
#include "core/state/state.h"
#include "core/storage/values.h"
#include "core/text/french.h"
#include "core/text/richtext.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane::amis {

namespace {

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

QString green() {
  return q(std::string(richtext::GREEN));
}

// The cat's name from the pet settings; an empty one gives the caller's fallback, which differs
// between the consent text and the list's title.
std::string pet_name(const AppState& state, const std::string& fallback) {
  std::string name = text::string_or(text::member(state.config, settings::PET.key), "name");
  return name.empty() ? fallback : name;
}

// The first name a synchronisation sends: the profile's, else the one given at consent.
std::string sync_first_name(const AppState& state) {
  std::string name = first_name(state);
  return name.empty() ? text::string_or(data(state), "prenom") : name;
}

// Zero gets a sentence of its own instead of a count; other numbers go through fr::count with the
// noun "fiche".
QString count_text(long long n) {
  if (n == 0) return QStringLiteral("pas encore révisé aujourd'hui");
  return fr::count(n, u"fiche") + QStringLiteral(" aujourd'hui");
}

// The part of a friends window that outlives it: what a late job may still need.
struct Pending {
  // Guarded pointers, because _run deletes each timer when its job ends and the entry then turns
  // null by itself.
  std::vector<QPointer<QTimer>> jobs;
  // Clears out finished jobs before adding the new one, so the list does not grow with each
  // refresh. A null timer, from a job that was not started, is ignored.
  void keep(QTimer* t) {
    std::erase_if(jobs, [](const QPointer<QTimer>& p) { return p.isNull(); });
    if (t) jobs.emplace_back(t);
  }
};

}  // namespace

// Runs work in the background, then hands its end to done. The callback has to delete a timer that
// exists only once run_background has returned, so it reaches it through a shared handle that is
// filled in afterwards.
QTimer* _run(const FriendsHost& host, std::function<Json()> work, OnDone<Json> done) {
  auto handle = std::make_shared<QPointer<QTimer>>();
  QTimer* timer = run_background(
      host.main_window(), [work = std::move(work)](const Progress&) { return work(); },
      [handle, done = std::move(done)](JobEnd kind, const JobPayload<Json>& payload) {
        // The caller's callback runs first and the timer is released after it. The callback may
        // open a modal box, during which the timer can be destroyed, hence the check of the
        // handle.
        if (done) done(kind, payload);
        if (*handle) (*handle)->deleteLater();
      });
  *handle = timer;
  return timer;
}

// Sends the profile and stores the friend list that comes back. Returns null, and never calls
// on_done, when friends are disabled or no first name is known; a caller that shows progress must
// handle that case itself.
QTimer* sync(const FriendsHost& host, OnDone<Json> on_done) {
  AppState& state = host.state();
  if (!enabled(state)) return nullptr;
  const std::string prenom = sync_first_name(state);
  if (prenom.empty()) return nullptr;
  // Read here, on the GUI thread: the worker gets plain values only.
  Json cat = my_cat(state);
  const long long fiches = state.history().reviewed_today();
  AppState* st = &host.state();
  QWidget* window = host.main_window();
  return _run(
      host, [prenom, cat = std::move(cat), fiches] { return sync_work(prenom, cat, fiches); },
      [st, window, on_done](JobEnd kind, const JobPayload<Json>& payload) {
        // The reply is stored before on_done runs, so a callback that redraws from friends(state)
        // sees the new list. on_done is also told of failures, where nothing is stored.
        if (kind == JobEnd::ok) store(*st, *payload.value, window);
        if (on_done) on_done(kind, payload);
      });
}

// Explains what is shared and asks for a first name. Returns true only once the name and the
// agreement have been written; any other way of closing leaves the configuration as it was.
bool _consent(const FriendsHost& host, QWidget* parent) {
  AppState& state = host.state();
  const Theme& th = host.theme();
  const std::string cat = pet_name(state, "votre chat");
  DialogFrame frame =
      dialog_frame(host.main_window(), QStringLiteral("Les amis de Mon chat"), 560, 470, parent);
  // The dialog dies with this call. Its button can therefore capture the local agreed by
  // reference: run_modal returns before the local goes out of scope.
  std::unique_ptr<QDialog> dialog(frame.dialog);
  QVBoxLayout* lay = frame.layout;
  lay->addWidget(label(QStringLiteral("👥  Les amis de ") + q(cat),
                       {.size = 20, .weight = "bold", .color = th.role("accent")}));
  lay->addWidget(
      label(QStringLiteral(
                "Ajoutez vos amis qui utilisent Sollvanta\u00a0: de temps en temps, leur chat passera dans "
                "votre ciel, à côté de ") +
                q(cat) +
                QStringLiteral(", et vous saurez qu'ils ont révisé aujourd'hui. Et le vôtre ira chez eux."),
            {.size = 13, .color = th.role("fg_text"), .wrap = true}));
  lay->addWidget(
      label(QStringLiteral(
                "Ce que vos amis voient\u00a0: votre prénom, votre chat (nom, robe, âge, accessoires) et le "
                "nombre de fiches révisées du jour. Rien d'autre\u00a0: ni vos fiches, ni votre e-mail, ni "
                "votre ordinateur. Vous pouvez tout retirer à tout moment."),
            {.size = 12, .color = th.role("fg_muted"), .wrap = true}));
  lay->addWidget(
      label(QStringLiteral("Votre prénom (vu par vos amis)\u00a0:"), {.size = 12, .weight = "bold"}));
  auto* field = new QLineEdit;
  field->setObjectName(QStringLiteral("prenom"));
  field->setMaxLength(SHOWN_NAME_MAX);
  field->setMinimumHeight(34);
  field->setPlaceholderText(QStringLiteral("Ex. Camille"));
  std::string initial = first_name(state);
  if (initial.empty()) initial = text::string_or(data(state), "prenom");
  // Only a suggestion, chosen in the same order as sync_first_name: accept stores whatever the
  // field holds at the click.
  field->setText(q(cut_points(initial, SHOWN_NAME_MAX)));
  lay->addWidget(field);
  lay->addStretch(1);

  bool agreed = false;
  QDialog* dlg = dialog.get();
  auto accept = [&state, dlg, field, &agreed] {
    // A name made of spaces trims to nothing, so it gets the warning and the dialog stays open.
    const QString name = field->text().trimmed();
    if (name.isEmpty()) {
      warn(dlg, QStringLiteral("Amis"), QStringLiteral("Indiquez le prénom que vos amis verront."));
      return;
    }
    // Starts from the existing record and changes only the name, so that its other fields survive
    // the write.
    Json record = data(state);
    record["prenom"] = name.toStdString();
    settings::FRIENDS.write(state.config, std::move(record));
    settings::FRIENDS_OK.write(state.config, true);
    // Both settings are written before this one save, so the name and the agreement reach the disk
    // together.
    state.save_config(dlg);
    agreed = true;
    dlg->accept();
  };
  auto* row = new QHBoxLayout;
  row->addWidget(
      ghost_button(QStringLiteral("Plus tard"), {.on_click = [dlg] { dlg->reject(); }, .height = 40}));
  row->addStretch(1);
  row->addWidget(color_button(QStringLiteral("👥 Activer les amis"), green(),
                              {.on_click = accept, .height = 40, .radius = 12}));
  lay->addLayout(row);
  run_modal(*dlg);
  return agreed;
}

// ---------------------------------------------------------------- "Mes amis"

void friends_dialog(const FriendsHost& host, QWidget* parent) {
  AppState& state = host.state();
  QWidget* owner = parent ? parent : host.main_window();
  // Checked before consent: without an adopted cat there is nothing to show to friends, so the
  // student is not asked to agree to anything.
  if (!available(state)) {
    info(owner, QStringLiteral("Amis"),
         QStringLiteral("Les amis arrivent avec « Mon chat »\u00a0: adoptez-le d'abord."));
    return;
  }
  // Only a real boolean true counts as agreement. A missing value, or another type such as the
  // number 1, opens the consent dialog again, and declining it ends here.
  const Json& agreed = text::member(state.config, settings::FRIENDS_OK.key);
  if (!(agreed.is_boolean() && agreed.get<bool>()) && !_consent(host, parent)) return;
  const Theme& th = host.theme();
  const std::string cat = pet_name(state, "Mon chat");
  DialogFrame frame = dialog_frame(host.main_window(), QStringLiteral("Mes amis"), 560, 560, parent);
  QPointer<QDialog> win = frame.dialog;
  win->setObjectName(QStringLiteral("MesAmis"));
  QVBoxLayout* lay = frame.layout;
  lay->addWidget(label(QStringLiteral("👥  Les amis de ") + q(cat),
                       {.size = 20, .weight = "bold", .color = th.role("accent")}));
  lay->addWidget(label(QStringLiteral("Leurs chats passent parfois dans votre ciel, à côté du vôtre."),
                       {.size = 12, .color = th.role("fg_muted"), .wrap = true}));
  QLabel* status = label(QString(), {.size = 11, .color = th.role("fg_muted")});
  status->setObjectName(QStringLiteral("status"));
  lay->addWidget(status);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("liste"));
  auto* list = new QVBoxLayout(content);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(6);
  scroll->setWidget(content);
  lay->addWidget(scroll, 1);

  auto pending = std::make_shared<Pending>();
  auto self = std::make_shared<std::function<void()>>();  // refresh, reachable from its own jobs
  QString muted = th.role("fg_muted");

  auto remove = std::make_shared<std::function<void(const Json&)>>();
  AppState* st = &host.state();
  // Weakly held: a row's button must not keep the remover (and through it the window's jobs) alive.
  std::weak_ptr<std::function<void(const Json&)>> remover = remove;
  // Rebuilds every row from the saved configuration without asking the server, so it also works
  // offline. It serves both the first display and the redraw after each sync.
  auto fill = [list, muted, st, remover] {
    clear_layout(list);
    std::vector<Json> entries = friends(*st);
    if (entries.empty())
      list->addWidget(
          label(QStringLiteral("Pas encore d'amis\u00a0: ajoutez-en un, à côté de vous ou avec son code."),
                {.size = 13, .color = muted, .wrap = true}));
    for (const Json& entry : entries) {
      auto* row = new QWidget;
      auto* h = new QHBoxLayout(row);
      h->setContentsMargins(4, 2, 4, 2);
      const Json& chat = text::member(entry, "chat");
      std::string cat_name = shown_name(text::member(chat, "nom"));
      if (cat_name.empty()) cat_name = "Son chat";
      h->addWidget(label(QStringLiteral("🐱  ") + q(cat_name) + QStringLiteral("  ·  ") +
                             q(shown_name(text::member(entry, "prenom"))),
                         {.size = 13, .weight = "bold"}));
      h->addWidget(label(count_text(fiches_of(entry)), {.size = 12, .color = muted}));
      h->addStretch(1);
      // Each button carries its own copy of the entry, since the entries vector is gone once fill
      // returns.
      h->addWidget(ghost_button(QStringLiteral("Retirer"), {.on_click =
                                                                [remover, entry] {
                                                                  // The remover lives as long as friends_dialog runs;
                                                                  // after that the lock fails and a click does
                                                                  // nothing.
                                                                  if (auto r = remover.lock()) (*r)(entry);
                                                                },
                                                            .height = 28,
                                                            .size = 11}));
      list->addWidget(row);
    }
    // The stretch takes up the spare height, so that a short list stays at the top.
    list->addStretch(1);
  };
  // Everything a late job may call holds the window by QPointer: once it is gone, nothing of it is
  // touched, while what the job did on the server still lands in the configuration.
  auto shared_fill = std::make_shared<std::function<void()>>(fill);
  *self = [&host, win, status, pending, shared_fill, st] {
    if (!win) return;
    status->setText(QStringLiteral("Mise à jour…"));
    QTimer* t = sync(host, [win, status, shared_fill, st](JobEnd kind, const JobPayload<Json>&) {
      if (!win) return;
      // On success sync has already stored the new list, so the message can go and the fill below
      // shows fresh rows.
      if (kind == JobEnd::ok) {
        status->setText(QString());
      } else {
        // Offline, the saved list stays on screen with its time stamp. In an ISO stamp the first
        // 16 characters run from the year to the minutes, and the T between date and time becomes
        // a space. Without a stamp a dash is shown.
        std::string stamp = text::string_or(data(*st), "maj");
        if (stamp.empty()) stamp = "—";
        QString shown = q(cut_points(stamp, 16)).replace(QLatin1Char('T'), QLatin1Char(' '));
        status->setText(QStringLiteral("Hors ligne\u00a0: liste du ") + shown);
      }
      // A closed dialog can still exist, hidden, until its deferred deletion; its rows are not
      // worth rebuilding.
      if (win->isVisible()) (*shared_fill)();
    });
    // A null timer means that sync refused to start, so no callback will ever clear the "Mise à
    // jour…" text; it is cleared here instead.
    if (t)
      pending->keep(t);
    else
      status->setText(QString());
  };
  *remove = [&host, win, pending, self](const Json& entry) {
    if (!win) return;
    std::string who = shown_name(text::member(entry, "prenom"));
    if (who.empty()) who = "cet ami";
    if (!confirm(win, QStringLiteral("Amis"),
                 QStringLiteral("Retirer ") + q(who) + QStringLiteral(" de vos amis\u00a0?")))
      return;
    const std::string id = text::text_form(text::member(entry, "id"));
    pending->keep(_run(
        host,
        [id] {
          return _call("/amis/retirer", Json{{"id", id}});
        },
        [&host, win, self](JobEnd kind, const JobPayload<Json>& payload) {
          // Runs even when the window has gone, so host must outlive the job. The refresh follows
          // a failure as well as a success: the row disappears only when a sync has stored a list
          // without that friend.
          if (kind != JobEnd::ok)
            warn(win ? win.data() : host.main_window(), QStringLiteral("Amis"), payload.message());
          (*self)();
        }));
  };
  // Erases the profile on the server first and the local record only after the server has
  // confirmed. A failed call leaves the local data and the agreement as they were.
  auto forget = [&host, win, pending, st] {
    if (!win) return;
    if (!confirm(win, QStringLiteral("Retirer mes données"),
                 QStringLiteral(
                     "Effacer votre profil d'ami, vos amis et vos codes sur le serveur Sollvanta\u00a0?\n\n"
                     "Vos amis ne verront plus votre chat. Vous pourrez réactiver les amis plus tard.")))
      return;
    pending->keep(_run(
        host, [] { return _call("/amis/supprimer"); },
        [&host, win, st](JobEnd kind, const JobPayload<Json>& payload) {
          // Chosen when the job ends, not when it starts: the window may have closed meanwhile,
          // and the local erasure must still be saved.
          QWidget* over = win ? static_cast<QWidget*>(win.data()) : host.main_window();
          if (kind != JobEnd::ok) {
            warn(over, QStringLiteral("Amis"), payload.message());
            return;
          }
          settings::FRIENDS.erase(st->config);
          // With the agreement withdrawn, the next opening of the friends window goes through
          // consent again.
          settings::FRIENDS_OK.write(st->config, false);
          st->save_config(over);
          // Shown on the main window, because the friends window closes on the next line and would
          // take the toast with it.
          toast(host.main_window(), QStringLiteral("Vos données d'amis ont été effacées."), 3000);
          if (win) win->accept();
        }));
  };
  // The add dialog runs on top of this window and calls refresh for each new friend, so the list
  // behind it keeps up.
  auto add = [&host, win, self] {
    if (!win) return;
    add_dialog(host, win, [self] { (*self)(); });
  };

  auto* row = new QHBoxLayout;
  row->addWidget(
      ghost_button(QStringLiteral("Retirer mes données"), {.on_click = forget, .height = 34, .size = 11}));
  row->addStretch(1);
  row->addWidget(ghost_button(QStringLiteral("Fermer"), {.on_click =
                                                             [win] {
                                                               if (win) win->accept();
                                                             },
                                                         .height = 40}));
  row->addWidget(color_button(QStringLiteral("👋 Ajouter un ami"), green(),
                              {.on_click = add, .height = 40, .radius = 12}));
  lay->addLayout(row);

  // Shows the saved list at once, then starts the sync that replaces it, so the window is not
  // empty while the server answers.
  fill();
  (*self)();
  run_modal(*win);
  // The window may have been destroyed during the modal loop, hence the check.
  if (win) win->deleteLater();
}

// ---------------------------------------------------------------- "Ajouter un ami"

namespace {

// What the callbacks of one add dialog share. It is held by shared_ptr because a job can end after
// the dialog has gone.
struct AddState {
  // The student's own code, empty until the server has given it. It serves to refuse linking to
  // oneself and to leave oneself out of the neighbours.
  std::string code;
  // Ids of friends already saved or announced, so that the poll greets each new one only once.
  std::set<std::string> known;
  // A link request is in flight; further ones are dropped until it ends.
  bool busy = false;
  bool polling = false;
  // The name and code of each neighbour row on screen, compared at each tick to tell whether the
  // rows must be rebuilt.
  std::vector<std::pair<std::string, std::string>> shown;
};

constexpr const char* NOBODY_TEXT =
    "Personne pour l'instant. Votre ami doit ouvrir cette même fenêtre. Personne n'apparaît\u00a0? Le Wi-Fi "
    "de la "
    "fac isole "
    "souvent les appareils\u00a0: échangez vos codes.";
// A screenful of neighbour rows; a crowded network's others are added by their code.
constexpr size_t NEAR_ROWS_MAX = 8;

}  // namespace

// Blocks until the dialog closes. Meanwhile one job fetches the student's code, a fast timer shows
// neighbours found on the local network, and a slow one asks the server who has added the student.
// on_added may be empty, and can still be called after closing if a link request ends late.
void add_dialog(const FriendsHost& host, QWidget* parent, std::function<void()> on_added) {
  AppState& state = host.state();
  const Theme& th = host.theme();
  DialogFrame frame = dialog_frame(host.main_window(), QStringLiteral("Ajouter un ami"), 540, 600, parent);
  QPointer<QDialog> dlg = frame.dialog;
  dlg->setObjectName(QStringLiteral("AjouterAmi"));
  QVBoxLayout* lay = frame.layout;
  const QString accent = th.role("accent");
  const QString muted = th.role("fg_muted");
  lay->addWidget(label(QStringLiteral("👋  Ajouter un ami"), {.size = 20, .weight = "bold", .color = accent}));
  lay->addWidget(label(QStringLiteral("Votre code d'ami (à donner à votre ami)\u00a0:"),
                       {.size = 12, .weight = "bold"}));
  QLabel* code_lbl = centered(label(QStringLiteral("…"), {.size = 34, .weight = "bold", .color = accent}));
  code_lbl->setObjectName(QStringLiteral("code_lbl"));
  code_lbl->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lay->addWidget(code_lbl);
  QLabel* valid = centered(label(QString(), {.size = 11, .color = muted}));
  valid->setObjectName(QStringLiteral("valid"));
  lay->addWidget(valid);
  lay->addSpacing(6);
  lay->addWidget(
      label(QStringLiteral("À côté de vous (même Wi-Fi, fenêtre « Ajouter un ami » ouverte)\u00a0:"),
            {.size = 12, .weight = "bold"}));
  auto* near_box = new QWidget;
  near_box->setObjectName(QStringLiteral("near_box"));
  auto* near = new QVBoxLayout(near_box);
  near->setContentsMargins(0, 0, 0, 0);
  near->setSpacing(4);
  lay->addWidget(near_box);
  QLabel* near_hint = label(QStringLiteral("Recherche…"), {.size = 12, .color = muted, .wrap = true});
  near_hint->setObjectName(QStringLiteral("near_hint"));
  lay->addWidget(near_hint);
  lay->addSpacing(6);
  lay->addWidget(
      label(QStringLiteral("Ou tapez le code de votre ami\u00a0:"), {.size = 12, .weight = "bold"}));
  auto* crow = new QHBoxLayout;
  auto* entry = new QLineEdit;
  entry->setObjectName(QStringLiteral("entry"));
  // Six digits and one space, so a code typed as it is displayed, "482 913", fits.
  entry->setMaxLength(7);
  entry->setPlaceholderText(QStringLiteral("Ex. 482913"));
  entry->setMinimumHeight(36);
  crow->addWidget(entry, 1);
  QPushButton* add_button = color_button(QStringLiteral("Ajouter"), green(), {.height = 36});
  crow->addWidget(add_button);
  lay->addLayout(crow);
  lay->addStretch(1);

  std::shared_ptr<PeerFinder> finder(host.make_finder());
  auto st = std::make_shared<AddState>();
  // Existing friends are known from the start; otherwise the first poll would announce them all as
  // new.
  for (const Json& f : friends(state)) st->known.insert(text::text_form(f["id"]));
  auto added = std::make_shared<std::function<void()>>(std::move(on_added));
  AppState* app_state = &host.state();
  QWidget* main_window = host.main_window();
  // Evaluated at each use, so a message from a late job falls back to the main window once the
  // dialog has gone.
  auto over = [dlg, main_window]() -> QWidget* {
    return dlg ? static_cast<QWidget*>(dlg.data()) : main_window;
  };

  // The one path for both a typed code and a neighbour's button. who is the neighbour's name, or
  // empty for a typed code.
  auto link = [&host, dlg, entry, st, added, over](const QString& code, const QString& who) {
    QString digits;
    // Keeps only the ASCII digits: "482 913" becomes "482913" and passes, while "48291" has five
    // digits and is refused.
    for (QChar c : code)
      if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    if (digits.size() != 6) {
      warn(over(), QStringLiteral("Ajouter un ami"), QStringLiteral("Le code d'ami a 6 chiffres."));
      return;
    }
    // Until the server has answered, the own code is empty and cannot equal six digits, so this
    // test lets everything through.
    if (digits.toStdString() == st->code) {
      warn(over(), QStringLiteral("Ajouter un ami"), QStringLiteral("C'est votre propre code."));
      return;
    }
    if (st->busy) return;
    st->busy = true;
    const std::string six = digits.toStdString();
    _run(
        host,
        [six] {
          return _call("/amis/lier", Json{{"code", six}});
        },
        [dlg, entry, st, added, over, who](JobEnd kind, const JobPayload<Json>& payload) {
          // Cleared first, whatever the outcome, so that a failed attempt does not block the next
          // one.
          st->busy = false;
          if (kind != JobEnd::ok) {
            warn(over(), QStringLiteral("Ajouter un ami"), payload.message());
            return;
          }
          const Json& reply = *payload.value;
          const Json& ami_member = text::member(reply, "ami");
          // A reply without a proper friend object becomes an empty one, so the lookups below find
          // nothing and the fallback names apply.
          const Json ami = ami_member.is_object() ? ami_member : Json::object();
          // Recorded here so that the next poll does not tell the student that this friend added
          // them.
          if (!text::is_falsy(text::member(ami, "id"))) st->known.insert(text::text_form(ami["id"]));
          QString name = q(shown_name(text::member(ami, "prenom")));
          // The server's name comes first, then the one on the neighbour's row, then a general
          // wording.
          if (name.isEmpty()) name = q(cut_points(who.toStdString(), SHOWN_NAME_MAX));
          if (name.isEmpty()) name = QStringLiteral("votre ami");
          toast(over(), QStringLiteral("✅ Vous êtes amis avec ") + name + QStringLiteral(" 🐾"), 3500);
          if (dlg) entry->clear();
          if (*added) (*added)();
        });
  };
  QObject::connect(add_button, &QPushButton::clicked, dlg, [link, entry] { link(entry->text(), QString()); });
  QObject::connect(entry, &QLineEdit::returnPressed, dlg, [link, entry] { link(entry->text(), QString()); });

  // The profile, the cat and today's count are read here; the worker gets them as plain values.
  std::string prenom = text::string_or(data(state), "prenom");
  if (prenom.empty()) prenom = first_name(state);
  Json cat = my_cat(state);
  const long long fiches = state.history().reviewed_today();
  // What the finder will announce to neighbours; the code stays blank until the job below receives
  // it.
  Json announced = {{"prenom", prenom},
                    {"chat", text::string_or(cat, "nom")},
                    {"robe", text::string_or(cat, "robe")},
                    {"code", ""}};
  _run(
      host,
      [prenom, cat, fiches] {
        // The profile is sent before the code is asked for, in the same job. The friend list it
        // returns is not stored here.
        sync_work(prenom, cat, fiches);
        return _call("/amis/code");
      },
      [dlg, code_lbl, valid, near_hint, st, finder, announced](JobEnd kind,
                                                               const JobPayload<Json>& payload) mutable {
        if (!dlg) return;  // closed: its finder is stopped and stays so
        // The own code stays empty and the finder is not started, so tick returns before its last
        // hints and this message remains on screen.
        if (kind != JobEnd::ok) {
          code_lbl->setText(QStringLiteral("—"));
          valid->setText(payload.message());
          near_hint->setText(QStringLiteral("Hors ligne\u00a0: impossible d'ajouter un ami pour le moment."));
          return;
        }
        const Json& reply = *payload.value;
        st->code =
            text::is_falsy(text::member(reply, "code")) ? std::string() : text::text_form(reply["code"]);
        const QString code = q(st->code);
        // Displayed in two groups of three: "482913" reads "482 913".
        code_lbl->setText(code.left(3) + QLatin1Char(' ') + code.mid(3));
        const Json& minutes = text::member(reply, "minutes");
        // Ten minutes are assumed when the reply gives no duration or one that is not a whole
        // number.
        long long m = minutes.is_null() ? 10 : text::whole_or_none(minutes).value_or(10);
        valid->setText(QStringLiteral("Valable ") + fr::count(m, u"minute"));
        announced["code"] = st->code;
        // Started only now, since neighbours need the code in the announcement to link back.
        finder->start(announced);
      });

  auto tick = [finder, st, near, near_hint, link] {
    if (!finder->error().empty()) {
      near_hint->setText(
          QStringLiteral("Recherche sur le Wi-Fi impossible sur ce PC\u00a0: utilisez le code."));
      return;
    }
    std::vector<LanPeer> peers;
    size_t more = 0;  // neighbours beyond what the window shows
    // Skips the student's own announcement and counts what exceeds the limit: with 11 neighbours,
    // 8 get a row and more ends at 3.
    for (LanPeer& p : finder->peers())
      if (p.code == st->code)
        continue;
      else if (peers.size() < NEAR_ROWS_MAX)
        peers.push_back(std::move(p));
      else
        ++more;
    std::vector<std::pair<std::string, std::string>> key;
    for (const LanPeer& p : peers) key.emplace_back(p.prenom, p.code);
    // Rows are rebuilt only when the list has changed. Doing it at every tick would replace the
    // buttons while the student is clicking them.
    if (key != st->shown) {
      st->shown = key;
      clear_layout(near);
      for (const LanPeer& p : peers) {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(4, 0, 4, 0);
        const QString cat_name = p.chat.empty() ? QStringLiteral("Son chat") : q(p.chat);
        h->addWidget(label(QStringLiteral("🐱  ") + cat_name + QStringLiteral("  ·  ") + q(p.prenom),
                           {.size = 13, .weight = "bold"}));
        h->addStretch(1);
        const QString code = q(p.code), who = q(p.prenom);
        h->addWidget(color_button(QStringLiteral("Ajouter"), green(),
                                  {.on_click = [link, code, who] { link(code, who); }, .height = 30}));
        near->addWidget(row);
      }
    }
    // Without a code the hint still says that the search is on, or why it failed; it must not be
    // overwritten.
    if (st->code.empty()) return;
    // With 11 neighbours the hint reads "… et 3 autres", with 9 it takes the singular, and with 1
    // to 8 it is empty.
    if (peers.empty())
      near_hint->setText(QString::fromUtf8(NOBODY_TEXT));
    else if (more > 0)
      near_hint->setText(QStringLiteral("… et ") + QString::number(more) +
                         QString::fromUtf8(more > 1 ? " autres à proximité\u00a0: ajoutez-les par leur code."
                                                    : " autre à proximité\u00a0: ajoutez-le par son code."));
    else
      near_hint->setText(QString());
  };

  auto poll_list = [&host, dlg, st, added, app_state] {
    // One poll at a time: a slow server is not asked again before it answered.
    if (st->polling) return;
    st->polling = true;
    _run(
        host, [] { return _call("/amis/liste"); },
        [dlg, st, added, app_state](JobEnd kind, const JobPayload<Json>& payload) {
          // Reset before the early return below, or a single failed poll would stop all the later
          // ones.
          st->polling = false;
          if (kind != JobEnd::ok || !dlg || !dlg->isVisible()) return;
          const Json& reply = *payload.value;
          const Json& amis_member = text::member(reply, "amis");
          const Json amis = amis_member.is_array() ? amis_member : Json::array();
          const Json& id = text::member(reply, "id");
          // Stored before on_added is called, so that the window behind finds the new friend in
          // the configuration.
          store(*app_state,
                Json{{"id", text::is_falsy(id) ? std::string() : text::text_form(id)}, {"liste", amis}}, dlg);
          for (const Json& f : amis) {
            if (!f.is_object() || text::is_falsy(text::member(f, "id"))) continue;
            const std::string fid = text::text_form(f["id"]);
            // insert reports false for an id already in the set, so only a friend not seen before
            // goes on to the toast.
            if (!st->known.insert(fid).second) continue;
            std::string who = shown_name(text::member(f, "prenom"));
            if (who.empty()) who = "Un ami";
            toast(dlg, QStringLiteral("✅ ") + q(who) + QStringLiteral(" vous a ajouté 🐾"), 3500);
            if (*added) (*added)();
            // on_added is the caller's code and may lead to the dialog's end, so the dialog is
            // checked again before the next toast uses it.
            if (!dlg) return;
          }
        });
  };

  auto* timer = new QTimer(dlg);
  timer->setInterval(800);
  QObject::connect(timer, &QTimer::timeout, dlg, tick);
  auto* poller = new QTimer(dlg);
  // Much slower than the tick, which only reads what the finder has gathered: each of these asks
  // the server.
  poller->setInterval(8000);
  QObject::connect(poller, &QTimer::timeout, dlg, poll_list);
  timer->start();
  poller->start();

  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(ghost_button(QStringLiteral("Fermer"), {.on_click =
                                                             [dlg] {
                                                               if (dlg) dlg->accept();
                                                             },
                                                         .height = 40}));
  lay->addLayout(row);
  // Stops the search and both timers however this function is left. The callbacks share the
  // finder, so letting go of the local pointer would not be enough to end it. The timers belong to
  // the dialog and may already have died with it, hence the guarded pointers.
  struct StopOnExit {
    std::shared_ptr<PeerFinder> finder;
    QPointer<QTimer> timer, poller;
    ~StopOnExit() {
      finder->stop();
      if (timer) timer->stop();
      if (poller) poller->stop();
    }
  } stop_on_exit{finder, timer, poller};
  run_modal(*dlg);
  if (dlg) dlg->deleteLater();
}

}  // namespace korvane::amis
