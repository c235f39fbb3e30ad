/*
 * Turns a batch of generated cards into a table the student can untick and edit, then appends the
 * ticked rows to a module's card list. import_generated drives the flow through
 * preview_cards_dialog, which builds the window, runs it modally and reads the rows back by index
 * against the same item list. Ticks and corrections live in the table's cells until then. The
 * final boolean tells the calling job whether it may end or must keep its cards.
 */
#include "ui/ai/preview.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/ai/cards.h"
#include "core/ai/job.h"
#include "core/ai/pdf.h"
#include "core/ai/settings.h"
#include "core/state/module_tree.h"
#include "core/state/state.h"
#include "core/storage/card_fields.h"
#include "core/storage/constants.h"
#include "core/storage/values.h"
#include "core/text/codepoints.h"
#include "core/text/french.h"
#include "core/text/qcm.h"
#include "ui/ai/ai_host.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace {

// Anything other than "trous" or "qcm", an empty type included, is labelled as question and
// answer.
QString kind_label(const std::string& type) {
  if (type == "trous") return QStringLiteral("🕳️ Trous");
  if (type == "qcm") return QStringLiteral("📝 QCM");
  return QStringLiteral("❓ Q/R");
}

// Returns row numbers in ascending order. It reads the item of column 0 without a null check, so
// it relies on build_preview having filled that column in all rows.
std::vector<int> kept_rows(const QTableWidget* table) {
  std::vector<int> rows;
  for (int r = 0; r < table->rowCount(); ++r)
    if (table->item(r, 0)->checkState() == Qt::Checked) rows.push_back(r);
  return rows;
}

}  // namespace

// The dialog is a child of the main window but is not shown here; the caller runs it and decides
// when it is deleted.
PreviewWindow build_preview(AiHost& host, const std::vector<Json>& items, const std::string& destination) {
  QWidget* main = host.main_window();
  auto* dialog = new QDialog(main);
  dialog->setWindowTitle(QStringLiteral("Aperçu des fiches générées — Sollvanta"));
  dialog->setWindowFlags(dialog->windowFlags() | Qt::WindowMaximizeButtonHint);
  const QRect area = available_area(main);
  dialog->resize(int(area.width() * 0.7), int(area.height() * 0.8));
  auto* lay = new QVBoxLayout(dialog);
  lay->setContentsMargins(18, 14, 18, 14);

  QString dest = text::qstr(destination);
  dest.replace(QStringLiteral(" > "), QStringLiteral("  ›  "));
  lay->addWidget(
      label(QStringLiteral("🤖 ") +
                fr::count(static_cast<long long>(items.size()), u"fiche proposée", u"fiches proposées") +
                QStringLiteral("  →  📂 ") + dest,
            {.size = 15, .weight = "bold"}));
  lay->addWidget(
      label(QStringLiteral("Décochez les fiches à ne pas garder. Double-clic sur une case pour la corriger "
                           "(fiche à trous : les mots entre {{ }} seront cachés)."),
            {.size = 12, .color = host.theme().role("fg_muted"), .wrap = true}));

  auto* table = new QTableWidget(int(items.size()), 3, dialog);
  table->setHorizontalHeaderLabels({QStringLiteral("Garder · Type"), QStringLiteral("Question"),
                                    QStringLiteral("Réponse / infos en plus")});
  table->verticalHeader()->hide();
  table->setWordWrap(true);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
  for (int r = 0; r < int(items.size()); ++r) {
    // Row r is built from items[r] and sorting stays off, which is what lets preview_result find a
    // card's type by row number.
    const ProposedCard it = ProposedCard::read(items[size_t(r)]);
    auto* keep = new QTableWidgetItem(kind_label(it.type));
    // Leaving out the editable flag keeps the type label from being typed over; columns 1 and 2
    // keep the default flags, which allow editing.
    keep->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    keep->setCheckState(Qt::Checked);
    table->setItem(r, 0, keep);
    table->setItem(r, 1, new QTableWidgetItem(text::qstr(it.question)));
    // A QCM shows its choices and explanation as one editable text, which preview_result parses
    // back into fields. Other types show their answer as it is.
    table->setItem(
        r, 2,
        new QTableWidgetItem(it.type == "qcm" ? qcm::preview_text(it.record()) : text::qstr(it.reponse)));
  }
  table->resizeRowsToContents();
  lay->addWidget(table, 1);

  auto* row = new QHBoxLayout();
  // Changing a check state emits itemChanged, so the count on the import button follows without a
  // call from here.
  auto set_all = [table](Qt::CheckState st) {
    for (int r = 0; r < table->rowCount(); ++r) table->item(r, 0)->setCheckState(st);
  };
  row->addWidget(ghost_button(QStringLiteral("☑  Tout cocher"), {.on_click = [=] { set_all(Qt::Checked); }}));
  row->addWidget(
      ghost_button(QStringLiteral("☐  Tout décocher"), {.on_click = [=] { set_all(Qt::Unchecked); }}));
  row->addStretch(1);
  row->addWidget(
      ghost_button(QStringLiteral("Annuler"), {.on_click = [dialog] { dialog->reject(); }, .height = 38}));
  QPushButton* import =
      color_button(QString(), GREEN, {.on_click = [dialog] { dialog->accept(); }, .height = 38});
  row->addWidget(import);
  lay->addLayout(row);

  auto update_count = [table, import] {
    const auto n = kept_rows(table).size();
    import->setText(QStringLiteral("📥  Importer la sélection (") + QString::number(n) + QStringLiteral(")"));
    import->setEnabled(n > 0);
  };
  // Connected once the rows are filled, so that filling them does not recount for each cell; the
  // direct call below sets the first label. With 12 rows and 2 unticked the button shows 10, and
  // at 0 it is disabled.
  QObject::connect(table, &QTableWidget::itemChanged, import, update_count);
  update_count();
  return {dialog, table, import};
}

