#include "core/packs/open_pack.h"

#include <zip.h>

#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "core/ai/settings.h"
#include "core/anki/duplicates.h"
#include "core/clock/clock.h"
#include "core/error.h"
#include "core/images/intake.h"
#include "core/packs/pack_file.h"
#include "core/review/translation.h"
#include "core/state/module_tree.h"
#include "core/state/state.h"
#include "core/storage/card_fields.h"
#include "core/storage/constants.h"
#include "core/storage/imagerefs.h"
#include "core/storage/imagestore.h"
#include "core/storage/json_format.h"
#include "core/storage/jsonio.h"
#include "core/storage/occlusion.h"
#include "core/storage/zip_writer.h"
#include "core/text/text_bound.h"
#include "core/threads/thread_pool.h"

namespace korvane::packs {
namespace fs = std::filesystem;

namespace {

// A path inside `root` once both are canonical: a link out of the folder does not count.
bool inside(const fs::path& file, const fs::path& root) {
  auto f = file.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++f)
    if (f == file.end() || *f != *r) return false;
  return f != file.end();
}

fs::path canonical_root(const std::string& images_dir) {
  std::error_code ec;
  fs::path root = fs::weakly_canonical(fs::absolute(images_dir), ec);
  // "images/" and "images" are one folder.
  return root.has_filename() ? root : root.parent_path();
}

// The file a card's reference brings into a pack: a regular file inside the image folder once
// links are followed, so that no reference carries another file of the computer into a pack.
std::optional<fs::path> bundled_file(const std::string& ref, const std::string& images_dir,
                                     const fs::path& root) {
  if (ref.empty() || ref.starts_with("pack://")) return std::nullopt;
  auto found = resolve_image_path(ref, images_dir);
  if (!found) return std::nullopt;
  std::error_code ec;
  fs::path file = fs::canonical(*found, ec);
  if (ec || !fs::is_regular_file(file, ec) || !inside(file, root)) return std::nullopt;
  return file;
}

std::string trimmed(const std::string& s) {
  const char* space = " \t\r\n";
  size_t b = s.find_first_not_of(space);
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(space) - b + 1);
}

// The entry names given out so far, so that two different files never share one.
class PictureNames {
 public:
  std::string take(const std::string& file_name) {
    std::string name = pack_picture_name(file_name);
    if (used_.insert(name).second) return name;
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string ext = stem.size() == name.size() ? "" : name.substr(dot);
    for (int n = 2;; ++n) {
      std::string candidate = stem + "_" + std::to_string(n) + ext;
      if (used_.insert(candidate).second) return candidate;
    }
  }

 private:
  std::set<std::string> used_;
};

}  // namespace

std::string pack_picture_name(std::string_view file_name) {
  std::string out;
  for (unsigned char c : file_name) {
    bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                c == '-' || c == '_';
    out.push_back(kept ? char(c) : '_');
  }
  // Dots alone would name a folder.
  if (out.find_first_not_of('.') == std::string::npos) out = "image" + out;
  return out;
}

std::string export_refusal(const AppState& st, const std::optional<std::string>& module) {
  if (!module || module->empty() || !st.data.contains(*module))
    return "Choisissez d'abord, dans la liste, le module à exporter.";
  if (*module == FAV_KEY) return "Les favoris ne s'exportent pas\u00a0: choisissez un de vos modules.";
  if (st.is_pack_module(*module))
    return "Ce module vient d'un pack installé\u00a0: il ne peut pas être exporté de nouveau.";
  return {};
}

ExportChoice export_choice(const AppState& st, const std::string& module) {
  ExportChoice choice;
  std::set<std::string> pictures;
  for (const auto& [name, list] : st.data) {
    if (!list || (name != module && !is_inside(name, module))) continue;
    FicheList cards = cards_of(*list);
    for (const Json& ref : iter_image_paths(cards))
      if (ref.is_string() && !ref.get_ref<const std::string&>().empty())
        pictures.insert(ref.get<std::string>());
    choice.cards += int(cards.size());
    choice.translations += traduction::shipped_count(cards);
    choice.modules.emplace_back(name, std::move(cards));
  }
  choice.pictures = int(pictures.size());
  return choice;
}

