/*
 * Opens the course window over the controller and offers it as the tool window "cours".
 * open_cours_window builds a host on the stack, whose methods lend the window the card image row,
 * the annotation window and the AI assistant. wire_cours puts that function in a services slot,
 * and the tool entry calls the slot, so a replaced slot is honoured there too. Until the opening
 * day the entry shows an announcement in place of the window.
 */
#include "ui/controller/cours_wiring.h"
#include "ui/controller/services.h"

#include "core/cours/store.h"
#include "core/dashboard/tools_texts.h"
#include "core/state/state.h"
#include "ui/ai/assistant.h"
#include "ui/annotation/annotate_dialog.h"
#include "ui/cards/image_row.h"
#include "ui/controller/ai_wiring.h"
#include "ui/controller/controller_host.h"
#include "ui/controller/drawing_wiring.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/controller/page_host.h"
#include "ui/cours/cours_host.h"
#include "ui/cours/cours_window.h"
#include "ui/dashboard/dashboard.h"
#include "ui/home/home.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace {

class Host : public ControllerHost<cours::CoursHost> {
 public:
  using ControllerHost::ControllerHost;
  // The handle pairs the row with a refresh closure over the raw pointer, so the closure may be
  // called only while the row lives.
  cours::ImageRowHandle image_row(QStringList& q_list, QStringList& a_list, RichEdit* q_edit,
                                  RichEdit* a_edit, QWidget* parent) override {
    auto* row = new ImageRow(app_.page_host(), q_list, a_list, parent);
    row->connect_paste(q_edit, a_edit);
    return {row, [row] { row->refresh(); }};
  }
  std::optional<QString> annotate(const QString& path, QWidget* parent) override {
    return annotate_dialog(annotation_app(app_), path, parent);
  }
  void ai_assistant(QWidget* parent, const QString& pdf_path, const std::string& module,
                    const QString& source) override {
    ai_assistant_dialog(ai_host(app_), parent, pdf_path, module, source);
  }
};

}  // namespace

// The host dies when this returns, so nothing the window starts may call it afterwards.
void open_cours_window(KorvaneApp& app, QWidget* parent, std::optional<std::string> open_id) {
  Host host(app);
  cours::cours_dialog(host, parent, std::move(open_id));
}

void wire_cours(ControllerServices& s) {
  s.cours_dialog = [](KorvaneApp& app, QWidget* parent, std::optional<std::string> open_id) {
    open_cours_window(app, parent, std::move(open_id));
  };
  // Before its opening day the window is announced instead.
  add_window(
      s, "cours",
      [](KorvaneApp& app, QWidget* parent) {
        if (cours::released(app.state->today())) {
          app.services.cours_dialog(app, parent, std::nullopt);
          // The page is refreshed after the dialog call returns, since cards can be created from
          // inside the course window.
          app.refresh_current();
          return;
        }
        // A tool opened without a parent still gets a box over the main window.
        info(parent ? parent : app.window.get(), QStringLiteral("Mes cours"),
             QStringLiteral("📒 Mes cours arrive le ") + QString::fromStdString(cours::release_label()) +
                 QStringLiteral(" ✨\n\nVos pages de cours (texte, images, tableaux), et vos fiches créées "
                                "directement depuis un passage du cours."));
      },
      [](KorvaneApp& app) {
        return tools_texts::cours_entry(cours::released(app.state->today()),
                                        QString::fromStdString(cours::release_label()));
      });
}

}  // namespace korvane
