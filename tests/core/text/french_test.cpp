#include "core/text/french.h"

#include <gtest/gtest.h>

#include <climits>

namespace korvane::fr {
namespace {

TEST(French, CountsAgreeAndGroupTheirDigits) {
  const QString g(GROUP_SEP);
  struct Case {
    long long n;
    const char16_t* one;
    const char16_t* many;
    QString text;
  } cases[] = {
      {0, u"fiche", nullptr, "0 fiche"},
      {1, u"fiche", nullptr, "1 fiche"},
      {2, u"fiche", nullptr, "2 fiches"},
      {1, u"jour d'affilée", u"jours d'affilée", "1 jour d'affilée"},
      {5, u"jour d'affilée", u"jours d'affilée", "5 jours d'affilée"},
      {2, u"nouvelle fiche", u"nouvelles fiches", "2 nouvelles fiches"},
      {999, u"fiche", nullptr, "999 fiches"},
      {1000, u"fiche", nullptr, "1" + g + "000 fiches"},
      {1234567, u"révision", nullptr, "1" + g + "234" + g + "567 révisions"},
      {-12000, u"jour", nullptr, "-12" + g + "000 jours"},
  };
  for (const auto& c : cases) {
    const QStringView many = c.many ? QStringView(c.many) : QStringView();
    EXPECT_EQ(count(c.n, QStringView(c.one), many), c.text) << c.n;
  }
  EXPECT_EQ(agree(1, u"révisée"), "révisée");
  EXPECT_EQ(agree(3, u"révisée"), "révisées");
  EXPECT_EQ(out_of(3, 40), "3 / 40");
  EXPECT_EQ(out_of(1234, 12345), "1" + g + "234 / 12" + g + "345");
  EXPECT_EQ(number(LLONG_MIN), "-9" + g + "223" + g + "372" + g + "036" + g + "854" + g + "775" + g + "808");
}

}  // namespace
}  // namespace korvane::fr
