/*
 * Builds and runs the modal window that turns the passage selected in a course page into a card.
 * make_card_dialog checks the selection and the modules, fills a CardDialog, then calls build(),
 * set_kind() and run_modal() in that order: set_kind() writes into widgets that build() creates.
 * The user may change the module and the kind meanwhile, and save() alone changes the student's
 * data: it validates, stores the card, marks the passage in the page, then closes the window.
 */
#include "ui/cours/card_dialog.h"

#include <QButtonGroup>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/cours/listing.h"
#include "core/cours/passage.h"
#include "core/cours/store.h"
#include "core/state/module_tree.h"
#include "core/state/state.h"
#include "core/storage/card_fields.h"
#include "core/storage/constants.h"
#include "core/storage/record.h"
#include "core/text/cloze.h"
#include "core/text/codepoints.h"
#include "core/text/text_bound.h"
#include "ui/cours/cours_edit.h"
#include "ui/cours/cours_host.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/formatbar.h"
#include "ui/kit/module_picker.h"
#include "ui/kit/richedit.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane::cours {

namespace {

const QString TITLE = QStringLiteral("Créer une fiche");

// True when the styled text has no text member or holds only ASCII white space. The search goes
// byte by byte, so a no-break space counts as text.
bool blank(const Json& styled) {
  const Json* text = card::styled::TEXT.find(styled);
  return (text ? text->get<std::string>() : std::string()).find_first_not_of(" \t\r\n\f\v") ==
         std::string::npos;
}

Json lines(const QStringList& l) {
  Json out = Json::array();
  for (const QString& s : l) out.push_back(s.toStdString());
  return out;
}

// State of one opening of the window. The first four members are filled by position in
// make_card_dialog, so their order matters. The buttons' slots capture `this`, so the object must
// stay at one address for as long as the dialog lives.
struct CardDialog {
  CoursHost& app;
  CoursEdit* edit;
  Json& course;
  QWidget* parent;
  Passage passage;
  QStringList passage_images;
  std::optional<std::string> module;
  QString kind;
  // Pictures of the question and of the answer: set_kind() refills them, the image row receives
  // them in build(), and save() writes those that are not empty.
  QStringList q_images, a_images;
  // The editor that last took the focus, which the format bar acts on; null until one of them has
  // had it.
  RichEdit* target = nullptr;
  // Set only at the end of save(), so cancelling or closing the window reports false.
  bool result = false;

  QDialog* dlg = nullptr;
  QPushButton* mod_btn = nullptr;
  QPushButton* qr_btn = nullptr;
  QPushButton* cloze_btn = nullptr;
  QLabel* q_caption = nullptr;
  QLabel* a_caption = nullptr;
  RichEdit* q_edit = nullptr;
  RichEdit* a_edit = nullptr;
  ImageRowHandle row;

  void show_mod() {
    const QString name =
        module ? QString(menu_text(*module)).replace(QStringLiteral(" > "), QStringLiteral("  ›  "))
               : QStringLiteral("Choisir un module");
    mod_btn->setText(QStringLiteral("📂  ") + name + QStringLiteral("   ▾"));
  }

  void pick() {
    pick_module_menu(app.state(), mod_btn, module.value_or(std::string()), [this](const std::string& name) {
      module = name;
      show_mod();
    });
  }

  // Loads both editors afresh for the chosen kind, replacing what they held. The passage and its
  // pictures go to the question side of a cloze card, but to the answer side of a question card,
  // where the question starts empty. setChecked() does not emit clicked, so the call cannot come
  // back here through the button.
  void set_kind(const QString& k) {
    kind = k;
    (k == QLatin1String("cloze") ? cloze_btn : qr_btn)->setChecked(true);
    q_images.clear();
    a_images.clear();
    if (k == QLatin1String("cloze")) {
      q_caption->setText(QStringLiteral(
          "Phrase à trous — le passage choisi est entre {{ }} (Ctrl+Maj+C pour un autre trou)"));
      a_caption->setText(QStringLiteral("Infos en plus (facultatif)"));
      q_edit->load(passage.cloze.value_or(QString()).toStdString());
      a_edit->load(std::string());
      q_images << passage_images;
    } else {
      q_caption->setText(QStringLiteral("Question — écrivez la question dont le passage est la réponse"));
      a_caption->setText(QStringLiteral("Réponse (le passage sélectionné)"));
      q_edit->load(std::string());
      a_edit->load(passage.text.toStdString());
      a_images << passage_images;
    }
    q_edit->setFocus();
    // The lists have just changed under the image row, so it has to redraw; a host may give a row
    // without a refresh.
    if (row.refresh) row.refresh();
  }

