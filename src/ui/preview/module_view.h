#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "core/state/state.h"
#include "ui/kit/theme.h"
#include "ui/preview/module_document.h"

class QUrl;

namespace korvane {

// What the preview needs of the application: the data, the colours, the main window, and the
// two flows it starts. The controller fills it.
struct PreviewApp {
  AppState* state = nullptr;
  const Theme* theme = nullptr;
  QPointer<QWidget> window;
  // Opens one card in its editor; true when it was saved.
  std::function<bool(const FicheRef& fiche, QWidget* parent, const std::string& module)> edit_fiche;
  // Refreshes the page the main window shows.
  std::function<void()> refresh_current;
};

inline constexpr int SEARCH_DELAY_MS = 250;
inline const QString CARD_GONE = QStringLiteral("Cette fiche n'existe plus.");

// A module (with or without its sub-modules), or the favourites, read as one paged document with
// a search field and an edit link on every card. Not modal.
class ModuleView : public QDialog {
  Q_OBJECT
 public:
  ModuleView(const PreviewApp& app, const std::string& module);

  void reload();

  PreviewApp app;
  std::string module;
  QLineEdit* search = nullptr;
  QCheckBox* subs = nullptr;
  QCheckBox* images_cb = nullptr;
  QLabel* count = nullptr;
  PreviewBrowser* view = nullptr;
  std::vector<ModuleCard> items;
  size_t shown = 0;
  int reloads = 0;
  HaystackCache haystacks;

 private:
  void _toggle_images(bool on);
  std::vector<ModuleCard> _all() const;
  int _page() const;
  void _render(bool keep_scroll = true);
  void _on_link(const QUrl& url);
  bool still_stored(const ModuleCard& pair) const;

  QTimer* _timer = nullptr;
  NameSet _excluded;
};

// The preview windows open now, in the order they were opened; none of them deleted.
std::vector<QPointer<ModuleView>>& _open_windows();

// Opens the preview of `module` (a module name or FAV_KEY), or brings forward the one open; a name
// that is neither does nothing.
void open_module_view(const PreviewApp& app, const std::string& module);

}  // namespace korvane
