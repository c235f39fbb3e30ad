// The course window's work on the GUI thread: showing a large page with its pictures, writing a
// store of 100 pages with its sync, filling and filtering a list of 500 courses, and pasting or
// opening HTML of 20,000 and 100,000 nested elements (under a second).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include "core/cours/html.h"
#include "core/cours/listing.h"
#include "core/cours/store.h"
#include "goals.h"
#include "qt_main.h"
#include "ui/cours/cours_edit.h"
#include "ui/cours/cours_window.h"

namespace korvane::cours {
namespace {

// A page of about `bytes` of HTML: headings, formatted paragraphs, a table, and `pictures` images.
QString big_page(int bytes, int pictures) {
  QString html = QStringLiteral("<h1>Cardiologie</h1>");
  int n = 0;
  while (html.size() < bytes) {
    html += QStringLiteral("<h2>Partie ") + QString::number(n) +
            QStringLiteral("</h2><p>Le <b>cœur</b> est un ") +
            QStringLiteral(
                "<span style=\"background-color:#fef08a;\">muscle</span> creux qui assure la circulation "
                "du sang. Le débit cardiaque vaut la fréquence multipliée par le volume d'éjection.</p>") +
            QStringLiteral("<ul><li>Oreillettes</li><li>Ventricules</li></ul>");
    if (n < pictures)
      html += QStringLiteral("<p><img src=\"p") + QString::number(n) +
              QStringLiteral(".png\" width=\"460\" height=\"300\" /></p>");
    if (n % 20 == 0)
      html += QStringLiteral(
          "<table border=\"1\"><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>");
    ++n;
  }
  return html;
}

// Photos of a page: noisy pictures, which compress and decode like real screenshots.
void write_pictures(const QTemporaryDir& dir) {
  for (int i = 0; i < 30; ++i) {
    QImage im(800, 520, QImage::Format_RGB32);
    for (int y = 0; y < im.height(); ++y)
      for (int x = 0; x < im.width(); ++x)
        im.setPixel(x, y, qRgb((x * 7 + i) & 255, (y * 3) & 255, (x ^ y) & 255));
    im.save(dir.filePath(QStringLiteral("p%1.png").arg(i)));
  }
}

// state.range(0): 0 the whole showing, 1 the pictures' preload alone, 2 the HTML and layout alone.
void BM_ShowPage300KbWith30Pictures(benchmark::State& state) {
  QTemporaryDir dir;
  write_pictures(dir);
  const QString html = big_page(300 * 1024, 30);
  CoursEdit edit;
  edit.images_dir = dir.path();
  edit.resize(1000, 800);
  edit.show();
  const int part = int(state.range(0));
  for (auto _ : state) {
    // As the window shows a course.
    edit.document()->clear();
    if (part != 2) edit.preload_images(html);
    if (part != 1) {
      edit.setHtml(html);
      edit.setCurrentCharFormat(QTextCharFormat());
      edit.document()->clearUndoRedoStacks();
      QCoreApplication::processEvents();  // the first layout and paint
    }
  }
  state.counters["html_kb"] = double(html.toUtf8().size()) / 1024;
}
BENCHMARK(BM_ShowPage300KbWith30Pictures)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_SaveStoreOf100Pages5Mb(benchmark::State& state) {
  QTemporaryDir dir;
  const std::string path = dir.filePath(QStringLiteral("mes_cours.json")).toStdString();
  Json store = Json::object();
  store["v"] = 1;
  store["cours"] = Json::array();
  const std::string html = big_page(50 * 1024, 0).toStdString();
  for (int i = 0; i < 100; ++i) {
    Json c = new_course("Cardiologie > Cœur");
    c["html"] = html;
    c["texte"] = html.substr(0, 2000);
    store["cours"].push_back(std::move(c));
  }
  for (auto _ : state) save_all(store, path);
  state.counters["mb"] = double(QFileInfo(QString::fromStdString(path)).size()) / (1024 * 1024);
}
BENCHMARK(BM_SaveStoreOf100Pages5Mb)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FillAndFilter500Courses(benchmark::State& state) {
  Json courses = Json::array();
  const char* modules[] = {"Cardiologie", "Cardiologie > Cœur", "Néphrologie", ""};
  for (int i = 0; i < 500; ++i) {
    Json c = new_course(modules[i % 4]);
    c["titre"] = "Cours numéro " + std::to_string(i);
    c["modifie"] = "2025-03-" + std::to_string(10 + i % 18) + " 10:00";
    std::string text;
    for (int k = 0; k < 40; ++k) text += "Le débit cardiaque dépend de la précharge et de la postcharge. ";
    c["texte"] = text;
    courses.push_back(std::move(c));
  }
  QListWidget lst;
  for (auto _ : state) {
    // One keystroke in the search field: the list rebuilt from scratch.
    fill_course_list(&lst, courses, std::nullopt, QStringLiteral("postcharge"));
    benchmark::DoNotOptimize(lst.count());
  }
}
BENCHMARK(BM_FillAndFilter500Courses)->Unit(benchmark::kMillisecond);

QString nested_divs(int n) {
  QString html;
  html.reserve(n * 11 + 16);
  for (int i = 0; i < n; ++i) html += QStringLiteral("<div>");
  html += QStringLiteral("Valve mitrale");
  for (int i = 0; i < n; ++i) html += QStringLiteral("</div>");
  return html;
}

// state.range(0): the nesting; state.range(1): 0 a paste, 1 the page shown as the window opens it.
void BM_DeepHtml(benchmark::State& state) {
  const QString html = nested_divs(int(state.range(0)));
  CoursEdit edit;
  const bench::MeanTime timed(bench::MeanTime::WALL);
  for (auto _ : state) {
    edit.document()->clear();
    if (state.range(1) == 0) {
      QTextCursor(edit.document()).insertFragment(pasted_fragment(html));
    } else {
      const BoundedHtml page = bounded_html(html);
      edit.preload_images(page.html);
      edit.setHtml(page.html);
    }
    benchmark::DoNotOptimize(edit.document()->characterCount());
  }
  bench::goal_at_most(
      state, "mean_ms", timed.ms(state), 1000,
      std::to_string(state.range(0)) + (state.range(1) == 0 ? " éléments collés" : " éléments ouverts"));
}
BENCHMARK(BM_DeepHtml)
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane::cours

int main(int argc, char** argv) {
  return bench::run_offscreen(argc, argv);
}
