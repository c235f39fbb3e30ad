/*
 * Builds the profile window around one working copy, av_, which the option rows edit in place. A
 * click runs OptionRow::pick, which stores the value, lets the window adapt what depends on it and
 * ends in redraw; a change of sex leads on to the style, and a change of style to the tone.
 * ProfileHost knows which pictures exist, and apply_choice writes its answer into av_. The typed
 * name stays in its field until save, which hands av_ to the configuration.
 */
#include "ui/play/profile_dialog.h"

#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>

#include "core/play/avatar.h"
#include "core/play/avatar_looks.h"
#include "core/state/state.h"
#include "core/storage/values.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace {

constexpr int NAME_LIMIT = avatar::DISPLAY_NAME_MAX;

// Refuses any text longer than the display name's limit. The limit counts characters (code
// points): QLineEdit's own maximum counts UTF-16 units and would cut an emoji in two.
class NameLength : public QValidator {
 public:
  using QValidator::QValidator;
  // Invalid makes the line edit refuse the change and keep its former text. Empty text is
  // acceptable, since shown_name has a fallback for it.
  State validate(QString& input, int&) const override {
    return input.toStdU32String().size() <= size_t(NAME_LIMIT) ? Acceptable : Invalid;
  }
};

// Shortens by code points, like the validator, so that a longer stored name already fits when the
// field opens.
QString cut_to_name_max(const QString& text) {
  std::u32string cps = text.toStdU32String();
  if (cps.size() > size_t(NAME_LIMIT)) cps.resize(NAME_LIMIT);
  return QString::fromStdU32String(cps);
}

// The fallback is for display only: save stores a blank name as an empty one.
QString shown_name(const QString& typed) {
  const QString t = typed.trimmed();
  return t.isEmpty() ? QStringLiteral("Docteur") : t;
}

// Whether the record's tone has pictures for its sex and style.
bool tone_exists(const ProfileHost& host, const Json& av) {
  return host.teints_for(text::string_or(av, "sexe"), text::string_or(av, "style"))
             .count(text::string_or(av, "teint")) > 0;
}

OptionItems items_of(const auto& table) {
  OptionItems out;
  for (const auto& [value, text] : table) out.emplace_back(value, QString::fromUtf8(text));
  return out;
}

}  // namespace

QWidget* ProfileHost::make_preview(QWidget* parent, const QString& bg, const std::optional<pet::PetLook>&) {
  QLabel* l = label(QString(), {.size = 18, .weight = "bold", .parent = parent});
  l->setFixedSize(250, 300);
  l->setAlignment(Qt::AlignCenter);
  l->setStyleSheet(QStringLiteral("background: ") + bg + QStringLiteral("; border-radius: 12px;"));
  return l;
}

void ProfileHost::show_preview(QWidget* view, const Json& av) {
  // A null view, or one that is no QLabel, is left alone.
  if (auto* l = dynamic_cast<QLabel*>(view)) l->setText(shown_name(text::text_or(av, "nom")));
}

void ProfileHost::stop_preview(QWidget*) {}

// ---------------------------------------------------------------- option rows

OptionRow::OptionRow(const OptionRowContext& ctx, std::string key,
                     std::function<void(const std::string&)> on_pick)
    : ctx_(ctx), key_(std::move(key)), on_pick_(std::move(on_pick)) {
  // ctx_ is a copy, but its av and theme pointers still lead to the window's data, which must
  // outlive the row.
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(6);
}

QPushButton* OptionRow::add(const std::string& value, const QString& caption) {
  auto* b = new QPushButton(caption, this);
  b->setCheckable(true);
  b->setCursor(Qt::PointingHandCursor);
  // The click's own toggle is undone by pick, which checks exactly the stored value.
  QObject::connect(b, &QPushButton::clicked, this, [this, value] { pick(value); });
  layout()->addWidget(b);
  btns.emplace_back(value, b);
  return b;
}