std::vector<std::string> missing_pictures(const ModuleCards& modules, const std::string& images_dir) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  const fs::path root = canonical_root(images_dir);
  for (const auto& [name, cards] : modules)
    for (const Json& ref : iter_image_paths(cards)) {
      if (!ref.is_string() || ref.get_ref<const std::string&>().empty()) continue;
      const std::string path = ref.get<std::string>();
      if (!bundled_file(path, images_dir, root) && seen.insert(path).second) out.push_back(path);
    }
  return out;
}

std::string safe_file_name(std::string_view title) {
  std::string out;
  for (char c : title)
    out.push_back(std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos ||
                          static_cast<unsigned char>(c) < 0x20
                      ? '_'
                      : c);
  out = trimmed(out);
  return out.empty() ? "pack" : out;
}

namespace {

// A refusal of the writer, already in the student's words: passed on as it is.
struct Refusal : Error {
  using Error::Error;
};

// The text of pack.json, made a few cards at a time straight from the student's cards: what a
// pack card leaves out is passed over, the progress is written as a new card's, each picture
// reference as its entry. Written as stock JSON readers read it (no NaN), since others' programs
// read packs too.
class PackJsonText {
 public:
  PackJsonText(const ModuleCards& modules, std::string head, std::function<Json(const Json&)> bundle,
               OpenPackWritten& written)
      : modules_(modules), head_(std::move(head)), bundle_(std::move(bundle)), written_(written) {}

  // Appends about `want` bytes to `out`; false once the text is whole.
  bool fill(std::string& out, size_t want) {
    const size_t before = out.size(), target = before + want;
    bool more = true;
    if (!opened_) {
      out += head_;
      opened_ = true;
    }
    while (out.size() < target) {
      if (module_ == modules_.size()) {
        out += "}}";
        more = false;
        break;
      }
      const auto& [name, cards] = modules_[module_];
      if (!in_list_) {
        if (module_ > 0) out += ',';
        dump_text_into(out, name);
        out += ":[";
        in_list_ = true;
        first_ = true;
      }
      if (card_ == cards.size()) {
        out += ']';
        ++module_;
        card_ = 0;
        in_list_ = false;
        continue;
      }
      const FicheRef& ref = cards[card_++];
      if (!is_card(ref)) continue;
      if (AppState::is_pack_fiche(*ref)) {
        ++written_.pack_cards;
        continue;
      }
      if (!first_) out += ',';
      first_ = false;
      // Through a buffer of the card's size: each value's writer makes room ahead of what it
      // writes, which at the end of a large text would be a large room to clear.
      scratch_.clear();
      card(scratch_, *ref, name);
      out += scratch_;
      ++written_.cards;
    }
    made_ += out.size() - before;
    if (std::int64_t(made_) > MAX_PACK_JSON_BYTES)
      throw Refusal("Le pack n'a pas pu être écrit\u00a0: ses fiches dépassent " +
                    std::to_string(MAX_PACK_JSON_BYTES >> 20) + " Mio.");
    return more;
  }

