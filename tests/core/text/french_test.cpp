/*
 * Checks the French wording of counts, decimals, sizes and moments by comparing whole strings.
 * Most tests run a table of inputs and expected texts through one function, and the failing input
 * is printed beside the mismatch. Expected texts are built with GROUP_SEP, so the separator
 * between groups of three digits is stated once, by the code under test. The decimals test also
 * changes the process-wide default locale, and has to put it back before it ends.
 */
#include "core/text/french.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <climits>
#include <limits>

namespace korvane::fr {
namespace {

TEST(French, CountsAgreeAndGroupTheirDigits) {
  const QString g(GROUP_SEP);
  struct Case {
    long long n;
    const char16_t* one;
    // Null when no plural is given: "fiche" then simply gains an s, while "jour d'affilée" needs
    // its plural spelt out because the s goes inside the phrase.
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
  // The lowest long long has no positive counterpart in its type, so negating it before writing
  // its digits would overflow.
  EXPECT_EQ(number(LLONG_MIN), "-9" + g + "223" + g + "372" + g + "036" + g + "854" + g + "775" + g + "808");
}

// Decimals take a comma and group their whole part, under any locale: the texts never read it.
TEST(French, DecimalsTakeACommaAndGroupTheirWholePart) {
  const QString g(GROUP_SEP);
  const QLocale saved;
  // Under this locale a point marks the decimals and a comma the groups, so a text that read the
  // default locale would fail the cases below.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  struct Case {
    double x;
    // With -1 the number keeps the decimals it needs: 2.5 gives "2,5" and 12 gives "12".
    int decimals;
    QString text;
  } cases[] = {
      {1.25, 1, "1,2"},  // an exact half goes to the even digit
      {1.35, 1, "1,4"},  // 1.35 is a little above its decimal writing
      {37.5 / 30, 1, "1,2"},
      {0.5, 0, "0"},
      {36500, 0, "36" + g + "500"},
      {36500.25, 2, "36" + g + "500,25"},
      {-1234.5, 1, "-1" + g + "234,5"},
      {999.96, 1, "1" + g + "000,0"},
      {2.5, -1, "2,5"},
      {12, -1, "12"},
      {1e21, -1, "1" + g + "000" + g + "000" + g + "000" + g + "000" + g + "000" + g + "000" + g + "000"},
      {std::numeric_limits<double>::infinity(), 1, "inf"},
      {-std::numeric_limits<double>::infinity(), 1, "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), 1, "nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(decimal(c.x, c.decimals), c.text) << c.x << " " << c.decimals;
  // 1e308 has 309 digits before the comma, hence 102 separators, then the comma and two decimals.
  EXPECT_EQ(decimal(1e308, 2).size(), 309 + 102 + 3);  // the largest doubles fit, grouped
  // A number already written as text is regrouped without being parsed again; one with an
  // exponent, or an empty text, comes back as it was.
  EXPECT_EQ(written(u"5000.33"), "5" + g + "000,33");
  EXPECT_EQ(written(u"-15001"), "-15" + g + "001");
  EXPECT_EQ(written(u"1e+06"), "1e+06");
  EXPECT_EQ(written(u""), "");
  QLocale::setDefault(saved);
}

TEST(French, SizesInKoBelowAMegabyteThenMoAndGo) {
  const QString g(GROUP_SEP);
  constexpr double KIB = 1024, MIB = KIB * 1024, GIB = MIB * 1024;
  struct Case {
    double bytes;
    QString text;
  } cases[] = {
      {0, "0 Ko"},
      {1, "1 Ko"},  // a file of a few bytes is not empty
      {38 * 1000, "37 Ko"},
      {38 * KIB, "38 Ko"},
      {400000, "391 Ko"},
      {1023 * KIB, "1" + g + "023 Ko"},
      {MIB - 1, "1 Mo"},  // 1024 Ko once rounded: the next unit
      {1.5 * MIB, "2 Mo"},
      {10 * MIB + 1, "10 Mo"},
      {1023 * MIB, "1" + g + "023 Mo"},
      {GIB, "1 Go"},
      {4 * GIB, "4 Go"},
      {1.5 * GIB, "1,5 Go"},
      {2000 * GIB, "2" + g + "000 Go"},
      {-5, "0 Ko"},
      {std::numeric_limits<double>::quiet_NaN(), "0 Ko"},
      {std::numeric_limits<double>::infinity(), "0 Ko"},
  };
  // The unit is chosen after rounding: one byte under a megabyte rounds to 1024 Ko and so reads "1
  // Mo". Only Go shows a decimal, and drops it when it is zero. Negative, infinite and NaN sizes
  // read "0 Ko".
  for (const auto& c : cases) EXPECT_EQ(size(c.bytes), c.text) << c.bytes;
}

// Minutes take two digits and hours do not, as in "9 h 05"; an invalid moment gives an empty text.
TEST(French, MomentsReadAsASentence) {
  EXPECT_EQ(date_time(QDateTime(QDate(2026, 12, 28), QTime(23, 50))), "lundi 28 décembre 2026 à 23 h 50");
  EXPECT_EQ(date_time(QDateTime(QDate(2025, 3, 5), QTime(9, 5))), "mercredi 5 mars 2025 à 9 h 05");
  EXPECT_EQ(hour(QTime(0, 0)), "0 h 00");
  EXPECT_EQ(date_time(QDateTime()), "");
}

}  // namespace
}  // namespace korvane::fr