// Called after the last add, so that the stretch ends up behind the buttons. setChecked does not
// emit clicked, so no pick and no redraw run while the window is still being built. A stored value
// outside the items leaves all buttons unchecked.
void OptionRow::finish() {
  static_cast<QHBoxLayout*>(layout())->addStretch(1);
  const Json& current = text::member(*ctx_.av, key_);
  for (auto& [value, b] : btns) b->setChecked(current == Json(value));
}

// The value is stored before on_pick_ runs, because the window's callbacks read it from the
// working copy. The redraw comes last and so sees whatever the callback adjusted.
void OptionRow::pick(const std::string& v) {
  (*ctx_.av)[key_] = v;
  for (auto& [value, b] : btns) b->setChecked(value == v);
  if (on_pick_) on_pick_(v);
  if (ctx_.redraw) ctx_.redraw();
}

OptionRow* choices(const OptionRowContext& ctx, const std::string& key, const OptionItems& items,
                   std::function<void(const std::string&)> on_pick) {
  auto* row = new OptionRow(ctx, key, std::move(on_pick));
  const Theme& th = *ctx.theme;
  const QString sheet = QStringLiteral("QPushButton { background: ") + th.role("bg_panel") +
                        QStringLiteral("; color: ") + th.role("fg_text") +
                        QStringLiteral("; border: 1px solid ") + th.role("border") +
                        QStringLiteral(
                            "; border-radius: 8px; padding: 3px 10px; }QPushButton:checked { border: 2px "
                            "solid ") +
                        th.role("accent") + QStringLiteral("; background: ") +
                        th.tint(th.role("accent"), 0.14) + QStringLiteral("; font-weight: bold; }");
  for (const auto& [value, caption] : items) {
    QPushButton* b = row->add(value, caption);
    b->setMinimumHeight(30);
    b->setStyleSheet(sheet);
    // Wide enough for the bold caption of the checked state, so checking never widens it.
    QFont bold = b->font();
    bold.setBold(true);
    // The sheet's 10 px padding and 2 px checked border take 24 px over both sides, which the
    // added 30 covers.
    b->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(caption) + 30);
  }
  row->finish();
  return row;
}

OptionRow* colors(const OptionRowContext& ctx, const std::string& key, const OptionItems& items) {
  // Without a callback, a pick here only stores the colour and redraws; no other choice depends on
  // it.
  auto* row = new OptionRow(ctx, key, {});
  const Theme& th = *ctx.theme;
  for (const auto& [value, colour] : items) {
    QPushButton* b = row->add(value, QString());
    b->setFixedSize(30, 30);
    const QString v = QString::fromStdString(value);
    b->setToolTip(v.left(1).toUpper() + v.mid(1).toLower());
    b->setStyleSheet(QStringLiteral("QPushButton { background: ") + colour +
                     QStringLiteral("; border: 2px solid ") + th.role("border") +
                     QStringLiteral("; border-radius: 15px; } QPushButton:checked { border: 3px solid ") +
                     th.role("fg_text") + QStringLiteral("; }"));
  }
  row->finish();
  return row;
}

// ---------------------------------------------------------------- the window