  // Every check comes before the first change to the state, and a refusal leaves the window open
  // with its texts intact.
  void save() {
    AppState& st = app.state();
    // The chosen module is looked up again, since the insertion below needs it to exist, and a
    // pack's module never receives the student's own cards.
    if (!module || !st.data.contains(*module) || st.is_pack_module(*module)) {
      warn(dlg, TITLE, QStringLiteral("Choisissez le module où ranger la fiche (📂 en haut)."));
      return;
    }
    const Json qv = q_edit->extract();
    const Json rv = a_edit->extract();
    // The holes found in the question decide the card's type, not the button: a hole typed under
    // "Question → Réponse" gives a "cloze" card, and a question without holes gives a "standard"
    // one even under "Fiche à trous". Only a question with holes may go without an answer.
    const bool holes = cloze::has_holes(qv);
    if (blank(qv) || (blank(rv) && !holes)) {
      warn(dlg, TITLE, QStringLiteral("Écrivez la question (ou faites au moins un trou)."));
      return;
    }
    Json fields = Json::object();
    card::QUESTION.write(fields, qv);
    card::REPONSE.write(fields, rv);
    // The link back to the page: the card keeps the course's id.
    fields["cours"] = field(course, "id");
    if (!q_images.isEmpty()) card::IMAGE_PATHS.write(fields, lines(q_images));
    if (!a_images.isEmpty()) card::ANSWER_IMAGE_PATHS.write(fields, lines(a_images));
    if (text::texts_beyond_bound(fields)) {
      warn(dlg, TITLE, text::CARD_TEXT_TOO_LONG);
      return;
    }
    FicheRef card = new_fiche(holes ? "cloze" : "standard", std::move(fields));
    st.data[*module]->push_back(card);
    st.save_data(dlg);

    // The page's selection still covers the passage, so merging adds the dotted underline and the
    // tooltip to it and leaves its bold, colours and sizes alone.
    QTextCharFormat mark;
    mark.setUnderlineStyle(QTextCharFormat::DotLine);
    mark.setUnderlineColor(QColor(CARD_MARK));
    mark.setToolTip(QStringLiteral("🎯 Fiche créée dans « ") + text::qstr(*module) + QStringLiteral(" »"));
    edit->mergeCurrentCharFormat(mark);
    // Only a course without a module takes the card's; one already filed stays where it is.
    if (field(course, "module").empty()) course["module"] = *module;
    result = true;
    toast(parent,
          QStringLiteral("🎯 Fiche ajoutée dans « ") + text::qstr(leaf_of(*module)) + QStringLiteral(" »"));
    dlg->accept();
  }

