#include "ui/cards/image_row.h"

#include <QHBoxLayout>

#include "ui/cards/card_host.h"
#include "ui/kit/drop_target.h"
#include "ui/kit/richedit.h"
#include "ui/kit/widgets.h"

namespace korvane {

ImageRow::ImageRow(CardFormHost& app, QStringList& q_list, QStringList& a_list, QWidget* parent)
    : QWidget(parent), app_(app), q_list_(q_list), a_list_(a_list) {
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(6);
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

void ImageRow::refresh() {
  q_btn->setText(QStringLiteral("🖼️ Question (") + QString::number(q_list_.size()) +
                 QStringLiteral(")"));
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