ProfileDialog::ProfileDialog(ProfileHost& host, std::function<void()> on_saved)
    : host_(host), on_saved_(std::move(on_saved)) {
  AppState& st = host_.state();
  const Theme& th = host_.theme();
  const QString accent = th.role("accent");

  av_ = avatar::data(st.config);
  // Without a saved profile the name starts empty, so the field shows its placeholder.
  if (!avatar::is_set(st.config)) av_["nom"] = "";

  DialogFrame frame = dialog_frame(host_.main_window(), QStringLiteral("Mon profil"), 820, 640);
  dialog_.reset(frame.dialog);
  QVBoxLayout* lay = frame.layout;
  lay->addWidget(label(QStringLiteral("🩺  Mon profil"), {.size = 20, .weight = "bold", .color = accent}));

  // Settles the four choices before any row exists, since each row checks its buttons from av_ as
  // it is built.
  apply_choice();

  view = host_.make_preview(dialog_.get(), th.tint(accent, 0.14), pet::look(st));

  auto* body = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(view, 0, Qt::AlignHCenter);
  name_lbl = centered(label(QString(), {.size = 15, .weight = "bold"}));
  left->addWidget(name_lbl);
  left->addStretch(1);
  body->addLayout(left);

  form = new QGridLayout;
  form->setHorizontalSpacing(10);
  form->setVerticalSpacing(8);

  name = new QLineEdit;
  name->setText(cut_to_name_max(text::text_or(av_, "nom")));
  name->setPlaceholderText(QStringLiteral("Dr Léa (") + QString::number(NAME_LIMIT) +
                           QStringLiteral(" caractères au plus)"));
  // A code point takes at most two UTF-16 units, so twice the limit never stops a name that the
  // validator accepts.
  name->setMaxLength(2 * NAME_LIMIT);  // the validator holds the real limit, in characters
  name->setValidator(new NameLength(name));
  name->setMinimumHeight(34);
  add_row("nom", QStringLiteral("Nom affiché"), name);

  // Each row copies this context, which holds the address of av_ and of the window itself; that is
  // one reason the class must not be copied.
  const OptionRowContext ctx{&av_, &th, [this] { redraw(); }};
  add_row("sexe", QStringLiteral("Je suis"),
          choices(ctx, "sexe", {{"f", QStringLiteral("Femme")}, {"h", QStringLiteral("Homme")}},
                  [this](const std::string&) { on_sex(); }));

  // One row per sex, both editing the same "style" key; show_rows leaves only the matching one
  // visible.
  for (const char* sexe : {"f", "h"})
    style_boxes[sexe] = choices(ctx, "style", host_.styles(sexe), [this](const std::string&) { on_style(); });
  add_row("style_f", QStringLiteral("Style"), style_boxes["f"]);
  add_row("style_h", QStringLiteral("Style"), style_boxes["h"]);

  teint = choices(ctx, "teint", items_of(avatar::TEINTS));
  add_row("teint", QStringLiteral("Peau"), teint);
  // With fewer than two tones there is nothing to choose. The row is hidden rather than left out,
  // because on_style still picks on it.
  if (host_.all_teints().size() < 2) {
    row("teint").first->hide();
    teint->hide();
  }

  add_row("bloc", QStringLiteral("Tenue de bloc"), colors(ctx, "bloc", items_of(avatar::BLOCS)));

  // Hidden rows count too: the column does not jump when the tone row comes and goes.
  int caption_w = 0;
  for (const auto& [key, pair] : rows) caption_w = std::max(caption_w, pair.first->sizeHint().width());
  form->setColumnMinimumWidth(0, caption_w);

  auto* right = new QVBoxLayout;
  right->addLayout(form);
  right->addStretch(1);
  body->addLayout(right, 1);
  lay->addLayout(body, 1);

  // Connected after the field was filled, so the first redraw is the explicit one below, when the
  // preview, the heading and the rows it uses all exist.
  QObject::connect(name, &QLineEdit::textChanged, dialog_.get(), [this](const QString&) { redraw(); });
  redraw();

  auto* buttons = new QHBoxLayout;
  QDialog* dlg = dialog_.get();
  buttons->addWidget(
      ghost_button(QStringLiteral("Annuler"), {.on_click = [dlg] { dlg->reject(); }, .height = 40}), 1);
  buttons->addWidget(color_button(QStringLiteral("💾  Enregistrer"), accent,
                                  {.on_click = [this] { save(); }, .height = 40, .radius = 12}),
                     2);
  lay->addLayout(buttons);

  // However the window ends, the preview stops animating.
  QObject::connect(dlg, &QDialog::finished, dlg, [this] { host_.stop_preview(view); });
}

// Defined here, where QDialog is a complete type, as the unique_ptr needs. dialog_ is the last
// member and so is destroyed first, while av_, which the rows point to, still exists.
ProfileDialog::~ProfileDialog() = default;

// An unknown key gives two null pointers; show_rows uses the result unchecked, so its keys must
// match those given to add_row.
std::pair<QLabel*, QWidget*> ProfileDialog::row(const std::string& key) const {
  for (const auto& [k, pair] : rows)
    if (k == key) return pair;
  return {nullptr, nullptr};
}

