#pragma once

// The open pack file: a module and its sub-modules shared between students, with pictures and
// translations but without anyone's progress, and without a signature. Written and read on a
// worker thread, over cards the caller copied beforehand.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/storage/fiche.h"

namespace korvane::packs {

using ModuleCards = std::vector<std::pair<std::string, FicheList>>;
using ProgressFn = std::function<void(std::int64_t done, std::int64_t total)>;

inline constexpr std::int64_t MAX_OPEN_PACK_PICTURES = std::int64_t(4) << 30;  // 4 GiB in all

struct OpenPackWritten {
  int cards = 0;
  int pack_cards = 0;  // cards of installed packs, left out
  int pictures = 0;
  int missing = 0;  // references to no file of the image folder
};

// The picture's name as the pack keeps it: letters, digits, ".", "-" and "_" only.
std::string pack_picture_name(std::string_view file_name);

// Writes `dest` (through "<dest>.tmp", then renamed). Only regular files inside `images_dir`
// are bundled; any other reference counts as missing and leaves the card empty there. `meta`:
// the META_FIELDS given as texts, trimmed. Throws korvane::Error, leaving no file behind.
OpenPackWritten write_open_pack(const std::string& dest, const ModuleCards& modules, const Json& meta,
                                const std::string& images_dir, const ProgressFn& progress = {});

struct OpenPackRead {
  ModuleCards modules;
  Json meta = Json::object();
  int missing = 0;  // picture names with no "images/" entry, dropped
};

// Reads an open pack: the cards put back as new, without uid, pack mark or the student's marks;
// their pictures taken only from the pack's "images/" entries and stored through ImageStore in
// `images_dir`. Throws PackError for a pack it refuses, korvane::Error for a failed store.
OpenPackRead read_open_pack(const std::string& path, const std::string& images_dir,
                            const ProgressFn& progress = {});

}  // namespace korvane::packs
