/*
 * Drives one calendar window over three dated cards, with the clock held on 15 January 2026. Cells
 * in `days` carry the due counts and today's bold face, a click on one sends its date and count to
 * the notifier, and move() changes the month that the title and cells describe.
 */
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "tools_fixture.h"
#include "ui/tools/calendar_window.h"

namespace korvane::testing {
namespace {

using Calendar = ToolsTest;

// The clock stands on 15 January 2026, a Thursday.
TEST_F(Calendar, MonthGridTodayAndClick) {
  FicheList list;
  for (const char* due : {"2026-01-15", "2026-01-15", "2026-01-03"})
    list.push_back(make_fiche(Json{{"question", "q"}, {"due_date", due}}));
  st->data.set("M", make_fiche_list(std::move(list)));
  std::vector<BoxRequest> boxes;
  set_notifier([&](const BoxRequest& r) {
    boxes.push_back(r);
    return BoxAnswer{};
  });
  CalendarWindow w(*host);
  std::unique_ptr<QDialog> owned(w.dialog());
  EXPECT_EQ(w.title->text(), "Janvier 2026");
  ASSERT_EQ(w.days.size(), 31u);
  EXPECT_EQ(w.days[0]->text(), "1");
  EXPECT_EQ(w.days[14]->text(), "15\n● 2");
  // Thursday the 1st: column 3 of the first week row.
  int row, col, rs, cs;
  w.grid->getItemPosition(w.grid->indexOf(w.days[0]), &row, &col, &rs, &cs);
  EXPECT_EQ(QPoint(col, row), QPoint(3, 1));
  auto bold_days = [&] {
    std::vector<int> out;
    for (size_t i = 0; i < w.days.size(); ++i)
      if (w.days[i]->styleSheet().contains("font-weight: bold")) out.push_back(static_cast<int>(i) + 1);
    return out;
  };
  EXPECT_EQ(bold_days(), std::vector<int>{15});

  w.days[2]->click();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes.back().title, "Calendrier");
  EXPECT_EQ(boxes.back().text,
            "Date sélectionnée\u00a0: samedi 3 janvier 2026\n1 carte à réviser ce jour-là");

  w.move(-1);
  EXPECT_EQ(w.title->text(), "Décembre 2025");
  // December has a 15th too, so an empty list shows that the bold depends on the full date and not
  // on the day number.
  EXPECT_TRUE(bold_days().empty());
  w.move(1);
  EXPECT_EQ(bold_days(), std::vector<int>{15});
  w.move(1);
  EXPECT_EQ(w.days.size(), 28u);
  w.days[0]->click();
  // No card is due that day, so the text ends after the date, without a count line.
  EXPECT_EQ(boxes.back().text, "Date sélectionnée\u00a0: dimanche 1 février 2026");
}

}  // namespace
}  // namespace korvane::testing
