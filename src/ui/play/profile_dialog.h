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
#include "ui/kit/app_host.h"

class QDialog;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvane {

class Theme;

// (value, caption) pairs of a row of buttons, or (value, colour) pairs of a row of colours.
using OptionItems = std::vector<std::pair<std::string, QString>>;

// The four choices that name one character picture.
struct AvatarChoice {
  std::string sexe, style, teint, bloc;
};

// What the window needs of the program (the main window is the dialog's parent); the controller
// implements it.
class ProfileHost : public AppHost {
 public:
  // What exists among the character pictures, and how a record is brought to a picture that
  // exists. The dialog builds its rows from it and never decides this itself.
  // The styles with pictures for a sex code, in the order offered.
  virtual OptionItems styles(const std::string& sexe) const = 0;
  // The skin tones with pictures for a sex code and style; empty for a style without pictures.
  virtual std::set<std::string> teints_for(const std::string& sexe, const std::string& style) const = 0;
  // Every skin tone present in the pictures.
  virtual std::set<std::string> all_teints() const = 0;
  // Four valid choices for any record, falling back on what exists.
  virtual AvatarChoice choose(const Json& av) const = 0;

  // The live preview, built on `bg` with the cat beside the character when there is one; by
  // default a 250 × 300 panel on the background colour showing the record's display name.
  virtual QWidget* make_preview(QWidget* parent, const QString& bg, const std::optional<pet::PetLook>& cat);
  // Draws a record in it.
  virtual void show_preview(QWidget* view, const Json& av);
  // Ends its animation once the window has closed.
  virtual void stop_preview(QWidget* view);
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
  ProfileDialog(ProfileHost& host, std::function<void()> on_saved);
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

  ProfileHost& host_;
  std::function<void()> on_saved_;
  Json av_;
  std::unique_ptr<QDialog> dialog_;
};

std::unique_ptr<ProfileDialog> build_profile_dialog(ProfileHost& host, std::function<void()> on_saved = {});
// Runs the window modally; returns once it is closed.
void profile_dialog(ProfileHost& host, std::function<void()> on_saved = {});

}  // namespace korvane
