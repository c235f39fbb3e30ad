#pragma once

// "🎁  Exporter des cartes": the current module and its sub-modules written to an open pack file,
// with pictures and translations, without progress. A modal window asks for the pack's details.

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "core/packs/open_pack.h"
#include "ui/kit/app_host.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace korvane {

class AppLink;
class AppState;

namespace cards_io {

// What the export needs of the program; the busy window reads link(), which must be set.
class ExportHost : public AppHost {
 public:
  // Where the cards' pictures are stored.
  virtual QString images_dir() const = 0;
  // The current module, if any.
  virtual std::optional<std::string> module() const = 0;
  // The file the student names (empty: cancelled).
  virtual QString save_file(QWidget* parent, const QString& caption, const QString& proposed,
                            const QString& filter) const = 0;
};

class ExportPackWindow : public QDialog {
  Q_OBJECT
 public:
  // The window keeps a reference to host, which outlives it.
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
  const ExportHost& host_;
  std::string module_;
  packs::ExportChoice choice_;
};

// Opens the window over the host's current module, or warns why it cannot be exported.
void export_pack_dialog(const ExportHost& host);

}  // namespace cards_io
}  // namespace korvane
