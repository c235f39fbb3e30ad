#include "core/tools/calendar.h"

#include <QDate>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/state/state.h"
#include "core/storage/card_fields.h"
#include "core/storage/values.h"
#include "core/text/french.h"

namespace korvane {

namespace {

constexpr const char* MONTH_NAMES[] = {"",        "Janvier",  "Février", "Mars", "Avril",
                                       "Mai",     "Juin",     "Juillet", "Août", "Septembre",
                                       "Octobre", "Novembre", "Décembre"};

// The two members the calendar reads, found in one walk over the card's keys. Both names are
// eight bytes long, so a key is told by its length and one eight-byte comparison.
struct DueFields {
  const Json* due = nullptr;
  const Json* out_of_review = nullptr;
};

DueFields due_fields(const Json::object_t& members) {
  static_assert(std::char_traits<char>::length(card::key::DUE_DATE) == 8 &&
                std::char_traits<char>::length(card::key::HORS_SRS) == 8);
  std::uint64_t due_name, out_name;
  std::memcpy(&due_name, card::DUE_DATE.key, 8);
  std::memcpy(&out_name, card::HORS_SRS.key, 8);
  DueFields f;
  for (const auto& [key, value] : members) {
    if (key.size() != 8) continue;
    std::uint64_t word;
    std::memcpy(&word, key.data(), 8);
    if (word == due_name && !f.due)
      f.due = &value;
    else if (word == out_name && !f.out_of_review)
      f.out_of_review = &value;
  }
  return f;
}

// Counts the due texts. A text of up to 16 bytes (every "YYYY-MM-DD") is its own key, packed
// into two words and looked up in a small open table with no byte comparison; a longer one is
// counted under the text itself.
class DayTally {
 public:
  DayTally() : slots_(1024) {}

  void add(const std::string& text) {
    if (text.size() > 16) {
      ++long_[text];
      return;
    }
    Slot key;
    key.len = static_cast<std::uint32_t>(text.size());
    std::memcpy(&key.lo, text.data(), std::min<size_t>(text.size(), 8));
    if (text.size() > 8) std::memcpy(&key.hi, text.data() + 8, text.size() - 8);
    Slot& slot = find(key);
    if (!slot.n) {
      slot = key;
      ++used_;
    }
    ++slot.n;
    if (used_ * 2 > slots_.size()) grow();
  }

  DayCounts counts() const {
    DayCounts out;
    out.reserve(used_ + long_.size());
    for (const Slot& s : slots_) {
      if (!s.n) continue;
      char bytes[16];
      std::memcpy(bytes, &s.lo, 8);
      std::memcpy(bytes + 8, &s.hi, 8);
      out.emplace(std::string(bytes, s.len), s.n);
    }
    for (const auto& [text, n] : long_) out.emplace(text, n);
    return out;
  }

 private:
  struct Slot {
    std::uint64_t lo = 0, hi = 0;
    std::uint32_t len = 0;
    int n = 0;  // 0: a free slot
  };

  Slot& find(const Slot& key) {
    const size_t mask = slots_.size() - 1;
    std::uint64_t h = (key.lo * 0x9E3779B97F4A7C15ULL) ^ (key.hi * 0xC2B2AE3D27D4EB4FULL) ^ key.len;
    size_t i = static_cast<size_t>((h ^ (h >> 29)) * 0xBF58476D1CE4E5B9ULL >> 32) & mask;
    while (slots_[i].n && (slots_[i].lo != key.lo || slots_[i].hi != key.hi || slots_[i].len != key.len))
      i = (i + 1) & mask;
    return slots_[i];
  }

  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& s : old)
      if (s.n) find(s) = s;
  }

  std::vector<Slot> slots_;  // a power of two long, at most half full
  size_t used_ = 0;
  std::unordered_map<std::string, int> long_;
};

