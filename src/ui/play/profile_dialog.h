#pragma once

// "Mon profil": the student picks sex, display name, character style, skin tone and scrub colour
// beside a live preview. Nothing is stored before "💾  Enregistrer"; then the choice becomes the
// configuration's "avatar" record and the caller hears of it through on_saved.

#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/play/pet.h"
#include "core/storage/fiche.h"

class QDialog;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvane {

class AppState;
class Theme;

// (value, caption) pairs of a row of buttons, or (value, colour) pairs of a row of colours.
using OptionItems = std::vector<std::pair<std::string, QString>>;

// The four choices that name one character picture.
struct AvatarChoice {
  std::string sexe, style, teint, bloc;
};

// What exists among the character pictures, and how a record is brought to a picture that
// exists. The dialog builds its rows from it and never decides this itself.
struct ProfileCatalogue {
  // The styles with pictures for a sex code, in the order offered.
  std::function<OptionItems(const std::string& sexe)> styles;
  // The skin tones with pictures for a sex code and style; empty for a style without pictures.
  std::function<std::set<std::string>(const std::string& sexe, const std::string& style)> teints_for;
  // Every skin tone present in the pictures.
  std::function<std::set<std::string>()> all_teints;
  // Four valid choices for any record, falling back on what exists.
  std::function<AvatarChoice(const Json& av)> choose;
};

// The live preview: `make` builds it (on `bg`, with the cat beside the character when there is
// one), `show` draws a record in it, `stop` ends its animation once the window has closed.
struct ProfilePreview {
  std::function<QWidget*(QWidget* parent, const QString& bg, const std::optional<pet::PetLook>& cat)> make;
  std::function<void(QWidget* view, const Json& av)> show;
  std::function<void(QWidget* view)> stop;
};
// A 250 × 300 panel on the background colour showing the record's display name.
ProfilePreview plain_preview();

// What the window needs of the program; the controller fills it.
struct ProfileHost {
  AppState* state = nullptr;
  const Theme* theme = nullptr;
  // The dialog's parent.
  QWidget* main_window = nullptr;
  ProfileCatalogue catalogue;
  ProfilePreview preview = plain_preview();
};

// What the option rows share with their window: the working copy they edit, the theme they are
// styled from, and the window's redraw that every pick ends with.
struct OptionRowContext {
  Json* av = nullptr;
  const Theme* theme = nullptr;
  std::function<void()> redraw;
};

// A row of checkable buttons over one key of the working copy. The row keeps the buttons checked
// whose value is the stored one; its own pick does that, never an exclusive group.
class OptionRow : public QWidget {
  Q_OBJECT
 public:
  OptionRow(const OptionRowContext& ctx, std::string key, std::function<void(const std::string&)> on_pick);
  // Stores v under the key, checks the buttons carrying v and unchecks the others, tells on_pick
  // and redraws; a click on a button does exactly this with the button's value.
  void pick(const std::string& v);
  // (value, button) in item order.
  std::vector<std::pair<std::string, QPushButton*>> btns;

 private:
  friend OptionRow* choices(const OptionRowContext&, const std::string&, const OptionItems&,
                            std::function<void(const std::string&)>);
  friend OptionRow* colors(const OptionRowContext&, const std::string&, const OptionItems&);
  QPushButton* add(const std::string& value, const QString& caption);
  void finish();

  OptionRowContext ctx_;
  std::string key_;
  std::function<void(const std::string&)> on_pick_;
};

// Text buttons, one per (value, caption), sized so that the bold checked caption fits.
OptionRow* choices(const OptionRowContext& ctx, const std::string& key, const OptionItems& items,
                   std::function<void(const std::string&)> on_pick = {});
// Round 30 px buttons filled with each (value, colour), the value as tooltip.
OptionRow* colors(const OptionRowContext& ctx, const std::string& key, const OptionItems& items);

// The window with its working copy. Built unshown, so that tests drive it; profile_dialog runs it.
class ProfileDialog {
 public:
  ProfileDialog(const ProfileHost& host, std::function<void()> on_saved);
  ~ProfileDialog();
  ProfileDialog(const ProfileDialog&) = delete;
  ProfileDialog& operator=(const ProfileDialog&) = delete;

  QDialog* dialog() const { return dialog_.get(); }
  // The working copy, as last written.
  const Json& av() const { return av_; }
  // "💾  Enregistrer": the name without blanks around it, the record stored and written, the
  // window accepted, on_saved told.
  void save();

  QWidget* view = nullptr;
  QLabel* name_lbl = nullptr;
  QLineEdit* name = nullptr;
  QGridLayout* form = nullptr;
  // Row key → (caption, editing widget), in grid order.
  std::vector<std::pair<std::string, std::pair<QLabel*, QWidget*>>> rows;
  // Sex code → its "Style" row.
  std::map<std::string, OptionRow*> style_boxes;
  OptionRow* teint = nullptr;

  std::pair<QLabel*, QWidget*> row(const std::string& key) const;

 private:
  void add_row(const std::string& key, const QString& text, QWidget* widget);
  void apply_choice();
  void on_sex();
  void on_style();
  void show_rows();
  void redraw();

  ProfileHost host_;
  std::function<void()> on_saved_;
  Json av_;
  std::unique_ptr<QDialog> dialog_;
};

std::unique_ptr<ProfileDialog> build_profile_dialog(const ProfileHost& host,
                                                    std::function<void()> on_saved = {});
// Runs the window modally; returns once it is closed.
void profile_dialog(const ProfileHost& host, std::function<void()> on_saved = {});

}  // namespace korvane
