/*
 * Presses the buttons of a formatting bar and the actions of a module menu, then reads the effect
 * from the fields, the callbacks and the requests recorded. The bar holds no field of its own: it
 * asks a callback for the current one, so moving the focus is enough to redirect it. Menus and
 * message boxes go through a replaceable runner and notifier, which the tests swap for recorders
 * that answer at once and put back when done.
 */
#include "ui/kit/formatbar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "core/state/state.h"
#include "core/storage/json_format.h"
#include "ui/kit/modal.h"
#include "ui/kit/module_picker.h"
#include "ui/kit/richedit.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace korvane {
namespace {

// Looks through all descendants for the exact text. Callers use the result at once, so the text
// they pass must match the bar's label to the character.
QPushButton* button(QWidget& bar, const QString& text) {
  for (auto* b : bar.findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

TEST(FormatBar, ActsOnTheLastFocusedFieldWithoutTakingTheFocus) {
  Theme theme;
  QWidget window;
  auto* lay = new QVBoxLayout(&window);
  RichEdit* target = nullptr;
  // The callback captures the variable by reference, so each focus change below reaches the bar
  // without the bar being told.
  auto* bar = new FormatBar(theme, [&] { return target; });
  auto* q = new RichEdit(theme);
  auto* r = new RichEdit(theme);
  for (RichEdit* e : {q, r})
    QObject::connect(e, &RichEdit::focused, &window, [&](RichEdit* ed) { target = ed; });
  lay->addWidget(bar);
  lay->addWidget(q);
  lay->addWidget(r);
  window.show();
  // Qt gives the keyboard focus only within the active window; otherwise the focused signal that
  // sets the target would not come.
  QApplication::setActiveWindow(&window);
  for (auto* b : bar->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
    EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << b->text().toStdString();
  button(*bar, "G")->click();  // no target yet: nothing, no crash
  q->load("question");
  r->load("réponse");
  q->setFocus();
  QTRY_COMPARE(target, q);
  QTextCursor c = q->textCursor();
  c.setPosition(0);
  // Anchor 0 and position 3 select "que". In the extracted style that is 1.0 to 1.3: lines count
  // from one, columns from zero, and the end is exclusive.
  c.setPosition(3, QTextCursor::KeepAnchor);
  q->setTextCursor(c);
  button(*bar, "G")->click();
  EXPECT_EQ(dump_json(q->extract()["styles"]), R"([{"tag":"bold","start":"1.0","end":"1.3"}])");
  EXPECT_TRUE(q->textCursor().hasSelection());
  EXPECT_TRUE(q->hasFocus());
  button(*bar, "↶")->click();
  EXPECT_EQ(dump_json(q->extract()["styles"]), "[]");
  r->setFocus();
  QTRY_COMPARE(target, r);
  button(*bar, "•")->click();
  EXPECT_EQ(r->toPlainText(), BULLET + "réponse");
  EXPECT_EQ(q->toPlainText(), "question");

  QStringList shown;
  // Returning null stands for a menu closed without a choice. The field holds no table, so only
  // the insertion is enabled.
  MenuRunner previous = set_menu_runner([&](QMenu& m, const QPoint&) -> QAction* {
    shown << m.title();
    for (QAction* a : m.actions()) shown << (a->text() + (a->isEnabled() ? "" : " (off)"));
    return nullptr;
  });
  button(*bar, "▦")->click();
  EXPECT_EQ(shown, (QStringList{"▦  Tableau", "Insérer un tableau…", "➕  Ajouter une ligne (off)",
                                "➕  Ajouter une colonne (off)"}));
  set_menu_runner(std::move(previous));
}

TEST(FormatBar, TitleIsShownWholeOrHidden) {
  Theme theme;
  FormatBar bar(theme, [] { return nullptr; });
  FormatBar untitled(
      theme, [] { return nullptr; }, QString(), nullptr, false);
  EXPECT_FALSE(untitled.title_label());
  EXPECT_EQ(untitled.findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly).size(),
            7);  // ends with "▦"
  bar.show();
  QCoreApplication::processEvents();
  // The narrowest width that shows the title, summed from the widgets as laid out. The test then
  // tries both sides of the limit: one pixel less hides the title, the exact width brings it back.
  int need = bar.title_label()->sizeHint().width() + 6 + 3;
  for (auto* w : bar.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (w != bar.title_label()) need += std::max(w->width(), w->minimumWidth()) + 3;
  bar.resize(need - 1, 28);
  QTRY_VERIFY(!bar.title_label()->isVisibleTo(&bar));
  EXPECT_EQ(button(bar, "G")->size(), QSize(29, 28));
  bar.resize(need, 28);
  QTRY_VERIFY(bar.title_label()->isVisibleTo(&bar));
}

TEST(ModulePicker, MenuEscapesAmpersandsAndAsksNewNames) {
  QTemporaryDir dir;
  AppStateOptions o;
  o.data_dir = dir.path().toStdString();
  o.notifier = [](const Notice&) {};
  AppState st(o);
  st.data["Bio & Co"] = make_fiche_list();
  st.data["Bio & Co"]->push_back(make_fiche());
  std::vector<BoxRequest> boxes;
  Notifier previous = set_notifier([&](const BoxRequest& r) {
    boxes.push_back(r);
    BoxAnswer a;
    if (r.kind == BoxKind::Text) a.text = QStringLiteral("  Cellules ");
    return a;
  });
  std::vector<std::string> chosen;
  picker::Options opt;
  opt.allow_new = true;
  QWidget anchor;
  std::unique_ptr<QMenu> menu(build_module_menu(
      st, &anchor, [&](const std::string& m) { chosen.push_back(m); }, opt));
  QMenu* sub = nullptr;
  for (QAction* a : menu->actions())
    if (a->menu()) sub = a->menu();
  ASSERT_TRUE(sub);
  // The doubled ampersand is for display only: the callback below receives the name with a single
  // one.
  EXPECT_EQ(sub->title(), "Bio && Co");
  EXPECT_EQ(sub->actions()[0]->text(), "📥  Ranger ici  (1)");
  sub->actions()[0]->trigger();
  sub->actions()[1]->trigger();  // a new sub-module, named with spaces around it
  EXPECT_EQ(chosen, (std::vector<std::string>{"Bio & Co", "Bio & Co > Cellules"}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Nouveau sous-module");
  EXPECT_EQ(boxes[0].text, "Nom du sous-module de « Bio & Co »\u00a0:");
  set_notifier(std::move(previous));
}

}  // namespace
}  // namespace korvane