// Cards live each in its own heap record, so counting them is a matter of waiting on memory: a
// card, its member list, the members, the due text. The cards are taken a batch at a time and
// each step of the chain is asked for the whole batch before any of it is read, so that the
// waits overlap instead of following one another.
constexpr size_t BATCH = 32;
constexpr size_t MEMBER_BYTES = 1024;

void count_list(const FicheList& list, DayTally& tally) {
  const Json* cards[BATCH];
  const Json::object_t* members[BATCH];
  const std::string* due[BATCH];
  for (size_t start = 0; start < list.size(); start += BATCH) {
    const size_t n = std::min(BATCH, list.size() - start);
    for (size_t k = 0; k < n; ++k) {
      cards[k] = list[start + k].get();
      if (cards[k]) __builtin_prefetch(cards[k]);
    }
    for (size_t k = 0; k < n; ++k) {
      members[k] = cards[k] ? cards[k]->get_ptr<const Json::object_t*>() : nullptr;
      if (members[k]) __builtin_prefetch(members[k]);
    }
    for (size_t k = 0; k < n; ++k)
      if (members[k]) {
        // The member list, a few cache lines of it: the due date is rarely among the first keys.
        const char* first = reinterpret_cast<const char*>(members[k]->data());
        const size_t bytes = std::min(members[k]->size() * sizeof(Json::object_t::value_type), MEMBER_BYTES);
        for (size_t off = 0; off < bytes; off += 64) __builtin_prefetch(first + off);
      }
    for (size_t k = 0; k < n; ++k) {
      due[k] = nullptr;
      if (!members[k]) continue;
      const DueFields f = due_fields(*members[k]);
      if (!f.due || (f.out_of_review && !text::is_falsy(*f.out_of_review))) continue;
      due[k] = f.due->get_ptr<const std::string*>();
      if (due[k]) __builtin_prefetch(due[k]);
    }
    for (size_t k = 0; k < n; ++k)
      if (due[k] && !due[k]->empty()) tally.add(*due[k]);
  }
}

}  // namespace

DayCounts due_day_counts(const AppState& state) {
  const NameSet excluded = state.due_rules().srs_excluded_modules();
  DayTally tally;
  for (const auto& [module, list] : state.data)
    if (list && !excluded.contains(module)) count_list(*list, tally);
  return tally.counts();
}

std::vector<std::array<int, 7>> month_weeks(int year, int month) {
  QDate first(year, month, 1);
  const int days = first.daysInMonth();
  int col = first.dayOfWeek() - 1;  // Monday 0
  std::vector<std::array<int, 7>> weeks;
  std::array<int, 7> week{};
  for (int day = 1; day <= days; ++day) {
    week[static_cast<size_t>(col)] = day;
    if (++col == 7) {
      weeks.push_back(week);
      week = {};
      col = 0;
    }
  }
  if (col) weeks.push_back(week);
  return weeks;
}

std::string day_key(int year, int month, int day) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d-%02d-%02d", year, month, day);
  return buf;
}

YearMonth shift_month(YearMonth ym, int d) {
  int month = ym.month + d, year = ym.year;
  if (month > 12) {
    month = 1;
    ++year;
  } else if (month < 1) {
    month = 12;
    --year;
  }
  return {year, month};
}

std::string month_title(YearMonth ym) {
  return std::string(MONTH_NAMES[ym.month]) + " " + std::to_string(ym.year);
}

std::string day_cell_text(int day, int count) {
  return count ? std::to_string(day) + "\n● " + fr::number(count).toStdString() : std::to_string(day);
}

std::string day_click_text(const std::string& key, int count) {
  // The day as a French sentence writes it; a key that is no date is shown as it stands.
  const QDate day = QDate::fromString(QString::fromStdString(key), Qt::ISODate);
  QString text = QStringLiteral("Date sélectionnée\u00a0: ") +
                 (day.isValid() ? fr::date(day) : QString::fromStdString(key));
  if (count > 0) text += u'\n' + fr::count(count, u"carte") + QStringLiteral(" à réviser ce jour-là");
  return text.toStdString();
}

}  // namespace korvane
