/*
 * Turns the server's messages into modal cards and shows the unseen ones in turn. show_next takes
 * the first active message whose key is not in the seen set, then card_dialog builds the dialog,
 * runs it and deletes it. Once it has closed, the message is marked seen and a timer on the main
 * window calls show_next again, until nothing unseen is left. Titles and bodies pass through
 * messages::fill with the program's state before they reach a label.
 */
#include "ui/messages/message_card.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/server/messages.h"
#include "core/state/state.h"
#include "core/text/french.h"
#include "ui/kit/widgets.h"
#include "ui/messages/party.h"

namespace korvane {

namespace {

// A value that is not an object, a missing key and a non-string value all give an empty string, so
// callers handle a malformed field like an absent one.
QString text_of(const Json& m, const char* key) {
  auto it = m.is_object() ? m.find(key) : m.end();
  if (!m.is_object() || it == m.end() || !it->is_string()) return {};
  return QString::fromStdString(it->get<std::string>());
}

// The label is made without a parent; it gets one, and so an owner, when it is added to the
// dialog's layout.
QLabel* plain(const QString& text, int points, bool bold, const QString& sheet) {
  auto* l = new QLabel(text);
  // Server texts are shown as they are, never as markup.
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignCenter);
  QFont f(QStringLiteral("Segoe UI"), points);
  f.setBold(bold);
  l->setFont(f);
  l->setStyleSheet(sheet);
  return l;
}

}  // namespace

int MessagesHost::exec(QDialog* dialog) {
  return dialog->exec();
}

QDialog* make_card_dialog(MessagesHost& host, const Json& m) {
  const AppState& state = host.state();
  QString style = text_of(m, "style");
  // Replaced here, once, so that the birthday test, the colours and the Party all work from the
  // same known name.
  if (!known_style(style)) style = QStringLiteral("simple");
  const bool birthday = style == QLatin1String("anniversaire");
  const CardStyle& colors = card_style(style);
  const QString accent = QString::fromLatin1(colors.accent), ink = QString::fromLatin1(colors.ink);

  auto* dialog = new QDialog(host.main_window());
  dialog->setWindowTitle(QStringLiteral("💌 Un message pour vous"));
  dialog->setFixedWidth(620);
  auto* party = new Party(style, dialog);
  party->setObjectName("party");
  auto* v = new QVBoxLayout(dialog);
  // The birthday card's larger top margin keeps the labels below the cake, whose shadow ends about
  // 162 pixels down.
  v->setContentsMargins(40, birthday ? 175 : 40, 40, 26);
  v->setSpacing(10);
  QString title = text_of(m, "titre");
  if (title.isEmpty())
    title = birthday ? QStringLiteral("🎂 Joyeux anniversaire, {prenom} !")
                     : QStringLiteral("💌 Un message pour vous");
  // The default title goes through this too, which is what replaces its {prenom}.
  auto fill = [&state](const QString& t) {
    return QString::fromStdString(messages::fill(t.toStdString(), state));
  };
  QLabel* title_label =
      plain(fill(title), 22, true, "QLabel { color: " + accent + "; background: transparent; }");
  title_label->setObjectName("title");
  v->addWidget(title_label);
  QLabel* body =
      plain(fill(text_of(m, "texte")), 12, false,
            "QLabel { color: " + ink +
                "; background: rgba(255, 255, 255, 150); border-radius: 16px; padding: 16px 20px; }");
  body->setObjectName("body");
  v->addWidget(body);
  if (birthday) {
    QString stats = QStringLiteral("📚 ") + fr::count(messages::reviews_total(state.history().days()),
                                                     u"fiche révisée", u"fiches révisées");
    // A streak of zero adds nothing to the line.
    if (int serie = state.history().streak())
      stats += QStringLiteral("   ·   🔥 ") + fr::count(serie, u"jour d'affilée", u"jours d'affilée");
    QLabel* line = plain(stats, 11, false, "QLabel { color: " + accent + "; background: transparent; }");
    line->setWordWrap(false);
    line->setObjectName("stats");
    v->addWidget(line);
  }
  v->addStretch(1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  QPushButton* thanks =
      color_button(birthday ? QStringLiteral("Merci ❤️") : QStringLiteral("Merci"), accent,
                   {.on_click = [dialog] { dialog->accept(); }, .height = 44, .radius = 14});
  thanks->setMinimumWidth(180);
  row->addWidget(thanks);
  row->addStretch(1);
  v->addLayout(row);
  // The wrapped labels' height depends on the width, so the layout is asked for its height at 620.
  // With the 20 added, a layout of 480 gives 500, raised to 520; one of 700 gives 720; one of 900
  // is held at 860.
  const int h = std::max(520, std::min(860, v->totalHeightForWidth(620) + 20));
  dialog->setFixedHeight(h);
  // The background is not in the layout, so it is sized by hand; once is enough because the
  // dialog's size is fixed. It must stay beneath the labels and the button.
  party->setGeometry(0, 0, 620, h);
  party->lower();
  // A card closed within the delay takes its confetti with it: the timer belongs to the card.
  QTimer::singleShot(CONFETTI_MS, dialog, [&host, dialog] { host.confetti(dialog); });
  try {
    host.sfx(QStringLiteral("badge"));
  } catch (...) {
    // The card opens without its sound.
  }
  return dialog;
}

void card_dialog(MessagesHost& host, const Json& m) {
  QDialog* dialog = make_card_dialog(host, m);
  host.exec(dialog);
  delete dialog;
}

void show_next(MessagesHost& host) {
  const std::set<std::string> seen = messages::seen(host.state().config);
  const Json* next = nullptr;
  for (const auto& m : messages::active()) {
    // A message without an id is looked up under the key of a null value, the same value mark_seen
    // is given below.
    const Json id = m.is_object() && m.contains("id") ? m["id"] : Json();
    if (!seen.contains(messages::id_key(id))) {
      next = &m;
      break;
    }
  }
  if (!next) return;
  // Tested only after an unseen message is found, so no retry timer runs when there is nothing to
  // show. The retry searches the list afresh.
  if (QApplication::activeModalWidget()) {
    QTimer::singleShot(RETRY_MS, host.main_window(), [&host] { show_next(host); });
    return;
  }
  // The list may be replaced by a fetch while the card is open: work on a copy.
  const Json m = *next;
  card_dialog(host, m);
  messages::mark_seen(host.state(), m.contains("id") ? m["id"] : Json(), host.main_window());
  QTimer::singleShot(NEXT_MS, host.main_window(), [&host] { show_next(host); });
}

}  // namespace korvane
