/*
 * Builds the zen garden's modal window and carries one visit from loading to saving. The garden
 * record is loaded into a local value that the sand view edits in place through a reference, so
 * what is saved at the end is what the user drew. The tool buttons set the view's current tool,
 * and the music box writes its choice into the host's configuration. Once the modal loop ends, by
 * a normal close or an exception, the music is given back, then the garden and the configuration
 * are saved, and a caught exception is thrown again last.
 */
#include "ui/zen/jardin.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <array>
#include <exception>
#include <memory>

#include "core/config/settings.h"
#include "core/error.h"
#include "core/state/state.h"
#include "core/storage/values.h"
#include "core/theme/palettes.h"
#include "core/zen/garden.h"
#include "ui/kit/big_dialog.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {

namespace {

// The key is more than a label: the view compares it to choose between raking and laying, and
// stores it as the kind of each laid item, so renaming one affects gardens already saved.
struct Tool {
  const char* key;
  const char* text;
  const char* hint;
};
// The array is static because the click handlers keep references to its entries. The rake must
// stay first: the dialog checks its button by key but activates entry 0.
const std::array<Tool, 4>& TOOLS() {
  static const std::array<Tool, 4> tools{{
      {"rateau", "🪮  Râteau", "Glissez pour ratisser le sable"},
      {"pierre", "🪨  Pierre", "Cliquez pour poser une pierre (clic droit\u00a0: l'enlever)"},
      {"mousse", "🌿  Mousse", "Cliquez pour poser de la mousse (clic droit\u00a0: l'enlever)"},
      {"feuille", "🍁  Feuilles", "Cliquez pour poser une feuille (clic droit\u00a0: l'enlever)"},
  }};
  return tools;
}

const char* GREEN_COLOUR = "#10B981";

bool truthy(const Json& config, const char* key) {
  auto it = config.find(key);
  // A missing key counts as true, an explicit null as false: {} gives true, {"k": null} gives
  // false. Zero, empty strings and empty containers are false too.
  if (it == config.end() || it->is_null()) return it == config.end();
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  if (it->is_string()) return !it->get<std::string>().empty();
  return !it->empty();
}

}  // namespace

// The 14px side padding and the 2px checked border are counted again in the dialog's minimum
// button width, so change them together.
QString tool_sheet(const Theme& theme) {
  const QString panel_mix = QString::fromStdString(
      blend(theme.role("bg_panel").toStdString(), theme.role("accent").toStdString(), 0.18));
  return QStringLiteral("QPushButton { padding: 6px 14px; border: 1px solid ") + theme.role("border") +
         QStringLiteral("; border-radius: 10px; background: ") + theme.role("bg_main") +
         QStringLiteral("; color: ") + theme.role("fg_text") +
         QStringLiteral("; }QPushButton:checked { border: 2px solid ") + theme.role("accent") +
         QStringLiteral("; background: ") + panel_mix + QStringLiteral("; font-weight: bold; }");
}

// Returns the live configuration by reference: writing to it changes memory, and save_config is a
// separate step.
Json& ZenHost::config() {
  return state().config;
}

void ZenHost::save_config(QWidget* parent) {
  state().save_config(parent);
}

std::string ZenHost::data_dir() const {
  return state().data_dir();
}

