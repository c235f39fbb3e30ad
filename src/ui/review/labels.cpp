#include "ui/review/labels.h"

#include "core/review/content.h"
#include "core/review/translation.h"
#include "core/storage/constants.h"
#include "ui/review/review_kit.h"

namespace korvane {

QLabel* rich_label(const Json& data, int size, const QString& color) {
  auto* l = new QLabel();
  l->setTextFormat(Qt::RichText);
  l->setWordWrap(true);
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  l->setText(content::to_html(data));
  l->setFont(review_kit::font(size));
  if (!color.isEmpty()) l->setStyleSheet("color: " + color + "; background: transparent;");
  l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  return l;
}

QLabel* trad_label(const CardHost& app, const QString& text, std::optional<bool> reveal, int size) {
  QLabel* l = rich_label(Json(""), size);
  l->setText(label_html(text, reveal));
  l->setStyleSheet("QLabel { color: " + app.color("fg_muted") +
                   "; background: transparent; border-left: 3px solid " + BLUE + "; padding-left: 9px; }");
  l->setToolTip(QStringLiteral("Traduction automatique (Gemini) : le texte d'origine reste au-dessus."));
  return l;
}

}  // namespace korvane
