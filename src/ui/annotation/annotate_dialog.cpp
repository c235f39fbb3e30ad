/*
 * Builds the drawing window around one DrawCanvas, runs it modally and returns the picture path to
 * use afterwards. The buttons and shortcuts write straight into the canvas's tool, colour and size
 * or call its undo, redo and clear; the canvas holds the strokes until saving hands them to
 * annotation::save_annotated. The outcome travels through one local, result, which the save
 * handler fills before it closes the window. Cancel, Escape and the title bar share one question
 * that guards unsaved work.
 */
#include "ui/annotation/annotate_dialog.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QShortcut>
#include <exception>
#include <functional>
#include <map>

#include "core/annotation/files.h"
#include "core/error.h"
#include "core/storage/constants.h"
#include "ui/annotation/draw_canvas.h"
#include "ui/kit/big_dialog.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

// Looks the tool up by its key in ANNOT_TOOLS; an unknown key gives an empty hint rather than an
// error.
QString annotation_hint(const QString& tool) {
  static const std::map<QString, QString> hints = {
      {"pen", "Écrivez ou dessinez librement (le stylet tient compte de la pression)"},
      {"hl", "Passez sur une zone pour la surligner"},
      {"arrow", "Glissez du départ vers la pointe de la flèche"},
      {"rect", "Glissez pour tracer un cadre"},
      {"ellipse", "Glissez pour tracer un cercle"},
      {"text", "Cliquez où le texte doit commencer"},
      {"eraser", "Passez sur un trait pour l'effacer"}};
  const auto it = hints.find(tool);
  return it != hints.end() ? it->second : QString();
}

namespace {

// Asks before a close from outside the window's own buttons (the title bar) loses a drawing.
class CloseGuard : public QObject {
 public:
  CloseGuard(std::function<bool()> may_close, QObject* parent)
      : QObject(parent), may_close_(std::move(may_close)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    // Both steps are needed: ignore() tells Qt that the close was refused, and returning true
    // keeps the event from the dialog, which would otherwise go on to close.
    if (e->type() == QEvent::Close && !may_close_()) {
      e->ignore();
      return true;
    }
    return false;
  }

 private:
  std::function<bool()> may_close_;
};

}  // namespace

