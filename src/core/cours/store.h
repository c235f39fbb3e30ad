#pragma once

// The course pages of "Mes cours": one JSON file beside the cards, read whole when the course
// window opens and written whole after each change; how a page's HTML names its pictures; the day
// the feature opens.

#include <QString>
#include <optional>
#include <string>

#include "core/storage/fiche.h"

namespace korvane::cours {

inline constexpr const char* RELEASE = "2026-12-01";
// The object replacement character, which stands for a picture in a document's plain text.
inline constexpr char16_t OBJ = u'\uFFFC';

// The data folder joined with "mes_cours.json".
const std::string& COURS_FILE();

// What was read: the store, and when the file held something that is no store, the path of the
// copy set aside (or no value when even that copy failed) so the student can be told once before
// anything overwrites it.
struct Loaded {
  Json store;
  bool unreadable = false;
  std::optional<std::string> copy;
};

// A fresh {"v":1,"cours":[]} when nothing is there; an object whose "cours" is a list as it stands.
// Anything else (unreadable, not UTF-8, not JSON, not a store) reads as a fresh store and is first
// copied aside as "mes_cours.corrompu_<stamp>.json".
Loaded load_all(const std::string& path = COURS_FILE());
// Writes the whole store through a synced temporary file renamed over `path`. Throws
// korvane::Error (FileError for the file system); the previous file is then left as it was.
void save_all(const Json& store, const std::string& path = COURS_FILE());

// The store as the course window holds it: read once, written whole after each change. A failed
// write leaves the mark `unsaved` until a write goes through, whichever course it was made for.
// While an unreadable file could not be copied aside, nothing is written over it.
class Book {
 public:
  explicit Book(std::string path = COURS_FILE());
  Json store;
  Json& courses() { return store["cours"]; }
  const Loaded& loaded() const { return loaded_; }
  bool unsaved() const { return unsaved_; }
  // Throws as save_all does.
  void save();

 private:
  std::string path_;
  Loaded loaded_;
  bool unsaved_ = false;
};

// The local date and time "YYYY-MM-DD HH:MM" of the program's clock.
std::string now();
// {"id","titre":"Nouveau cours","module","html":"","texte":"","cree","modifie"}; not stored.
Json new_course(const std::string& module = {});

// The name a page's HTML keeps for a picture file: its bare file name when it lies directly in the
// image folder (`images_dir`, empty: IMAGES_DIR), else the path unchanged.
QString image_name(const QString& path, const QString& images_dir = {});
// The file a name of a page's HTML designates, or the empty string when it designates none: a
// "file:" address as its local path; an existing absolute path unchanged, a missing one by its
// last component; a relative name only as one file name of the image folder (a separator, "." or
// ".." designates nothing, so a page never reaches outside the folder through a relative name).
QString image_path(const QString& name, const QString& images_dir = {});

// Whether the feature is open on `today` ("YYYY-MM-DD"; empty: the clock's day).
bool released(const std::string& today = {});
// "1er décembre".
std::string release_label();

}  // namespace korvane::cours