 private:
  // The card as a new one: the student's marks and progress left out, the scheduling fields of a
  // card never reviewed in their places (or after the others when the card had none).
  void card(std::string& out, const Fiche& card, const std::string& module) {
    static const JsonKey image(card::key::IMAGE_PATH), question_images(card::key::IMAGE_PATHS),
        answer_images(card::key::ANSWER_IMAGE_PATHS);
    static const std::array<JsonKey, 8> left_out = {card::FAVORI.key,   card::HORS_SRS.key, card::LEARN.key,
                                                    card::IMPORTEE.key, card::FSRS.key,     card::LAPSES.key,
                                                    card::LEECH.key,    card::REVLOG.key};
    static const std::array<JsonKey, 4> reset = {card::INTERVAL.key, card::REPETITION.key, card::EASE.key,
                                                 card::DUE_DATE.key};
    const std::array<Json, 4> fresh = {Json(0), Json(0), Json(2.5), Json(today_)};
    std::array<bool, 4> seen{};
    char opening = '{';
    const auto member = [&](const JsonKey& key) {
      out += opening;
      opening = ',';
      dump_text_into(out, key.str());
      out += ':';
    };
    for (const auto& [key, value] : card.get_ref<const Json::object_t&>()) {
      if (std::find(left_out.begin(), left_out.end(), key) != left_out.end()) continue;
      const auto r = std::find(reset.begin(), reset.end(), key);
      if (r != reset.end()) {
        const auto k = size_t(r - reset.begin());
        seen[k] = true;
        member(key);
        dump_json_into(out, fresh[k], LAYOUT);
      } else if (key == image) {
        member(key);
        dump_json_into(out, value.is_string() ? bundle_(value) : value, LAYOUT);
      } else if ((key == question_images || key == answer_images) && value.is_array()) {
        member(key);
        char item = '[';
        for (const Json& ref : value) {
          out += item;
          item = ',';
          dump_json_into(out, bundle_(ref), LAYOUT);
        }
        out += item == '[' ? "[]" : "]";
      } else {
        // What no reader of ours would take back is not written.
        if (!fits_when_stored(value, PACK_CARD_LEVELS_ABOVE + 1))
          throw Refusal("Le pack n'a pas pu être écrit\u00a0: une fiche du module « " + module +
                        " » a trop de niveaux imbriqués.");
        member(key);
        dump_json_into(out, value, LAYOUT);
      }
    }
    for (size_t k = 0; k < reset.size(); ++k)
      if (!seen[k]) {
        member(reset[k]);
        dump_json_into(out, fresh[k], LAYOUT);
      }
    out += opening == '{' ? "{}" : "}";
  }

  static constexpr JsonLayout LAYOUT{.non_finite_as_null = true};
  const ModuleCards& modules_;
  const std::string head_;
  const std::function<Json(const Json&)> bundle_;
  OpenPackWritten& written_;
  const std::string today_ = today_str();
  std::string scratch_;
  size_t module_ = 0, card_ = 0, made_ = 0;
  bool opened_ = false, in_list_ = false, first_ = true;
};

}  // namespace

