/*
 * Runs the image-occlusion dialog and the two flows that lead to it, one from a newly chosen
 * picture and one from an existing card. The canvas and the dialog share one mask list: the canvas
 * edits it and emits changed, and the dialog recounts, hides its banner or saves from the same
 * list. Text detection runs in the background and fills `found`, from which proposals are shown as
 * lines or as paragraphs. The dialog is modal, so its handlers can refer to the function's local
 * variables while it is open.
 */
#include "ui/occlusion/occlusion_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMessageBox>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <memory>

#include "core/config/settings.h"
#include "core/error.h"
#include "core/images/intake.h"
#include "core/occlusion/detect.h"
#include "core/occlusion/save_masks.h"
#include "core/review/images.h"
#include "core/state/state.h"
#include "core/storage/card_fields.h"
#include "core/storage/constants.h"
#include "core/storage/imagestore.h"
#include "core/text/codepoints.h"
#include "core/text/imaging.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/jobs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/occlusion/mask_canvas.h"

namespace korvane {

// Falls back to black when no theme is set, so callers always get a usable colour.
QString OcclusionApp::color(const char* role) const {
  return theme ? theme->role(role) : QStringLiteral("#000000");
}

QString OcclusionApp::images_folder() const {
  return images_dir.isEmpty() ? text::qstr(IMAGES_DIR()) : images_dir;
}

// The plural starts at two, as French has it: 1 gives "1 masque → 1 fiche", 3 gives "3 masques → 3
// fiches".
QString mask_count_line(size_t n) {
  if (n == 0) return QStringLiteral("   Aucun masque pour l'instant");
  const QString s = n >= 2 ? QStringLiteral("s") : QString();
  return QStringLiteral("   ") + QString::number(n) + QStringLiteral(" masque") + s + QStringLiteral(" → ") +
         QString::number(n) + QStringLiteral(" fiche") + s;
}

// Zero here means that text was found but masks already cover all of it; finding no text at all
// has its own message in the editor.
QString proposals_line(size_t n) {
  if (n == 0) return QStringLiteral("🪄  Tout le texte trouvé est déjà masqué.");
  const QString s = n >= 2 ? QStringLiteral("s") : QString();
  return QStringLiteral("🪄  ") + QString::number(n) + QStringLiteral(" zone") + s +
         QStringLiteral(" de texte trouvée") + s +
         QStringLiteral(
             " (en orange). Les masquer\u00a0? Ou cliquez sur une zone orange pour ne garder qu'elle.");
}

namespace {

// Calls `fn` after the dialog's own resize handling.
class ResizeHook : public QObject {
 public:
  ResizeHook(QObject* parent, std::function<void()> fn) : QObject(parent), fn_(std::move(fn)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    // The filter sees the event before the dialog does, so the call waits for the next turn of the
    // event loop, when the dialog has handled its resize. With this object as context, a pending
    // call is dropped if the hook is destroyed first.
    if (e->type() == QEvent::Resize) QTimer::singleShot(0, this, fn_);
    // False lets the event go on to the dialog; true would swallow the resize.
    return false;
  }

