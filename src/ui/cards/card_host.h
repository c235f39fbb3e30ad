#pragma once

// What the card form, its large window and the card edit dialog need of the controller.

#include <QString>
#include <QStringList>

#include "ui/kit/app_host.h"

class QWidget;

namespace korvane {

class AppState;
class FormPanel;
class Theme;
namespace cards {
struct FormDraft;
}

class CardFormHost : public AppHost {
 public:
  // The card form's draft, shared by its panels and kept by the host across them, in memory only.
  virtual cards::FormDraft& draft() const = 0;
  // Starts the occlusion editor on the current module (with the controller's own warnings).
  virtual void create_occlusion() = 0;
  // The image manager on one side's list: the resulting list of paths.
  virtual QStringList image_manager(const QString& title, const QStringList& paths, QWidget* parent) = 0;
  // The dashboard's drawer panel, when one exists.
  virtual FormPanel* drawer_panel() const = 0;
};

}  // namespace korvane