OpenPackWritten write_open_pack(const std::string& dest, const ModuleCards& modules, const Json& meta,
                                const std::string& images_dir, const ProgressFn& progress) {
  OpenPackWritten written;
  std::error_code ec;
  const fs::path root = canonical_root(images_dir);
  std::map<std::string, std::string> entry_of;                // canonical file -> "images/" entry
  std::vector<std::pair<std::string, std::string>> pictures;  // entry, file
  PictureNames names;
  const auto bundle = [&](const Json& ref) -> Json {
    if (!ref.is_string() || ref.get_ref<const std::string&>().empty()) return ref;
    std::optional<fs::path> found = bundled_file(ref.get<std::string>(), images_dir, root);
    if (!found) {
      ++written.missing;
      return "";
    }
    const fs::path& file = *found;
    auto [it, fresh] = entry_of.try_emplace(file.string());
    if (fresh) {
      it->second = std::string(PACK_IMAGES) + names.take(file.filename().string());
      pictures.emplace_back(it->second, file.string());
    }
    // A path inside a pack is the picture's entry name, as signed packs write it.
    return it->second;
  };

  std::int64_t cards_in = 0;
  for (const auto& [name, cards] : modules)
    cards_in += std::count_if(cards.begin(), cards.end(),
                              [](const FicheRef& c) { return is_card(c) && !AppState::is_pack_fiche(*c); });
  if (cards_in > MAX_PACK_CARDS)
    throw Error("Le pack n'a pas pu être écrit\u00a0: plus de " + grouped_digits(MAX_PACK_CARDS) +
                " fiches.");

  Json clean_meta = Json::object();
  for (std::string_view key : META_FIELDS) {
    auto it = meta.find(std::string(key));
    if (it != meta.end() && it->is_string()) clean_meta[std::string(key)] = trimmed(it->get<std::string>());
  }
  std::string head = "{\"format\":";
  dump_text_into(head, std::string(PACK_VERSION));
  head += ",\"meta\":";
  dump_json_into(head, clean_meta);
  head += ",\"modules\":{";
  PackJsonText text(modules, std::move(head), bundle, written);

  const std::string temp = dest + ".tmp";
  try {
    ZipWriter zip(temp);
    zip.add_deflated_stream(
        std::string(PACK_JSON), [&text](std::string& out, size_t want) { return text.fill(out, want); },
        std::uint64_t(MAX_PACK_JSON_BYTES), std::time_t(default_clock().now().toSecsSinceEpoch()));
    written.pictures = int(pictures.size());
    std::int64_t picture_bytes = 0;
    for (const auto& [entry, file] : pictures) {
      const auto size = std::int64_t(fs::file_size(file, ec));
      if (ec) continue;  // the writer names it
      if (size > MAX_PACK_IMAGE_BYTES)
        throw Refusal("Le pack n'a pas pu être écrit\u00a0: l'image « " + fs::path(file).filename().string() +
                      " » dépasse 100 Mio.");
      picture_bytes += size;
      if (picture_bytes > MAX_OPEN_PACK_PICTURES)
        throw Refusal("Le pack n'a pas pu être écrit\u00a0: ses images dépassent 1 Gio.");
    }
    // The pictures are most of the bytes: progress follows them.
    const auto total = std::int64_t(pictures.size());
    std::int64_t done = 0;
    for (const auto& [entry, file] : pictures)
      zip.add_stored_file(entry, file, [&] {
        ++done;
        if (progress) progress(done * 1000 / total, 1000);
      });
    zip.close();
  } catch (const Refusal&) {
    fs::remove(temp, ec);
    throw;
  } catch (const Error& e) {
    fs::remove(temp, ec);
    throw Error(std::string("Le pack n'a pas pu être écrit\u00a0: ") + e.what());
  }
  if (progress && pictures.empty()) progress(1000, 1000);
  fs::rename(temp, dest, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw Error("Le pack n'a pas pu être écrit\u00a0: " + ec.message());
  }
  return written;
}

namespace {

// Unpacks the named entries of a pack into `scratch`, each under its picture name, on a few
// threads with a reader each, counting the bytes against the cap on all pictures, and decodes each
// picture there once, as every picture that enters must be. take(k) waits for the k-th and hands
// its file over with what its decoding found, or throws what unpacking it threw.
class Unpacker {
 public:
  struct Picture {
    fs::path file;
    bool unreadable = false;  // it does not decode
    bool larger = false;      // over the pixel cap: stored scaled down
  };

  Unpacker(const std::string& path, const PackReader& reader, fs::path scratch,
           std::vector<std::string> entries)
      : entries_(std::move(entries)), slots_(entries_.size()) {
    // Under a name of letters, digits and dots, never under the entry's; in a folder of its own
    // when an earlier picture has that name.
    std::set<std::string> taken;
    for (size_t k = 0; k < entries_.size(); ++k) {
      const std::string name = pack_picture_name(fs::path(entries_[k]).filename().string());
      slots_[k].own_folder = !taken.insert(name).second;
      slots_[k].file = slots_[k].own_folder ? scratch / std::to_string(k) / name : scratch / name;
    }
    const size_t threads = std::min<size_t>(
        {UNPACK_THREADS, entries_.size(), std::max(1u, std::thread::hardware_concurrency())});
    try {
      for (size_t t = 0; t < threads; ++t)
        workers_.push_back(ThreadPool::shared().start_thread(
            [this, path, &reader, t] { work(t == 0 ? &reader : nullptr, path); }));
    } catch (...) {
      stop();
      throw;
    }
  }
  Unpacker(const Unpacker&) = delete;
  Unpacker& operator=(const Unpacker&) = delete;
  ~Unpacker() { stop(); }

