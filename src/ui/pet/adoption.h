#pragma once

// The form that adopts the cat: a coat among the five, a live kitten wearing it, a first name.
// Nothing is stored before the adoption succeeds.

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <map>
#include <memory>
#include <string>

#include "ui/pet/pet_host.h"
#include "ui/pet/pet_view.h"

namespace korvane {

class AdoptionForm {
 public:
  // Built unshown; closing the dialog stops the kitten.
  explicit AdoptionForm(PetHost& host);

  QDialog* dialog() const { return dialog_.get(); }
  // Presses that coat's button alone and dresses the kitten in it.
  void pick(const std::string& coat);
  // Checks the name, adopts and closes; a blank name only warns.
  void adopt();

  const std::string& coat() const { return coat_; }
  bool adopted() const { return ok_; }
  PetView* view = nullptr;
  QLineEdit* name = nullptr;
  std::map<std::string, QPushButton*> buttons;

 private:
  PetHost& host_;
  std::unique_ptr<QDialog> dialog_;
  std::string coat_ = "roux";
  bool ok_ = false;
};

// The style of one coat button: its fur as background, a thicker accent border when pressed.
QString coat_button_css(const pet::Coat& coat, const QString& border, const QString& accent);

// Runs the form; true when a cat was adopted, after the skies were told.
bool adoption_dialog(PetHost& host);

}  // namespace korvane
