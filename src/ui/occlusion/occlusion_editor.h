#pragma once

// The mask editor of image-occlusion cards and the two flows that open it: from a new picture
// (chosen, optionally cropped, copied into the image folder) and from an existing card's set.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "core/storage/fiche.h"

namespace korvane {

class AppState;
class Theme;

inline const QString DETECT_TOOLTIP = QStringLiteral(
    "Trouver le texte de l'image (légendes) et proposer de le masquer — reconnaissance de texte hors ligne");
inline constexpr int NO_TEXT_HIDE_MS = 5000;
inline constexpr int AUTO_DETECT_MS = 250;
inline constexpr int SAVED_TOAST_MS = 2600;

// What the editor and the flows need of the application; the controller fills it.
struct OcclusionApp {
  AppState* state = nullptr;
  const Theme* theme = nullptr;
  QPointer<QWidget> window;
  QString images_dir;  // empty: the student's image folder
  // The crop window: the kept picture, the source itself, or none when closed.
  std::function<std::optional<QString>(const QString& src, QWidget* parent, const QString& title,
                                       bool allow_skip)>
      crop;
  // The open-file dialog (empty answer: cancelled).
  std::function<QString(QWidget* parent, const QString& caption, const QString& folder,
                        const QString& filter)>
      open_file;
  // Text detection on a picture (worker thread); the real one when empty.
  std::function<Json(const QString& path)> detect;

  QWidget* owner(QWidget* parent) const { return parent ? parent : window.data(); }
  QString color(const char* role) const;
  QString images_folder() const;
};

// "   3 masques → 3 fiches", "   Aucun masque pour l'instant".
QString mask_count_line(size_t n);
// "🪄  2 zones de texte trouvées (en orange). ..." for n > 0; the all-masked line for 0.
QString proposals_line(size_t n);

// Opens the editor modally; true when the masks were saved as cards.
bool occlusion_editor(const OcclusionApp& app, const QString& file_path, const std::string& stored_path,
                      const std::string& module, const Json& initial_rects = Json(),
                      const FicheRef& source_fiche = nullptr, QWidget* parent = nullptr);

bool create_occlusion_flow(const OcclusionApp& app, const std::string& module, QWidget* parent = nullptr);
bool edit_occlusion_flow(const OcclusionApp& app, const FicheRef& fiche, const std::string& module,
                         QWidget* parent = nullptr);

}  // namespace korvane
