/*
 * Builds and runs the window that looks after an adopted cat. build_care() creates the widgets,
 * fills the settings from the stored state, connects them and calls refresh(), which writes the
 * header from the pet record. Feeding changes that record, then refreshes this window and the host
 * before checking for a transformation; a single-shot timer makes the same check soon after
 * opening. The slots hold a raw pointer to the CareView, so it must outlive the modal run.
 */
#include "ui/pet/care.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <algorithm>

#include "core/companion/companion.h"
#include "core/config/settings.h"
#include "core/play/pet_texts.h"
#include "core/server/friends.h"
#include "core/state/state.h"
#include "core/storage/constants.h"
#include "core/storage/values.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/pet/surprise.h"

namespace korvane {

namespace {

// A key other than these three gets the muted colour.
QString mood_colour(const Theme& th, const std::string& key) {
  if (key == "ravi") return th.role("success");
  if (key == "content") return th.role("accent");
  if (key == "faim") return QStringLiteral("#D97706");
  return th.role("fg_muted");
}

// An unknown key falls back to the last entry of the table, so the caller always gets a mood to
// show. The table must therefore never be empty.
const pet::Mood& mood_of(const std::string& key) {
  for (const pet::Mood& m : pet::MOODS)
    if (key == m.key) return m;
  return pet::MOODS.back();
}

QString cat_name(const AppState& st) {
  return text::text_or(pet::data(st), "name");
}

}  // namespace

// Reads everything again from the state, so it can follow any change to the record. It uses the
// header widgets without null checks and must not run before build_care() has created them. When
// the record yields no look, forced_look() supplies the one shown here.
void CareView::refresh() {
  AppState& st = host.state();
  std::optional<pet::PetLook> lk = pet::look(st);
  view->set_look(lk ? std::move(lk) : forced_look(st));
  title->setText(cat_name(st));
  const std::string mood = pet::mood(st);
  mood_lbl->setText(pet::mood_line(mood_of(mood), mood_colour(host.theme(), mood)));
  stage_lbl->setText(pet::growth_line(pet::stage_label(st), pet::fed_days(st), pet::next_stage(st)));
  bar->setValue(pet::belly(st));
  croq_lbl->setText(pet::croq_line(pet::croquettes(st), pet::full(st)));
  croq_lbl->setToolTip(pet::croq_tooltip());
  feed_btn->setText(pet::feed_button_text(pet::fed_today(st), pet::meals_today(st)));
}

void CareView::feed() {
  AppState& st = host.state();
  QDialog* dlg = dialog.get();
  const std::string r = pet::feed(st, dlg);
  // This refusal and the next return before refresh(). Here the cat gets a stroke in place of a
  // meal.
  if (r == "deja") {
    toast(dlg, pet::already_fed_toast(cat_name(st)));
    view->pet_it();
    return;
  }
  if (r == "pas_assez") {
    // The shortfall in croquettes: if a meal cost 10 and the cat had 7, it would be 3.
    // fiches_for() turns it into a number of fiches for the toast.
    const int missing = pet::MEAL - pet::croquettes(st);
    // The bonus counts as open as long as the stored bonus day is not today.
    const bool bonus_open = text::string_or(pet::data(st), "bonus_day") != pet::_today(st);
    toast(dlg, pet::missing_toast(missing, pet::fiches_for(missing, pet::fiches_to_next(st)), bonus_open),
          MISSING_TOAST_MS);
    return;
  }
  view->feed_anim();
  // Still false after this meal means that the day needs another one, which the toast says.
  if (!pet::fed_today(st))
    toast(dlg, QStringLiteral("Miam\u00a0! Encore un repas aujourd'hui pour qu'il grandisse."),
          MIAM_TOAST_MS);
  // The window and the skies show the meal before the transformation check, which comes last and
  // works on the same view.
  refresh();
  host.refresh_pet();
  check_transform(st, dlg, *view);
}

// The box says "show" while the record stores "hidden", hence the negation here and where the box
// is first filled.
void CareView::on_show(bool on) {
  pet::set_hidden(host.state(), !on, dialog.get());
  host.refresh_pet();
}

void CareView::open_friends() {
  host.friends_dialog(dialog.get());
}

void CareView::check_on_opening() {
  check_transform(host.state(), dialog.get(), *view);
}

// The CareView lives on the heap, so the raw pointer captured by the slots stays valid when the
// unique_ptr is returned. Its dialog is the context of those connections, so they end with it.
std::unique_ptr<CareView> build_care(PetHost& host) {
  auto cv = std::make_unique<CareView>(host);
  CareView* raw = cv.get();
  AppState& st = cv->host.state();
  const Theme& th = cv->host.theme();
  const Json p = pet::data(st);
  const QString name = text::text_or(p, "name");

  DialogFrame f = dialog_frame(host.main_window(), QStringLiteral("Mon chat"), 660, 700);
  cv->dialog.reset(f.dialog);
  QDialog* dlg = f.dialog;
  QVBoxLayout* lay = f.layout;

  auto* header = new QHBoxLayout;
  std::optional<pet::PetLook> lk = pet::look(st);
  cv->view = new PetView(lk ? std::move(lk) : forced_look(st), CARE_VIEW_SIZE);
  header->addWidget(cv->view, 0, Qt::AlignTop);
  auto* info = new QVBoxLayout;
  info->setSpacing(6);
  // The header labels and the feed button start empty; the refresh() near the end gives them their
  // text.
  cv->title = label({}, {.size = 22, .weight = "bold"});
  cv->mood_lbl = label({}, {.size = 13, .weight = "bold", .format = Qt::RichText});
  cv->stage_lbl = label({}, {.size = 12, .color = th.role("fg_muted"), .wrap = true});
  cv->bar = new QProgressBar;
  // The belly value must lie within 0 to 100, because QProgressBar ignores a value outside its
  // range.
  cv->bar->setRange(0, 100);
  cv->bar->setTextVisible(false);
  cv->bar->setFixedHeight(10);
  cv->bar->setStyleSheet(
      QStringLiteral("QProgressBar { background: ") + th.role("border") +
      QStringLiteral("; border: none; border-radius: 5px; } QProgressBar::chunk { background: ") +
      th.role("success") + QStringLiteral("; border-radius: 5px; }"));
  cv->croq_lbl = label({}, {.size = 15, .weight = "bold"});
  cv->feed_btn = color_button({}, GREEN, {.height = 40, .radius = 10});
  cv->rules = label(pet::rules_line(), {.size = 11, .color = th.role("fg_muted"), .wrap = true});
  info->addWidget(cv->title);
  info->addWidget(cv->mood_lbl);
  info->addWidget(cv->stage_lbl);
  info->addWidget(label(QStringLiteral("Ventre"), {.size = 12, .color = th.role("fg_muted")}));
  info->addWidget(cv->bar);
  info->addWidget(cv->croq_lbl);
  info->addWidget(cv->feed_btn);
  info->addWidget(cv->rules);
  info->addStretch(1);
  header->addLayout(info, 1);
  lay->addLayout(header);
  lay->addStretch(1);

  auto* card = new Card;
  auto* clay = new QVBoxLayout(card);
  clay->setContentsMargins(16, 10, 16, 12);
  clay->addWidget(
      label(QStringLiteral("Ses accessoires — débloqués par vos badges"), {.size = 13, .weight = "bold"}));
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(10);
  const std::vector<std::string> owned = pet::unlocked(st);
  for (size_t i = 0; i < pet::ACCESSORIES.size(); ++i) {
    const pet::Accessory& a = pet::ACCESSORIES[i];
    const bool has = std::find(owned.begin(), owned.end(), a.key) != owned.end();
    QLabel* cell = label(pet::accessory_cell(a, has, th.role("fg_muted")),
                         {.size = 11,
                          .weight = has ? "bold" : "normal",
                          .color = th.role(has ? "fg_text" : "fg_muted"),
                          .format = Qt::RichText});
    cv->accessories.push_back(cell);
    // Four cells to a row: index 3 ends row 0, and index 6 lands in row 1, column 2.
    grid->addWidget(cell, static_cast<int>(i / 4), static_cast<int>(i % 4));
  }
  clay->addLayout(grid);
  lay->addWidget(card);

  cv->show = new QCheckBox(pet::sky_switch_text(name));
  // Set before the signal is connected, so showing the stored choice does not call on_show() and
  // write it back. The study box below follows the same order.
  cv->show->setChecked(!text::switch_by_truth(p, "hidden"));
  QObject::connect(cv->show, &QCheckBox::toggled, dlg, [raw](bool on) { raw->on_show(on); });
  lay->addWidget(cv->show);

  cv->study = new QCheckBox(pet::study_switch_text(name));
  cv->study->setChecked(settings::STUDY_CAT.read(st.config));
  QObject::connect(cv->study, &QCheckBox::toggled, dlg,
                   [raw](bool on) { companion::set_study(raw->host.state(), on, raw->dialog.get()); });
  lay->addWidget(cv->study);

  auto* size_row = new QHBoxLayout;
  size_row->addSpacing(26);
  size_row->addWidget(label(QStringLiteral("Sa taille pendant les révisions\u00a0:"), {.size = 12}));
  cv->size_box = new QComboBox;
  for (const auto& [key, text] : companion::SIZES)
    cv->size_box->addItem(QString::fromUtf8(text), QString::fromUtf8(key));
  // findData() returns -1 for a size missing from the list; max() turns that into 0, the first
  // entry, where -1 would leave the box blank.
  cv->size_box->setCurrentIndex(
      std::max(0, cv->size_box->findData(QString::fromStdString(companion::study_size(st)))));
  // Connected once the stored size is shown, so that opening the window stores nothing.
  QObject::connect(cv->size_box, &QComboBox::currentIndexChanged, dlg, [raw](int) {
    companion::set_study_size(raw->host.state(), raw->size_box->currentData().toString().toStdString(),
                              raw->dialog.get());
  });
  size_row->addWidget(cv->size_box);
  size_row->addStretch(1);
  lay->addLayout(size_row);
  // toggled fires only on a change, so the starting state is set by hand; the connection below
  // then keeps the size box in step.
  cv->size_box->setEnabled(cv->study->isChecked());
  QObject::connect(cv->study, &QCheckBox::toggled, cv->size_box, &QWidget::setEnabled);

  // The count stays at 0 until the friends feature has been agreed to. When friends are not
  // available, friends_btn remains null.
  if (host.friends_available()) {
    const int n = amis::agreed(st) ? static_cast<int>(amis::friends(st).size()) : 0;
    cv->friends_btn = color_button(pet::friends_button_text(n), QStringLiteral("#7C3AED"),
                                   {.on_click = [raw] { raw->open_friends(); }, .height = 38, .radius = 12});
    lay->addWidget(cv->friends_btn);
  }

  cv->close_btn = color_button(QStringLiteral("Fermer"), th.role("accent"),
                               {.on_click = [dlg] { dlg->accept(); }, .height = 40, .radius = 12});
  lay->addWidget(cv->close_btn);

  QObject::connect(cv->feed_btn, &QPushButton::clicked, dlg, [raw] { raw->feed(); });
  // Comes after every header widget exists, as refresh() writes to each of them.
  cv->refresh();

  cv->surprise_timer = new QTimer(dlg);
  cv->surprise_timer->setSingleShot(true);
  QObject::connect(cv->surprise_timer, &QTimer::timeout, dlg, [raw] { raw->check_on_opening(); });
  // The delay runs from here, not from the moment the window shows, and the timer fires only once
  // an event loop is running.
  cv->surprise_timer->start(SURPRISE_CHECK_MS);

  PetView* view = cv->view;
  // The view is the context object, so the connection goes away with it and the lambda cannot
  // reach a deleted view.
  QObject::connect(dlg, &QDialog::finished, view, [view] { view->timer()->stop(); });
  return cv;
}

void care_dialog(PetHost& host) {
  std::unique_ptr<CareView> cv = build_care(host);
  run_modal(*cv->dialog);
}

}  // namespace korvane
