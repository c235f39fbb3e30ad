#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvane {

// Brings card pictures into the one flat image folder, copying a picture only when no file of the
// folder has the same bytes. A store is short-lived (one picture, or one import): it lists the
// folder once, lazily, and remembers what it stored; files that others add later are not seen.
// Files of the source's size are told apart by their SHA-256, each file of the folder hashed at
// most once per store, and a digest that matches is confirmed on the bytes themselves (a file
// changed or removed behind the store's back is then simply not the same picture).
// File system failures throw korvane::FileError.
class ImageStore {
 public:
  // Makes `images_dir` absolute and creates it with its parents.
  explicit ImageStore(const std::string& images_dir);

  // The absolute path, inside `dir`, of a file with the same content as `src_path`, and whether
  // this call copied it there (false when an existing file was reused or the source was already
  // stored by this store).
  std::pair<std::string, bool> store(const std::string& src_path);
  // The same for a file made only to be stored (a picture just unpacked): when it has to go into
  // the folder it is moved there rather than copied, so `src_path` is gone when the answer says
  // "copied". Moving needs one file system; across two the file is copied, then removed.
  std::pair<std::string, bool> adopt(const std::string& src_path);

  std::string dir;

 private:
  using Digest = std::array<unsigned char, 32>;

  void _scan();
  std::pair<std::string, bool> _bring(const std::string& src_path, bool move);
  // The first same-size file of the folder whose bytes are those of `src`, hashing the files of
  // that size not hashed yet.
  std::optional<std::string> _same_picture(const std::string& src, std::uintmax_t size, const Digest& digest);

  std::optional<std::map<std::uintmax_t, std::vector<std::string>>> _by_size;
  std::map<std::string, std::pair<std::string, bool>> _cache;
  // How many files, from the front of each size's list, are already under their digest in
  // _by_digest; equal digests keep the order of those lists.
  std::map<std::uintmax_t, size_t> _hashed;
  std::multimap<Digest, std::string> _by_digest;
};

// Copies `src_path` into `images_dir` (created with its parents) under its own file name, or
// stem_1.ext, stem_2.ext ... when that name is taken by anything; never overwrites. Copies the bytes
// and the permissions, not the timestamps. Returns `images_dir` joined with the chosen name.
std::string copy_image_to_store(const std::string& src_path, const std::string& images_dir);

// A stored image path as it can be opened now: `path` itself when it is a regular file, else the
// file of the same name in `images_dir` (the data folder moved), else no value. Folders never
// count as images.
std::optional<std::string> resolve_image_path(const std::optional<std::string>& path,
                                              const std::string& images_dir);

}  // namespace korvane