std::optional<QString> annotate_dialog(const AnnotationApp& app, const QString& path, QWidget* parent) {
  const auto color = [&app](const char* role) {
    return app.theme ? app.theme->role(role) : QStringLiteral("#000000");
  };
  // The picture opened here and saved from later is source, not path; its strokes come separately
  // and go to the canvas as data that can still be erased.
  const auto [source, strokes] = annotation::read_sidecar(path, app.images_dir);
  QImage base;
  try {
    base = annotation::load_qimage(source);
  } catch (const std::exception& e) {
    warn(parent ? parent : app.window.data(), QStringLiteral("Annoter"),
         QStringLiteral("Image illisible\u00a0: ") + QString::fromStdString(shown_message(e)));
    return std::nullopt;
  }
  auto [dlg_ptr, lay] = big_dialog(app.window.data(), QStringLiteral("Annoter l'image"), parent);
  // Owns the dialog and, through Qt's parent links, its widgets until the function returns. The
  // handlers below may hold references to locals because they run while run_modal is still
  // waiting.
  std::unique_ptr<QDialog> owned(dlg_ptr);
  QDialog& dlg = *dlg_ptr;
  auto* canvas = new DrawCanvas(base, strokes);
  canvas->setObjectName(QStringLiteral("canvas"));
  canvas->ask_text = [](QWidget* w) {
    return ask_text(w, QStringLiteral("Texte"), QStringLiteral("Texte à écrire sur l'image\u00a0:"));
  };
  const QString btn_css = QStringLiteral("QPushButton { padding: 5px 11px; border: 1px solid ") +
                          color("border") + QStringLiteral("; border-radius: 9px; background: ") +
                          color("bg_main") + QStringLiteral("; color: ") + color("fg_text") +
                          QStringLiteral("; }QPushButton:checked { border: 2px solid ") + color("accent") +
                          QStringLiteral("; background: ") + blend(color("bg_panel"), color("accent"), 0.18) +
                          QStringLiteral("; font-weight: bold; }");
  // Made before the rows because set_tool writes to it; it joins the layout with the bottom row.
  QLabel* hint = label(QString(), {.size = 12, .color = color("fg_muted")});
  hint->setObjectName(QStringLiteral("hint"));

  // Builds one row of buttons in which a single one is pressed at a time. Each key is the setter's
  // argument and the end of the object name, as in "tool:pen" or "size:2"; for a swatch it is also
  // the stylesheet colour, so colour keys must be valid there.
  const auto row_of = [&](const QString& name, const std::vector<std::pair<QString, QString>>& items,
                          const QString& current, std::function<void(const QString&)> setter, bool swatch) {
    auto* row = new QHBoxLayout;
    row->setSpacing(5);
    auto* group = new QButtonGroup(&dlg);
    group->setExclusive(true);
    for (const auto& [key, text] : items) {
      auto* b = new QPushButton(swatch ? QString() : text);
      b->setObjectName(name + QStringLiteral(":") + key);
      b->setCheckable(true);
      b->setCursor(Qt::PointingHandCursor);
      b->setFocusPolicy(Qt::NoFocus);
      if (swatch) {
        b->setFixedSize(30, 30);
        b->setToolTip(text);
        b->setStyleSheet(QStringLiteral("QPushButton { background: ") + key +
                         QStringLiteral("; border: 1px solid ") + color("border") +
                         QStringLiteral("; border-radius: 15px; } QPushButton:checked { border: 3px solid ") +
                         color("accent") + QStringLiteral("; }"));
      } else {
        b->setStyleSheet(btn_css);
        b->setMinimumHeight(32);
        // The pressed button turns bold: room for the bold caption, so that it is never cut.
        QFont bold = b->font();
        bold.setBold(true);
        // Bold caption width, plus 11 of padding and the 2-pixel pressed border on both sides,
        // plus 4 spare: a 60-pixel caption gets 60 + 22 + 4 + 4 = 90.
        b->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(text) + 2 * 11 + 2 * 2 + 4);
      }
      // setChecked emits no clicked signal, so marking the current choice does not run the setter.
      b->setChecked(key == current);
      QObject::connect(b, &QPushButton::clicked, &dlg, [setter, key = key] { setter(key); });
      group->addButton(b);
      row->addWidget(b);
    }
    return row;
  };
  const auto set_tool = [canvas, hint](const QString& t) {
    canvas->tool = t;
    hint->setText(annotation_hint(t));
  };
  std::vector<std::pair<QString, QString>> tools, colors, sizes;
  for (const auto& [k, t] : ANNOT_TOOLS) tools.emplace_back(QString::fromUtf8(k), QString::fromUtf8(t));
  for (const auto& [k, t] : ANNOT_COLORS) colors.emplace_back(QString::fromUtf8(k), QString::fromUtf8(t));
  // Sizes travel as text so that row_of can treat them like the other keys; their setter turns "2"
  // back into 2.
  for (const auto& [k, t] : ANNOT_SIZES) sizes.emplace_back(QString::number(k), QString::fromUtf8(t));

  auto* first = row_of(QStringLiteral("tool"), tools, canvas->tool, set_tool, false);
  first->addStretch(1);
  lay->addLayout(first);
  auto* second = new QHBoxLayout;
  second->addLayout(row_of(
      QStringLiteral("color"), colors, canvas->color, [canvas](const QString& c) { canvas->color = c; },
      true));
  second->addSpacing(14);
  second->addLayout(row_of(
      QStringLiteral("size"), sizes, QString::number(canvas->size),
      [canvas](const QString& s) { canvas->size = s.toInt(); }, false));
  second->addStretch(1);
  // Wrapping both lambdas in std::function gives the two tuples the same type, which the braced
  // list needs.
  for (const auto& [text, tip, fn] : {std::tuple{QStringLiteral("↶"), QStringLiteral("Annuler (Ctrl+Z)"),
                                                 std::function<void()>([canvas] { canvas->undo(); })},
                                      std::tuple{QStringLiteral("↷"), QStringLiteral("Rétablir (Ctrl+Y)"),
                                                 std::function<void()>([canvas] { canvas->redo(); })}}) {
    auto* b = ghost_button(text, {.on_click = fn, .height = 32, .size = 15});
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::NoFocus);
    second->addWidget(b);
  }
  const auto clear_all = [canvas, &dlg] {
    if (canvas->drawing.strokes.empty()) return;
    if (confirm(&dlg, QStringLiteral("Annoter"), QStringLiteral("Effacer tout le dessin\u00a0?")))
      canvas->clear();
  };
  auto* clear_btn =
      ghost_button(QStringLiteral("🗑️  Tout effacer"), {.on_click = clear_all, .height = 32});
  clear_btn->setObjectName(QStringLiteral("clear"));
  second->addWidget(clear_btn);
  lay->addLayout(second);
  lay->addWidget(canvas, 1);

  std::optional<QString> result;
  const auto save = [&, canvas] {
    if (canvas->drawing.strokes.empty()) {
      // With no stroke left there is nothing to render: the source path is the answer and no file
      // is written here.
      result = source;
    } else {
      try {
        result = annotation::save_annotated(source, base, canvas->drawing.strokes, app.images_dir);
      } catch (const std::exception& e) {
        warn(&dlg, QStringLiteral("Annoter"),
             QStringLiteral("Enregistrement impossible\u00a0: ") + QString::fromStdString(shown_message(e)));
        // The window stays open with its strokes, so the student can try again; result is still
        // empty.
        return;
      }
    }
    dlg.accept();
  };
  // Looks at the undo stack rather than the strokes: without an entry the window closes unasked
  // even if strokes are shown, and with one it asks even if none is left.
  const auto may_close = [canvas, &dlg] {
    return canvas->drawing.undo_stack.empty() ||
           confirm(&dlg, QStringLiteral("Annoter"),
                   QStringLiteral("Fermer sans enregistrer le dessin\u00a0?"));
  };
  const auto cancel = [&dlg, may_close] {
    if (may_close()) dlg.reject();
  };
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(hint, 1);
  auto* cancel_btn = ghost_button(QStringLiteral("Annuler"), {.on_click = cancel, .height = 40});
  cancel_btn->setObjectName(QStringLiteral("cancel"));
  bottom->addWidget(cancel_btn);
  auto* save_btn =
      color_button(QStringLiteral("💾  Enregistrer le dessin"), GREEN, {.on_click = save, .height = 40});
  save_btn->setObjectName(QStringLiteral("save"));
  bottom->addWidget(save_btn);
  lay->addLayout(bottom);

  // The dialog is the filter's parent and deletes it, so the filter lives as long as the window it
  // watches.
  dlg.installEventFilter(new CloseGuard(may_close, &dlg));
  const auto shortcut = [&dlg](const QKeySequence& keys, std::function<void()> fn) {
    QObject::connect(new QShortcut(keys, &dlg), &QShortcut::activated, &dlg, std::move(fn));
  };
  shortcut(QKeySequence::Undo, [canvas] { canvas->undo(); });
  shortcut(QKeySequence(QStringLiteral("Ctrl+Y")), [canvas] { canvas->redo(); });
  shortcut(QKeySequence(QStringLiteral("Ctrl+Shift+Z")), [canvas] { canvas->redo(); });
  shortcut(QKeySequence(QStringLiteral("Ctrl+S")), save);
  // A QDialog answers Escape with reject() and no question; as a shortcut the key takes the same
  // path as the cancel button.
  shortcut(QKeySequence(Qt::Key_Escape), cancel);
  // The canvas already starts with the pen; this call is what first fills the hint.
  set_tool(QStringLiteral("pen"));

  run_modal(dlg);
  return result;
}

}  // namespace korvane
