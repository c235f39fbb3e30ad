#include "fuzz_targets.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "../core/packs/pack_fixture.h"
#include "core/ai/cards.h"
#include "core/ai/compat.h"
#include "core/ai/complete.h"
#include "core/ai/errors.h"
#include "core/ai/gemini.h"
#include "core/ai/paste.h"
#include "core/ai/settings.h"
#include "core/ai/translate.h"
#include "core/anki/importer.h"
#include "core/backup/backup.h"
#include "core/cours/html.h"
#include "core/error.h"
#include "core/packs/open_pack.h"
#include "core/server/friends.h"
#include "core/server/lan_finder.h"
#include "core/server/messages.h"
#include "core/server/updater.h"
#include "core/storage/json_format.h"
#include "core/storage/values.h"

namespace korvane::fuzz {

namespace {

QTemporaryDir& scratch() {
  static QTemporaryDir dir;
  return dir;
}

// A fresh folder under the scratch folder for one input, removed with what the input left there.
class InputFolder {
 public:
  InputFolder() : path_(scratch().path().toStdString() + "/input") {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~InputFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  // The input as a file of the folder, where a reader that takes a path finds it.
  std::string write(const std::string& name, const std::uint8_t* data, std::size_t size) const {
    const std::string file = path_ + "/" + name;
    QFile f(QString::fromStdString(file));
    if (f.open(QIODevice::WriteOnly)) f.write(reinterpret_cast<const char*>(data), qint64(size));
    return file;
  }

 private:
  std::string path_;
};

// Runs one reader: a refusal (korvane::Error, with its French message) is an answer like another;
// any other exception escapes to the fuzzer as a fault.
template <typename Read>
void read_or_refuse(Read&& read) {
  try {
    read();
  } catch (const Error&) {
  }
}

std::string text_of(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// The input of a reader whose cost grows with its input: as it stands, or its rest repeated when
// its first byte asks for it, within `cap` bytes.
QByteArray repeated(const std::uint8_t* data, std::size_t size, std::size_t cap) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  if (size == 0 || data[0] < 0xF8) return bytes;
  const QByteArray unit = bytes.mid(1);
  if (unit.isEmpty()) return unit;
  const std::size_t times = std::size_t(1) << (2 * (data[0] - 0xF7));
  const std::size_t fit = std::max<std::size_t>(1, cap / std::size_t(unit.size()));
  return unit.repeated(qsizetype(std::min(times, fit)));
}

// The entries of an open pack built from text. The first byte chooses how the entries are kept:
// an odd one ("S") stores them, an even one ("D") deflates them. Then pack.json, and after each
// line "==> <name>" an entry of that name holding what follows, up to the next such line.
constexpr std::string_view ENTRY_MARK = "\n==> ";

std::vector<testing::ZipEntry> pack_entries_of(const std::string& text) {
  const zip_int32_t method = !text.empty() && (text[0] & 1) ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
  std::vector<testing::ZipEntry> entries;
  std::string name = "pack.json";
  std::size_t at = text.empty() ? 0 : 1;
  while (true) {
    const std::size_t mark = text.find(ENTRY_MARK, at);
    entries.push_back(
        {name, text.substr(at, mark == std::string::npos ? std::string::npos : mark - at), method});
    if (mark == std::string::npos) break;
    const std::size_t name_at = mark + ENTRY_MARK.size();
    const std::size_t line_end = text.find('\n', name_at);
    name = text.substr(name_at, line_end == std::string::npos ? std::string::npos : line_end - name_at);
    at = line_end == std::string::npos ? text.size() : line_end + 1;
  }
  return entries;
}

// A reply as every client of ours reads it first: the data files' own reader, or nothing.
std::optional<Json> reply_of(const std::string& body) {
  try {
    return parse_json(body);
  } catch (const Error&) {
    return std::nullopt;
  }
}

void read_update_announcement(const Json& reply) {
  if (!reply.is_object()) return;
  const Json config = Json::object();
  const UpdateDecision decision = decide_update(reply, config, "1.0.0");
  const bool is_verified = verified(reply);
  if (!decision.offer_version.empty())
    update_offer_texts(reply, decision.offer_version, "1.0.0", is_verified);
  if (auto it = reply.find("taille"); it != reply.end()) announced_size(*it);
}

void read_messages(const Json& reply) {
  messages::set_active(messages::messages_in(reply));
  messages::birthday_today("2026-12-27");
  Json seen = Json::array();
  for (const Json& m : messages::active())
    if (m.is_object() && m.contains("id")) seen = messages::seen_after_marking(seen, m["id"]);
}

void read_friends(const Json& reply) {
  const Json& amis = text::member(reply, "amis");
  if (!amis.is_array()) return;
  for (const Json& entry : amis) {
    amis::shown_name(text::member(entry, "prenom"));
    amis::fiches_of(entry);
    amis::visitor_look(text::member(entry, "chat"));
    amis::visit_text(entry);
  }
}

}  // namespace

void init() {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const QString data = scratch().path() + "/data";
  QDir().mkpath(data);
  qputenv("SOLLVANTA_DATA", data.toUtf8());
}

void write_built_pack(const std::string& path, const std::string& text) {
  testing::write_zip(path, pack_entries_of(text));
}

int open_pack(const std::uint8_t* data, std::size_t size) {
  InputFolder folder;
  std::string pack;
  if (size >= 2 && data[0] == 'P' && data[1] == 'K') {
    pack = folder.write("pack.zip", data, size);
  } else {
    pack = folder.path() + "/pack.zip";
    try {
      write_built_pack(pack, text_of(data, size));
    } catch (const std::runtime_error&) {
      return 0;  // names libzip will not write (empty, repeated): nothing to read
    }
  }
  read_or_refuse([&] { packs::read_open_pack(pack, folder.path() + "/images"); });
  return 0;
}

int backup(const std::uint8_t* data, std::size_t size) {
  InputFolder folder;
  const std::string archive = folder.write("sauvegarde.zip", data, size);
  try {
    backup_read_info(archive);
  } catch (const Error&) {
    return 0;
  }
  // The archive passed as a backup: its entries are restored into a data folder of its own.
  const BackupFolders into{folder.path() + "/donnees", folder.path() + "/donnees/images"};
  std::filesystem::create_directories(into.data_dir);
  read_or_refuse([&] { backup_restore(archive, {}, into); });
  return 0;
}

int server_replies(const std::uint8_t* data, std::size_t size) {
  const std::optional<Json> reply = reply_of(text_of(data, size));
  if (!reply) return 0;
  read_or_refuse([&] { read_update_announcement(*reply); });
  read_or_refuse([&] { read_messages(*reply); });
  messages::set_active(Json::array());
  read_or_refuse([&] { read_friends(*reply); });
  return 0;
}

int ai_replies(const std::uint8_t* data, std::size_t size) {
  const std::string text = text_of(data, size);
  // What a provider answered, as the card text readers take it.
  read_or_refuse([&] { _extract_json_block(text); });
  read_or_refuse([&] {
    for (const Json& item : items_of(_parse_cards_json(text))) question_key(item);
  });
  read_or_refuse([&] { _parse_items(text); });
  read_or_refuse([&] { _salvage_objects(text); });
  read_or_refuse([&] { parse_pasted(text); });
  const std::map<std::string, Json> wanted = {
      {"1", Json{{"q", "Quel nerf ?"}, {"r", "Le médian"}, {"c", Json::array({"a", "b"})}, {"x", "Note"}}}};
  read_or_refuse([&] { _parse_translations(text, wanted); });
  // The provider's reply body itself; a blocked answer is refused with AISafety.
  if (const std::optional<Json> reply = reply_of(text)) {
    read_or_refuse([&] { _gemini_text(*reply); });
    read_or_refuse([&] { _compat_answer(*reply); });
    for (const CompatProvider& p : OPENAI_COMPAT)
      read_or_refuse([&] { _listed_models(std::string(p.provider), *reply); });
    py_repr(*reply);
  }
  return 0;
}

int lan_datagrams(const std::uint8_t* data, std::size_t size) {
  const QByteArray datagram(reinterpret_cast<const char*>(data), qsizetype(size));
  read_announcement(datagram, "own-nonce", 12.5);
  return 0;
}

int import_text(const std::uint8_t* data, std::size_t size) {
  InputFolder folder;
  const QByteArray text = repeated(data, size, MAX_REPEATED_EXPORT);
  const std::string file = folder.write("export.txt", reinterpret_cast<const std::uint8_t*>(text.constData()),
                                        std::size_t(text.size()));
  // The pictures it names are looked for beside it, where only the export itself lies.
  read_or_refuse([&] {
    anki::import_anki_txt(QString::fromStdString(file), QString::fromStdString(folder.path() + "/images"),
                          {QString::fromStdString(folder.path())});
  });
  return 0;
}

int cours_html(const std::uint8_t* data, std::size_t size) {
  const QByteArray html = repeated(data, size, MAX_REPEATED_HTML);
  read_or_refuse([&] { cours::pasted_fragment(QString::fromUtf8(html)).toHtml(); });
  return 0;
}

const std::vector<Target>& targets() {
  static const std::vector<Target> all = {{"open_pack", open_pack},           {"backup", backup},
                                          {"server_replies", server_replies}, {"ai_replies", ai_replies},
                                          {"lan_datagrams", lan_datagrams},   {"import_text", import_text},
                                          {"cours_html", cours_html}};
  return all;
}

}  // namespace korvane::fuzz
