/*
 * Builds the modal window that counts one module's planned cards over a chosen number of days and
 * starts a session on them. The constructor fixes today's date, lays out the widgets and calls
 * refresh(), which runs again at each change of the spin box. start() stores the span, closes the
 * dialog and hands the host the same module and span that the count was made with.
 */
#include "ui/srs_windows/ahead.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/config/settings.h"
#include "core/srs/srs.h"
#include "core/srs/srs_windows.h"
#include "core/state/module_tree.h"
#include "core/state/state.h"
#include "core/storage/constants.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

// The favourites key is shown whole; any other module goes through leaf_of().
QString ahead_module_name(const std::string& module) {
  return QString::fromStdString(module == FAV_KEY ? std::string(FAV_KEY) : leaf_of(module));
}

AheadDialog::AheadDialog(SrsWindowsHost& host, const std::string& module, bool bravo, QWidget* parent)
    : QDialog(parent ? parent : host.main_window()), host_(host), module_(module) {
  const Theme& th = host_.theme();
  AppState& st = host_.state();
  // Read once, so that the count and the end date keep the same day even if the window stays open
  // past midnight.
  today_ = st.clock().today();
  const QString name = ahead_module_name(module);
  QVBoxLayout* lay = frame_dialog(this, host_.main_window(), QStringLiteral("Réviser en avance"), 520, 330);
  if (bravo) {
    lay->addWidget(centered(label(QStringLiteral("🎉  Bravo Docteur\u00a0!"),
                                  {.size = 22, .weight = "bold", .color = th.role("accent")})));
    bravo_text = centered(label(QStringLiteral("Toutes les fiches de « ") + name +
                                    QStringLiteral(" » sont révisées pour aujourd'hui."),
                                {.size = 13, .color = th.role("fg_muted"), .wrap = true}));
    lay->addWidget(bravo_text);
    lay->addSpacing(8);
  }
  auto* panel = new Card;
  auto* pl = new QVBoxLayout(panel);
  pl->setContentsMargins(18, 14, 18, 14);
  pl->setSpacing(8);
  pl->addWidget(label(QStringLiteral("⏩  Réviser en avance"), {.size = 15, .weight = "bold"}));
  about =
      label(QStringLiteral("Revoir dès maintenant les fiches prévues dans les prochains jours "
                           "(avant un examen, par exemple). ") +
                QString::fromUtf8(srs::settings(st.config).name()) +
                QStringLiteral(" en tient compte\u00a0: une fiche revue en avance s'espace un peu moins."),
            {.size = 12, .color = th.role("fg_muted"), .wrap = true});
  pl->addWidget(about);
  auto* row = new QHBoxLayout;
  row->addWidget(label(QStringLiteral("Fiches prévues d'ici"), {.size = 13}));
  days = new QSpinBox;
  // The range comes before the value: setValue() clamps to the current range, so a stored span
  // outside the limits is brought back inside them.
  days->setRange(srs_windows::AHEAD_MIN, srs_windows::AHEAD_MAX);
  days->setValue(settings::AHEAD_DAYS.read(st.config));
  days->setSuffix(QStringLiteral(" jours"));
  days->setMinimumWidth(110);
  row->addWidget(days);
  row->addStretch(1);
  pl->addLayout(row);
  count = label(QString(), {.size = 13, .weight = "bold", .color = th.role("accent"), .wrap = true});
  pl->addWidget(count);
  lay->addWidget(panel);
  lay->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  close_btn = ghost_button(QStringLiteral("Fermer"), {.height = 38, .parent = this});
  go = color_button(QStringLiteral("⏩  Réviser en avance"), VIOLET,
                    {.height = 38, .radius = 10, .parent = this});
  buttons->addWidget(close_btn);
  buttons->addWidget(go);
  lay->addLayout(buttons);
  connect(close_btn, &QPushButton::clicked, this, &QDialog::reject);
  // Connected after setValue(), so the stored span cannot trigger refresh() while `count` and `go`
  // are still null. The call at the end of the constructor fills in the first count.
  connect(days, &QSpinBox::valueChanged, this, [this] { refresh(); });
  connect(go, &QPushButton::clicked, this, [this] { start(); });
  refresh();
}

void AheadDialog::refresh() {
  const int span = days->value();
  const auto n =
      static_cast<long long>(host_.state()
                                 .due_rules()
                                 .ahead_fiches(module_, span, today_.toString(Qt::ISODate).toStdString())
                                 .size());
  // The end date is today plus the span: on 3 March with 7 days, the text is given 10 March.
  count->setText(srs_windows::ahead_count_text(n, today_.addDays(span), ahead_module_name(module_)));
  // With no card in the span the button is disabled, and start() relies on that state.
  go->setEnabled(n >= 1);
}

void AheadDialog::start() {
  // start() is public and can be reached without a click, so it checks the button state that
  // refresh() left.
  if (!go->isEnabled()) return;
  const int span = days->value();
  AppState& st = host_.state();
  settings::AHEAD_DAYS.write(st.config, span);
  st.save_config(this);
  // accept() hides the dialog, but exec() returns only after this slot ends, so `module_` is still
  // valid in the host call below.
  accept();
  host_.start_srs_ahead(module_, span);
}

void ahead_dialog(SrsWindowsHost& host, const std::string& module, bool bravo) {
  // With no parent given, the dialog is attached to the main window; exec() blocks until it
  // closes.
  AheadDialog dlg(host, module, bravo);
  dlg.exec();
}

}  // namespace korvane
