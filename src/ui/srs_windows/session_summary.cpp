/*
 * Shows the result of a review session from a JSON record and offers what to do next. The
 * constructor checks the grade counts first, then derives the figures, the pills and the
 * proportional bar from that one set of counts, and adds further lines for the values the record
 * holds. session_summary() builds the dialog, starts its effects and then runs it modally. The two
 * offers close the summary and leave the next window to a timer on the main window, since the
 * summary may be destroyed before that window opens.
 */
#include "ui/srs_windows/session_summary.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

#include "core/error.h"
#include "core/srs/srs.h"
#include "core/srs/srs_windows.h"
#include "core/storage/constants.h"
#include "core/storage/values.h"
#include "core/text/french.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace {

// `key` serves both to read the count in the record and to find the grade in srs::GRADES, so it
// must be a key known to both.
struct GradeLook {
  const char* key;
  const char* colour;
};
// The grades in the order of the pills and of the bar.
constexpr GradeLook GRADE_COLORS[] = {{"again", RED}, {"hard", AMBER}, {"good", GREEN}, {"easy", BLUE}};

// A value that cannot be read as a whole number counts as 0, which lets callers test the result
// directly, as for the streak and the leeches.
long long count_in(const Json& record, const char* key) {
  return text::whole_from_any(text::member(record, key)).value_or(0);
}

// Adds up every member, not just the four known grades: a count under another key would raise the
// total and leave part of the bar in its background colour. Anything but an object gives 0.
long long sum_of(const Json& counts) {
  long long total = 0;
  if (counts.is_object())
    for (const Json& v : counts) total += text::whole_from_any(v).value_or(0);
  return total;
}

// Runs `action` once after `ms` on a timer owned by `owner`, which outlives the window asking.
void later(QObject* owner, int ms, std::function<void()> action) {
  // As a child of `owner`, the timer is destroyed with it, and the action then does not run.
  auto* timer = new QTimer(owner);
  timer->setSingleShot(true);
  timer->setInterval(ms);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, action = std::move(action)] {
    // The deletion waits until control returns to the event loop, so the captured action stays
    // alive while it runs, even if it opens a modal window with a loop of its own.
    timer->deleteLater();
    action();
  });
  timer->start();
}

}  // namespace

GradeBar::GradeBar(const Json& counts, QWidget* parent) : QWidget(parent), counts_(counts) {
  setFixedHeight(12);
}

void GradeBar::paintEvent(QPaintEvent*) {
  const long long total = sum_of(counts_);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const QRectF r = QRectF(rect());
  QPainterPath clip;
  clip.addRoundedRect(r, 6, 6);
  // The clip rounds the ends of the whole strip, so the segments can be plain rectangles.
  p.setClipPath(clip);
  // This background remains visible when no card was graded.
  p.fillRect(r, QColor(SLATE).lighter(170));
  double x = 0.0;
  for (const GradeLook& g : GRADE_COLORS) {
    const long long n = count_in(counts_, g.key);
    // The test on the total also prevents a division by zero below.
    if (total == 0 || n == 0) continue;
    // In a bar 400 pixels wide, counts of 5, 10, 20 and 5 out of 40 give widths of 50, 100, 200
    // and 50. Widths and positions stay fractional, so rounding opens no gap between segments.
    const double w = r.width() * double(n) / double(total);
    p.fillRect(QRectF(x, 0, w, r.height()), QColor(g.colour));
    x += w;
  }
}

