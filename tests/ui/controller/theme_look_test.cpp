/*
 * Checks what dialogs really look like once a theme's palette and stylesheet have reached them:
 * text and mark contrast, French wording, column widths and window sizes. A test builds the
 * program in a theme, opens a window through the program's own commands, then reads the polished
 * widgets or a grabbed picture of them. Windows passed to the modal runner arrive in the fixture's
 * `look` callback, while the review settings are caught by a timer as the active modal widget.
 * Either hook must be in place before the command that opens the window. Flags and lists filled
 * inside the hook are checked afterwards, so a window that never opened fails the test.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyleOptionButton>
#include <QTimer>
#include <QTreeView>
#include <functional>

#include "../../support/contrast.h"
#include "../../support/event_loop.h"
#include "../../support/qstring_print.h"
#include "core/config/settings.h"
#include "core/theme/palettes.h"
#include "fixture.h"
#include "ui/cards_io/export_window.h"
#include "ui/images/image_manager.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/qt_french.h"
#include "ui/kit/theme.h"
#include "ui/kit/tools_menu.h"
#include "ui/srs_windows/srs_settings.h"
#include "ui/tools/connexion_window.h"

namespace korvane {
namespace {

using testing::contrast;

// The floor for text. Lower values are accepted below for a selected row (2.0) and for the edge of
// a mark (3.0).
constexpr double READABLE = 4.5;

// The program over a chosen theme, with Qt's French words as the start-up installs them; every
// modal window is handed to `look` (shown first, so that the sheet has reached it) and then refused.
class ThemeLook : public ControllerTest {
 protected:
  // Takes four services from default_services(), so that the commands build the real windows
  // instead of whatever the base fixture has put there.
  void SetUp() override {
    ControllerTest::SetUp();
    install_qt_french(*QCoreApplication::instance());
    const ControllerServices real = default_services();
    services.open_file_name = real.open_file_name;
    services.import_cards = real.import_cards;
    services.export_pack_dialog = real.export_pack_dialog;
    services.srs_settings_dialog = real.srs_settings_dialog;
    // The dialog is shown but its own modal loop is not started, so the command that opened it
    // goes on as soon as `look` returns, and sees a cancelled window. The lambda holds `this`,
    // which is why TearDown has to put the previous runner back before the fixture goes away.
    previous_runner_ = set_modal_runner([this](QDialog& d) {
      d.show();
      testing::process_events();
      ++looked;
      if (look) look(d);
      return int(QDialog::Rejected);
    });
  }
  void TearDown() override {
    set_modal_runner(previous_runner_);
    ControllerTest::TearDown();
    // The next program of the run starts on the default look.
    Theme light;
    // Palette and stylesheet belong to the QApplication, not to the program under test, so they
    // outlive it unless they are replaced here.
    qApp->setPalette(widget_palette(light));
    qApp->setStyleSheet(stylesheet(light));
  }
  // Returns a program already in `theme`. The name is checked with EXPECT because a fatal ASSERT
  // returns without a value, which a function returning a reference cannot do.
  KorvaneApp& make_in(const std::string& theme) {
    KorvaneApp& a = make();
    a.change_theme(theme);
    for (int i = 0; i < 5; ++i) settle();
    EXPECT_EQ(a.theme->name(), theme);
    return a;
  }

  // Opens the review settings as the tools do, hands the window shown to `look_at`, then closes
  // it and the program.
  void in_srs_settings(KorvaneApp& a, const std::function<void(SrsSettingsDialog&)>& look_at) {
    bool seen = false;
    // Queued before open() because that call blocks while the window is up: the timer fires inside
    // the window's modal loop. If another kind of window is active, or none, `seen` stays false
    // and the check after open() reports it.
    QTimer::singleShot(0, qApp, [&] {
      auto* dlg = qobject_cast<SrsSettingsDialog*>(QApplication::activeModalWidget());
      if (!dlg) return;
      seen = true;
      testing::process_events();
      look_at(*dlg);
      // Ends the modal loop, which lets the a.open() call below return.
      dlg->close();
    });
    a.open("srs_settings");
    EXPECT_TRUE(seen);
    // Destroys the program, so the caller's reference `a` is dead after this helper. Tests that
    // loop over themes make a new program at each turn.
    app.reset();
    settle();
  }

  // Called with each dialog the runner receives; when empty, the dialog is simply refused. Tests
  // store lambdas that capture their locals by reference, so it must not be called once those
  // locals are gone.
  std::function<void(QDialog&)> look;
  int looked = 0;

 private:
  ModalRunner previous_runner_;
};

// What a text-showing widget paints: its text roles over its surface, as the sheet and the palette
// leave them once it is polished.
double text_contrast(const QWidget& w, QPalette::ColorRole text = QPalette::Text,
                     QPalette::ColorRole surface = QPalette::Base) {
  // Nothing is painted here: both colours come from the widget's current colour group, so a
  // disabled widget is measured in its disabled colours.
  return contrast(w.palette().color(text), w.palette().color(surface));
}

// A folder to look into: one sub-folder and a file of 2 ko for each chooser's filter.
QString folder_with_content(const QString& root) {
  QDir(root).mkpath("cours");
  for (const char* name : {"/copie.zip", "/export.txt", "/atlas.korvane"}) {
    QFile file(root + name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // 2048 bytes are 2 × 1024, which the size column must show as "2,0 ko". The file is closed at
    // the end of each turn, so its full size is on disk before a dialog reads the folder.
    file.write(QByteArray(2048, 'x'));
  }
  return root;
}

// Looks only at the rows under the view's root index, since a file model is a tree and the root is
// the folder on show. An empty string means that the name is not listed or that the cell has no
// text yet, which is what the waiting loops rely on.
QString row_text(QAbstractItemView& view, const QString& name, int column) {
  QAbstractItemModel* m = view.model();
  for (int r = 0; r < m->rowCount(view.rootIndex()); ++r)
    if (m->index(r, 0, view.rootIndex()).data().toString() == name)
      return m->index(r, column, view.rootIndex()).data().toString();
  return {};
}

TEST_F(ThemeLook, FileDialogsOfRestoreAndImportAreReadableAndFrenchInEveryTheme) {
  QTemporaryDir tmp;
  const QString folder = folder_with_content(tmp.path());
  struct Case {
    const char* theme;
    const char* command;
    const char* file;
    const char* type;
  };
  // The command decides the chooser's filter, so each case names a file that this filter lets
  // through, with the type text expected for it.
  const Case cases[] = {{"sombre", "restore", "copie.zip", "Fichier ZIP"},
                        {"sombre", "import", "export.txt", "Fichier TXT"},
                        {"clair", "restore", "copie.zip", "Fichier ZIP"},
                        {"medina_nuit", "import", "export.txt", "Fichier TXT"},
                        {"gradient_midnight", "restore", "copie.zip", "Fichier ZIP"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.theme) + " / " + c.command);
    KorvaneApp& a = make_in(c.theme);
    QStringList titles;
    // A failed ASSERT in here leaves only the lambda, not the test. The count of titles after the
    // command catches a window that was missing or of the wrong class.
    look = [&](QDialog& d) {
      auto* dialog = qobject_cast<QFileDialog*>(&d);
      ASSERT_TRUE(dialog);
      titles << dialog->windowTitle();
      dialog->setViewMode(QFileDialog::Detail);
      dialog->setDirectory(folder);
      // These are the object names inside Qt's own file dialog. A native system dialog has no such
      // children, so the ASSERT below would stop there.
      auto* list = dialog->findChild<QAbstractItemView*>("treeView");
      auto* side = dialog->findChild<QAbstractItemView*>("sidebar");
      ASSERT_TRUE(list && side);
      // The file model reads the folder in the background, so the rows are not there right after
      // setDirectory(). Waiting for the sub-folder's type text ensures that its row is filled in.
      ASSERT_TRUE(testing::run_until(*dialog, [&] { return !row_text(*list, "cours", 2).isEmpty(); }));

      EXPECT_GE(text_contrast(*list), READABLE);
      EXPECT_GE(text_contrast(*side), READABLE);
      EXPECT_GE(text_contrast(*list, QPalette::HighlightedText, QPalette::Highlight), 2.0);
      // Each text box and list of the dialog, not only the two named ones.
      for (QAbstractItemView* v : dialog->findChildren<QAbstractItemView*>())
        if (v->isVisible()) EXPECT_GE(text_contrast(*v), READABLE) << v->objectName().toStdString();

      EXPECT_EQ(row_text(*list, "cours", 2), "Dossier");
      EXPECT_EQ(row_text(*list, c.file, 2), c.type);
      EXPECT_EQ(row_text(*list, c.file, 1), "2,0 ko");
      EXPECT_TRUE(row_text(*list, c.file, 3).contains(QDate::currentDate().toString("dd/MM/yyyy")))
          << row_text(*list, c.file, 3).toStdString();
      QStringList headers;
      for (int col = 0; col < 4; ++col) headers << list->model()->headerData(col, Qt::Horizontal).toString();
      EXPECT_EQ(headers, (QStringList{"Nom", "Taille", "Type", "Dernière modification"}));
      QStringList labels;
      for (QLabel* l : dialog->findChildren<QLabel*>()) labels << l->text();
      EXPECT_TRUE(labels.contains("Voir dans :")) << labels.join(" | ").toStdString();
      EXPECT_TRUE(labels.contains("Fichiers de type :")) << labels.join(" | ").toStdString();
    };
    // Restore is called directly so that its result can be checked too: a refused chooser must
    // give false.
    if (std::string(c.command) == "restore")
      EXPECT_FALSE(a.restore_backup("", true));
    else
      a.open("import");
    ASSERT_EQ(titles.size(), 1);
    EXPECT_EQ(titles[0],
              std::string(c.command) == "restore" ? "Restaurer une sauvegarde" : "Importer des fiches");
    // The lambda refers to `titles` and `a` of this turn, so it is dropped before they go.
    look = {};
    app.reset();
    settle();
  }
}

// At 1200×800, a file window opens wide enough to show each column's French text whole, a pack's
// type ("Fichier KORVANE") as well, and the size the student gives one is the size the next ones, of
// other commands, open at.
TEST_F(ThemeLook, FileWindowsShowTheirColumnsWholeAndKeepTheSizeGiven) {
  // A fixed screen area makes the opening size the same on every machine. The previous one is put
  // back at the end of the test.
  const ScreenArea previous_area = set_screen_area([](const QWidget*) { return QRect(0, 0, 1200, 800); });
  QTemporaryDir tmp;
  const QString folder = folder_with_content(tmp.path());
  KorvaneApp& a = make_in("clair");
  std::vector<QSize> opened;
  look = [&](QDialog& d) {
    auto* dialog = qobject_cast<QFileDialog*>(&d);
    ASSERT_TRUE(dialog);
    // Recorded before anything below can resize the window, so it is the size the window opened
    // at.
    opened.push_back(dialog->size());
    dialog->setDirectory(folder);
    auto* list = dialog->findChild<QTreeView*>("treeView");
    ASSERT_TRUE(list);
    ASSERT_TRUE(testing::run_until(*dialog, [&] { return !row_text(*list, "cours", 2).isEmpty(); }));
    QHeaderView* header = list->header();
    const QFontMetrics fm(list->font());
    // A file hidden by the filter gives an empty text, whose width check proves little. Counting
    // the rows that do have a type text shows that real texts were measured.
    int rows = 0;
    for (const char* file : {"copie.zip", "export.txt", "atlas.korvane", "cours"})
      for (int column = 1; column <= 3; ++column) {
        const QString text = row_text(*list, file, column);
        if (column == 2 && !text.isEmpty()) ++rows;
        // The text's width plus 8 pixels must fit: a text 90 pixels wide needs a column of at
        // least 99.
        EXPECT_GT(header->sectionSize(column), fm.horizontalAdvance(text) + 8)
            << file << " " << text.toStdString();
      }
    EXPECT_GE(rows, 2) << "a sub-folder and a file at least";
    if (dialog->nameFilters().join(' ').contains("*.korvane"))
      EXPECT_EQ(row_text(*list, "atlas.korvane", 2), "Fichier KORVANE");
    EXPECT_LE(header->length(), list->viewport()->width()) << "no column goes past the list's edge";
    if (opened.size() == 1) dialog->resize(1010, 640);  // the student's own size
  };
  // The first window is resized to 1010×640 while it is open, and that size must be in the config
  // once the refused window is gone, so a cancel keeps it too.
  EXPECT_FALSE(a.restore_backup("", true));
  EXPECT_EQ(settings::FILE_DIALOG_SIZE.read(a.state->config), Json::array({1010, 640}));
  a.backup_full();
  a.open("import");
  ASSERT_EQ(opened.size(), 3u);
  // No size has been given yet at this point, so this is the default for the 1200×800 area. The
  // next two windows must open at the stored size instead.
  EXPECT_EQ(opened[0], QSize(960, 600));
  EXPECT_EQ(opened[1], QSize(1010, 640));
  EXPECT_EQ(opened[2], QSize(1010, 640));
  look = {};
  set_screen_area(previous_area);
}

TEST_F(ThemeLook, ExportFieldsAreReadableInTheDarkTheme) {
  KorvaneApp& a = make_in("sombre");
  add_module("Anatomie", {{{"type", "standard"}, {"question", "Tronc ?"}, {"reponse", "r"}}});
  bool seen = false;
  look = [&](QDialog& d) {
    auto* w = qobject_cast<cards_io::ExportPackWindow*>(&d);
    ASSERT_TRUE(w);
    seen = true;
    w->description->setPlaceholderText("Pour qui, sur quoi…");
    for (QPlainTextEdit* box : {w->description, w->license}) {
      EXPECT_GE(text_contrast(*box), READABLE);
      EXPECT_GE(text_contrast(*box, QPalette::PlaceholderText), READABLE);
      // The surface the box paints is the theme's own, not a white sheet inside a dark window.
      EXPECT_EQ(box->palette().color(QPalette::Base), QColor(a.theme->role("bg_panel")));
    }
    EXPECT_GE(text_contrast(*w->title), READABLE);
  };
  a.open("export");
  EXPECT_TRUE(seen);
}

// The centre of a radio button's mark, as it is painted.
QColor mark_centre(QRadioButton& r) {
  QStyleOptionButton opt;
  opt.initFrom(&r);
  // The style gives the mark's place in the button's own coordinates, which match the pixels of
  // the grabbed picture at a device pixel ratio of 1.
  const QRect mark = r.style()->subElementRect(QStyle::SE_RadioButtonIndicator, &opt, &r);
  return r.grab().toImage().pixelColor(mark.center());
}

TEST_F(ThemeLook, ChosenRadioButtonStandsApartFromAnEmptyOne) {
  for (const char* theme : {"sombre", "clair", "medina_nuit"}) {
    SCOPED_TRACE(theme);
    in_srs_settings(make_in(theme), [](SrsSettingsDialog& dlg) {
      // Either algorithm may be the one selected on opening, so the pair is sorted by state, not
      // by name.
      QRadioButton* chosen = dlg.r_fsrs->isChecked() ? dlg.r_fsrs : dlg.r_sm2;
      QRadioButton* empty = chosen == dlg.r_fsrs ? dlg.r_sm2 : dlg.r_fsrs;
      EXPECT_GE(contrast(mark_centre(*chosen), mark_centre(*empty)), READABLE);
      EXPECT_GE(text_contrast(*chosen, QPalette::WindowText, QPalette::Window), READABLE);
    });
  }
}

// The edge of a check box's or radio button's mark against the surface just beside it, as the
// window paints them: the middle of the mark's left edge, and two pixels to its left.
double mark_edge_contrast(QAbstractButton& b, QStyle::SubElement indicator) {
  QWidget* top = b.window();
  // A mark scrolled out of view would not be in the window's picture, so each scroll area around
  // the button is moved to show it, and events are run before the grab.
  for (QWidget* w = b.parentWidget(); w; w = w->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(w)) area->ensureWidgetVisible(&b);
  testing::process_events();
  QStyleOptionButton opt;
  opt.initFrom(&b);
  const QRect mark = b.style()->subElementRect(indicator, &opt, &b);
  // The whole window is grabbed because the point beside the mark can lie outside the button. With
  // the button at x = 20 and its mark at 0, `at` is 20: the edge is read at 21 and the surface at
  // 18.
  const QPoint at = b.mapTo(top, QPoint(mark.left(), mark.center().y()));
  const QImage shot = top->grab().toImage();
  const QColor edge = shot.pixelColor(at + QPoint(1, 0)), beside = shot.pixelColor(at - QPoint(2, 0));
  return contrast(edge, beside);
}

TEST_F(ThemeLook, CheckBoxesAndRadioButtonsStandOutInEveryTheme) {
  // The themes come from the palette table itself, so a palette added there is checked without
  // touching this test.
  for (const auto& item : PALETTES().items()) {
    const std::string theme = item.key();
    SCOPED_TRACE(theme);
    in_srs_settings(make_in(theme), [&theme](SrsSettingsDialog& dlg) {
      for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "cochée" : "vide");
        dlg.fuzz->setChecked(on);
        testing::process_events();
        EXPECT_GE(mark_edge_contrast(*dlg.fuzz, QStyle::SE_CheckBoxIndicator), 3.0);
      }
      // One of the two is chosen and the other free, so both states are covered without a click.
      for (QRadioButton* r : {dlg.r_fsrs, dlg.r_sm2}) {
        SCOPED_TRACE(r->isChecked() ? "choisi" : "libre");
        EXPECT_GE(mark_edge_contrast(*r, QStyle::SE_RadioButtonIndicator), 3.0);
      }
      // Pictures are written only when this variable is set, one per theme, and no check depends
      // on them.
      const QString dir = qEnvironmentVariable("SOLLVANTA_RENDER_DIR");
      if (!dir.isEmpty()) dlg.grab().save(dir + "/marques_" + theme.c_str() + ".png");
    });
  }
}

TEST_F(ThemeLook, ConnexionClearButtonLooksDisabledWhenThereIsNoKey) {
  for (const char* theme : {"clair", "sombre", "prestige_blanc"}) {
    SCOPED_TRACE(theme);
    KorvaneApp& a = make_in(theme);
    // Stands in for showing the menu: the click on the tools button ends up here, the entry is
    // triggered at once, and the dialog it opens goes to `look`.
    ToolsMenuRunner previous = set_tools_menu_runner([](QMenu* m, const QPoint&) {
      QAction* entry = find_in(m, QStringLiteral("🔌  Connexion…"));
      ASSERT_TRUE(entry);
      entry->trigger();
    });
    bool seen = false;
    look = [&](QDialog& d) {
      auto* w = qobject_cast<ConnexionDialog*>(&d);
      ASSERT_TRUE(w);
      seen = true;
      QPushButton* clear = w->clear_account;
      ASSERT_FALSE(clear->isEnabled()) << "no key is kept in a fresh folder";
      const QImage off = clear->grab().toImage();
      // The same button is enabled in place, so the two pictures differ by its state alone. Events
      // are run before the second grab so that the new state is painted.
      clear->setEnabled(true);
      testing::process_events();
      const QImage on = clear->grab().toImage();
      // The loops below index both pictures with the size of the first.
      ASSERT_EQ(off.size(), on.size());
      // The fill inside the frame, beside the text, and the text itself.
      const QPoint fill(off.width() / 2, 4);
      EXPECT_GE(contrast(off.pixelColor(fill), on.pixelColor(fill)), 1.15)
          << off.pixelColor(fill).name().toStdString() << " " << on.pixelColor(fill).name().toStdString();
      int changed = 0;
      for (int y = 0; y < off.height(); ++y)
        for (int x = 0; x < off.width(); ++x) changed += off.pixel(x, y) != on.pixel(x, y);
      // More than a quarter of the pixels must differ: for a 200×40 button, over 2000 of its 8000.
      // A change in the text alone would hardly reach that.
      EXPECT_GT(changed, off.width() * off.height() / 4);
    };
    a.home->tools_btn->click();
    settle();
    set_tools_menu_runner(previous);
    EXPECT_TRUE(seen);
    app.reset();
    settle();
  }
}

TEST_F(ThemeLook, PictureListHasNoDarkCorners) {
  for (const char* theme : {"clair", "sombre"}) {
    SCOPED_TRACE(theme);
    KorvaneApp& a = make_in(theme);
    bool seen = false;
    look = [&](QDialog& d) {
      auto* m = qobject_cast<ImageManager*>(&d);
      ASSERT_TRUE(m);
      seen = true;
      const QImage shot = m->grab().toImage();
      // The panel's place is mapped to the window's coordinates because the picture is of the
      // whole window.
      const QRect panel(m->panel->mapTo(m, QPoint(0, 0)), m->panel->size());
      const QColor page(a.theme->role("bg_main"));
      // The corners of the rounded list lie outside its curve: they show the window around it.
      for (const QPoint& corner :
           {panel.topLeft() + QPoint(1, 1), panel.topRight() + QPoint(-1, 1),
            panel.bottomLeft() + QPoint(1, -1), panel.bottomRight() + QPoint(-1, -1)}) {
        const QColor seen_there = shot.pixelColor(corner);
        // Each point is one pixel inside the panel's rectangle. A square dark surface behind the
        // rounded list would show there and differ strongly from the page colour in the light
        // theme.
        EXPECT_LT(contrast(seen_there, page), 1.2)
            << corner.x() << "," << corner.y() << " " << seen_there.name().toStdString();
      }
      const QString dir = qEnvironmentVariable("SOLLVANTA_RENDER_DIR");
      if (!dir.isEmpty()) shot.save(dir + "/images_" + a.theme->name().c_str() + ".png");
    };
    a.services.image_manager(a, QStringLiteral("Images de la question"), {}, a.window.get());
    EXPECT_TRUE(seen);
    app.reset();
    settle();
  }
}

}  // namespace
}  // namespace korvane