void jardin_dialog(ZenHost& host, QWidget* parent) {
  const Theme& theme = host.theme();
  // Read once, so that loading and saving use the same folder.
  const std::string dir = host.data_dir();
  zen::Loaded loaded = zen::load(dir);
  // A value here means the file could not be read; an empty one means that no copy of it could be
  // kept either.
  if (loaded.set_aside)
    host.journal("Jardin zen : fichier illisible, mis de côté" + (loaded.set_aside->empty()
                                                                      ? std::string(" (copie impossible)")
                                                                      : " : " + *loaded.set_aside));
  // Declared before the dialog because the view holds a reference to it and must be destroyed
  // first.
  Json garden = std::move(loaded.garden);

  BigDialog big = big_dialog(host.main_window(), QStringLiteral("Jardin zen"), parent);
  std::unique_ptr<QDialog> dlg(big.dialog);
  QVBoxLayout* lay = big.layout;
  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  auto* group = new QButtonGroup(dlg.get());
  group->setExclusive(true);
  auto* view = new SandView(garden, nullptr, host.entropy());
  view->setObjectName(QStringLiteral("sand"));
  QLabel* hint = label({}, {.size = 12, .color = theme.role("fg_muted")});
  hint->setObjectName(QStringLiteral("hint"));
  const QString sheet = tool_sheet(theme);

  auto pick = [view, hint](const Tool& tool) {
    view->tool = tool.key;
    view->setCursor(view->tool == "rateau" ? Qt::CrossCursor : Qt::PointingHandCursor);
    hint->setText(QString::fromUtf8(tool.hint));
  };
  for (const Tool& tool : TOOLS()) {
    auto* b = new QPushButton(QString::fromUtf8(tool.text));
    b->setCheckable(true);
    b->setStyleSheet(sheet);
    b->setMinimumHeight(34);
    // The chosen tool reads in bold within a thicker border: each button is as wide as that
    // needs from the start, so choosing a tool never cuts its name.
    QFont bold = b->font();
    bold.setBold(true);
    // Padding and border add 28 + 4 pixels: a bold name 90 pixels wide needs 122.
    b->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(b->text()) + 2 * 14 + 2 * 2);
    b->setCursor(Qt::PointingHandCursor);
    QObject::connect(b, &QPushButton::clicked, view, [pick, &tool] { pick(tool); });
    group->addButton(b);
    top->addWidget(b);
    // setChecked does not emit clicked, so this marks the button without running pick; the call
    // after the layout is built does that.
    if (std::string_view(tool.key) == "rateau") b->setChecked(true);
  }
  auto* smooth = new QPushButton(QStringLiteral("〰️  Lisser le sable"));
  smooth->setStyleSheet(sheet);
  smooth->setMinimumHeight(34);
  QObject::connect(smooth, &QPushButton::clicked, view, [view] { view->smooth(); });
  top->addWidget(smooth);
  auto* clear = new QPushButton(QStringLiteral("🗑️  Tout effacer"));
  clear->setStyleSheet(sheet);
  clear->setMinimumHeight(34);
  QDialog* box_parent = dlg.get();
  QObject::connect(clear, &QPushButton::clicked, view, [view, box_parent] {
    if (choose(
            box_parent, QStringLiteral("Jardin zen"),
            QStringLiteral("Tout effacer et repartir d'un sable neuf\u00a0?\n\nLes traces, les pierres et la "
                           "mousse disparaissent."),
            QStringLiteral("Oui, tout effacer"), QStringLiteral("Annuler")))
      view->clear_all();
  });
  top->addWidget(clear);
  top->addStretch(1);

  QCheckBox* tune = nullptr;
  if (host.tune_exists()) {
    tune = new QCheckBox(QStringLiteral("🎋  Musique Bambou"));
    // Set before the toggled handler is connected, so restoring the choice neither writes the
    // configuration nor starts the tune; the tune is started explicitly below.
    tune->setChecked(truthy(host.config(), settings::JARDIN_MUSIC.key));
    top->addWidget(tune);
  }
  top->addSpacing(8);
  QPushButton* full = fullscreen_button(dlg.get(), sheet);
  full->setObjectName(QStringLiteral("fullscreen"));
  top->addWidget(full);
  lay->addLayout(top);
  lay->addWidget(view, 1);

  auto* footer = new QHBoxLayout;
  footer->addWidget(hint);
  footer->addWidget(label(QStringLiteral("  ·  Respirez. Ici, rien ne compte, rien ne se note."),
                          {.size = 12, .color = theme.role("fg_muted"), .italic = true}));
  footer->addStretch(1);
  QDialog* raw = dlg.get();
  footer->addWidget(color_button(QStringLiteral("Retour aux fiches"), GREEN_COLOUR,
                                 {.on_click = [raw] { raw->accept(); }, .height = 40}));
  lay->addLayout(footer);

  pick(TOOLS()[0]);
  if (tune) {
    QObject::connect(tune, &QCheckBox::toggled, view, [&host](bool on) {
      settings::JARDIN_MUSIC.write(host.config(), on);
      host.borrow(on ? std::optional<std::string>(BAMBOU) : std::nullopt);
    });
    if (tune->isChecked()) host.borrow(std::string(BAMBOU));
  }

  // Held back so that the music, the garden and the configuration are dealt with before the caller
  // sees the error.
  std::exception_ptr failure;
  try {
    run_modal(*dlg);
  } catch (...) {
    failure = std::current_exception();
  }
  host.borrow(std::nullopt);
  try {
    // Must run while the view still exists. A failed save is journaled and shown, but does not
    // stop the rest of the closing.
    zen::save(dir, view->garden);
  } catch (const std::exception& e) {
    host.journal(std::string("Jardin zen non enregistré : ") + e.what());
    QWidget* where = parent ? parent : host.main_window();
    toast(where, QStringLiteral("Jardin non enregistré\u00a0: ") + QString::fromStdString(shown_message(e)));
  }
  // Without the box no choice could have changed, so nothing is written.
  if (tune) host.save_config(host.main_window());
  dlg.reset();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace korvane