SessionSummary::SessionSummary(SrsWindowsHost& host, QWidget* parent, const Json& stats)
    : QDialog(parent ? parent : host.main_window()), host_(host), stats_(stats) {
  // A missing `counts`, or one of another type, throws before any widget is built. Null is
  // accepted and becomes an empty object, which makes all the figures zero.
  const Json* counts = text::find_member(stats, "counts");
  if (!counts || !(counts->is_object() || counts->is_null()))
    throw Error("Le bilan de la séance n'a pas de notes.");
  counts_ = counts->is_object() ? *counts : Json::object();
  const Theme& th = host_.theme();
  const long long total = sum_of(counts_);
  // Every grade other than "again" is a success: 20 cards with 4 "again" give 16.
  const long long ok = total - count_in(counts_, "again");
  const double seconds = text::real_or_none(text::member(stats, "seconds")).value_or(0.0);
  const Json& badges = text::member(stats, "badges");
  std::vector<std::string> won;
  if (badges.is_array())
    for (const Json& b : badges) won.push_back(text::text_form(b));
  // Kept for sound(), which picks the effect after the constructor has ended.
  badges_ = !won.empty();

  QVBoxLayout* lay = frame_dialog(this, host_.main_window(), QStringLiteral("Session terminée"), 560, 520);
  // Each text line goes through here, so that it is recorded in `lines` as well as laid out.
  auto put = [&](QLabel* l) { lay->addWidget(add_line(l)); };
  put(centered(label(QStringLiteral("🎉  Session terminée\u00a0!"),
                     {.size = 24, .weight = "bold", .color = th.role("accent")})));
  const QString scope = text::text_or(stats, "scope");
  put(centered(label(scope.isEmpty()
                         ? QStringLiteral("Toutes les fiches dues de cette session ont été validées.")
                         : QString(QStringLiteral("Séance\u00a0: ") + scope),
                     {.size = 13, .color = th.role("fg_muted"), .wrap = true})));
  const Json& remaining = text::member(stats, "remaining");
  // An absent value is kept apart from zero: null or an unreadable value shows no line, 0 shows
  // the green line, and another number shows the amber one.
  const std::optional<long long> left = remaining.is_null() ? std::nullopt : text::whole_from_any(remaining);
  const bool none_left = left && *left == 0;
  if (left) {
    const QString name = text::text_or(stats, "module_name", QStringLiteral("ce module"));
    const QString text =
        *left != 0 ? QString(QStringLiteral("⚠️  Il reste ") + fr::count(*left, u"fiche") +
                             QStringLiteral(" à réviser aujourd'hui dans « ") + name +
                             QStringLiteral(" » (hors de cette séance)\u00a0: « Réviser maintenant » ") +
                             fr::agree(*left, u"la propose.", u"les propose."))
                   : QString(QStringLiteral("✅  Plus aucune fiche à réviser aujourd'hui dans « ") + name +
                             QStringLiteral(" »."));
    put(centered(
        label(text, {.size = 12, .weight = "bold", .color = *left != 0 ? AMBER : GREEN, .wrap = true})));
  }
  lay->addSpacing(10);

  auto* figs = new QHBoxLayout;
  const std::pair<QString, QString> tiles[] = {
      {fr::number(total), fr::agree(total, u"fiche notée", u"fiches notées")},
      {QString::number(srs_windows::success_rate(ok, total)) + "\u00a0%", QStringLiteral("de réussite")},
      {srs_windows::duration_text(seconds), QStringLiteral("de révision")}};
  // Matched to `tiles` by position; the loop below has a fixed bound of 3.
  const QString tile_colours[] = {th.role("accent"), GREEN, VIOLET};
  for (int i = 0; i < 3; ++i) {
    auto* card = new Card;
    auto* cl = new QVBoxLayout(card);
    cl->setContentsMargins(10, 12, 10, 12);
    QLabel* value = centered(label(tiles[i].first, {.size = 22, .weight = "bold", .color = tile_colours[i]}));
    figures.push_back(value);
    cl->addWidget(value);
    cl->addWidget(centered(label(tiles[i].second, {.size = 11, .color = th.role("fg_muted")})));
    figs->addWidget(card, 1);
  }
  lay->addLayout(figs);
  lay->addSpacing(6);

  auto* pill_row = new QHBoxLayout;
  pill_row->setSpacing(8);
  for (const GradeLook& g : GRADE_COLORS) {
    const auto& grade = srs::GRADES[*srs::grade_index(g.key)];
    // The label is passed with its length, so it does not need a terminating zero.
    QLabel* pill = centered(label(QString::fromUtf8(grade.label.data(), int(grade.label.size())) +
                                      "\u00a0: " + fr::number(count_in(counts_, g.key)),
                                  {.size = 12, .weight = "bold"}));
    pill->setStyleSheet(QStringLiteral("color: ") + g.colour + QStringLiteral("; background: ") +
                        blend(th.role("bg_panel"), QString(g.colour), 0.14) +
                        QStringLiteral("; border-radius: 12px; padding: 6px 4px;"));
    pills.push_back(pill);
    pill_row->addWidget(pill, 1);
  }
  lay->addLayout(pill_row);
  // The bar gets the same counts as the pills, and its colours come from the same table, so the
  // pills act as its legend.
  bar = new GradeBar(counts_, this);
  lay->addWidget(bar);
  lay->addSpacing(6);

  // A streak of 0 is false here and adds no line.
  if (const long long streak = count_in(stats, "streak"))
    put(centered(label(QStringLiteral("🔥  Série en cours\u00a0: ") +
                           fr::count(streak, u"jour d'affilée", u"jours d'affilée"),
                       {.size = 14, .weight = "bold", .color = "#F97316"})));
  // At most two badges are named, and the line after the loop counts the others: with five won,
  // two are described and three are summed up.
  for (size_t i = 0; i < won.size() && i < 2; ++i) {
    const BadgeText b = host_.describe(won[i]);
    put(centered(label(QStringLiteral("🏅  Nouveau badge\u00a0: ") + b.name + QStringLiteral(" — ") + b.how,
                       {.size = 14, .weight = "bold", .color = AMBER})));
  }
  if (won.size() > 2)
    put(centered(label(QStringLiteral("… et ") + fr::count(static_cast<long long>(won.size() - 2), u"autre") +
                           QStringLiteral("\u00a0: voir « Mes badges »"),
                       {.size = 12, .color = AMBER})));
  const Json& pet = text::member(stats, "pet");
  // The text is shown as it comes, and an empty one would leave a blank line.
  if (pet.is_string() && !pet.get_ref<const std::string&>().empty())
    put(centered(label(QString::fromStdString(pet.get<std::string>()),
                       {.size = 13, .weight = "bold", .color = "#B45309", .wrap = true})));
  // Both the noun and the advice agree with the number of cards.
  if (const long long leeches = count_in(stats, "leeches"))
    put(centered(
        label(QStringLiteral("🩸  ") +
                  fr::count(leeches, u"fiche « sangsue » signalée", u"fiches « sangsue » signalées") +
                  fr::agree(leeches, u"\u00a0: pensez à la reformuler.", u"\u00a0: pensez à les reformuler."),
              {.size = 12, .color = RED})));
  lay->addStretch(1);

  auto* buttons = new QHBoxLayout;
  // Studying ahead is offered only when the record says that nothing is left today and names a
  // module. An unknown remainder leaves `none_left` false, so it hides the offer too.
  if (none_left && !text::text_or(stats, "module").isEmpty()) {
    ahead_btn = ghost_button(QStringLiteral("⏩  Réviser en avance…"),
                             {.on_click = [this] { ahead(); }, .height = 42, .parent = this});
    buttons->addWidget(ahead_btn, 1);
  }
  // Without this offer `pause_btn` is not set here, hence the null test in the loop below.
  if (host_.can_play()) {
    pause_btn = ghost_button(QStringLiteral("☕  Pause méritée\u00a0!"),
                             {.on_click = [this] { pause(); }, .height = 42, .parent = this});
    buttons->addWidget(pause_btn, 1);
  }
  finish = color_button(QStringLiteral("Terminer"), th.role("accent"),
                        {.height = 42, .radius = 12, .parent = this});
  connect(finish, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(finish, 1);
  lay->addLayout(buttons);
  // Enter at the end of a session closes it: the offers beside take a click, never a stray key.
  for (QPushButton* offer : {ahead_btn, pause_btn})
    if (offer) offer->setAutoDefault(false);
  finish->setDefault(true);
  finish->setFocus();
}

// Returns its argument, so that a label can be recorded and laid out in one expression.
QLabel* SessionSummary::add_line(QLabel* l) {
  lines.push_back(l);
  return l;
}

QString SessionSummary::sound() const {
  return badges_ ? QStringLiteral("badge") : QStringLiteral("succes");
}

// Runs before exec(), so the host receives a dialog that is built but not yet in its modal loop.
void SessionSummary::play_effects() {
  host_.confetti(this);
  host_.sfx(sound());
}

void SessionSummary::ahead() {
  // Closing comes first: the timer can fire only once control is back in an event loop, after this
  // handler has returned.
  accept();
  // The window opens once the summary and the review window have closed: the timer belongs to the
  // main window, and keeps its own copy of what it opens.
  later(host_.main_window(), 0,
        [&host = host_, stats = stats_] { host.open_ahead(text::string_or(stats, "module")); });
}

void SessionSummary::pause() {
  accept();
  // The action captures the host and not the dialog, which may be gone before the 300 ms have
  // passed. The host is held by reference and must outlive that delay.
  later(host_.main_window(), 300, [&host = host_] { host.open_minijeu(); });
}

void session_summary(SrsWindowsHost& host, QWidget* parent, const Json& stats) {
  // The constructor throws on a record without usable counts, in which case no effect is played
  // and no window opens.
  SessionSummary dlg(host, parent, stats);
  dlg.play_effects();
  dlg.exec();
}

}  // namespace korvane