  Picture take(size_t k) {
    Slot& slot = slots_.at(k);
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return slot.done; });
    if (slot.error) std::rethrow_exception(slot.error);
    return {slot.file, slot.unreadable, slot.larger};
  }

 private:
  static constexpr size_t UNPACK_THREADS = 4;
  void stop() {
    stop_ = true;
    for (ThreadPool::Thread& w : workers_) w.join();
  }
  struct Slot {
    bool done = false;
    fs::path file;  // fixed before the threads start
    bool own_folder = false;
    std::exception_ptr error;
    bool unreadable = false, larger = false;
  };

  // The caller's reader serves one thread; the others open the file again (libzip's archives are
  // not shared between threads).
  void work(const PackReader* shared, const std::string& path) {
    std::unique_ptr<PackReader> own;
    std::exception_ptr open_error;
    if (!shared) {
      try {
        own = std::make_unique<PackReader>(path);
      } catch (...) {
        open_error = std::current_exception();
      }
    }
    const PackReader* reader = shared ? shared : own.get();
    for (size_t k; !stop_ && (k = next_++) < entries_.size();) {
      std::exception_ptr error = open_error;
      bool unreadable = false, larger = false;
      if (!error) {
        try {
          unpack(*reader, k);
        } catch (...) {
          error = std::current_exception();
        }
      }
      // Decoded on this thread: the caller, storing the pictures one after the other, only waits
      // for the slowest of these threads instead of decoding every picture itself.
      if (!error) {
        try {
          larger = !images::verify_image_file(QString::fromStdString(slots_[k].file.string())).isNull();
        } catch (const Error&) {
          unreadable = true;
        }
      }
      std::lock_guard lock(mutex_);
      slots_[k].done = true;
      slots_[k].error = error;
      slots_[k].unreadable = unreadable;
      slots_[k].larger = larger;
      ready_.notify_all();
    }
  }

  void unpack(const PackReader& reader, size_t k) {
    const Slot& slot = slots_[k];
    if (slot.own_folder) fs::create_directories(slot.file.parent_path());
    std::ofstream os(slot.file, std::ios::binary);
    reader.stream(entries_[k], MAX_PACK_IMAGE_BYTES, [&](const char* data, size_t n) {
      // Every thread's bytes so far, these included, read in the same step as they are added.
      const std::int64_t total = total_ += std::int64_t(n);
      if (total > MAX_OPEN_PACK_PICTURES) throw PackError("les images du pack dépassent 1 Gio.");
      os.write(data, std::streamsize(n));
    });
    if (!os.flush()) throw Error("Écriture impossible dans le dossier temporaire.");
  }

  const std::vector<std::string> entries_;
  std::vector<Slot> slots_;
  std::atomic<size_t> next_ = 0;
  std::atomic<std::int64_t> total_ = 0;
  std::atomic<bool> stop_ = false;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<ThreadPool::Thread> workers_;  // long-lived: the unpacking ends with the reader
};

}  // namespace

