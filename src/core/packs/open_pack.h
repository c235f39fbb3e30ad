#pragma once

// The open pack file: a module and its sub-modules shared between students, with pictures and
// translations but without anyone's progress, and without a signature. Written and read on a
// worker thread. The writer reads the student's own cards in place, card by card: while it runs,
// nothing may change them (the export window is modal until it ends).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/anki/duplicates.h"
#include "core/storage/fiche.h"

namespace korvane {
class AppState;
}

namespace korvane::packs {

using ModuleCards = std::vector<std::pair<std::string, FicheList>>;
using ProgressFn = std::function<void(std::int64_t done, std::int64_t total)>;

inline constexpr std::int64_t MAX_OPEN_PACK_PICTURES = std::int64_t(1) << 30;  // 1 GiB in all

struct OpenPackWritten {
  int cards = 0;
  int pack_cards = 0;  // cards of installed packs, left out
  int pictures = 0;
  int missing = 0;  // references to no file of the image folder
};

// The picture's name as the pack keeps it: letters, digits, ".", "-" and "_" only.
std::string pack_picture_name(std::string_view file_name);

// Writes `dest` (through "<dest>.tmp", then renamed), pack.json deflated as its text is made, a
// few cards at a time, so that neither the cards nor the text are ever held twice. Only regular files inside
// `images_dir` are bundled; any other reference counts as missing and leaves the card empty there. `meta`:
// the META_FIELDS given as texts, trimmed. Throws korvane::Error, leaving no file behind.
OpenPackWritten write_open_pack(const std::string& dest, const ModuleCards& modules, const Json& meta,
                                const std::string& images_dir, const ProgressFn& progress = {});

struct OpenPackRead {
  ModuleCards modules;
  Json meta = Json::object();
  int missing = 0;          // picture names with no "images/" entry or no picture that decodes, dropped
  long long texts_cut = 0;  // card texts cut to the bound of a card's text
};

// Reads an open pack: the cards put back as new, without uid, pack mark or the student's marks;
// their pictures taken only from the pack's "images/" entries and stored through ImageStore in
// `images_dir`, their texts held to the bound of a card's text. Throws PackError for a pack it refuses,
// korvane::Error for a failed store.
OpenPackRead read_open_pack(const std::string& path, const std::string& images_dir,
                            const ProgressFn& progress = {});

// What the export window shows and writes of one module: the module's own cards and each
// sub-module's (shared, not copied), and their numbers.
struct ExportChoice {
  ModuleCards modules;
  int cards = 0;
  int pictures = 0;      // distinct references
  int translations = 0;  // cards carrying a translation
};
// No module, the favourites or a pack module: the French refusal; empty when it can be exported.
std::string export_refusal(const AppState& st, const std::optional<std::string>& module);
ExportChoice export_choice(const AppState& st, const std::string& module);
// The references no regular file of `images_dir` answers, each once, in order.
std::vector<std::string> missing_pictures(const ModuleCards& modules, const std::string& images_dir);
// The title as a file name: characters a file system refuses replaced by "_".
std::string safe_file_name(std::string_view title);

struct OpenPackFiled {
  int added = 0;
  long long duplicates = 0;
  std::vector<std::string> modules;  // where the cards went, in the pack's order
};

// Files the cards of an open pack among the student's own modules: an empty or favourites name
// becomes "Pack importé", the highest of a name's modules that belongs to a pack gets " (importé)"
// (its sub-modules follow it, out of the pack's tree), missing parents are created,
// cards already there are left out, the others marked "importee" and appended. GUI thread; saves
// nothing.
OpenPackFiled file_open_pack(AppState& st, OpenPackRead& read);

// The same filing done a slice at a time, so that the interface thread hands back to its events
// between slices: step(budget) goes through at most `budget` cards (those already in the module,
// read for their signatures, count too, and so does each signature let go once its module is
// filed) and is true once every card is filed. Nothing else may change the state's cards between
// the first step and the last.
class OpenPackFiling {
 public:
  OpenPackFiling(AppState& st, OpenPackRead& read) : st_(st), read_(read) {}
  bool step(size_t budget);
  const OpenPackFiled& filed() const { return filed_; }

 private:
  void open_module();

  AppState& st_;
  OpenPackRead& read_;
  OpenPackFiled filed_;
  size_t module_ = 0, at_ = 0;
  bool reading_existing_ = false, open_ = false;
  FicheListRef list_;
  size_t existing_ = 0;  // the module's entries before this pack's
  std::unordered_set<anki::Signature, anki::SignatureHash> seen_;
};

}  // namespace korvane::packs