// Expects the same items, in the same order, as the ones given to build_preview. The type comes
// from the item, because column 0 holds a display label, while question and answer come from the
// edited cells. Each card is rebuilt from these fields alone, then turned back into a record.
std::vector<Json> preview_result(const PreviewWindow& w, const std::vector<Json>& items) {
  std::vector<Json> out;
  for (int r : kept_rows(w.table)) {
    ProposedCard kept;
    kept.type = ProposedCard::read(items[size_t(r)]).type;
    kept.question = w.table->item(r, 1)->text().toStdString();
    const QString answer = w.table->item(r, 2)->text();
    kept.reponse = answer.toStdString();
    if (kept.type == "qcm") {
      // The edited text is split again into choices and explanation, and the answer field keeps
      // just the explanation. Correct answers are stored as positions from 0: with three choices
      // and the second one right, correct becomes {1}.
      const auto parsed = qcm::parse_preview(answer);
      kept.reponse = parsed.explanation.toStdString();
      for (size_t i = 0; i < parsed.choices.size(); ++i) {
        kept.choices.push_back(card::choice::TEXT.read(parsed.choices[i]).toStdString());
        if (card::choice::CORRECT.read(parsed.choices[i])) kept.correct.push_back(static_cast<long long>(i));
      }
    }
    out.push_back(kept.record());
  }
  return out;
}

std::optional<std::vector<Json>> preview_cards_dialog(AiHost& host, const std::vector<Json>& items,
                                                      const std::string& destination) {
  PreviewWindow w = build_preview(host, items, destination);
  // Deletes the dialog on both ways out. The table belongs to it, so the rows must be read before
  // this function returns.
  std::unique_ptr<QDialog> owner(w.dialog);
  if (run_modal(*w.dialog) != QDialog::Accepted) return std::nullopt;
  return preview_result(w, items);
}

// Copies the cards, so the preview works on its own list and the job keeps its batch if they stay
// pending.
ProposedBatch proposed(const CardBatch& batch, bool partial) {
  return {std::vector<Json>(batch.begin(), batch.end()), batch.missing, batch.providers, partial};
}

bool import_generated(AiHost& host, const ProposedBatch& batch, const std::string& module, QWidget* parent,
                      const QString& later) {
  QWidget* over = parent ? parent : host.main_window();
  AppState& st = host.state();
  const int n = int(batch.items.size());
  // The total announced is what arrived plus what is missing: 18 cards with 2 missing read as 18
  // out of 20. A partial batch skips the message.
  if (batch.missing != 0 && !batch.partial)
    info(over, QStringLiteral("Fiches IA"),
         QStringLiteral("L'IA a rédigé ") + fr::count(n, u"fiche") + QStringLiteral(" (sur ") +
             fr::number(n + batch.missing) +
             QStringLiteral(
                 " prévues)\u00a0: certaines parties du cours n'ont pas donné de fiche.\nRelisez celles-ci ; "
                 "vous pourrez relancer l'Assistant IA pour en avoir d'autres."));
  auto kept = preview_cards_dialog(host, batch.items, module);
  // Closing the preview without importing asks whether to drop the cards. Yes returns true and
  // ends the proposal; No returns false and leaves them pending.
  if (!kept)
    return confirm(
        over, QStringLiteral("Fiches IA"),
        QStringLiteral("Abandonner ces fiches\u00a0?\n\n(Non\u00a0: ") + later + QStringLiteral(".)"));
  // Pack modules are read-only, so nothing is filed and false keeps the cards pending.
  if (st.data.contains(module) && st.is_pack_module(module)) {
    host.pack_readonly(parent, QStringLiteral("Ce module"));
    return false;
  }
  auto fiches = cards_to_fiches(*kept);
  // A module that does not exist yet is created, after its parent when it has one and that is
  // absent too.
  if (!st.data.contains(module)) {
    const std::string up = parent_of(module);
    if (!up.empty() && !st.data.contains(up)) st.data[up] = make_fiche_list();
    st.data[module] = make_fiche_list();
    st.data = normalize(std::move(st.data));
  }
  // This reference is taken after normalize has replaced st.data; one taken earlier could dangle.
  auto& list = st.data[module];
  list->insert(list->end(), fiches.begin(), fiches.end());
  st.save_data(over);
  host.refresh_current();

  // The providers that took over, in the program's order of providers, then any other.
  std::vector<std::string> ids;
  for (auto id : AI_ORDER)
    if (batch.providers.count(std::string(id))) ids.emplace_back(id);
  for (const auto& [id, count] : batch.providers)
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  // Gemini is left out because the closing message names the providers that stood in for it. An id
  // without a display name is shown as it is.
  QStringList others;
  for (const auto& id : ids) {
    if (id == "gemini") continue;
    const std::string name = ai_name(id);
    others << text::qstr(name.empty() ? id : name);
  }
  QString shown = text::qstr(module);
  shown.replace(QStringLiteral(" > "), QStringLiteral(" › "));
  QString text = QStringLiteral("🎉 ") +
                 fr::count(static_cast<long long>(fiches.size()), u"fiche ajoutée", u"fiches ajoutées") +
                 QStringLiteral(" dans « ") + shown + QStringLiteral(" »\u00a0!");
  if (!others.isEmpty())
    text += QStringLiteral("\n\n(Gemini était indisponible pour une partie\u00a0: ") +
            others.join(QStringLiteral(", ")) + QStringLiteral(" a pris le relais.)");
  info(over, QStringLiteral("Succès"), text);
  return true;
}

}  // namespace korvane