  void build() {
    const Theme& th = app.theme();
    dlg = new QDialog(parent);
    // make_card_dialog owns the dialog and deletes it; deletion on close would free it a second
    // time.
    dlg->setAttribute(Qt::WA_DeleteOnClose, false);
    dlg->setWindowTitle(TITLE);
    const QSize size = fit_to_screen(parent, 720, 700, 40, 60);
    dlg->resize(size);
    auto* lay = new QVBoxLayout(dlg);
    lay->setContentsMargins(22, 16, 22, 16);
    lay->setSpacing(6);

    auto* head = new QHBoxLayout;
    head->addWidget(label(QStringLiteral("🎯  Créer une fiche"),
                          {.size = 17, .weight = "bold", .color = th.role("accent")}));
    head->addStretch();
    mod_btn = ghost_button(QString(), {.height = 32, .size = 12, .bold = true});
    mod_btn->setMinimumWidth(240);
    QObject::connect(mod_btn, &QPushButton::clicked, dlg, [this] { pick(); });
    show_mod();
    head->addWidget(mod_btn);
    lay->addLayout(head);

    auto* kinds = new QHBoxLayout;
    auto* group = new QButtonGroup(dlg);
    group->setExclusive(true);
    const QString css = QStringLiteral("QPushButton { padding: 6px 14px; border: 1px solid ") +
                        th.role("border") + QStringLiteral("; border-radius: 10px; background: ") +
                        th.role("bg_main") + QStringLiteral("; color: ") + th.role("fg_text") +
                        QStringLiteral("; }QPushButton:checked { border: 2px solid ") + th.role("accent") +
                        QStringLiteral("; background: ") +
                        blend(th.role("bg_panel"), th.role("accent"), 0.18) +
                        QStringLiteral("; font-weight: bold; }");
    // Called only inside build(), so it may capture the locals by reference; the slot outlives
    // build() and therefore copies `k`.
    auto kind_button = [&](const QString& text, const QString& k) {
      auto* b = new QPushButton(text);
      b->setCheckable(true);
      b->setStyleSheet(css);
      b->setMinimumHeight(32);
      b->setMinimumWidth(b->sizeHint().width() + 30);
      group->addButton(b);
      QObject::connect(b, &QPushButton::clicked, dlg, [this, k] { set_kind(k); });
      kinds->addWidget(b);
      return b;
    };
    qr_btn = kind_button(QStringLiteral("❓  Question → Réponse"), QStringLiteral("qr"));
    cloze_btn = kind_button(QStringLiteral("[…]  Fiche à trous"), QStringLiteral("cloze"));
    // Without a cloze form of the passage there is nothing to load, so the kind cannot be chosen.
    if (!passage.cloze) {
      cloze_btn->setEnabled(false);
      cloze_btn->setToolTip(
          QStringLiteral("Pour une fiche à trous, sélectionnez quelques mots d'une seule ligne"));
    }
    kinds->addStretch();
    lay->addLayout(kinds);

    // The bar asks for the target at the time of use, so one bar serves both editors.
    lay->addWidget(new FormatBar(th, [this] { return target; }));
    q_caption = label(QString(), {.size = 12, .weight = "bold"});
    lay->addWidget(q_caption);
    q_edit = new RichEdit(th, 90);
    lay->addWidget(q_edit, 2);
    a_caption = label(QString(), {.size = 12, .weight = "bold"});
    lay->addWidget(a_caption);
    a_edit = new RichEdit(th, 110);
    lay->addWidget(a_edit, 3);
    for (RichEdit* e : {q_edit, a_edit})
      QObject::connect(e, &RichEdit::focused, dlg, [this](RichEdit* self) { target = self; });

    // Needs both editors to exist, so it comes after them, though the row is shown below.
    row = app.image_row(q_images, a_images, q_edit, a_edit, dlg);
    if (row.widget) lay->addWidget(row.widget);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(
        ghost_button(QStringLiteral("Annuler"), {.on_click = [this] { dlg->reject(); }, .height = 40}));
    buttons->addWidget(color_button(QStringLiteral("💾  Créer la fiche"), GREEN,
                                    {.on_click = [this] { save(); }, .height = 40}));
    lay->addLayout(buttons);
    auto* enter = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Return")), dlg);
    QObject::connect(enter, &QShortcut::activated, dlg, [this] { save(); });
  }
};

}  // namespace

bool make_card_dialog(CoursHost& app, CoursEdit* edit, Json& course, QWidget* parent) {
  // On the heap, at a fixed address, for the slots that capture it.
  auto d = std::make_unique<CardDialog>(CardDialog{app, edit, course, parent});
  d->passage = selection_parts(edit->textCursor());
  if (d->passage.text.isEmpty() && d->passage.images.isEmpty()) {
    warn(parent, TITLE, QStringLiteral("Sélectionnez d'abord un passage du cours."));
    return false;
  }
  AppState& st = app.state();
  // Packs' modules are left out, so a student who has only packs must first create a module.
  std::vector<std::string> own;
  for (const std::string& m : st.module_names())
    if (!st.is_pack_module(m)) own.push_back(m);
  if (own.empty()) {
    warn(parent, TITLE, QStringLiteral("Créez d'abord un module (tableau de bord → ➕)."));
    return false;
  }
  auto is_own = [&](const std::string& m) { return std::find(own.begin(), own.end(), m) != own.end(); };
  // Proposes the course's own module, then the module currently open, each only if it is one of
  // the student's. Otherwise none is set, the button asks for a choice and save() refuses until
  // one is made.
  const std::string course_module = field(course, "module");
  if (is_own(course_module))
    d->module = course_module;
  else if (st.current_module && is_own(*st.current_module))
    d->module = st.current_module;
  // Pictures whose name gives no path, or whose file is gone, are dropped from the card without a
  // message.
  for (const QString& name : d->passage.images) {
    const QString path = image_path(name, edit->images_dir);
    if (!path.isEmpty() && QFileInfo::exists(path)) d->passage_images << path;
  }
  d->build();
  // Declared after `d`, so destroyed before it: the dialog goes first, while the object its slots
  // point to still exists.
  std::unique_ptr<QDialog> owner(d->dlg);
  // Short passages open as a cloze card when they have that form. toUcs4() counts code points, so
  // 60 emoji outside the basic plane count as 60 and still qualify, where QString::size() would
  // give 120.
  d->set_kind(d->passage.cloze && d->passage.text.toUcs4().size() <= 60 ? QStringLiteral("cloze")
                                                                        : QStringLiteral("qr"));
  run_modal(*d->dlg);
  return d->result;
}

}  // namespace korvane::cours
