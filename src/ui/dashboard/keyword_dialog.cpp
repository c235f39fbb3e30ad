/*
 * Lets the student narrow cards by keyword and hands the chosen ones back to the caller. The
 * constructor builds the widgets and ties the field and the checkbox to refresh, which matches the
 * query against a cached pool of search texts and refills the selection. go saves the keyword,
 * copies the selection into the result and accepts the dialog; clear_kw accepts it with no result.
 * keyword_dialog runs all this modally and reads the result, not the dialog's return code. The
 * KeywordDialog object is a child of its own QDialog and is destroyed with it.
 */
#include "ui/dashboard/keyword_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/state/state.h"
#include "core/storage/constants.h"
#include "core/text/french.h"
#include "core/text/search.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace {

// A button caption shows an ampersand as itself.
QString button_text(QString text) {
  // Qt takes a single ampersand in a caption as the mark of a shortcut letter, so "Head & Neck" is
  // passed on as "Head && Neck".
  return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

QDialog* dialogs::_dialog(QWidget* parent, const QString& title, int w, int h) {
  auto* d = new QDialog(parent);
  d->setWindowTitle(title);
  d->resize(w, h);
  return d;
}

KeywordDialog::KeywordDialog(AppState& st, const Theme& th, QWidget* parent, const std::string& module)
    : st_(st), module_(module) {
  cards_ = st_.fiches_tree(module_);
  // The day is read once, so a window left open past midnight goes on counting with the date of
  // its opening.
  today_ = st_.clock().today_str();
  const auto systems = search::fiche_systems(cards_);
  const std::string active = st_.active_keyword(module_);

  dialog = dialogs::_dialog(
      parent, QStringLiteral("🔎 Réviser par mot-clé — ") + QString::fromStdString(module_), 640, 620);
  // Ownership runs from the dialog to this object: deleting the dialog deletes both, and this
  // object must not be deleted on its own account as well.
  setParent(dialog);
  auto* lay = new QVBoxLayout(dialog);
  lay->setContentsMargins(24, 18, 24, 16);
  lay->setSpacing(8);
  QLabel* head = label(QStringLiteral("🔎 Réviser par mot-clé"),
                       {.size = 19, .weight = "bold", .color = th.role("accent"), .parent = dialog});
  head->setAlignment(Qt::AlignCenter);
  lay->addWidget(head);
  QLabel* help =
      label(QStringLiteral("Cherche dans la question, la réponse et les étiquettes.\nEx\u00a0: eye  ·  Head "
                           "and Neck  ·  eye, orbit (virgule = OU)  ·  artery thigh (espace = ET)"),
            {.size = 12, .color = th.role("fg_muted"), .parent = dialog, .wrap = true});
  help->setAlignment(Qt::AlignCenter);
  lay->addWidget(help);
  field = new QLineEdit(QString::fromStdString(active), dialog);
  field->setMinimumHeight(40);
  lay->addWidget(field);
  count = label({}, {.size = 14, .weight = "bold", .parent = dialog});
  count->setAlignment(Qt::AlignCenter);
  lay->addWidget(count);
  everywhere = new QCheckBox(QStringLiteral("Chercher dans tous mes modules"), dialog);
  everywhere->setCursor(Qt::PointingHandCursor);
  lay->addWidget(everywhere, 0, Qt::AlignHCenter);

  if (!systems.empty()) {
    lay->addWidget(label(QStringLiteral("Systèmes (étiquettes)"),
                         {.size = 12, .weight = "bold", .color = th.role("fg_muted"), .parent = dialog}));
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    auto* panel = new Card;
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setSpacing(6);
    for (size_t i = 0; i < systems.size(); ++i) {
      const auto& [name, n] = systems[i];
      QPushButton* b =
          ghost_button(button_text(name + QStringLiteral("  (") + fr::number(n) + QStringLiteral(")")),
                       {.height = 34, .parent = panel});
      // The lambda needs its own copy, since name refers into systems, which ends with the
      // constructor.
      const QString chosen = name;
      // The tag replaces the whole query instead of adding to it; setText then runs refresh
      // through textChanged.
      connect(b, &QPushButton::clicked, this, [this, chosen] { field->setText(chosen); });
      // Two buttons to a row: the fourth, i = 3, lands in row 1, column 1.
      grid->addWidget(b, static_cast<int>(i / 2), static_cast<int>(i % 2));
      system_buttons.push_back(b);
    }
    // The buttons stay at the top of a roomy panel.
    grid->setRowStretch(static_cast<int>((systems.size() + 1) / 2), 1);
    // The panel was created without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(panel);
    lay->addWidget(scroll, 1);
  } else {
    lay->addStretch(1);
  }

  if (!active.empty()) {
    // Offered only when a keyword was saved at opening, and it names that one even after the field
    // has been edited.
    clear_btn = ghost_button(button_text(QStringLiteral("✕  Retirer le mot-clé « ") +
                                         QString::fromStdString(active) + QStringLiteral(" »")),
                             {.on_click = [this] { clear_kw(); }, .height = 36, .parent = dialog});
    lay->addWidget(clear_btn);
  }
  auto* row = new QHBoxLayout;
  libre_btn = color_button(QStringLiteral("👁  Mode libre"), SLATE,
                           {.on_click = [this] { go("libre"); }, .height = 46, .parent = dialog});
  srs_btn = color_button(QStringLiteral("▶  SRS (cartes dues)"), VIOLET,
                         {.on_click = [this] { go("srs"); }, .height = 46, .parent = dialog});
  // Enter in the field starts free browsing, never a default button.
  for (QPushButton* b : {libre_btn, srs_btn}) b->setAutoDefault(false);
  row->addWidget(libre_btn, 1);
  row->addWidget(srs_btn, 1);
  lay->addLayout(row);

  connect(field, &QLineEdit::textChanged, this, [this] { refresh(); });
  connect(everywhere, &QCheckBox::toggled, this, [this] { refresh(); });
  connect(field, &QLineEdit::returnPressed, this, [this] { go("libre"); });
  // The field was filled before its signal was connected, so the first count has to be asked for.
  refresh();
  field->setFocus();
}

KeywordDialog::~KeywordDialog() = default;

// Each pool is built at its first use, so the one of all modules costs nothing until the box is
// ticked. The lists run in parallel: texts[i] belongs to cards[i], and refresh uses the same index
// for judged and marks, so none may be reordered or filtered alone.
const KeywordDialog::Pool& KeywordDialog::pool(bool all) {
  std::optional<Pool>& p = all ? all_pool_ : module_pool_;
  if (!p) {
    p.emplace();
    p->cards = cards_of(all ? st_.all_fiches() : cards_);
    p->texts.reserve(p->cards.size());
    for (const FicheRef& f : p->cards) p->texts.push_back(search::fiche_search_text(*f));
    p->judged = st_.due_rules().judged_with(p->cards, module_);
    p->marks = st_.due_rules().due_marks(p->judged, today_);
  }
  return *p;
}

void KeywordDialog::refresh() {
  const Pool& p = pool(everywhere->isChecked());
  const search::KeywordQuery query(field->text());
  // The selection is rebuilt from nothing at each change. If cards 0, 2 and 5 match, it holds
  // those three and picked holds {0, 2, 5} for the due count.
  selection.clear();
  std::vector<size_t> picked;
  for (size_t i = 0; i < p.cards.size(); ++i)
    if (query.matches(p.texts[i])) {
      selection.push_back(p.cards[i]);
      picked.push_back(i);
    }
  // The due count of the selection, each card judged with its module as for the whole pool.
  const size_t due = st_.due_rules().count_due(p.judged, p.marks, picked, today_);
  count->setText(fr::count(static_cast<long long>(selection.size()), u"fiche trouvée", u"fiches trouvées") +
                 QStringLiteral("  ·  ") + fr::number(static_cast<long long>(due)) +
                 QStringLiteral(" à réviser aujourd'hui"));
}

void KeywordDialog::go(const std::string& mode) {
  const std::string query = field->text().trimmed().toStdString();
  // With nothing selected the window stays open and the saved keyword is left as it was.
  if (selection.empty()) {
    warn(dialog, QStringLiteral("Aucune fiche"), QStringLiteral("Aucune fiche ne correspond à ce mot-clé."));
    return;
  }
  // Saved for this window's module even when the search ran over all of them.
  st_.set_active_keyword(query, module_, dialog);
  // A blank query gives a choice without a label; "  eye " gives the label "eye".
  result = KeywordChoice{mode, selection, query.empty() ? std::nullopt : std::optional<std::string>(query)};
  dialog->accept();
}

void KeywordDialog::clear_kw() {
  // The result stays empty, so the caller gets the same answer as when the window is closed.
  st_.set_active_keyword("", module_, dialog);
  dialog->accept();
}

std::optional<KeywordChoice> keyword_dialog(AppState& st, const Theme& theme, QWidget* parent,
                                            const std::string& module) {
  auto* kd = new KeywordDialog(st, theme, parent, module);
  QDialog* d = kd->dialog;
  d->exec();
  // Copied out before the delete, which destroys kd along with its dialog.
  std::optional<KeywordChoice> out = kd->result;
  delete d;
  return out;
}

}  // namespace korvane
