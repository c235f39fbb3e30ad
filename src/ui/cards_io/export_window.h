#pragma once

// "🎁  Exporter des cartes": the current module and its sub-modules written to an open pack file,
// with pictures and translations, without progress. A modal window asks for the pack's details.

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "core/packs/open_pack.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace korvane {

class AppLink;
class AppState;

namespace cards_io {

struct ExportHost {
  QWidget* window = nullptr;
  const AppLink* link = nullptr;
  AppState* state = nullptr;
  QString images_dir;
  std::optional<std::string> module;  // the current module
  // The file the student names (empty: cancelled).
  std::function<QString(QWidget* parent, const QString& caption, const QString& proposed,
                        const QString& filter)>
      save_file;
};

class ExportPackWindow : public QDialog {
  Q_OBJECT
 public:
  ExportPackWindow(const ExportHost& host, std::string module, QWidget* parent = nullptr);

  QLabel* module_label;
  QLineEdit *title, *author, *version, *language, *contact;
  QPlainTextEdit *description, *license;
  QLabel* counts;
  QPushButton* export_button;

  // The details as the pack keeps them.
  Json meta() const;
  // Names the missing pictures, asks for the file, writes it in the background; true once written.
  bool start();

 private:
  ExportHost host_;
  std::string module_;
  packs::ExportChoice choice_;
};

// Opens the window over the host's current module, or warns why it cannot be exported.
void export_pack_dialog(const ExportHost& host);

}  // namespace cards_io
}  // namespace korvane
