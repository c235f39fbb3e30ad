#pragma once

// What the course window and its card dialog need of the rest of the program; the controller
// fills it.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

#include "ui/kit/app_host.h"

class QWidget;

namespace korvane {

class AppState;
class RichEdit;
class Theme;

namespace cours {

// The card form's row of question and answer pictures, joined to the two fields.
struct ImageRowHandle {
  QWidget* widget = nullptr;
  std::function<void()> refresh;
};

class CoursHost : public AppHost {
 public:
  // Reads and changes the two lists in place; parented to `parent`.
  virtual ImageRowHandle image_row(QStringList& q_list, QStringList& a_list, RichEdit* q_edit,
                                   RichEdit* a_edit, QWidget* parent) = 0;
  // The drawing window on a picture: the new picture's path, or none.
  virtual std::optional<QString> annotate(const QString& path, QWidget* parent) = 0;
  // The AI assistant on a course PDF; returns once it has closed.
  virtual void ai_assistant(QWidget* parent, const QString& pdf_path, const std::string& module,
                            const QString& source) = 0;
};

}  // namespace cours
}  // namespace korvane
