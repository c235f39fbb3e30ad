/*
 * Appends dated error entries to a log and tells, at a normal exit, whether something else wrote
 * to it meanwhile. `install` must come first: it hands the fatal-signal reporter an open
 * descriptor and sets `size_`, the mark later growth is measured against. `append_entry` moves
 * that mark past its own text, and `note_clean_exit` compares it with the file. The free functions
 * turn an exception into text for the log and for the error box.
 */
#include "core/startup/journal.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <typeinfo>

#include "platform/fatal.h"

namespace korvane {
namespace {

std::optional<std::uint64_t> file_size(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

bool append_once(const std::string& path, std::string_view text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // One write on an append descriptor puts the entry at the end in one piece; a short write counts
  // as a failure. The descriptor is closed in either case.
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return ::close(fd) == 0 && ok;
}

std::string demangle(const char* name) {
  int status = 0;
  // The demangler allocates its result with malloc, hence `free` as the deleter.
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return status == 0 && out ? std::string(out.get()) : std::string(name);
}

// Rethrows the error to learn its type, and recurses before writing its own line so the oldest
// cause comes first. The depth limit stops at nine errors in a chain. `error` must not be null.
void describe_into(std::string& out, std::exception_ptr error, int depth) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    // An error raised while another was handled: the earlier one is reported first.
    if (const auto* nested = dynamic_cast<const std::nested_exception*>(&e);
        nested && nested->nested_ptr() && depth < 8) {
      describe_into(out, nested->nested_ptr(), depth + 1);
      out += "\nPendant le traitement de l'erreur ci-dessus, une autre erreur est survenue :\n\n";
    }
    out += demangle(typeid(e).name()) + ": " + e.what() + "\n";
  } catch (...) {
    std::type_info* t = abi::__cxa_current_exception_type();
    out += (t ? demangle(t->name()) : std::string("erreur inconnue")) + "\n";
  }
}

}  // namespace

std::string local_time_text(const char* format, const Clock& clock) {
  const QDateTime now = clock.now();
  const QDate day = now.date();
  const QTime hour = now.time();
  std::tm local{};
  // A `tm` counts years from 1900, months and days of the year from 0, and weekdays from Sunday as
  // 0, where Qt has Sunday as 7. Tuesday 4 March 2025 becomes 125, 2, 62 and weekday 2.
  local.tm_year = day.year() - 1900;
  local.tm_mon = day.month() - 1;
  local.tm_mday = day.day();
  local.tm_wday = day.dayOfWeek() % 7;
  local.tm_yday = day.dayOfYear() - 1;
  local.tm_hour = hour.hour();
  local.tm_min = hour.minute();
  local.tm_sec = hour.second();
  local.tm_isdst = -1;
  char buf[64];
  std::strftime(buf, sizeof buf, format, &local);
  return buf;
}

std::string ErrorJournal::stamp() const {
  return journal_stamp(clock_ ? *clock_ : default_clock());
}

void ErrorJournal::install() {
  int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  if (!install_fatal_reporter(fd)) {
    ::close(fd);
    return;
  }
  // The descriptor stays open from here on, because the reporter now holds it.
  crash_fd_ = fd;
  struct stat st {};
  if (::fstat(fd, &st) == 0) size_ = static_cast<std::uint64_t>(st.st_size);
}

void ErrorJournal::append_entry(std::string_view details) {
  std::string entry = "\n[" + stamp() + "]\n";
  entry += details;
  if (!append_once(path_, entry)) return;
  if (std::optional<std::uint64_t> now = file_size(path_)) size_ = now;
}

void ErrorJournal::note_clean_exit() {
  if (!size_) return;
  std::optional<std::uint64_t> now = file_size(path_);
  // With 500 recorded, a file of 820 bytes gets the note and one of 500 does not. The note leaves
  // `size_` unchanged, so call this once.
  if (!now || *now <= *size_) return;
  std::string line = "[";
  line += stamp();
  line +=
      "] \u2191 signal\u00E9 par Windows mais rattrap\u00E9 : Sollvanta a continu\u00E9 puis s'est "
      "ferm\u00E9 normalement (pas un plantage).\n";
  append_once(path_, line);
}

std::string describe_error(std::exception_ptr error, std::string_view where) {
  std::string out = "Erreur non rattrap\u00E9e";
  if (!where.empty()) {
    out += " (";
    out += where;
    out += ")";
  }
  out += " :\n";
  if (error) describe_into(out, error, 0);
  return out;
}

std::string error_box_text(std::string_view details) {
  constexpr size_t KEEP = 1200;
  size_t start = details.size();
  size_t kept = 0;
  while (start > 0 && kept < KEEP) {
    --start;
    // Counts only bytes that start a UTF-8 character, so the cut falls on a character boundary:
    // for "é", the second byte is passed over and the first one counts.
    if ((static_cast<unsigned char>(details[start]) & 0xC0) != 0x80) ++kept;
  }
  return "Une erreur est survenue (d\u00E9tails dans korvane_qt_erreurs.log) :\n\n" +
         std::string(details.substr(start));
}

}  // namespace korvane