OpenPackRead read_open_pack(const std::string& path, const std::string& images_dir,
                            const ProgressFn& progress) {
  PackReader reader(path);
  if (!reader.has(PACK_JSON)) throw PackError("pack.json absent.");
  Json pack = read_pack_json(reader.read(PACK_JSON, MAX_PACK_JSON_BYTES));
  const auto not_format = [] { throw PackError("pack.json n'a pas le format attendu."); };
  if (!pack.is_object() || !pack.contains("modules") || !pack["modules"].is_object()) not_format();
  for (const auto& [name, cards] : pack["modules"].items()) {
    if (!cards.is_array()) not_format();
    for (const Json& c : cards)
      if (!c.is_object()) not_format();
  }

  OpenPackRead out;
  if (pack.contains("meta") && pack["meta"].is_object()) out.meta = pack["meta"];
  ImageStore store(images_dir);
  // Private, removed with everything in it; beside the image folder, so that a picture goes in
  // by a rename instead of a second copy.
  std::optional<QTemporaryDir> scratch;
  scratch.emplace(
      QString::fromStdString((fs::path(store.dir).parent_path() / ".importation-XXXXXX").string()));
  if (!scratch->isValid()) scratch.emplace();
  if (!scratch->isValid()) throw Error("Dossier temporaire indisponible.");
  // The "images/" entry a card's reference names, when the pack holds it.
  const auto entry_of = [&](const Json& ref) -> std::optional<std::string> {
    const std::string& value = ref.get_ref<const std::string&>();
    std::string entry = value.starts_with(PACK_IMAGES) ? value : std::string(PACK_IMAGES) + value;
    if (entry.size() == PACK_IMAGES.size() || !reader.has(entry)) return std::nullopt;
    return entry;
  };
  const auto named = [](const Json& ref) {
    return ref.is_string() && !ref.get_ref<const std::string&>().empty();
  };

  // The pictures the cards name, each once, in the order the cards first name them; unpacked
  // ahead on a few threads while the cards are read, and stored in that order.
  std::map<std::string, std::string> stored;  // entry -> stored path
  std::vector<std::string> wanted;
  for (auto& [name, cards] : pack["modules"].items())
    for (Json& card : cards)
      _map_image_fields(card, [&](const Json& ref) -> Json {
        if (named(ref))
          if (auto entry = entry_of(ref); entry && stored.try_emplace(*entry).second)
            wanted.push_back(*entry);
        return ref;
      });
  Unpacker unpacker(path, reader, fs::path(scratch->path().toStdString()), wanted);

  int done = 0, count = 0;
  size_t next = 0;
  for (const auto& [name, cards] : pack["modules"].items()) count += int(cards.size());
  const Json dropped = nullptr;
  // A stored path is never empty nor this: the mark of a picture that did not decode.
  static const std::string UNREADABLE(1, '\0');
  const auto bring = [&](const Json& ref) -> Json {
    if (!named(ref)) return ref;
    const std::optional<std::string> entry = entry_of(ref);
    if (!entry) {
      ++out.missing;
      return dropped;
    }
    std::string& at = stored.at(*entry);
    if (at == UNREADABLE) {
      ++out.missing;
      return dropped;
    }
    if (!at.empty()) return at;
    // Entries come in the order they were wanted. One that does not decode is dropped as a missing
    // one, and one over the pixel cap is stored scaled down.
    const Unpacker::Picture picture = unpacker.take(next++);
    std::error_code gone;
    try {
      at = picture.unreadable ? UNREADABLE
           : picture.larger   ? images::take_in(QString::fromStdString(picture.file.string()), store).first
                              : store.adopt(picture.file.string()).first;
    } catch (const Error&) {
      at = UNREADABLE;
    }
    if (at == UNREADABLE) ++out.missing;
    fs::remove(picture.file, gone);
    return at == UNREADABLE ? dropped : Json(at);
  };
  const std::string today = today_str();
  for (auto& [name, cards] : pack["modules"].items()) {
    FicheList list;
    list.reserve(cards.size());
    // Taken out of the pack's record: a large pack is not held twice.
    for (Json& source : cards) {
      Fiche card = std::move(source);
      reset_progress(card, today);
      for (const char* key :
           {card::UID.key, card::PACK.key, card::FAVORI.key, card::HORS_SRS.key, card::LEARN.key})
        card.erase(key);
      _map_image_fields(card, bring);
      // A picture the pack does not hold leaves no trace in the card.
      for (const char* key : IMG_SINGLE)
        if (card.contains(key) && card[key].is_null()) card.erase(key);
      for (const char* key : IMG_LISTS)
        if (card.contains(key) && card[key].is_array()) {
          Json kept = Json::array();
          for (const Json& v : card[key])
            if (!v.is_null()) kept.push_back(v);
          card[key] = std::move(kept);
        }
      out.texts_cut += text::bound_card_texts(card);
      list.push_back(make_fiche(std::move(card)));
      if (progress) progress(++done, count);
    }
    out.modules.emplace_back(name, std::move(list));
  }
  return out;
}