 private:
  std::function<void()> fn_;
};

}  // namespace

// Returns true once save_masks has accepted the masks, and false when the picture can't be read or
// the dialog is closed without saving. A null source_fiche means new cards; otherwise that card is
// being edited, which also changes the title, the save button and the starting mode.
bool occlusion_editor(const OcclusionApp& app, const QString& file_path, const std::string& stored_path,
                      const std::string& module, const Json& initial_rects, const FicheRef& source_fiche,
                      QWidget* parent) {
  QWidget* owner = app.owner(parent);
  const bool editing = bool(source_fiche);
  const QImage img = load_image(file_path);
  if (img.isNull()) {
    warn(owner, QStringLiteral("Erreur"), QStringLiteral("Image illisible."));
    return false;
  }

  QDialog dlg(owner);
  dlg.setWindowTitle((editing ? QStringLiteral("Modifier") : QStringLiteral("Créer")) +
                     QStringLiteral(" Image Occlusion — ") + text::qstr(module));
  dlg.setWindowFlags(dlg.windowFlags() | Qt::WindowMaximizeButtonHint);
  dlg.resize(fit_to_screen(owner, 1100, 860, 40, 60));
  auto* lay = new QVBoxLayout(&dlg);
  lay->setContentsMargins(16, 12, 16, 12);
  lay->setSpacing(8);

  auto* top = new QHBoxLayout;
  top->addWidget(
      label(
          QStringLiteral("🖱️ Glissez pour tracer un masque · cliquez un masque pour le déplacer ou le "
                         "redimensionner (poignées) · ✕ pour le supprimer"),
          {.size = 12, .weight = "bold", .wrap = true}),
      1);
  // Entries that are not four numbers are left out rather than breaking the editor.
  occlusion::Masks rects = occlusion::masks_from_json(initial_rects);
  auto* scroll = new QScrollArea;
  // The canvas grows to fill the viewport, while the minimum size set by relayout() makes it
  // scroll when zoomed in.
  scroll->setWidgetResizable(true);
  // The canvas edits `rects` itself, not a copy, so the count, the overlap test and the save below
  // read the current masks without asking it.
  auto* canvas = new MaskCanvas(img, rects, scroll);
  canvas->setObjectName(QStringLiteral("canvas"));
  scroll->setWidget(canvas);

  auto* mode_box = new QComboBox;
  mode_box->setObjectName(QStringLiteral("mode_box"));
  mode_box->addItem(QStringLiteral("Cacher un masque, le deviner"), QStringLiteral("one"));
  mode_box->addItem(QStringLiteral("Tout cacher, en deviner un"), QStringLiteral("all"));
  mode_box->setToolTip(
      QStringLiteral("Tout cacher\u00a0: les autres zones restent masquées pendant la révision (plus "
                     "difficile\u00a0: pas d'indice "
                     "autour)."));
  std::string start_mode;
  // The edited card's own mode comes first, then the one last saved in the settings.
  if (source_fiche) start_mode = card::OCC_MODE.read(*source_fiche);
  if (start_mode.empty()) start_mode = settings::OCCLUSION_MODE.read(app.state->config);
  // findData gives -1 for a mode that is not in the list; max turns that into 0, the first entry.
  mode_box->setCurrentIndex(std::max(0, mode_box->findData(text::qstr(start_mode))));
  top->addWidget(mode_box);

  auto* detect_btn = ghost_button(QStringLiteral("🪄  Détecter le texte"), {.height = 32, .size = 12});
  detect_btn->setObjectName(QStringLiteral("detect"));
  detect_btn->setToolTip(DETECT_TOOLTIP);
  top->addWidget(detect_btn);
  // Steps run from -2 to 3 around the canvas's starting 0. A step beyond either end is ignored, so
  // a click at 3 on the plus button changes nothing.
  const auto zoom = [canvas](int d) {
    const int z = canvas->zoom + d;
    if (z < -2 || z > 3) return;
    canvas->zoom = z;
    canvas->relayout();
  };
  auto* zoom_out =
      ghost_button(QStringLiteral("🔍 −"), {.on_click = [zoom] { zoom(-1); }, .height = 32, .size = 12});
  zoom_out->setObjectName(QStringLiteral("zoom_out"));
  auto* zoom_in =
      ghost_button(QStringLiteral("🔍 +"), {.on_click = [zoom] { zoom(+1); }, .height = 32, .size = 12});
  zoom_in->setObjectName(QStringLiteral("zoom_in"));
  top->addWidget(zoom_out);
  top->addWidget(zoom_in);
  lay->addLayout(top);

  auto* banner = new QFrame;
  banner->setObjectName(QStringLiteral("OcrBanner"));
  const QString rgb =
      QStringLiteral("%1, %2, %3").arg(SUGGEST.red()).arg(SUGGEST.green()).arg(SUGGEST.blue());
  // The rule names the banner's id because QLabel is itself a QFrame: a bare QFrame rule would put
  // the border and background around the text label too.
  banner->setStyleSheet(QStringLiteral("QFrame#OcrBanner { background: rgba(") + rgb +
                        QStringLiteral(", 30); border: 1px solid rgba(") + rgb +
                        QStringLiteral(", 120); border-radius: 10px; }"));
  auto* bl = new QHBoxLayout(banner);
  bl->setContentsMargins(14, 8, 10, 8);
  bl->setSpacing(10);
  QLabel* banner_text =
      label(QString(), {.size = 13, .weight = "bold", .color = app.color("fg_text"), .wrap = true});
  banner_text->setObjectName(QStringLiteral("banner_text"));
  auto* para_box = new QCheckBox(QStringLiteral("Regrouper les lignes d'un même paragraphe"));
  para_box->setObjectName(QStringLiteral("para_box"));
  para_box->setToolTip(QStringLiteral("Plusieurs lignes l'une sous l'autre → un seul masque"));
  auto* take_all = color_button(QStringLiteral("✓  Tout masquer"), GREEN,
                                {.height = 34, .radius = 8, .padding = QStringLiteral("2px 14px")});
  take_all->setObjectName(QStringLiteral("take_all"));
  auto* dismiss = ghost_button(QStringLiteral("✕  Non merci"), {.height = 34, .size = 12});
  dismiss->setObjectName(QStringLiteral("dismiss"));
  bl->addWidget(banner_text, 1);
  bl->addWidget(para_box);
  bl->addWidget(take_all);
  bl->addWidget(dismiss);
  banner->hide();
  lay->addWidget(banner);
  lay->addWidget(scroll, 1);

  // Both lists exist from the start, so lines_found() and the paragraph box can read them before
  // any detection has finished.
  Json found = {{"lines", Json::array()}, {"paragraphs", Json::array()}};
  bool closed = false;
  auto* no_text_timer = new QTimer(&dlg);
  no_text_timer->setSingleShot(true);
  no_text_timer->setInterval(NO_TEXT_HIDE_MS);
  QObject::connect(no_text_timer, &QTimer::timeout, banner, &QWidget::hide);

  const auto lines_found = [&found] { return !found["lines"].empty(); };
  // Sets the text and the optional buttons together, so that nothing from the previous message
  // stays visible. The dismiss button is left alone and shows with the banner.
  const auto banner_state = [=](const QString& text, bool take, bool para) {
    banner_text->setText(text);
    take_all->setVisible(take);
    para_box->setVisible(para);
    banner->show();
  };
  // Rebuilds the proposals from the last detection, so switching between lines and paragraphs
  // needs no new search. Zones that overlap a mask are left out: with five lines found and two
  // under masks, three are proposed. With none left, the banner stays to say so but the button
  // that takes them all is hidden.
  const auto show_suggestions = [&, canvas, para_box] {
    const Json& source = found[para_box->isChecked() ? "paragraphs" : "lines"];
    occlusion::Masks shown;
    for (const auto& r : occlusion::masks_from_json(source)) {
      const bool covered = std::any_of(rects.begin(), rects.end(),
                                       [&](const occlusion::Mask& m) { return occlusion::overlaps(r, m); });
      if (!covered) shown.push_back(r);
    }
    canvas->edits.suggestions = shown;
    banner_state(proposals_line(shown.size()), !shown.empty(), lines_found());
    canvas->update();
  };
  // Receives the end of a detection. The payload's value is read only after the kind is known to
  // be ok; any other kind shows the payload's message instead.
  const auto detected = [&, canvas, detect_btn](JobEnd kind, const JobPayload<Json>& payload) {
    // A job can end after the dialog was closed, and its result must then leave the widgets alone.
    if (closed) return;
    detect_btn->setEnabled(true);
    if (kind != JobEnd::ok) {
      banner_state(QStringLiteral("🪄  ") + payload.message(), false, false);
      return;
    }
    const Json& result = *payload.value;
    // Keys missing from the result keep their earlier value in `found`.
    for (const auto& [k, v] : result.items()) found[k] = v;
    if (!lines_found()) {
      banner_state(
          QStringLiteral("🪄  Aucun texte trouvé sur cette image\u00a0: tracez vos masques à la souris."),
          false, false);
      no_text_timer->start();
      return;
    }
    show_suggestions();
    (void)canvas;
  };
  const auto detect = [&, detect_btn] {
    // A hide still pending from an earlier "no text" would take the new proposals away.
    no_text_timer->stop();
    // Keeps a second search from being started by the button while one runs; `detected` enables it
    // again on success and failure alike.
    detect_btn->setEnabled(false);
    banner_state(QStringLiteral("🪄  Recherche du texte sur l'image…"), false, false);
    // A detector supplied by the application takes the place of the built-in one. The job captures
    // the function and the path by value, so it does not depend on this function's local
    // variables.
    const auto fn = app.detect ? app.detect : [](const QString& p) { return occlusion::detect_rects(p); };
    run_background(
        &dlg, [fn, file_path](const Progress&) { return fn(file_path); }, detected);
  };
  QObject::connect(detect_btn, &QPushButton::clicked, &dlg, [&detect] { detect(); });
  QObject::connect(take_all, &QPushButton::clicked, &dlg, [canvas, banner] {
    canvas->accept_suggestions();
    banner->hide();
  });
  // Declining clears only the proposals; the masks are untouched, so changed is not emitted and no
  // recount is needed.
  QObject::connect(dismiss, &QPushButton::clicked, &dlg, [canvas, banner] {
    canvas->edits.suggestions.clear();
    canvas->update();
    banner->hide();
  });
  QObject::connect(para_box, &QCheckBox::toggled, &dlg, [&show_suggestions] { show_suggestions(); });
  // Hides the banner once the last proposal has been taken or dropped one by one. The test on
  // found lines lets the "no text" message stay while the student draws, until its own timer hides
  // it.
  QObject::connect(canvas, &MaskCanvas::changed, &dlg, [&, banner, canvas] {
    if (banner->isVisible() && lines_found() && canvas->edits.suggestions.empty()) banner->hide();
  });

  struct Result {
    bool saved = false;
    QString message;
  } result;
  // Without a mask or a module the dialog stays open after a warning, so the drawing is not lost;
  // a refusal closes nothing either and says nothing more. On success the mode is also written to
  // the settings, where it becomes the starting choice for cards that have none of their own.
  const auto save = [&, mode_box] {
    const std::string mode = mode_box->currentData().toString().toStdString();
    const auto out = occlusion::save_masks(
        app.state->data, module, stored_path, source_fiche, rects, mode,
        [&dlg] { return confirm(&dlg, occlusion::REGROUPED_TITLE, occlusion::REGROUPED_TEXT); });
    if (out.kind == occlusion::MaskSave::NoMask)
      return warn(&dlg, QStringLiteral("Attention"), QStringLiteral("Dessinez au moins un masque."));
    if (out.kind == occlusion::MaskSave::NoModule)
      return warn(&dlg, QStringLiteral("Erreur"), QStringLiteral("Le module n'existe plus."));
    if (out.kind == occlusion::MaskSave::Refused) return;
    settings::OCCLUSION_MODE.write(app.state->config, mode);
    // Two separate calls, not one joined by &&, so that a failed data write does not skip the
    // configuration.
    const bool data_ok = app.state->save_data(&dlg);
    const bool config_ok = app.state->write_config(&dlg);
    result.saved = true;
    // A failed write has been reported in its own box; no confirmation over it.
    if (data_ok && config_ok) result.message = text::qstr(out.message);
    dlg.accept();
  };

  auto* bottom = new QHBoxLayout;
  auto* undo_btn = ghost_button(QStringLiteral("↶  Annuler (Ctrl+Z)"),
                                {.on_click = [canvas] { canvas->undo(); }, .height = 40, .size = 12});
  undo_btn->setObjectName(QStringLiteral("undo"));
  bottom->addWidget(undo_btn);
  QLabel* count = label(QString(), {.size = 12, .color = app.color("fg_muted")});
  count->setObjectName(QStringLiteral("count"));
  bottom->addWidget(count, 1);
  auto* save_btn = color_button(editing ? QStringLiteral("💾  Enregistrer les modifications")
                                        : QStringLiteral("💾  Valider et générer les fiches"),
                                GREEN, {.on_click = save, .height = 44, .radius = 10, .padding = "4px 22px"});
  save_btn->setObjectName(QStringLiteral("save"));
  bottom->addWidget(save_btn);
  lay->addLayout(bottom);
  const auto recount = [count, &rects] { count->setText(mask_count_line(rects.size())); };
  QObject::connect(canvas, &MaskCanvas::changed, &dlg, recount);
  // The masks loaded at the start emit no signal, so the first count is made by hand.
  recount();

  QObject::connect(new QShortcut(QKeySequence(QStringLiteral("Ctrl+Z")), &dlg), &QShortcut::activated, canvas,
                   &MaskCanvas::undo);
  QObject::connect(new QShortcut(QKeySequence(QStringLiteral("Ctrl+Return")), &dlg), &QShortcut::activated,
                   &dlg, save);
  for (const char* key : {"Delete", "Backspace"})
    QObject::connect(new QShortcut(QKeySequence(QString::fromLatin1(key)), &dlg), &QShortcut::activated,
                     canvas, &MaskCanvas::delete_selected);
  // The canvas's minimum size depends on the viewport, which changes with the dialog.
  dlg.installEventFilter(new ResizeHook(&dlg, [canvas] { canvas->relayout(); }));
  // Detection starts by itself only when there are no masks yet, so opening a card with masks
  // brings up no proposals. The dialog is the timer's context, so its destruction cancels the
  // call.
  if (rects.empty()) QTimer::singleShot(AUTO_DETECT_MS, &dlg, [&detect] { detect(); });

  // Blocks until the dialog closes; `closed` then makes a late detection result return at once.
  run_modal(dlg);
  closed = true;
  // The toast goes on the owner because the dialog is no longer on screen.
  if (result.saved && !result.message.isEmpty()) toast(owner, result.message, SAVED_TOAST_MS);
  return result.saved;
}

// Chooses a picture, offers to crop it, stores it in the image folder and opens the editor on the
// stored file. An empty answer at either of the first two steps ends the flow with false and
// without a message.
bool create_occlusion_flow(const OcclusionApp& app, const std::string& module, QWidget* parent) {
  QWidget* owner = app.owner(parent);
  const QString chosen = app.open_file
                             ? app.open_file(owner, QStringLiteral("Sélectionner une image d'anatomie"),
                                             QString(), imaging::IMAGE_FILTER)
                             : QString();
  if (chosen.isEmpty()) return false;
  // Without a crop function the chosen file goes on as it is.
  const std::optional<QString> kept =
      app.crop ? app.crop(chosen, parent, QStringLiteral("Rogner l'image (facultatif)"), true) : chosen;
  if (!kept || kept->isEmpty()) return false;
  QString stored;
  try {
    stored = images::take_in(*kept, app.images_folder());
  } catch (const std::exception& e) {
    warn(owner, QStringLiteral("Erreur"),
         QStringLiteral("Erreur image\u00a0: ") + QString::fromStdString(shown_message(e)));
    return false;
  }
  // A null Json stands for no masks and the null card for creation, so the editor opens empty and
  // starts a detection by itself.
  return occlusion_editor(app, stored, stored.toStdString(), module, Json(), nullptr, parent);
}

// Finds the card's picture again and reopens its masks; when it can't be found, the warning shows
// the recorded path, or nothing if there was none.
bool edit_occlusion_flow(const OcclusionApp& app, const FicheRef& fiche, const std::string& module,
                         QWidget* parent) {
  const Json recorded = fiche->value(card::IMAGE_PATH.key, Json());
  std::optional<std::string> path;
  // A recorded value that is not a string counts as no path rather than throwing.
  if (recorded.is_string()) path = recorded.get<std::string>();
  const auto found = resolve_image_path(path, app.images_folder().toStdString());
  if (!found) {
    warn(app.owner(parent), QStringLiteral("Image introuvable"),
         QStringLiteral("Impossible de retrouver l'image\u00a0:\n") + text::qstr(path.value_or("")));
    return false;
  }
  // The resolved file is what gets displayed, while the path as recorded is what is passed on for
  // saving, so finding the picture elsewhere does not alter the path handed to save_masks.
  return occlusion_editor(app, text::qstr(*found), path.value_or(""), module,
                          fiche->value(card::ALL_RECTS.key, Json::array()), fiche, parent);
}

}  // namespace korvane
