#pragma once

// The AI assistant window: keys, backup providers, the course PDF, the number and kind of cards,
// the destination, and the two launches (with keys in the background, or through a web chatbot).

#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace korvane {

class AiHost;
class GuardedDialog;

struct Assistant : std::enable_shared_from_this<Assistant> {
  AiHost* host = nullptr;
  GuardedDialog* dlg = nullptr;
  QLineEdit* api = nullptr;
  QCheckBox* remember = nullptr;
  std::vector<std::pair<std::string, QLineEdit*>> backup_keys;
  QPushButton* backup_btn = nullptr;
  QWidget* backup_box = nullptr;
  bool backup_open = false;
  std::optional<QString> pdf_path, pdf_source;
  QLabel* pdf_lbl = nullptr;
  std::optional<std::string> dest;
  QPushButton* dest_btn = nullptr;
  QComboBox* count = nullptr;
  QComboBox* kind = nullptr;
  QPushButton* gen_btn = nullptr;
  std::vector<std::pair<std::string, QPushButton*>> web_btns;
  bool reading = false;  // a course is being read

  void show_backup_label();
  void toggle_backup();
  void show_dest();
  void choose_pdf();
  void pick_dest();
  void choose(const std::string& name);
  // Checks the PDF and the destination, then reads the course behind a busy window, off the
  // interface thread; `then` receives the text once it holds something.
  void read_course(std::function<void(const std::string&)> then);
  void web_mode(const std::string& site);
  void generate();
};

// Builds the window (not run); the state lives as long as the window.
std::shared_ptr<Assistant> build_assistant(AiHost& host, QWidget* parent = nullptr,
                                           const std::optional<QString>& pdf_path = std::nullopt,
                                           const std::optional<std::string>& module = std::nullopt,
                                           const std::optional<QString>& source = std::nullopt);
void ai_assistant_dialog(AiHost& host, QWidget* parent = nullptr,
                         const std::optional<QString>& pdf_path = std::nullopt,
                         const std::optional<std::string>& module = std::nullopt,
                         const std::optional<QString>& source = std::nullopt);

}  // namespace korvane
