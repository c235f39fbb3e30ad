/*
 * Drives the import command from end to end. A test writes an export or a pack into a temporary
 * folder, and replaced choosers hand that file, a module and a folder to the command, started from
 * the tools menu or by open("import"). The outcome is read in two places: the modules held by the
 * app's state, and the message boxes the base fixture records in order. Services are set before
 * make(), which hands them to the app; a later change has to be made on the app's own services
 * too. The last tests do the same with signed packs, under a key written to the configuration.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTreeWidgetItem>

#include <fstream>
#include <sstream>

#include "../../core/packs/pack_fixture.h"
#include "../../support/nested_json.h"
#include "core/packs/library.h"
#include "core/state/module_tree.h"
#include "core/state/picker_tree.h"
#include "core/storage/json_format.h"
#include "core/storage/jsonio.h"
#include "fixture.h"
#include "ui/dashboard/dashboard.h"
#include "ui/dashboard/module_tree.h"
#include "ui/dashboard/sidebar.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/jobs.h"
#include "ui/kit/modal.h"
#include "ui/kit/tools_menu.h"
#include "ui/review/cardview.h"
#include "ui/review/review_window.h"

namespace korvane {
namespace {

// The plain text a student reads in a displayed markup.
QString shown_text(const QString& markup) {
  // Goes through Qt's HTML reader, so tags vanish and entities are decoded: "&lt;b&gt;" comes back
  // as "<b>", while a real <b> leaves no trace in the result.
  QTextDocument doc;
  doc.setHtml(markup);
  return doc.toPlainText();
}

// What a label shows, its markup read as the label reads it.
QString shown_text(const QLabel* label) {
  // A label hidden explicitly reads as empty, so text left in it from another card is not taken
  // for something the student sees. One that is merely inside a window not shown yet still counts.
  if (!label || label->isHidden()) return {};
  return shown_text(label->text());
}

// Puts the real import command back in place of the recording one and answers its choosers from
// chosen_file, chosen_module and chosen_folder. The lambdas read these fields when called, so a
// test can change them between two imports of the same app.
class ImportCommandTest : public ControllerTest {
 protected:
  void SetUp() override {
    // Has to come first: the base assigns the whole of services and would overwrite the choosers
    // set below.
    ControllerTest::SetUp();
    services.import_cards = default_services().import_cards;
    services.open_file_name = [this](QWidget*, const QString&, const QString&, const QString&) {
      return chosen_file;
    };
    services.pick_module = [this](KorvaneApp&, QWidget*) { return chosen_module; };
    // Recorded as well as answered, so that a test can check that no folder was asked for.
    services.pick_folder = [this](QWidget*, const QString&, const QString&) {
      calls.push_back("pick_folder");
      return chosen_folder;
    };
  }
  // Writes the bytes untouched, creating the folders above the file, so an export can hold bytes
  // that are not valid UTF-8.
  void write(const QString& rel, const QByteArray& bytes) const {
    QDir().mkpath(QFileInfo(tmp.filePath(rel)).absolutePath());
    QFile f(tmp.filePath(rel));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
  }
  // "Importer des cartes" chosen in the dashboard's tools menu, as the student does.
  void import_from_menu(KorvaneApp& a) {
    if (!a.dashboard) a.show_dashboard();
    settle();
    // An ASSERT in this helper ends the helper only; the calling test goes on and meets its own
    // checks.
    ASSERT_TRUE(a.dashboard);
    bool found = false;
    // The runner is given the finished menu instead of showing it, so nothing waits for a click.
    // The entry is matched by its whole text, icon and double space included.
    ToolsMenuRunner previous = set_tools_menu_runner([&found](QMenu* m, const QPoint&) {
      for (QAction* act : m->actions())
        if (act->text() == QString::fromUtf8("📥  Importer des cartes")) {
          found = true;
          act->trigger();
        }
    });
    a.dashboard->tools_btn->click();
    // Each round runs what the one before it queued. The runner stays in place meanwhile, in case
    // the menu opens from a queued call, and is put back before returning because it refers to the
    // local found.
    for (int i = 0; i < 5; ++i) settle();
    set_tools_menu_runner(std::move(previous));
    EXPECT_TRUE(found);
  }
  // (question, answer) of each card of a module, in order.
  std::vector<std::pair<std::string, std::string>> faces(const std::string& module) const {
    // A missing module gives an empty list rather than a failure. The cards must hold question and
    // reponse as objects with a "text" member, the form that imported text cards have.
    std::vector<std::pair<std::string, std::string>> out;
    if (FicheListRef list = app->state->data.get(module))
      for (const FicheRef& c : *list) out.emplace_back((*c)["question"]["text"], (*c)["reponse"]["text"]);
    return out;
  }
  QTemporaryDir tmp;
  QString chosen_file, chosen_folder;
  // The module the replaced menu answers with; nullopt plays a menu that was dismissed.
  std::optional<std::string> chosen_module = "Anatomie";
};

// Exports as the other program writes them: without HTML, with raised and lowered figures, with
// reversed note types, and two that mix them. Each keeps what the student wrote.
TEST_F(ImportCommandTest, WhatTheStudentWroteSurvivesTheImport) {
  using Faces = std::vector<std::pair<std::string, std::string>>;
  // The order of faces counts: a reversed card is expected right after the card it reverses.
  struct Case {
    const char* module;
    const char* body;
    Faces faces;
    const char* told = nullptr;  // a line the closing box holds
  };
  // A "Basic (and reversed card)" row gives two cards. The optional kind gives the second only
  // when its extra column has content: "y" does, while an empty field or a lone <br> does not.
  // "Mélange" thus gives 2 + 1 + 2 + 1 = 6 cards. In the accents case the literal is cut after
  // \xB0 because the C that follows is a hexadecimal digit and would be read into the escape.
  const Case cases[] = {
      {"Sans HTML",
       "#separator:tab\n#html:false\n"
       "Hyperkaliémie si K+ > 5 ; hypo si K+ < 3,5 et Na+ > 145\tSeuils\n"
       "Écrire <b> en HTML ?\tLa balise <b> met en gras\n",
       {{"Hyperkaliémie si K+ > 5 ; hypo si K+ < 3,5 et Na+ > 145", "Seuils"},
        {"Écrire <b> en HTML ?", "La balise <b> met en gras"}}},
      {"Exposants",
       "#separator:tab\n#html:true\n"
       "Dose toxique\t10<sup>-3</sup> mol/L\n"
       "<div>H<sub>2</sub>O et Ca<sup>2+</sup></div>\tSuite x<sup>n+1</sup>\n",
       {{"Dose toxique", "10⁻³ mol/L"}, {"H₂O et Ca²⁺", "Suite xⁿ⁺¹"}}},
      {"Inverses",
       "#separator:tab\n#notetype column:1\n#tags column:5\n"
       "Basic (and reversed card)\tParacétamol\tN-acétylcystéine\t\tx\n"
       "Basic (optional reversed card)\tAVK\tVitamine K\ty\tx\n",
       {{"Paracétamol", "N-acétylcystéine"},
        {"N-acétylcystéine", "Paracétamol"},
        {"AVK", "Vitamine K"},
        {"Vitamine K", "AVK"}}},
      {"Mélange",
       "#separator:tab\n#html:false\n#notetype column:1\n#deck column:2\n#tags column:6\n"
       "Basic (and reversed card)\tPharmaco\tK+ < 3,5\tHypokaliémie\t\tx\n"
       "Basic (optional reversed card)\tPharmaco\tÉcrire <b> ?\tLa balise <b>\t\tx\n"
       "Basic (optional reversed card)\tPharmaco\tNa+ > 145\tHypernatrémie\ty\tx\n"
       "Basic\tPharmaco\tCa<sup>2+</sup>\tcalcium\t\tx\n",
       {{"K+ < 3,5", "Hypokaliémie"},
        {"Hypokaliémie", "K+ < 3,5"},
        {"Écrire <b> ?", "La balise <b>"},
        {"Na+ > 145", "Hypernatrémie"},
        {"Hypernatrémie", "Na+ > 145"},
        {"Ca<sup>2+</sup>", "calcium"}}},
      // Blocks on lines of their own, raised ordinals, and one "°" typed in Latin-1 in a UTF-8 file.
      {"Lignes et accents",
       "#separator:tab\n#html:true\n"
       "<h3>SDRA</h3>Critères ?\tPaO₂/FiO₂ ≤ 300 mmHg<hr>Délai &lt; 1 semaine<hr>Opacités bilatérales\n"
       "La 1<sup>re</sup> cause au XIX<sup>e</sup> ?\tM<sup>me</sup> B., 2<sup>nd</sup> cas\n"
       "Fièvre à partir de ?\t38 \xB0"
       "C\n",
       {{"SDRA\nCritères ?", "PaO₂/FiO₂ ≤ 300 mmHg\nDélai < 1 semaine\nOpacités bilatérales"},
        {"La 1ʳᵉ cause au XIXᵉ ?", "Mᵐᵉ B., 2ⁿᵈ cas"},
        {"Fièvre à partir de ?", "38 °C"}},
       "⚠️ 1 caractère hors UTF-8, lu en Windows-1252"},
      {"Mélange HTML",
       "#separator:tab\n#html:true\n#notetype column:1\n#deck column:2\n#tags column:6\n"
       "Basic (and reversed card)\tPharmaco\tH<sub>2</sub>O<sub>2</sub>\tperoxyde &lt;b&gt;\t\tx\n"
       "Basic (optional reversed card)\tPharmaco\t10<sup>-3</sup>\tmilli\t<br>\tx\n"
       "Basic (optional reversed card)\tPharmaco\tAVK\tVitamine K<sup>1</sup>\ty\tx\n",
       {{"H₂O₂", "peroxyde <b>"},
        {"peroxyde <b>", "H₂O₂"},
        {"10⁻³", "milli"},
        {"AVK", "Vitamine K¹"},
        {"Vitamine K¹", "AVK"}}},
  };
  answer_yes = false;
  KorvaneApp& a = make();
  // All the cases run in one app, each filing into a module of its own name. After the loop
  // chosen_file and chosen_module still hold the last case, which the repeated import relies on.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    const QString name = QString::fromUtf8(c.module) + ".txt";
    // The body is written as bytes, without a passage through QString, so the lone Latin-1 byte
    // reaches the file as it is.
    write("export/" + name, QByteArray(c.body));
    chosen_file = tmp.filePath("export/" + name);
    chosen_module = c.module;
    import_from_menu(a);
    // An export with a deck column files below the chosen module: "Mélange" becomes "Mélange >
    // Pharmaco", while "Exposants", with no such column, is used as it stands.
    const std::string module =
        std::string(c.module) + (std::string(c.body).find("#deck") != std::string::npos ? " > Pharmaco" : "");
    EXPECT_EQ(faces(module), c.faces);
    EXPECT_TRUE(last_box_text().startsWith(QString::fromUtf8("✅ ") + QString::number(c.faces.size())))
        << last_box_text().toStdString();
    if (c.told)
      EXPECT_TRUE(last_box_text().contains(QString::fromUtf8(c.told))) << last_box_text().toStdString();
  }
  // The same mixed export again adds nothing.
  import_from_menu(a);
  // Duplicates are counted in cards, not in rows: the three rows of "Mélange HTML" made 2 + 1 + 2
  // = 5 cards.
  EXPECT_TRUE(last_box_text().contains(QString::fromUtf8("♻️ 5 doublons ignorés")))
      << last_box_text().toStdString();
  EXPECT_EQ(faces("Mélange HTML > Pharmaco").size(), 5u);

  // The review shows a plain-text card's angle brackets as written.
  FicheListRef plain = a.state->data.get("Sans HTML");
  // Two cards are needed because the second, the one with <b> in both faces, is looked at below.
  ASSERT_TRUE(plain && plain->size() == 2);
  a.start_browse(std::nullopt, *plain, std::string("Import"));
  ReviewWindow* win = nullptr;
  // Other review windows may be children of the main window too; the one just opened is the
  // visible one.
  for (ReviewWindow* w : a.window->findChildren<ReviewWindow*>())
    if (w->isVisible()) win = w;
  ASSERT_TRUE(win && win->card);
  win->card->set_card((*plain)[1], true);
  // Read back through the HTML reader: had the label held a raw <b>, the tag would be missing from
  // this text. Finding it shows that the card view escaped it.
  EXPECT_EQ(shown_text(win->card->shown().question), QString::fromUtf8("Écrire <b> en HTML ?"));
  EXPECT_EQ(shown_text(win->card->shown().answer), QString::fromUtf8("La balise <b> met en gras"));
  win->close();
  settle();
}

// The busy window's "Annuler" closes it at once: nothing is filed, nothing is said, and the work
// stops instead of reading the rest of the export.
TEST_F(ImportCommandTest, TheImportCanBeCancelled) {
  // Long enough for the import to be still at work when the queued click arrives.
  QByteArray body = "#separator:tab\n";
  for (int i = 0; i < 200000; ++i) body += "Question " + QByteArray::number(i) + "\t<b>Réponse</b>\n";
  write("export/long.txt", body);
  chosen_file = tmp.filePath("export/long.txt");
  KorvaneApp& a = make();
  bool clicked = false;
  // Queued before open() so that it fires in the event loop that runs while the worker reads the
  // file. It looks for a visible dialog's button by its text, since the busy window is created
  // inside the command.
  QTimer::singleShot(0, a.window.get(), [&] {
    for (GuardedDialog* d : a.window->findChildren<GuardedDialog*>())
      for (QPushButton* b : d->findChildren<QPushButton*>())
        if (d->isVisible() && b->text() == "Annuler") {
          clicked = true;
          b->click();
        }
  });
  // Counted just before the command, so boxes from the start-up do not enter the comparison.
  const size_t before = boxes.size();
  a.open("import");
  // Without this check, a click that came too early or found no button would not be told apart
  // from a cancellation.
  EXPECT_TRUE(clicked);
  EXPECT_EQ(boxes.size(), before);
  EXPECT_FALSE(a.state->data.contains("Anatomie"));
  // The worker ends well before it could have read 200,000 rows.
  EXPECT_TRUE(korvane::testing::run_until(*a.window, [] { return background_workers().running() == 0; }));
}

// "::" in a deck name becomes a level below the chosen module, so "Membre::Coude" lands in
// "Anatomie > Membre > Coude"; a row with an empty deck goes into "Anatomie" itself. Of the five
// rows, one repeats Olécrane and one matches a card already there, which leaves three cards added
// and two duplicates.
TEST_F(ImportCommandTest, FilesCardsByDeckWithoutDuplicates) {
  write("export/deck.txt",
        "#separator:tab\n#deck column:1\n"
        "Membre::Coude\tOlécrane\tos du coude\n"
        "\tDéjà là\trépondu\n"
        "\tNouveau\t<b>gras</b>\n"
        "Membre::Coude\tOlécrane\tos du coude\n"
        "\tImage\t<img src=\"absente.png\">\n");
  chosen_file = tmp.filePath("export/deck.txt");
  answer_yes = false;  // no second run for the missing picture
  KorvaneApp& a = make();
  // This card's faces are given as plain strings, and the row with the same words must still be
  // recognised as its duplicate.
  add_module("Anatomie", {Json::parse(R"({"type":"standard","question":"Déjà là","reponse":"répondu"})")});
  a.open("import");

  FicheListRef target = a.state->data.get("Anatomie");
  FicheListRef coude = a.state->data.get("Anatomie > Membre > Coude");
  ASSERT_TRUE(target && coude);
  // The card that was there, then "Nouveau" and "Image"; the repeated "Olécrane" is in the deck's
  // module once.
  ASSERT_EQ(target->size(), 3u);
  ASSERT_EQ(coude->size(), 1u);
  // Cards that came in carry the importee mark, and none keeps a _deck key in the collection. The
  // older card, checked next, must not gain the mark by being matched.
  for (const FicheRef& c : {(*target)[1], (*target)[2], (*coude)[0]}) {
    EXPECT_EQ((*c)["importee"], true);
    EXPECT_FALSE(c->contains("_deck"));
  }
  EXPECT_FALSE((*target)[0]->contains("importee"));
  EXPECT_EQ((*coude)[0]->at("question")["text"], "Olécrane");

  ASSERT_GE(boxes.size(), 2u);
  // The report comes before the offer to look for the missing pictures, so it is the last box but
  // one.
  const QString report = boxes[boxes.size() - 2].text;
  EXPECT_TRUE(report.startsWith(
      QString::fromUtf8("✅ 3 fiches ajoutées dans « Anatomie » et ses sous-modules\n    (3 classiques)\n"
                        "♻️ 2 doublons ignorés")))
      << report.toStdString();
  EXPECT_TRUE(report.contains(QString::fromUtf8("⚠️ 1 image introuvable\u00a0: absente.png")))
      << report.toStdString();
  EXPECT_EQ(last_box_title(), "Images manquantes");
  // The offer was answered no, which must end the matter without a folder window.
  EXPECT_FALSE(called("pick_folder"));

  // The cards file on disk holds the filed cards.
  a.state->flush_data();
  std::ifstream in(a.state->data_file());
  std::stringstream bytes;
  bytes << in.rdbuf();
  // Searched in the raw bytes, so this also depends on the file being written compactly, with no
  // space after the colon.
  EXPECT_NE(bytes.str().find("\"Anatomie > Membre > Coude\""), std::string::npos);
  EXPECT_NE(bytes.str().find("\"importee\":true"), std::string::npos);
}

// The pictures lie in another folder, chosen at the offer: each note is in the module once, with
// its pictures on their side, the cards of the first run completed with their progress kept.
TEST_F(ImportCommandTest, TheRunAgainWithThePicturesFolderCompletesTheCards) {
  // Three notes for three outcomes: a picture in the question, a picture in the answer, and none
  // at all. Fields with quotes inside are wrapped in quotes, with the inner ones doubled. No
  // picture lies beside the export, so the first run misses both.
  write("export/deck.txt",
        QString::fromUtf8("#separator:tab\n#html:true\n#tags column:3\n"
                          "\"<img src=\"\"fond d'oeil OACR.png\"\">Diagnostic&nbsp;?\"\tOcclusion de "
                          "l'artère centrale de la rétine\tophtalmo\n"
                          "Image absente&nbsp;?\t\"<img src=\"\"absent du dossier.png\"\">Texte de la "
                          "réponse\"\timagerie\n"
                          "Sans image\tRéponse\tdivers\n")
            .toUtf8());
  // The pictures wait in a folder that only the second run is told about; their names hold spaces
  // and an apostrophe, which the search has to match.
  QDir().mkpath(tmp.filePath("photos"));
  QImage im(4, 4, QImage::Format_RGB32);
  im.fill(Qt::red);
  ASSERT_TRUE(im.save(tmp.filePath("photos/fond d'oeil OACR.png")));
  im.fill(Qt::blue);
  ASSERT_TRUE(im.save(tmp.filePath("photos/absent du dossier.png")));
  chosen_file = tmp.filePath("export/deck.txt");
  chosen_folder = tmp.filePath("photos");
  KorvaneApp& a = make();
  // Between the two runs, the student's progress on a card of the first.
  std::vector<FicheRef> first_run;
  // Called between the two runs, when the first has already filed its cards. It keeps references
  // to those cards and changes one through them, so the checks below can tell a completed card
  // from one that was replaced or reset.
  services.pick_folder = [&](QWidget*, const QString&, const QString&) {
    calls.push_back("pick_folder");
    if (FicheListRef list = a.state->data.get("Anatomie")) first_run.assign(list->begin(), list->end());
    if (!first_run.empty()) {
      (*first_run[0])["interval"] = 9;
      (*first_run[0])["due_date"] = "2027-01-06";
    }
    return chosen_folder;
  };
  // The app received its services in make(), so the replacement has to be set on the app's own as
  // well. It could not be set earlier, as it refers to a.
  a.services.pick_folder = services.pick_folder;
  import_from_menu(a);

  ASSERT_TRUE(called("pick_folder"));
  // Found by its title, because the second run's report is recorded after it.
  const auto offer = std::find_if(boxes.begin(), boxes.end(),
                                  [](const BoxRequest& b) { return b.title == "Images manquantes"; });
  ASSERT_NE(offer, boxes.end());
  EXPECT_EQ(offer->text, QString::fromUtf8("2 images introuvables. Choisir le dossier qui les contient et "
                                           "relancer l'import\u00a0?"));
  FicheListRef target = a.state->data.get("Anatomie");
  ASSERT_TRUE(target);
  ASSERT_EQ(target->size(), 3u);
  ASSERT_EQ(first_run.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ((*target)[i], first_run[i]);  // the same cards, completed
  // The picture stood in the question, so it goes to image_path and not to the answer's list. The
  // interval and due date set between the runs must have survived.
  const Json& diagnostic = *(*target)[0];
  EXPECT_EQ(diagnostic["question"]["text"], "Diagnostic ?");
  EXPECT_TRUE(QString::fromStdString(diagnostic["image_path"]).endsWith("fond d'oeil OACR.png"));
  EXPECT_FALSE(diagnostic.contains("answer_image_paths"));
  EXPECT_EQ(diagnostic["interval"], 9);
  EXPECT_EQ(diagnostic["due_date"], "2027-01-06");
  // The mirror case: the picture stood in the answer, whose text is kept beside it.
  const Json& absente = *(*target)[1];
  EXPECT_FALSE(absente.contains("image_path"));
  ASSERT_EQ(absente["answer_image_paths"].size(), 1u);
  EXPECT_TRUE(QString::fromStdString(absente["answer_image_paths"][0]).endsWith("absent du dossier.png"));
  EXPECT_EQ(absente["reponse"]["text"], "Texte de la réponse");
  EXPECT_TRUE(QFile::exists(QString::fromStdString(absente["answer_image_paths"][0])));
  // The second run adds nothing. The two notes with pictures are counted as completed, and "Sans
  // image", which had nothing to gain, is the one duplicate.
  EXPECT_EQ(last_box_text(), QString::fromUtf8("✅ 0 fiche ajoutée dans « Anatomie »\n"
                                               "🖼️ 2 fiches ont reçu leurs images\n"
                                               "♻️ 1 doublon ignoré\n"
                                               "🖼️ Images\u00a0: 2 copiées, 0 déjà présente"));
}

// A card whose answer was its picture alone: the filled-in answer gives way to the picture; the
// offer speaks of one picture.
TEST_F(ImportCommandTest, MissingPicturesOfferASecondRunWithAFolder) {
  // With no header lines, the tab and the markup have to be recognised from the content. The
  // fixture answers yes by default, so the offer leads straight to the second run.
  write("export/deck.txt", "Image\t<img src=\"photo.png\">\n");
  QDir().mkpath(tmp.filePath("photos"));
  QImage im(4, 4, QImage::Format_RGB32);
  im.fill(Qt::red);
  im.save(tmp.filePath("photos/photo.png"));
  chosen_file = tmp.filePath("export/deck.txt");
  chosen_folder = tmp.filePath("photos");
  KorvaneApp& a = make();
  a.open("import");
  EXPECT_TRUE(called("pick_folder"));
  // Any box may match, since the report of the second run is recorded after the offer.
  EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](const BoxRequest& b) {
    return b.text == QString::fromUtf8(
                         "1 image introuvable. Choisir le dossier qui la contient et relancer "
                         "l'import\u00a0?");
  }));
  FicheListRef target = a.state->data.get("Anatomie");
  ASSERT_TRUE(target);
  ASSERT_EQ(target->size(), 1u);
  // The answer has no words of its own, so the card keeps a text pointing to the picture, which is
  // stored once although the file was read twice.
  EXPECT_EQ((*target)[0]->at("reponse")["text"], "(Voir l'image)");
  EXPECT_EQ((*target)[0]->at("answer_image_paths").size(), 1u);
}

// The closing message counts the cards added by kind, says where they went, and names each
// refused row with its reason.
TEST_F(ImportCommandTest, TheReportTellsWhatWasAddedAndWhatWasRefused) {
  QImage im(100, 100, QImage::Format_RGB32);
  im.fill(Qt::white);
  QDir().mkpath(tmp.filePath("export"));
  ASSERT_TRUE(im.save(tmp.filePath("export/coeur.png")));
  // Seven rows, numbered from the first one after the headers. Rows 3 and 7 have a question that
  // is blank once its markup is read, and row 4 asks only a sound. Row 2 repeats row 1. Row 5 has
  // two masks on one picture and makes two cards.
  write("export/io.txt",
        QString::fromUtf8("#separator:tab\n#html:true\n#deck column:1\n"
                          "Cardio\tQuestion A\tRéponse A\n"
                          "Cardio\tQuestion A\tRéponse A\n"
                          "Cardio\t&nbsp;\tRéponse\n"
                          "Cardio\t[sound:souffle.mp3]\tInsuffisance mitrale\n"
                          "Cardio\t{{c1::image-occlusion:rect:left=.1:top=.1:width=.2:height=.2}}"
                          "{{c2::image-occlusion:rect:left=.5:top=.5:width=.2:height=.2}}"
                          "<img src=\"coeur.png\">\t\n"
                          "Cardio\tQuestion B\tRéponse B\n"
                          "Cardio\t<div>&nbsp;</div>\tRéponse\n")
            .toUtf8());
  chosen_file = tmp.filePath("export/io.txt");
  chosen_module = "IO13";
  KorvaneApp& a = make();
  // Makes row 6 a duplicate of a card already in the deck's module; with row 2, that gives the two
  // duplicates of the report.
  add_module("IO13 > Cardio",
             {Json::parse(R"({"type":"standard","question":"Question B","reponse":"Réponse B"})")});
  import_from_menu(a);
  // Compared as a whole, so the order of the lines counts too. Three cards are added, one classic
  // and two masks, yet one picture is copied, because both masks share it.
  EXPECT_EQ(last_box_text(),
            QString::fromUtf8("✅ 3 fiches ajoutées dans « IO13 » et ses sous-modules\n"
                              "    (1 classique, 2 occlusions d'image)\n"
                              "♻️ 2 doublons ignorés\n"
                              "🖼️ Images\u00a0: 1 copiée, 0 déjà présente\n"
                              "🔇 1 son ignoré\n"
                              "❌ 3 lignes refusées\n"
                              "    question vide\u00a0: lignes 3, 7\n"
                              "    question faite d'un son seul, qui n'est pas importé\u00a0: ligne 4"));
  FicheListRef cardio = a.state->data.get("IO13 > Cardio");
  ASSERT_TRUE(cardio);
  // The card that was there before and the three added.
  EXPECT_EQ(cardio->size(), 4u);
}

// An export several levels deep lands under the module chosen for it: every level above a deck
// that got cards exists afterwards, empty, and the sidebar shows the export's levels under that
// module rather than each deck at the top under its last name. The decks' modules keep their names.
TEST_F(ImportCommandTest, ADeepExportKeepsItsLevelsUnderTheChosenModule) {
  // Four rows in three decks, whose shared levels must be created once each. "Sémiologie" ends two
  // different decks, so a sidebar that went by last names alone would mix them up.
  write("export/ecn.txt", QString::fromUtf8("#separator:tab\n#deck column:1\n"
                                            "ECN::Cardiologie::Rythmologie::Sémiologie\tPalpitations\tR1\n"
                                            "ECN::Cardiologie::Rythmologie::Traitement\tAmiodarone\tR2\n"
                                            "ECN::Pneumologie::Asthme::Sémiologie\tSibilants\tR3\n"
                                            "ECN::Pneumologie::Asthme::Sémiologie\tToux\tR4\n")
                              .toUtf8());
  chosen_file = tmp.filePath("export/ecn.txt");
  chosen_module = "Import";
  KorvaneApp& a = make();
  add_module("Anatomie", {due_card("Os")});
  // The sidebar is read at the end, so the dashboard is on show before the import and has to
  // follow the change by itself.
  a.window->show();
  a.show_dashboard();
  settle();
  import_from_menu(a);

  // In the order module_names() gives them: each parent stands before its children, and the levels
  // that no row names as a deck hold 0 cards.
  const std::vector<std::pair<std::string, size_t>> expected = {
      {"Anatomie", 1},
      {"Import", 0},
      {"Import > ECN", 0},
      {"Import > ECN > Cardiologie", 0},
      {"Import > ECN > Cardiologie > Rythmologie", 0},
      {"Import > ECN > Cardiologie > Rythmologie > Sémiologie", 1},
      {"Import > ECN > Cardiologie > Rythmologie > Traitement", 1},
      {"Import > ECN > Pneumologie", 0},
      {"Import > ECN > Pneumologie > Asthme", 0},
      {"Import > ECN > Pneumologie > Asthme > Sémiologie", 2},
  };
  std::vector<std::pair<std::string, size_t>> held;
  for (const std::string& name : a.state->module_names())
    held.emplace_back(name, a.state->data.get(name)->size());
  EXPECT_EQ(held, expected);
  EXPECT_TRUE(last_box_text().startsWith(
      QString::fromUtf8("✅ 4 fiches ajoutées dans « Import » et ses sous-modules\n")))
      << last_box_text().toStdString();

  // Each module's row stands under its parent's row, "Import" at the top beside "Anatomie" and the
  // favourites.
  ASSERT_TRUE(a.dashboard);
  const ModuleTree* tree = a.dashboard->side().tree;
  std::map<std::string, std::string> parent_row;
  std::vector<std::string> top;
  // Records for each row the key of the row above it, down through all the levels. It is a
  // std::function so that it can call itself.
  std::function<void(const QTreeWidgetItem*)> walk = [&](const QTreeWidgetItem* row) {
    const std::string key = row->data(0, ROLE_KEY).toString().toStdString();
    for (int i = 0; i < row->childCount(); ++i) {
      parent_row[row->child(i)->data(0, ROLE_KEY).toString().toStdString()] = key;
      walk(row->child(i));
    }
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    top.push_back(tree->topLevelItem(i)->data(0, ROLE_KEY).toString().toStdString());
    walk(tree->topLevelItem(i));
  }
  EXPECT_EQ(top, (std::vector<std::string>{std::string(FAV_KEY), "Anatomie", "Import"}));
  // Top modules are left out, as the walk records no parent for them. For the others, "Import >
  // ECN" must hang under "Import"; a module with no row at all reads as an empty parent and fails
  // here.
  for (const auto& [name, cards] : expected)
    if (depth_of(name) > 0) EXPECT_EQ(parent_row[name], parent_of(name)) << name;
}

// A picture pasted into a field travels inside the export as a data address: the report tells it
// by its kind, never by its bytes, and no folder is asked for it since none could hold it; a
// missing file beside it is still offered.
TEST_F(ImportCommandTest, PicturesWrittenIntoTheTextAreNamedShortlyAndNotLookedFor) {
  // Builds the tag for a field wrapped in quotes, hence the doubled ones. 10,000 bytes make 13,336
  // characters of base64, and the fill character makes two pictures of the same kind differ.
  auto inline_picture = [](const char* kind, char fill) -> QString {
    return QStringLiteral("<img src=\"\"data:image/") + kind + ";base64," +
           QString::fromLatin1(QByteArray(10000, fill).toBase64()) + "\"\">";
  };
  const QString jpeg = inline_picture("jpeg", 'a'), other_jpeg = inline_picture("jpeg", 'b'),
                png = inline_picture("png", 'c');
  struct Case {
    const char* name;
    QString rows;
    const char* told;
    const char* offer;  // nullptr: no folder asked for
  };
  // Pictures in the text are named by kind and grouped, so two different JPEGs read as "(×2)". In
  // the second case three pictures are missing but the offer speaks of one: neither the data
  // address nor the web address could be found in a folder.
  const Case cases[] = {
      {"inline alone", "Radio\t\"" + jpeg + "\"\nScanner\t\"" + other_jpeg + "\"\nIRM\t\"" + png + "\"\n",
       "⚠️ 3 images introuvables\u00a0: image intégrée au texte (JPEG) (×2), "
       "image intégrée au texte (PNG)",
       nullptr},
      {"beside a file",
       "Radio\t\"" + jpeg +
           "\"\nCoupe\t<img src=\"absente.png\">\nLien\t<img src=\"https://exemple.org/coupe.png\">\n",
       "⚠️ 3 images introuvables\u00a0: image intégrée au texte (JPEG), absente.png, "
       "https://exemple.org/coupe.png",
       "1 image introuvable. Choisir le dossier qui la contient et relancer l'import\u00a0?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("export/inline.txt", ("#separator:tab\n#html:true\n" + c.rows).toUtf8());
    chosen_file = tmp.filePath("export/inline.txt");
    // SetUp empties the data folder once per test, not once per case, so each case files into a
    // module of its own.
    chosen_module = std::string("Imagerie ") + c.name;
    calls.clear();
    boxes.clear();
    answer_yes = false;
    KorvaneApp& a = make();
    a.open("import");
    // Picked by kind: when an offer is made, it is a question recorded beside the report.
    const auto report = std::find_if(boxes.begin(), boxes.end(),
                                     [](const BoxRequest& b) { return b.kind == BoxKind::Information; });
    ASSERT_NE(report, boxes.end());
    EXPECT_TRUE(report->text.contains(QString::fromUtf8(c.told))) << report->text.toStdString();
    EXPECT_FALSE(report->text.contains("base64"));
    // Far below the 13,336 characters of a single picture, so a report quoting the data would
    // exceed it.
    EXPECT_LT(report->text.size(), 400);
    const auto offer = std::find_if(boxes.begin(), boxes.end(),
                                    [](const BoxRequest& b) { return b.title == "Images manquantes"; });
    if (c.offer) {
      ASSERT_NE(offer, boxes.end());
      EXPECT_EQ(offer->text, QString::fromUtf8(c.offer));
    } else {
      EXPECT_EQ(offer, boxes.end());
    }
    EXPECT_FALSE(called("pick_folder"));
    // make() builds the new app before it lets go of the old one, so without this two apps would
    // exist side by side during the next case.
    app.reset();
  }
}

// The closing box of an import whose picture was pasted into a field, shown for real: it fits the
// screen of a small laptop, its OK button in view.
TEST_F(ImportCommandTest, TheReportBoxFitsTheScreen) {
  write("export/inline.txt", ("#separator:tab\n#html:true\nRadio\t\"<img src=\"\"data:image/jpeg;base64," +
                              QByteArray(10000, 'a').toBase64() + "\"\">\"\n"));
  chosen_file = tmp.filePath("export/inline.txt");
  answer_yes = false;
  KorvaneApp& a = make();
  a.window->show();
  // Two screen sizes in one app. The second import finds its card already there, but it still ends
  // with a report to measure.
  for (const QRect area : {QRect(0, 0, 1366, 768), QRect(0, 0, 1200, 800)}) {
    SCOPED_TRACE(area.height());
    // The code that sizes windows is told this area instead of that of the machine's real screen,
    // so the result does not depend on where the test runs.
    ScreenArea previous_area = set_screen_area([area](const QWidget*) { return area; });
    bool looked = false;
    // Takes out the fixture's notifier, so that the one installed next can hand it the boxes that
    // are not the report.
    Notifier recorder = set_notifier({});
    set_notifier([&](const BoxRequest& r) {
      if (r.kind != BoxKind::Information) return recorder(r);
      // The closing box as the student sees it, looked at once it shows, then closed with OK.
      Notifier self = set_notifier({});
      // With the notifier emptied, info() below shows a real box and blocks until it is closed.
      // The look is therefore queued first, and runs in the box's own loop.
      QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        looked = true;
        EXPECT_TRUE(area.contains(box->geometry())) << box->geometry().y() << " + " << box->height();
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        ASSERT_TRUE(ok);
        EXPECT_TRUE(ok->isVisible());
        // The button's position is relative to the box, so it is mapped to the screen before being
        // compared with the area.
        EXPECT_TRUE(area.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
        ok->click();
      });
      info(r.parent, r.title, r.text);
      // Back in place for the boxes that may follow the report.
      set_notifier(std::move(self));
      return BoxAnswer{};
    });
    a.open("import");
    // The fixture's recorder must be back before the next turn, which takes it out again, and
    // before the locals that this notifier refers to are gone.
    set_notifier(std::move(recorder));
    set_screen_area(std::move(previous_area));
    // The checks on the box sit in a queued call; this one fails if that call never met the box.
    EXPECT_TRUE(looked);
  }
}

// The file window opens on a filter that shows exports and packs alike; the module menu says what
// it asks.
TEST_F(ImportCommandTest, TheFileWindowShowsPacksAndTheModuleMenuHasATitle) {
  QString filter;
  // Replaced to keep the filter the command passes, which the usual one ignores.
  services.open_file_name = [&](QWidget*, const QString&, const QString&, const QString& f) {
    filter = f;
    return chosen_file;
  };
  // The real menu is wanted here, and it is set before make() so that the app receives it.
  services.pick_module = default_services().pick_module;
  write("export/deck.txt", "q\tr\n");
  chosen_file = tmp.filePath("export/deck.txt");
  KorvaneApp& a = make();
  QString heading;
  bool heading_enabled = true;
  // Given the menu instead of showing it. It notes the first entry and returns null, as a menu
  // closed without a choice does, so the import must stop there and file nothing.
  MenuRunner previous = set_menu_runner([&](QMenu& menu, const QPoint&) -> QAction* {
    QAction* first = menu.actions().value(0);
    if (first) {
      heading = first->text();
      heading_enabled = first->isEnabled();
    }
    return nullptr;  // dismissed
  });
  import_from_menu(a);
  set_menu_runner(std::move(previous));
  // Qt separates the filters of a file window with ";;" and opens on the first, so that is the one
  // that must show both kinds of file.
  const QStringList filters = filter.split(";;");
  ASSERT_FALSE(filters.isEmpty());
  EXPECT_TRUE(filters[0].contains("*.txt") && filters[0].contains("*.korvane")) << filter.toStdString();
  EXPECT_EQ(heading, QString::fromUtf8("📥  Où ranger les fiches importées\u00a0?"));
  // A disabled entry can be read but not chosen, which is what makes it a title.
  EXPECT_FALSE(heading_enabled);
  EXPECT_FALSE(a.state->data.contains("Anatomie"));
}

// Several refusals in a row within one app: a pack that is not an archive, a file that does not
// exist, a malformed module name, then no module chosen. None may leave anything in the
// collection.
TEST_F(ImportCommandTest, RefusalsAndPackFiles) {
  write("export/a.korvane", "x");
  KorvaneApp& a = make();
  chosen_file = tmp.filePath("export/a.korvane");
  a.open("import");
  EXPECT_EQ(last_box_text(),
            QString(packs::INSTALL_REFUSED) + "\narchive illisible (ce n'est pas une archive ZIP).");
  // A refused pack must not be copied among the installed ones either.
  EXPECT_FALSE(std::filesystem::exists(data_file("packs/a.korvane")));

  chosen_file = tmp.filePath("export/none.txt");
  a.open("import");
  EXPECT_EQ(last_box_text(), "L'import a échoué\u00a0:\nLe fichier " + chosen_file + " est introuvable.");

  write("export/deck.txt", "q\tr\n");
  chosen_file = tmp.filePath("export/deck.txt");
  // Two separators with nothing between them would make a level without a name.
  chosen_module = "A >  > B";
  a.open("import");
  EXPECT_EQ(last_box_text(), "Nom invalide (le séparateur ' > ' est réservé).");
  chosen_module = std::nullopt;
  // Dismissing the menu is the student's own choice, so the command ends without a word: the
  // number of boxes stays the same.
  size_t before = boxes.size();
  a.open("import");
  EXPECT_EQ(boxes.size(), before);
  EXPECT_FALSE(a.state->data.contains("Anatomie"));
}

// An open pack whose card lies too deep for the cards file: refused with its reason, the collection
// untouched; the deepest card that fits comes in, and the cards file reads back at the next start.
TEST_F(ImportCommandTest, DeepOpenPacksAreRefusedAndTheCardsFileStillLoads) {
  // pack.json holds a card under three levels: the deepest card it may hold has 997.
  const int deepest = MAX_JSON_DEPTH - 3;
  // Writes an unsigned pack with one card, whose question is the pack's name. The field goes in as
  // raw text, so it can be deeper than any document the test could build. The card object adds a
  // level around it and the pack three more.
  const auto pack_of = [&](const std::string& name, const std::string& field) {
    const std::string body = R"({"format":"3.0","modules":{"Profond":[{"type":"standard","question":")" +
                             name + R"(","reponse":"r","x":)" + field + "}]}}";
    testing::write_zip(tmp.filePath(QString::fromStdString(name + ".korvane")).toStdString(),
                       {{"pack.json", body}});
    return tmp.filePath(QString::fromStdString(name + ".korvane"));
  };
  KorvaneApp& a = make();
  const std::string refused =
      "L'import du pack a échoué\u00a0:\npack.json a plus de 1\u202F000 niveaux imbriqués.";
  // "abime" is far too deep and "trop" by a single level: 997 lists, plus the card, plus the three
  // levels above it make 1,001. Both must be refused with the same words.
  for (const auto& [name, field] : std::vector<std::pair<std::string, std::string>>{
           {"abime", std::string(100000, '[') + std::string(100000, ']')},
           {"trop", testing::nested_lists(deepest).dump()}}) {
    SCOPED_TRACE(name);
    chosen_file = pack_of(name, field);
    a.open("import");
    EXPECT_EQ(last_box_text().toStdString(), refused);
    EXPECT_FALSE(a.state->data.contains("Profond"));
  }
  // One list fewer: 996, plus the card and the three levels above it, make exactly the 1,000
  // allowed.
  chosen_file = pack_of("juste", testing::nested_lists(deepest - 1).dump());
  a.open("import");
  EXPECT_EQ(last_box_text(), "✅ 1 fiche ajoutée dans « Profond »");
  // Written out before the app goes, because the next one has only the file to load from.
  a.state->flush_data();
  app.reset();

  // Cleared so that any box found below comes from the second start, which must load the file
  // without a complaint. front() on the next check is read only if that check fails, when the list
  // is not empty.
  boxes.clear();
  KorvaneApp& next = make();
  EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
  FicheListRef list = next.state->data.get("Profond");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  // A pack's card keeps its question as a plain string, unlike the cards of a text export, which
  // hold an object.
  EXPECT_EQ((*list)[0]->at("question"), "juste");
  // 997 levels: the 996 lists and the card itself. Nothing was cut on the way through the file.
  EXPECT_EQ(json_depth(*(*list)[0]), deepest);
}

// The entries of a module menu as paths of labels ("Médecine / Anatomie / …"), current marks left
// out, each with the action that chooses it.
void menu_entries(QMenu& menu, const QString& path, std::vector<std::pair<QString, QAction*>>& out) {
  // Goes down into sub-menus and adds their labels to the path. The current mark is removed
  // because it moves with the module on show, and a path has to read the same wherever it stands.
  for (QAction* a : menu.actions()) {
    if (a->isSeparator()) continue;
    QString text = a->text();
    text.remove(QString::fromUtf8(picker::CURRENT_MARK));
    if (a->menu())
      menu_entries(*a->menu(), path + text + " / ", out);
    else
      out.emplace_back(path + text, a);
  }
}

// Exports written by the other program's own export code, in every form it writes, imported through
// the command with the real module picker, then every card shown by the review window.
TEST_F(ImportCommandTest, ExportsOfTheOtherProgramShowRightInTheReview) {
  // The exports are copied into the temporary folder because their picture is looked for beside
  // them, and it is drawn there by the test.
  const QString fixtures = QStringLiteral(SOLLVANTA_FIXTURES "/anki/");
  QDir().mkpath(tmp.filePath("export"));
  for (const char* name : {"notes.txt", "notes_sans_html.txt", "cartes.txt"})
    ASSERT_TRUE(QFile::copy(fixtures + name, tmp.filePath(QStringLiteral("export/") + name))) << name;
  // The mask rectangles expected below are worked out on a picture of this size, so changing it
  // changes them.
  QImage picture(1000, 500, QImage::Format_RGB32);
  picture.fill(Qt::white);
  ASSERT_TRUE(picture.save(tmp.filePath(QString::fromUtf8("export/cœur anatomie.png"))));
  answer_yes = false;
  KorvaneApp& a = make();

  // Every row of the notes files names its deck: "Médecine" itself gets no card of its own and
  // stands empty above the decks' modules.
  chosen_module = "Médecine";
  chosen_file = tmp.filePath("export/notes.txt");
  a.open("import");
  ASSERT_TRUE(a.state->data.contains("Médecine"));
  EXPECT_TRUE(a.state->data.get("Médecine")->empty());

  // From now on the real picker: it lists every level, and its first entry under "Médecine" files
  // there.
  services.pick_module = default_services().pick_module;
  // The app already exists, so its own copy of the services has to be changed too.
  a.services.pick_module = services.pick_module;
  QStringList offered;
  // Lists the entries of the real menu and triggers the wanted one. The list is cleared at each
  // menu, so offered tells what the latest import proposed.
  MenuRunner previous = set_menu_runner([&](QMenu& menu, const QPoint&) -> QAction* {
    std::vector<std::pair<QString, QAction*>> entries;
    menu_entries(menu, QString(), entries);
    offered.clear();
    QAction* chosen = nullptr;
    for (const auto& [path, action] : entries) {
      offered << path;
      // The label ends with the module's number of cards, so this path matches only while
      // "Médecine" holds none of its own.
      if (path == QString::fromUtf8("Médecine / 📥  Ranger ici  (0)")) chosen = action;
    }
    if (chosen) chosen->trigger();
    return chosen;
  });
  chosen_file = tmp.filePath("export/notes_sans_html.txt");
  a.open("import");
  // Five cards after the first export; the sixth, counted below, comes with the later ones.
  EXPECT_TRUE(offered.contains(QString::fromUtf8("Médecine / Anatomie / Cœur / 📥  Ranger ici  (5)")))
      << offered.join('\n').toStdString();
  EXPECT_TRUE(
      last_box_text().contains(QString::fromUtf8("❌ 1 ligne refusée\n    question vide\u00a0: ligne 1")))
      << last_box_text().toStdString();
  chosen_file = tmp.filePath("export/cartes.txt");
  a.open("import");
  set_menu_runner(std::move(previous));
  EXPECT_TRUE(last_box_text().contains(QString::fromUtf8("♻️ 1 doublon ignoré")))
      << last_box_text().toStdString();

  // The masks lie where the other program draws them: the rectangle turned 45° about its corner.
  FicheListRef coeur = a.state->data.get("Médecine > Anatomie > Cœur");
  ASSERT_TRUE(coeur);
  ASSERT_EQ(coeur->size(), 6u);
  // What is stored is the upright box around the turned mask. These are the figures of a 300 by 50
  // rectangle with its corner at (100, 100), turned 45°: the short side reaches 50 × 0.7071 =
  // 35.36 to the left, giving 64.64; the long one 212.13 to the right, giving 312.13; both
  // together 247.49 down, giving 347.49.
  EXPECT_EQ((*coeur)[3]->at("target_rect"), Json::parse("[64.64,100.0,312.13,347.49]"));
  EXPECT_EQ((*coeur)[4]->at("target_rect"), Json::parse("[500.0,250.0,700.0,300.0]"));
  EXPECT_EQ((*coeur)[3]->at("answer"), "Masque n°1 — Cavités du cœur");

  // Every card as the review shows it, question face then answer face.
  struct Shown {
    std::string module;
    size_t index;
    const char* question;  // the face's question text: masked holes for a cloze card
    const char* revealed;  // the question once the answer shows (cloze cards), else ""
    const char* answer;
  };
  // Cards 3 and 4 of "Cœur" are left out: they are the masks whose rectangles are checked above.
  // An empty revealed means that the question reads the same on both faces and is not compared
  // again.
  const Shown expected[] = {
      {"Médecine > Anatomie > Cœur", 0, "Quel nœud est le pacemaker du cœur ?", "", "Nœud sinusal 🫀"},
      {"Médecine > Anatomie > Cœur", 1, "Oreillette droite", "",
       "Reçoit les veines caves & le sinus coronaire"},
      // The note is of a reversed type: its second card asks the back.
      {"Médecine > Anatomie > Cœur", 2, "Reçoit les veines caves & le sinus coronaire", "",
       "Oreillette droite"},
      {"Médecine > Anatomie > Cœur", 5, "Valve mitrale", "", "Entre oreillette et ventricule gauches"},
      {"Médecine > Pharmacologie", 0, "La [...] est un [...].", "La warfarine est un AVK.",
       "INR cible entre 2 et 3"},
      {"Médecine > Cardiologie", 0, "[...] physiologique.", "Le nœud sinusal est le pacemaker physiologique.",
       ""},
      {"Médecine > Néphrologie", 0, "Eau totale selon le sexe", "", "Homme 0,6 × poids\nFemme 0,5 × poids"},
      {"Médecine", 0, "Quel nerf innerve le deltoïde ?", "", "Nerf axillaire"},
      {"Médecine", 1, "(Voir l'image)", "", "Cavités du cœur"},
  };
  FicheList all;
  // The prefix takes in "Médecine" and all the modules below it: 6 cards in "Cœur", 1 in each of
  // the three other decks and 2 in "Médecine" itself make the 11 expected.
  for (const auto& [name, list] : a.state->data)
    if (name.starts_with("Médecine"))
      for (const FicheRef& f : *list) all.push_back(f);
  ASSERT_EQ(all.size(), 11u);
  a.start_browse(std::nullopt, all, std::string("Import"));
  ReviewWindow* win = nullptr;
  for (ReviewWindow* w : a.window->findChildren<ReviewWindow*>())
    if (w->isVisible()) win = w;
  ASSERT_TRUE(win && win->card);
  CardView& view = *win->card;
  // A sweep over both faces of every card, for what must never reach the student: cloze braces,
  // template script, or the text that stands for a missing answer. All the labels of the page are
  // read, and hidden ones count as empty.
  for (const FicheRef& f : all) {
    for (const bool reveal : {false, true}) {
      view.set_card(f, reveal);
      for (const QLabel* label : view.parts().page->findChildren<QLabel*>()) {
        const QString text = shown_text(label);
        for (const char* bad : {"{{", "}}", "anki.", "try {", "<script", "(Réponse non spécifiée)"})
          EXPECT_FALSE(text.contains(QString::fromUtf8(bad))) << text.toStdString();
      }
    }
  }
  for (const Shown& e : expected) {
    SCOPED_TRACE(e.module + " " + std::to_string(e.index));
    FicheListRef list = a.state->data.get(e.module);
    ASSERT_TRUE(list && list->size() > e.index);
    const FicheRef f = (*list)[e.index];
    // The face without the answer is checked first, because revealing a cloze card replaces the
    // holes in its question.
    view.set_card(f, false);
    EXPECT_EQ(shown_text(view.shown().question), QString::fromUtf8(e.question));
    view.set_card(f, true);
    if (*e.revealed) {
      EXPECT_EQ(shown_text(view.shown().question), QString::fromUtf8(e.revealed));
    }
    EXPECT_EQ(shown_text(view.shown().answer), QString::fromUtf8(e.answer));
  }
  win->close();
  settle();
}

// Signed packs through the import command, with a key of the test's own in the configuration.
class PackImportTest : public ImportCommandTest {
 protected:
  testing::TestKey key;
  void SetUp() override {
    // Has to come first: the base empties the data folder and would take the configuration file
    // with it.
    ImportCommandTest::SetUp();
    // The key's public half is what the app checks signatures against. The stream is a temporary,
    // closed at the end of the statement, so the file is complete before a test makes its app.
    std::ofstream(data_file("config_app.json"), std::ios::binary)
        << Json({{"cle_packs", key.public_b64()}}).dump();
  }
  // Signs with the configured key unless another signer is given, and returns the path to hand to
  // chosen_file. The author's name holds markup on purpose: the question box is expected to show
  // it as typed.
  QString pack(const QString& name, testing::PackRecipe recipe, const testing::TestKey* signer = nullptr) {
    recipe.edit_manifest = [](Json& m) {
      m["author"] = "Dr <b>Martin</b>";
      m["description"] = "Tracés commentés";
      m["license"] = "Usage personnel";
    };
    QDir().mkpath(tmp.filePath("export"));
    testing::write_pack(tmp.filePath("export/" + name).toStdString(), recipe, signer ? *signer : key);
    return tmp.filePath("export/" + name);
  }
  // Two modules, one inside the other, with three cards in all; the version is the only difference
  // between two calls.
  static testing::PackRecipe cardio(const std::string& version) {
    testing::PackRecipe recipe;
    recipe.version = version;
    recipe.modules = {{"ECG", Json::array({testing::pack_card("Q1"), testing::pack_card("Q2")})},
                      {"ECG > Rythmes", Json::array({testing::pack_card("Q3")})}};
    return recipe;
  }
};

// The steps build on one another in a single app: install 1.0, update to 2.0, reinstall 2.0, then
// decline 3.0. Each accepted import records the question and then the result, so the question is
// the last box but one.
TEST_F(PackImportTest, SignedPackIsShownThenInstalledThenUpdated) {
  KorvaneApp& a = make();
  // Named as a text file: the content decides.
  chosen_file = pack("cardio.txt", cardio("1.0"));
  answer_yes = true;
  a.open("import");
  ASSERT_GE(boxes.size(), 2u);
  // A reference into the vector, which may move its elements when it grows: it is not used after
  // the next import records its boxes.
  const BoxRequest& ask = boxes[boxes.size() - 2];
  EXPECT_EQ(ask.kind, BoxKind::Question);
  EXPECT_EQ(ask.text,
            "« Pack cardio »\nAuteur\u00a0: Dr <b>Martin</b>\nVersion\u00a0: 1.0\n\nTracés commentés\n\n"
            "Licence\u00a0: Usage personnel\n\nInstaller ce pack\u00a0?");
  EXPECT_EQ(last_box_text(), "✅ Pack « Pack cardio » installé\u00a0: 2 modules, 3 fiches.");
  // Stored under the pack's own name, not that of the file it came from. This is how the files
  // with other names below are recognised as the same pack.
  EXPECT_TRUE(std::filesystem::exists(data_file("packs/cardio.korvane")));
  EXPECT_EQ(a.state->pack_modules.at("ECG > Rythmes"), "cardio");

  testing::PackRecipe v2 = cardio("2.0");
  // One card more than 1.0, so the total goes from 3 to 4 and the result shows that the new
  // content took the place of the old.
  v2.modules["ECG"].push_back(testing::pack_card("Q4"));
  chosen_file = pack("cardio2.korvane", v2);
  a.open("import");
  EXPECT_TRUE(boxes[boxes.size() - 2].text.endsWith("Mettre à jour ce pack (1.0 → 2.0)\u00a0?"));
  EXPECT_EQ(last_box_text(), "✅ Pack « Pack cardio » installé\u00a0: 2 modules, 4 fiches.");

  // The same version again is no update: it is offered as a reinstall.
  chosen_file = pack("cardio2bis.korvane", v2);
  a.open("import");
  EXPECT_TRUE(boxes[boxes.size() - 2].text.endsWith(
      "Ce pack est déjà installé dans cette version. Le réinstaller\u00a0?"))
      << boxes[boxes.size() - 2].text.toStdString();
  EXPECT_EQ(boxes[boxes.size() - 2].yes_caption, "Réinstaller");
  EXPECT_EQ(last_box_text(), "✅ Pack « Pack cardio » installé\u00a0: 2 modules, 4 fiches.");

  // Declined: nothing changes.
  answer_yes = false;
  const size_t before = boxes.size();
  chosen_file = pack("cardio3.korvane", cardio("3.0"));
  a.open("import");
  // Only the question is added: a refusal is not followed by a result.
  EXPECT_EQ(boxes.size(), before + 1);
  // Still the three cards of version 2.0; version 3.0 would have brought this module back to two.
  EXPECT_EQ(a.state->data.get("ECG")->size(), 3u);
}

TEST_F(PackImportTest, ForeignSignatureIsRefusedAndAClashIsNamed) {
  KorvaneApp& a = make();
  testing::TestKey stranger;
  // The pack is well formed and really signed, but with a key other than the configured one.
  chosen_file = pack("autre.korvane", cardio("1.0"), &stranger);
  // Yes to everything, so the refusal cannot come from the answer to a question.
  answer_yes = true;
  a.open("import");
  EXPECT_EQ(last_box_text(), QString(packs::FOREIGN_SIGNATURE) + "\nsignature invalide.");
  EXPECT_FALSE(std::filesystem::exists(data_file("packs/cardio.korvane")));

  // The student's own module bears the name of one of the pack's two modules.
  add_module("ECG > Rythmes", {{{"question", "à moi"}}}, false);
  chosen_file = pack("cardio.korvane", cardio("1.0"));
  a.open("import");
  EXPECT_TRUE(last_box_text().contains("le module « ECG > Rythmes » existe déjà"))
      << last_box_text().toStdString();
  // One clash refuses the whole pack: "ECG", whose name was free, is not registered either, and
  // the student's card stays alone in its module.
  EXPECT_TRUE(a.state->pack_modules.empty());
  EXPECT_EQ(a.state->data.get("ECG > Rythmes")->size(), 1u);
}

}  // namespace
}  // namespace korvane
