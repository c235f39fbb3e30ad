/*
 * Edits an ordered list of picture paths in a modal window. The file chooser, the clipboard and
 * drops append stored paths to the list, while the row buttons reorder, replace or take out an
 * entry. After a change to the list, render() discards the rows and builds them again, because the
 * row buttons carry positions rather than paths. The caller gets the list back once the window has
 * closed.
 */
#include "ui/images/image_manager.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>
#include <exception>

#include "core/error.h"
#include "core/images/intake.h"
#include "core/text/codepoints.h"
#include "core/text/imaging.h"
#include "ui/images/annotation.h"
#include "ui/images/crop_dialog.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/drop_target.h"
#include "ui/kit/picture_intake.h"
#include "ui/kit/widgets.h"

namespace korvane {

// A null image and a thrown error both end as none, so one bad file gives a warning sign in its
// row instead of stopping the whole redraw.
std::optional<QPixmap> _thumb(const QString& path, int size) {
  try {
    const QImage img = images::_load_white(path);
    if (img.isNull()) return std::nullopt;
    return QPixmap::fromImage(img.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

QString shown_name(const QString& path) {
  // Whichever separator comes last counts, so both path styles work. With neither, lastIndexOf
  // gives -1 and mid(0) keeps the whole string.
  const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  // Counting in UTF-32 keeps the cut from splitting a surrogate pair. A name of 35 code points
  // becomes 31 plus three dots, 34 in all, while one of exactly 34 stays whole.
  const std::u32string name = text::to_u32(path.mid(cut + 1));
  if (name.size() <= size_t(NAME_MAX_CHARS)) return text::to_qstring(name);
  return text::to_qstring(std::u32string_view(name).substr(0, NAME_MAX_CHARS - 3)) + QStringLiteral("...");
}

ImageManager::ImageManager(const ImagesApp& app, const QString& title, const QStringList& paths_,
                           QWidget* parent)
    : QDialog(app.parent_or_window(parent)), paths(paths_), app_(app) {
  setWindowTitle(title);
  resize(800, 500);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(18, 14, 18, 14);
  lay->addWidget(label(title, {.size = 16, .weight = "bold", .color = app_.color("accent")}));

  auto* bar = new QHBoxLayout;
  bar->addWidget(color_button(QStringLiteral("📁 Ajouter des images"), app_.color("accent"),
                              {.on_click = [this] { add_files(); }, .height = 34, .radius = 8}));
  bar->addWidget(
      ghost_button(QStringLiteral("📋 Coller (Ctrl+V)"), {.on_click = [this] { paste(); }, .height = 34}));
  bar->addStretch(1);
  lay->addLayout(bar);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  auto* card = new Card;
  panel = card;
  rows_ = new QVBoxLayout(card);
  rows_->setContentsMargins(8, 8, 8, 8);
  rows_->setSpacing(4);
  // setWidget turns on background filling for the card, so switching it off has to come after this
  // call.
  scroll->setWidget(card);
  // The scroll area fills its widget's whole rectangle, which the card's rounded corners leave bare.
  card->setAutoFillBackground(false);
  lay->addWidget(scroll, 1);

  lay->addWidget(
      color_button(QStringLiteral("✅ Terminé"), app_.color("success"), {.on_click = [this] { accept(); }}));

  // The folder is read once here and handed to the drop targets, whereas add_files and paste ask
  // for it at each use.
  const QString dir = images_dir();
  for (QWidget* w : {static_cast<QWidget*>(this), scroll->viewport(), panel})
    new DropTarget(
        w, [this](const QStringList& stored) { dropped(stored); }, dir);
  auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+V")), this);
  connect(shortcut, &QShortcut::activated, this, [this] { paste(); });
  render();
}

QString ImageManager::images_dir() const {
  return app_.images_dir;
}

void ImageManager::render() {
  ++renders;
  // The click that asked for this redraw comes from a button inside an old row.
  clear_layout(rows_);
  if (paths.isEmpty()) {
    QLabel* empty =
        label(QStringLiteral("Aucune image pour l'instant."), {.size = 12, .color = app_.color("fg_muted")});
    empty->setAlignment(Qt::AlignCenter);
    rows_->addWidget(empty);
  }
  for (int i = 0; i < paths.size(); ++i) add_row(i, paths[i]);
  // The stretch takes the spare height, so a short list stays at the top instead of spreading out.
  rows_->addStretch(1);
}

// The buttons capture the position i, which is right only for the list as it stands now. Any code
// that changes the order or length of paths must call render() afterwards, or a button would act
// on another picture.
void ImageManager::add_row(int i, const QString& path) {
  auto* row = new QWidget;
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(4, 2, 4, 2);
  auto* box = new QLabel;
  box->setObjectName(QStringLiteral("thumb"));
  box->setFixedSize(76, 76);
  box->setAlignment(Qt::AlignCenter);
  // No thumbnail is kept between redraws: each render calls _thumb again for every row, so a long
  // list makes even a simple move costlier.
  if (const auto pm = _thumb(path))
    box->setPixmap(*pm);
  else
    box->setText(QStringLiteral("⚠️"));
  h->addWidget(box);
  QLabel* name = label(shown_name(path), {.size = 12});
  name->setObjectName(QStringLiteral("name"));
  h->addWidget(name, 1);
  if (is_annotated(path))
    h->addWidget(label(QStringLiteral("✏️ annotée"), {.size = 11, .color = app_.color("fg_muted")}));
  h->addWidget(
      ghost_button(QStringLiteral("✏️ Annoter"), {.on_click = [this, i] { annotate(i); }, .height = 30}));
  h->addWidget(
      ghost_button(QStringLiteral("✂️ Rogner"), {.on_click = [this, i] { crop(i); }, .height = 30}));
  h->addWidget(ghost_button(QStringLiteral("⬆"), {.on_click = [this, i] { move(i, -1); }, .height = 30}));
  h->addWidget(ghost_button(QStringLiteral("⬇"), {.on_click = [this, i] { move(i, 1); }, .height = 30}));
  h->addWidget(
      color_button(QStringLiteral("✕"), app_.color("danger"),
                   {.on_click = [this, i] { remove(i); }, .height = 30, .radius = 8, .padding = "2px 10px"}));
  rows_->addWidget(row);
}

void ImageManager::add_files() {
  const QStringList chosen = choose_files(this, QStringLiteral("Choisir des images"), imaging::IMAGE_FILTER);
  bool added = false;
  for (const QString& file : chosen) {
    // The try sits inside the loop, so a file that fails is reported by name and the remaining
    // ones are still taken in.
    try {
      paths << images::take_in(file, images_dir());
      added = true;
    } catch (const std::exception& e) {
      warn(this, QStringLiteral("Erreur"),
           QStringLiteral("Image illisible\u00a0:\n") + QFileInfo(file).fileName() + u'\n' +
               QString::fromStdString(shown_message(e)));
    }
  }
  // One redraw serves the whole batch, and none happens when nothing was chosen or every file
  // failed.
  if (added) render();
}

void ImageManager::paste() {
  // Taken in on a worker: the window stays alive while a large picture is read.
  take_in_pictures(
      this, QGuiApplication::clipboard()->mimeData(), images_dir(), [this](const QStringList& stored) {
        if (stored.isEmpty()) {
          info(this, QStringLiteral("Presse-papiers"),
               QStringLiteral(
                   "Aucune image dans le presse-papiers.\nCopiez une image (capture d'écran, navigateur...) "
                   "puis réessayez."));
          return;
        }
        // The list grows when the pictures are ready, not at the key press, so they land after
        // anything added in the meantime.
        paths << stored;
        render();
      });
}

// The drop target hands over stored pictures, so there is no take_in step here as there is in
// add_files.
void ImageManager::dropped(const QStringList& stored) {
  paths << stored;
  render();
}

void ImageManager::remove(int i) {
  if (i < 0 || i >= paths.size()) return;
  paths.removeAt(i);  // the file stays in the image folder
  render();
}

void ImageManager::move(int i, int step) {
  const int j = i + step;
  // Both positions are checked. With three pictures, moving the first up gives j = -1 and moving
  // the last down gives j = 3, and either leaves the list and the rows alone.
  if (i < 0 || i >= paths.size() || j < 0 || j >= paths.size()) return;
  paths.swapItemsAt(i, j);
  render();
}

void ImageManager::crop(int i) {
  if (i < 0 || i >= paths.size()) return;
  // Only none counts as no result. A crop that hands back the same path still assigns it and
  // redraws the rows.
  if (const auto result = crop_dialog(app_, paths[i], this)) {
    paths[i] = *result;
    render();
  }
}

void ImageManager::annotate(int i) {
  if (i < 0 || i >= paths.size()) return;
  if (const auto result = annotate_dialog(paths[i], this)) {
    paths[i] = *result;
    render();
  }
}

QStringList image_manager(const ImagesApp& app, const QString& title, const QStringList& paths,
                          QWidget* parent) {
  ImageManager dlg(app, title, paths, parent);
  run_modal(dlg);
  // The list is copied out before the dialog is destroyed. The modal result is not consulted,
  // because the buttons have already applied their changes to paths.
  return dlg.paths;
}

}  // namespace korvane