void ProfileDialog::add_row(const std::string& key, const QString& text, QWidget* widget) {
  // The grid row is the number of rows so far, so the order of calls sets the layout: "nom" takes
  // 0, "sexe" 1, "style_f" 2, "style_h" 3, "teint" 4 and "bloc" 5.
  const int r = int(rows.size());
  QLabel* caption = label(text, {.size = 12, .weight = "bold"});
  form->addWidget(caption, r, 0, Qt::AlignTop);
  form->addWidget(widget, r, 1);
  rows.emplace_back(key, std::make_pair(caption, widget));
}

// Overwrites the four picture keys and leaves "nom" alone. The buttons do not follow by
// themselves: callers pick the new value on the row concerned.
void ProfileDialog::apply_choice() {
  const AvatarChoice c = host_.choose(av_);
  av_["sexe"] = c.sexe;
  av_["style"] = c.style;
  av_["teint"] = c.teint;
  av_["bloc"] = c.bloc;
}

void ProfileDialog::on_sex() {
  // Emptied so that the host chooses a style for the new sex without regard to the former one.
  av_["style"] = "";
  apply_choice();
  const std::string sexe = text::string_or(av_, "sexe");
  // This pick runs on_style, which picks the tone in turn. The chain ends there, as the tone row
  // has no callback.
  for (auto& [s, box] : style_boxes)
    if (s == sexe) box->pick(text::string_or(av_, "style"));
  show_rows();
}

void ProfileDialog::on_style() {
  // The former tone may have no picture in the new style; the pick below then checks the tone that
  // the host chose instead.
  apply_choice();
  teint->pick(text::string_or(av_, "teint"));
}

void ProfileDialog::show_rows() {
  // Any value other than "h" shows the "style_f" row, so one style row is visible whatever the
  // record holds.
  const bool femme = text::member(av_, "sexe") != "h";
  for (const auto& [key, on] : {std::pair{"style_f", femme}, std::pair{"style_h", !femme}}) {
    auto [caption, widget] = row(key);
    caption->setVisible(on);
    widget->setVisible(on);
  }
  if (host_.all_teints().size() < 2) return;
  const std::set<std::string> ok =
      host_.teints_for(text::string_or(av_, "sexe"), text::string_or(av_, "style"));
  for (auto& [value, b] : teint->btns) {
    const bool has = ok.count(value) > 0;
    // A tone without pictures for this sex and style stays visible but cannot be clicked, and its
    // tooltip says why.
    b->setEnabled(has);
    b->setToolTip(has ? QString() : QStringLiteral("Pas encore disponible pour ce style"));
  }
}

void ProfileDialog::redraw() {
  if (!tone_exists(host_, av_)) {
    apply_choice();
    // The pick redraws with a tone that exists; a catalogue whose choice has no picture either
    // falls through, rather than picking forever.
    if (tone_exists(host_, av_)) {
      // This pick calls redraw again, and that inner call does the drawing, so the outer one
      // returns.
      teint->pick(text::string_or(av_, "teint"));
      return;
    }
  }
  show_rows();
  host_.show_preview(view, av_);
  // Read from the field, because av_ keeps its earlier name until save.
  name_lbl->setText(shown_name(name->text()));
}

void ProfileDialog::save() {
  av_["nom"] = name->text().trimmed().toStdString();
  avatar::save(host_.state(), av_, dialog_.get());
  // accept emits finished, which stops the preview, so on_saved_ runs with the window closed and
  // the record already handed over.
  dialog_->accept();
  if (on_saved_) on_saved_();
}

std::unique_ptr<ProfileDialog> build_profile_dialog(ProfileHost& host, std::function<void()> on_saved) {
  // Built on the heap and kept there, since the window's connections and rows hold its address.
  return std::make_unique<ProfileDialog>(host, std::move(on_saved));
}

void profile_dialog(ProfileHost& host, std::function<void()> on_saved) {
  // d owns the window and must live until run_modal returns, as the button handlers call into it.
  std::unique_ptr<ProfileDialog> d = build_profile_dialog(host, std::move(on_saved));
  run_modal(*d->dialog());
}

}  // namespace korvane
