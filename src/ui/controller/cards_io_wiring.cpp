/*
 * Runs the card import and export flows on behalf of the controller and supplies the module menu
 * used on import. The menu entries go through the service slots, which build a host on the stack
 * and pass it to the flow. The flow then asks the host for files, folders and data; on import, the
 * host's module question comes back to the pick_module slot filled here.
 */
#include "ui/controller/cards_io_wiring.h"
#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include "ui/kit/modal.h"
#include "ui/kit/module_picker.h"

#include "core/state/state.h"
#include "core/storage/constants.h"
#include "ui/cards_io/export_window.h"
#include "ui/cards_io/import_flow.h"
#include "ui/cards_io/pack_import.h"
#include "ui/controller/controller_host.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/controller/services.h"

namespace korvane {

namespace {

// The import and export flows are modal: each host lives on the stack of the command that runs
// them, until the flow has ended.
class AppImportHost : public ControllerHost<cards_io::ImportHost> {
 public:
  using ControllerHost::ControllerHost;
  // Borrowed: the controller keeps ownership of the library.
  packs::PackLibrary* library() const override { return app_.pack_library.get(); }
  QString images_dir() const override { return QString::fromStdString(IMAGES_DIR()); }
  void refresh() const override { app_.refresh_current(); }
  QString open_file(QWidget* parent, const QString& caption, const QString& folder,
                    const QString& filter) const override {
    return app_.services.open_file_name(parent, caption, folder, filter);
  }
  QString pick_folder(QWidget* parent, const QString& caption, const QString& folder) const override {
    return app_.services.pick_folder(parent, caption, folder);
  }
  std::optional<std::string> pick_module(QWidget* parent) const override {
    return app_.services.pick_module(app_, parent);
  }
};

class AppExportHost : public ControllerHost<cards_io::ExportHost> {
 public:
  using ControllerHost::ControllerHost;
  QString images_dir() const override { return QString::fromStdString(IMAGES_DIR()); }
  // Read from the state at each call, so the answer follows the module selected at that moment.
  std::optional<std::string> module() const override { return app_.state->current_module; }
  QString save_file(QWidget* parent, const QString& caption, const QString& proposed,
                    const QString& filter) const override {
    return app_.services.save_file_name(parent, caption, proposed, filter);
  }
};

}  // namespace

void import_cards_of(KorvaneApp& app) {
  AppImportHost host(app);
  cards_io::import_cards(host);
}

void export_pack_of(KorvaneApp& app) {
  AppExportHost host(app);
  cards_io::export_pack_dialog(host);
}

void wire_cards_io(ControllerServices& s) {
  s.import_cards = [](KorvaneApp& app) { import_cards_of(app); };
  s.export_pack_dialog = [](KorvaneApp& app) { export_pack_of(app); };
  add_window(
      s, "import", [](KorvaneApp& app, QWidget*) { app.services.import_cards(app); },
      QStringLiteral("📥  Importer des cartes"));
  add_window(
      s, "export", [](KorvaneApp& app, QWidget*) { app.services.export_pack_dialog(app); },
      QStringLiteral("🎁  Exporter des cartes"));
  // The module picker under the window's cursor; a new name creates the module.
  s.pick_module = [](KorvaneApp& app, QWidget* parent) -> std::optional<std::string> {
    const auto& current = app.state->current_module;
    // Filled by the menu's callback and left empty when the menu is closed without a choice. It is
    // declared before the menu, so the menu holding a reference to it is destroyed first.
    std::optional<std::string> chosen;
    picker::Options opt;
    opt.allow_new = true;
    // The favourites key is treated like no selection: the menu then gets an empty current module.
    opt.current = current && *current != FAV_KEY ? *current : std::string();
    // Owned here as well as having a parent, so the menu goes at the end of each call instead of
    // piling up until the parent closes.
    std::unique_ptr<QMenu> menu(build_module_menu(
        *app.state, parent, [&chosen](const std::string& m) { chosen = m; }, opt));
    // A menu that opens under the cursor says what it asks: its title heads it, greyed as the
    // theme writes a menu's headings.
    const QString title = QStringLiteral("📥  Où ranger les fiches importées\u00a0?");
    menu->setTitle(title);
    auto* heading = new QAction(title, menu.get());
    heading->setEnabled(false);
    // Taken before the heading goes in, because both insertions are placed in front of it:
    // heading, separator, then the old first entry. In an empty menu it is null, which makes
    // insertAction append the heading, and no separator is added.
    QAction* first = menu->actions().value(0);
    menu->insertAction(first, heading);
    if (first) menu->insertSeparator(first);
    run_menu(*menu, QCursor::pos());
    return chosen;
  };
}

}  // namespace korvane
