/*
 * Builds what the course list displays and chooses from the JSON records it is handed, changing
 * none of them. Each record member is read through field, so a missing or mistyped one counts as
 * empty text instead of raising an error. listed answers with positions in the given array and
 * find_course with a pointer into it, so both results hold only until courses are added or
 * removed.
 */
#include "core/cours/listing.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <set>

#include "core/cours/store.h"
#include "core/state/module_tree.h"

namespace korvane::cours {

std::string field(const Json& course, const char* key) {
  if (!course.is_object()) return {};
  const auto it = course.find(key);
  return it != course.end() && it->is_string() ? it->get<std::string>() : std::string();
}

namespace {

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

// "YYYY-MM-DD" as "DD/MM/YYYY" when it is a real day, else the text itself. Read by hand: the
// list writes one per line on every keystroke of the search, and Qt's format parser is slow.
QString list_date(const QString& stamp) {
  if (stamp.size() != 10 || stamp[4] != u'-' || stamp[7] != u'-') return stamp;
  // isDigit also accepts the digits of other scripts, which lie above '9'; the second test leaves
  // only 0 to 9.
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!stamp[i].isDigit() || stamp[i].unicode() > '9') return stamp;
  const QDate d(stamp.left(4).toInt(), stamp.mid(5, 2).toInt(), stamp.mid(8, 2).toInt());
  // The right shape is not enough: "2025-02-30" gets this far and is returned as written.
  if (!d.isValid()) return stamp;
  return stamp.mid(8, 2) + u'/' + stamp.mid(5, 2) + u'/' + stamp.left(4);
}

}  // namespace

QString item_text(const Json& course) {
  // The first ten characters drop the time: "2025-03-14 09:30" gives "14/03/2025".
  const QString date = list_date(q(field(course, "modifie")).left(10));
  const std::string module = field(course, "module");
  const std::string titre = field(course, "titre");
  QString second = date;
  if (!module.empty()) second = QStringLiteral("📂 ") + q(leaf_of(module)) + QStringLiteral("  ·  ") + date;
  return (titre.empty() ? QStringLiteral("Sans titre") : q(titre)) + u'\n' + second;
}

QString module_button_text(const std::string& module) {
  return QStringLiteral("📂  ") + (module.empty() ? QStringLiteral("Sans module") : q(leaf_of(module))) +
         QStringLiteral("  ▾");
}

std::vector<FilterEntry> filter_entries(const Json& courses) {
  std::vector<FilterEntry> out{{QStringLiteral("Tous les modules"), std::nullopt}};
  std::set<std::string> modules;  // byte order of UTF-8 is code-point order
  // Courses without a module put the empty text in the set; the loop below skips it and the last
  // test turns it into the closing entry.
  for (const Json& c : courses) modules.insert(field(c, "module"));
  for (const std::string& m : modules)
    if (!m.empty())
      out.push_back({QStringLiteral("📂 ") + q(m).replace(QStringLiteral(" > "), QStringLiteral(" › ")), m});
  if (modules.count({})) out.push_back({QStringLiteral("Sans module"), std::string()});
  return out;
}

std::vector<size_t> listed(const Json& courses, const std::optional<std::string>& module,
                           const QString& query) {
  std::vector<size_t> order(courses.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::vector<std::string> stamps(courses.size());
  for (size_t i = 0; i < courses.size(); ++i) stamps[i] = field(courses[i], "modifie");
  // Stamps written year first sort as text in time order. The strict comparison and the stable
  // sort together keep equal stamps in file order.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return stamps[a] > stamps[b]; });
  const QString needle = query.trimmed().toLower();
  std::vector<size_t> out;
  for (size_t i : order) {
    const Json& c = courses[i];
    // An exact comparison: choosing "A" does not bring in the courses of "A > B".
    if (module && field(c, "module") != *module) continue;
    // The lower-cased query matched without case: no lower-cased copy of every page per keystroke.
    if (!needle.isEmpty() &&
        !QString(q(field(c, "titre")) + u'\n' + q(field(c, "texte"))).contains(needle, Qt::CaseInsensitive))
      continue;
    out.push_back(i);
  }
  return out;
}

std::optional<std::string> first_course(const Json& courses, const std::optional<std::string>& open_id) {
  if (open_id && !open_id->empty()) return open_id;
  std::optional<std::string> best;
  std::string best_stamp;
  for (const Json& c : courses) {
    const std::string stamp = field(c, "modifie");
    // The first record is taken even with an empty stamp; after it only a strictly newer one wins,
    // which agrees with the order of listed.
    if (!best || stamp > best_stamp) {
      best = field(c, "id");
      best_stamp = stamp;
    }
  }
  return best;
}

Json* find_course(Json& courses, const std::string& id) {
  for (Json& c : courses)
    if (field(c, "id") == id) return &c;
  return nullptr;
}

QString file_stem(const QString& title) {
  static const QRegularExpression forbidden(QStringLiteral(R"([\\/:*?"<>|]+)"));
  // "a/b: c" becomes "a_b_ c". A title of forbidden characters alone gives "_", so only a blank
  // one falls back to "cours".
  QString s = QString(title).replace(forbidden, QStringLiteral("_")).trimmed();
  return s.isEmpty() ? QStringLiteral("cours") : s;
}

int word_count(const QString& plain) {
  // With Unicode properties \s also matches blanks such as the no-break space.
  static const QRegularExpression blanks(QStringLiteral("\\s+"),
                                         QRegularExpression::UseUnicodePropertiesOption);
  return int(QString(plain).remove(QChar(OBJ)).split(blanks, Qt::SkipEmptyParts).size());
}

QString saved_text(const QString& plain) {
  // One character for one, so words on either side of a picture stay apart, whereas word_count
  // joins them.
  return QString(plain).replace(QChar(OBJ), u' ');
}

}  // namespace korvane::cours
