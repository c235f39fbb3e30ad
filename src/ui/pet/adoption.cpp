/*
 * Builds and runs the modal form that adopts a cat. The constructor lays out a live preview, one
 * checkable button per coat and a name field, and pick() keeps the chosen coat, the preview and
 * the buttons in step. Enter in the name field and the adopt button both lead to adopt(), which
 * closes the dialog only when the pet unit accepts the record. adoption_dialog() then reads the
 * result flag and tells the host.
 */
#include "ui/pet/adoption.h"

#include <QHBoxLayout>

#include "core/play/pet_texts.h"
#include "core/storage/constants.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

// The coat keyed "blanc" takes dark text, the others white. The checked rule overrides the plain
// border, so a pressed button goes from 2px to a 3px accent border.
QString coat_button_css(const pet::Coat& coat, const QString& border, const QString& accent) {
  const QString fg = std::string_view(coat.key) == "blanc" ? QStringLiteral("#111") : QStringLiteral("white");
  return QStringLiteral("QPushButton { background: ") + coat.fur + "; color: " + fg + "; border: 2px solid " +
         border + "; border-radius: 10px; font-weight: bold; }QPushButton:checked { border: 3px solid " +
         accent + "; }";
}

AdoptionForm::AdoptionForm(PetHost& host) : host_(host) {
  DialogFrame f = dialog_frame(host.main_window(), QStringLiteral("Mon chat"), 560, 560);
  dialog_.reset(f.dialog);
  QVBoxLayout* lay = f.layout;
  const Theme& th = host.theme();
  lay->addWidget(centered(label(QStringLiteral("🐱  Un chaton vous attend"),
                                {.size = 20, .weight = "bold", .color = th.role("accent")})));
  lay->addWidget(centered(
      label(QStringLiteral("Il vit dans votre ciel et se nourrit de vos révisions\u00a0: chaque fiche "
                           "notée lui rapporte des croquettes. Il ne tombe jamais malade."),
            {.size = 12, .color = th.role("fg_muted"), .wrap = true})));
  view = new PetView(pet::preview_look(coat_), 220, nullptr, 1.45);
  auto* prow = new QHBoxLayout;
  prow->addStretch(1);
  prow->addWidget(view);
  prow->addStretch(1);
  lay->addLayout(prow);
  lay->addWidget(label(QStringLiteral("Sa robe"), {.size = 13, .weight = "bold"}));
  auto* row = new QHBoxLayout;
  for (const pet::Coat& c : pet::COATS) {
    auto* b = new QPushButton(QString::fromUtf8(c.label));
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(36);
    b->setStyleSheet(coat_button_css(c, th.role("border"), th.role("accent")));
    const std::string key = c.key;
    QObject::connect(b, &QPushButton::clicked, dialog_.get(), [this, key] { pick(key); });
    buttons[key] = b;
    row->addWidget(b, 1);
  }
  lay->addLayout(row);
  // Needs the preview and all the buttons to exist, since it updates both. It also means a coat is
  // chosen before the first click.
  pick("roux");
  lay->addWidget(label(QStringLiteral("Son prénom"), {.size = 13, .weight = "bold"}));
  name = new QLineEdit;
  name->setPlaceholderText(QStringLiteral("Moka"));
  name->setMaxLength(20);
  name->setMinimumHeight(36);
  lay->addWidget(name);
  lay->addStretch(1);
  QObject::connect(name, &QLineEdit::returnPressed, dialog_.get(), [this] { adopt(); });
  lay->addWidget(color_button(QStringLiteral("🐾  Adopter"), GREEN,
                              {.on_click = [this] { adopt(); }, .height = 44, .radius = 12}));
  PetView* v = view;
  QObject::connect(dialog_.get(), &QDialog::finished, v, [v] { v->timer()->stop(); });
}

void AdoptionForm::pick(const std::string& coat) {
  coat_ = coat;
  view->set_look(pet::preview_look(coat));
  // A click toggles a checkable button by itself, so pressing the chosen coat again would release
  // it; this loop presses it back. setChecked() does not emit clicked, so pick() is not called
  // again.
  for (auto& [key, b] : buttons) b->setChecked(key == coat);
}

void AdoptionForm::adopt() {
  // "  Moka " is adopted as "Moka", and a name of spaces alone counts as empty.
  const QString n = name->text().trimmed();
  if (n.isEmpty()) {
    warn(dialog_.get(), QStringLiteral("Mon chat"), QStringLiteral("Donnez-lui un prénom."));
    return;
  }
  // A record refused by the pet unit leaves the form open rather than pretending a cat came home.
  if (!pet::adopt(host_.state(), n.toStdString(), coat_, dialog_.get())) return;
  // Set only after a successful adoption, so closing the window any other way makes
  // adoption_dialog() return false.
  ok_ = true;
  dialog_->accept();
}

bool adoption_dialog(PetHost& host) {
  AdoptionForm form(host);
  run_modal(*form.dialog());
  if (form.adopted()) host.refresh_pet();
  return form.adopted();
}

}  // namespace korvane
