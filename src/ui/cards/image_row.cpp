#include "ui/cards/image_row.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/cards/card_host.h"
#include "ui/kit/drop_target.h"
#include "ui/kit/richedit.h"
#include "ui/kit/widgets.h"

namespace korvane {

ImageRow::ImageRow(CardFormHost& app, QStringList& q_list, QStringList& a_list, QWidget* parent)
    : QWidget(parent), app_(app), q_list_(q_list), a_list_(a_list) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* lay = new QHBoxLayout;
  lay->setSpacing(6);
  column->addLayout(lay);
  q_btn = ghost_button({}, {.on_click = [this] { _open(QStringLiteral("de la question"), q_list_); },
                            .height = 34,
                            .size = 12,
                            .parent = this});
  a_btn = ghost_button({}, {.on_click = [this] { _open(QStringLiteral("de la réponse"), a_list_); },
                            .height = 34,
                            .size = 12,
                            .parent = this});
  lay->addWidget(q_btn, 1);
  lay->addWidget(a_btn, 1);
  new DropTarget(q_btn,
                 [this](const QStringList& p) { _dropped(q_list_, p, QStringLiteral("la question")); });
  new DropTarget(a_btn, [this](const QStringList& p) { _dropped(a_list_, p, QStringLiteral("la réponse")); });
  refresh();
}

void ImageRow::require_question(const QString& hint) {
  if (!need_hint) {
    // In the page's own text colour: the theme's red is too faint on a light panel for a line. One
    // short line, not wrapped: a wrapped label would have the page's scroll area size the page by
    // its editors' preferred heights, pushing the save button out of view.
    need_hint = label(hint, {.size = 11, .weight = "bold", .parent = this});
    static_cast<QVBoxLayout*>(layout())->addWidget(need_hint);
  }
  need_hint->setText(hint);
  refresh();
}

void ImageRow::refresh() {
  // The mark of a needed picture, as forms mark their required fields.
  const bool missing = need_hint && q_list_.isEmpty();
  q_btn->setText(QStringLiteral("🖼️ Question (") + QString::number(q_list_.size()) +
                 (missing ? QStringLiteral(")\u00a0*") : QStringLiteral(")")));
  if (need_hint) need_hint->setVisible(missing);
  a_btn->setText(QStringLiteral("🖼️ Réponse (") + QString::number(a_list_.size()) +
                 QStringLiteral(")"));
  q_btn->setToolTip(
      QStringLiteral("Images de la question\u00a0: ajouter, ✏️ annoter, rogner…\n"
                     "Astuce\u00a0: Ctrl+V d'une capture dans le texte de la question l'ajoute ici"));
  a_btn->setToolTip(
      QStringLiteral("Images de la réponse\u00a0: ajouter, ✏️ annoter, rogner…\n"
                     "Astuce\u00a0: Ctrl+V d'une capture dans le texte de la réponse l'ajoute ici"));
}

void ImageRow::connect_paste(RichEdit* q_edit, RichEdit* a_edit) {
  q_edit->image_sink = [this](const QStringList& p) { _dropped(q_list_, p, QStringLiteral("la question")); };
  a_edit->image_sink = [this](const QStringList& p) { _dropped(a_list_, p, QStringLiteral("la réponse")); };
}

void ImageRow::_open(const QString& name, QStringList& lst) {
  const QStringList result = app_.image_manager(QStringLiteral("Images ") + name, lst, window());
  lst = result;  // the list object stays the caller's
  refresh();
}

void ImageRow::_dropped(QStringList& lst, const QStringList& paths, const QString& where) {
  lst.append(paths);
  refresh();
  const qsizetype n = paths.size();
  const QString s = n > 1 ? QStringLiteral("s") : QString();
  toast(window(), QStringLiteral("🖼️ ") + QString::number(n) + QStringLiteral(" image") + s +
                      QStringLiteral(" ajoutée") + s + QStringLiteral(" à ") + where + QStringLiteral(" (") +
                      QString::number(lst.size()) + QStringLiteral(")"));
}

}  // namespace korvane