namespace {

// The name `name` is filed under so that it lands in no installed pack's tree: the first of its
// ancestors, from the root, that is a pack module gets " (importé)", and everything below it
// follows, so that a module and its sub-modules stay one tree.
std::string outside_packs(const AppState& st, const std::string& name) {
  for (size_t end = name.find(SEP);; end = name.find(SEP, end + SEP.size())) {
    std::string top = name.substr(0, end);
    if (st.is_pack_module(top)) {
      while (st.is_pack_module(top)) top += " (importé)";
      return end == std::string::npos ? top : top + name.substr(end);
    }
    if (end == std::string::npos) return name;
  }
}

}  // namespace

OpenPackFiled file_open_pack(AppState& st, OpenPackRead& read) {
  OpenPackFiling filing(st, read);
  while (!filing.step(std::numeric_limits<size_t>::max())) {
  }
  return filing.filed();
}

void OpenPackFiling::open_module() {
  std::string name = trimmed(read_.modules[module_].first);
  if (name.empty() || name == FAV_KEY) name = "Pack importé";
  name = outside_packs(st_, name);
  for (std::string parent = parent_of(name); !parent.empty(); parent = parent_of(parent))
    if (!st_.data.contains(parent)) st_.data.set(parent, make_fiche_list());
  list_ = st_.data.get(name);
  if (!list_) {
    list_ = make_fiche_list();
    st_.data.set(name, list_);
  }
  if (std::find(filed_.modules.begin(), filed_.modules.end(), name) == filed_.modules.end())
    filed_.modules.push_back(name);
  seen_.clear();
  existing_ = list_->size();
  // Room for every signature at once: growing the set rehashes all it holds, within one slice.
  seen_.reserve(existing_ + read_.modules[module_].second.size());
  at_ = 0;
  reading_existing_ = open_ = true;
}

bool OpenPackFiling::step(size_t budget) {
  while (module_ < read_.modules.size()) {
    if (!open_) open_module();
    if (reading_existing_) {
      // What the module held before this pack's cards came: a card already there is left out.
      for (; at_ < existing_; ++at_) {
        if (budget-- == 0) return false;
        if (is_card((*list_)[at_])) seen_.insert(anki::fiche_signature(*(*list_)[at_]));
      }
      reading_existing_ = false;
      at_ = 0;
    }
    const FicheList& cards = read_.modules[module_].second;
    for (; at_ < cards.size(); ++at_) {
      if (budget-- == 0) return false;
      const FicheRef& card = cards[at_];
      if (!is_card(card)) continue;
      if (seen_.insert(anki::fiche_signature(*card)).second) {
        card::IMPORTEE.write(*card, true);
        list_->push_back(card);
        ++filed_.added;
      } else {
        ++filed_.duplicates;
      }
    }
    // The signatures go a slice at a time too: a large module's take tens of milliseconds to free.
    for (; !seen_.empty(); seen_.erase(seen_.begin()))
      if (budget-- == 0) return false;
    open_ = false;
    list_.reset();
    ++module_;
  }
  return true;
}

}  // namespace korvane::packs
