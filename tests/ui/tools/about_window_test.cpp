/*
 * Opens the help, About and terms windows and checks their texts, sizes, colours and closing
 * buttons. Each window object wraps a QDialog reached through dialog(), which the tests take over
 * and delete. The theme must be set before a window is built, since its logo and style sheets are
 * compared right after. The terms viewer is reached through a replaced modal runner, so no test
 * waits for a user.
 */
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QTextDocument>
#include <fstream>

#include "art/brand/artwork.h"
#include "core/storage/constants.h"
#include "core/tools/about.h"
#include "tools_fixture.h"
#include "ui/tools/about_window.h"
#include "ui/tools/help_window.h"

namespace korvane::testing {
namespace {

using About = ToolsTest;

TEST_F(About, HelpShowsTheGuideAndItsButtonAccepts) {
  HelpWindow w(*host);
  // The unique_ptr deletes the dialog before its wrapper w goes, because locals are destroyed in
  // reverse order.
  std::unique_ptr<QDialog> owned(w.dialog());
  EXPECT_EQ(w.dialog()->windowTitle(), "Méthodologie Sollvanta");
  EXPECT_EQ(w.dialog()->size(), QSize(740, 680));
  EXPECT_TRUE(w.page->isReadOnly());
  EXPECT_TRUE(w.page->toPlainText().contains("Seules les cartes dues sont proposées."));
  EXPECT_TRUE(w.page->styleSheet().contains(th->role("bg_panel")));
  w.done->click();
  EXPECT_EQ(w.dialog()->result(), QDialog::Accepted);

  // A small screen makes the window smaller; the page scrolls inside it.
  set_screen_area([](const QWidget*) { return QRect(0, 0, 700, 600); });
  HelpWindow small(*host);
  std::unique_ptr<QDialog> owned_small(small.dialog());
  // The 700 x 600 screen less 40 and 60 gives 660 x 540.
  EXPECT_EQ(small.dialog()->size(), QSize(660, 540));
}

TEST_F(About, VersionLineAndLogoFollowThePalette) {
  for (const char* name : {"clair", "gradient_ocean"}) {
    th->set(name);
    AboutWindow w(*host, dir.filePath("conditions_utilisation.txt").toStdString());
    std::unique_ptr<QDialog> owned(w.dialog());
    EXPECT_EQ(w.dialog()->parentWidget(), main_win.get());
    EXPECT_EQ(w.dialog()->windowTitle(), "À propos de Sollvanta");
    EXPECT_EQ(w.version->text(), QStringLiteral("Version ") + APP_VERSION);
    // The std::string makes this compare the text and not two addresses. The plain theme hands the
    // logo no colour stops.
    const QStringList stops =
        name == std::string("clair") ? QStringList() : QStringList({"#38BDF8", "#1D4ED8"});
    EXPECT_EQ(w.logo->pixmap().toImage(), logo_pixmap(stops, 56).toImage()) << name;
    w.close_btn->click();
    EXPECT_EQ(w.dialog()->result(), QDialog::Accepted);
  }
}

// The viewer opens over the About window, shows the file and goes back to it.
TEST_F(About, TermsViewerOverTheAboutWindow) {
  const std::string path = dir.filePath("conditions_utilisation.txt").toStdString();
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // viewer opens. The byte order mark must disappear, while leading spaces and final line breaks
  // stay.
  std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF  Article 1\n\n";
  th->set("sombre");
  AboutWindow about(*host, path);
  std::unique_ptr<QDialog> owned(about.dialog());
  QStringList shown;
  QString text, sheet;
  // Stands in for the blocking modal loop and copies the texts out while the viewer exists.
  ModalRunner previous = set_modal_runner([&](QDialog& d) {
    shown << d.windowTitle();
    EXPECT_EQ(d.parentWidget(), about.dialog());
    auto* view = d.findChild<QPlainTextEdit*>();
    EXPECT_NE(view, nullptr);
    if (!view) return 0;
    text = view->toPlainText();
    sheet = view->styleSheet();
    EXPECT_TRUE(view->isReadOnly());
    d.findChild<QPushButton*>()->click();
    return d.result();
  });
  about.terms_btn->click();
  // The runner refers to local variables, so it has to be taken out before they go.
  set_modal_runner(std::move(previous));
  EXPECT_EQ(shown, QStringList{"Conditions d'utilisation"});
  EXPECT_EQ(text, "  Article 1\n\n");
  EXPECT_EQ(sheet, QStringLiteral("QPlainTextEdit { background: ") + th->role("bg_main") +
                       QStringLiteral("; color: ") + th->role("fg_text") +
                       QStringLiteral("; border: 1px solid ") + th->role("border") +
                       QStringLiteral("; border-radius: 10px; padding: 8px; }"));
  EXPECT_EQ(about.dialog()->result(), 0);  // the About window is still there
}

TEST_F(About, TermsViewerWithoutItsFile) {
  TermsWindow w(*host, dir.filePath("absent.txt").toStdString());
  std::unique_ptr<QDialog> owned(w.dialog());
  EXPECT_EQ(w.dialog()->parentWidget(), main_win.get());
  // toRawText keeps no-break spaces, which toPlainText would turn into ordinary ones.
  EXPECT_EQ(w.text->document()->toRawText(), TERMS_FALLBACK);
}

}  // namespace
}  // namespace korvane::testing
