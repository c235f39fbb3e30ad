#pragma once

// What the card form and the card edit dialog decide without a widget: the tabs, the shared draft
// of the form, the checks and records of each saver, and the edit dialog's reading and writing of
// a card.

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/storage/fiche.h"
#include "core/text/text_bound.h"

namespace korvane {

class AppState;

namespace cards {

inline const QString TAB_QR = QStringLiteral("Q / R");
inline const QString TAB_IO = QStringLiteral("Occlusion");
inline const QString TAB_DX = QStringLiteral("Cas clinique");
inline const QString TAB_QCM = QStringLiteral("QCM");
inline const std::array<QString, 4> TABS = {TAB_QR, TAB_IO, TAB_DX, TAB_QCM};
inline constexpr int QCM_START = 5;
inline constexpr int QCM_MAX = 8;
inline constexpr int QCM_MIN = 2;
// The most characters one text of a card holds, the bound every path that makes a card holds.
inline constexpr qsizetype MAX_TEXT_CHARS = qsizetype(text::MAX_TEXT_CHARS);
// What the card form says when a paste or a drop would take a text past it.
inline const QString TEXT_TOO_LONG_TITLE = QStringLiteral("Texte trop long");
inline const QString TEXT_TOO_LONG = QStringLiteral(
    "Ce texte est trop long pour une fiche (un million de caractères au plus)\u00a0: rien n'a été "
    "collé.");

// One answer row of the multiple-choice tab.
struct QcmRow {
  QString text;
  bool right = false;
  bool operator==(const QcmRow&) const = default;
};

using TextPair = std::pair<std::optional<Json>, std::optional<Json>>;

// The one draft of a run, shared by every card form panel: the image lists (edited in place by the
// panels' image rows), the kept texts of each text tab and the tab last shown. In memory only.
struct FormDraft {
  QStringList q_imgs, r_imgs, dx_imgs, dx_a_imgs;
  TextPair qr, dx;
  // The multiple-choice tab: statement and explanation, and the rows when they were kept.
  TextPair qcm;
  std::optional<std::vector<QcmRow>> qcm_rows;
  QString tab = TAB_QR;
};

// The module a new card goes to, or the warning that stops the save.
struct ModuleChoice {
  std::optional<std::string> module;
  QString warning;
};
ModuleChoice target_module(const AppState& st, bool big, const std::optional<std::string>& chosen);

// A new card ready to append, or the warning that refuses it.
struct NewCard {
  FicheRef fiche;
  QString warning;
  QString toast;
};
NewCard build_qr(const Json& q, const Json& r, const QStringList& q_imgs, const QStringList& r_imgs,
                 const std::string& today);
NewCard build_dx(const Json& q, const Json& r, const QStringList& q_imgs, const QStringList& a_imgs,
                 const std::string& today);
NewCard build_qcm(const Json& q, const Json& r, const std::vector<QcmRow>& rows, const std::string& today);

// Appends the card to the module's list and writes the cards file at once. When the write fails
// (the state has told the student), a delayed save is asked for so that the card, which stays in
// the collection, is written by the next save or at exit. True when the file was written.
bool store_new_card(AppState& st, const std::string& module, const FicheRef& fiche, QObject* parent);

// The sizes of the large form window and of the edit dialog on a screen's available area.
QSize big_form_size(const QSize& available);
QSize edit_dialog_size(const QSize& available);

// --- the card edit dialog

struct EditKind {
  bool can_hole = false;
  bool was_cloze = false;
  bool is_qcm = false;
};
EditKind edit_kind(const Fiche& fiche);

// The options of a multiple-choice card as one "[x] " / "[ ] " line each; a line break inside an
// option's text becomes a space, so that every option stays on its line.
QString choices_text(const Fiche& fiche);

// The question images the dialog starts from: "image_paths", else the older "image_path".
QStringList edit_question_images(const Fiche& fiche, const std::string& images_dir);
QStringList edit_answer_images(const Fiche& fiche, const std::string& images_dir);

struct EditInput {
  Json q, r;
  std::optional<QString> choices;  // multiple-choice cards: the options box's text
  QStringList q_imgs, a_imgs;
};
// Checks the input and writes it into the card; the warning text when refused (card untouched).
std::optional<QString> apply_edit(Fiche& fiche, const EditKind& kind, const EditInput& in);

}  // namespace cards
}  // namespace korvane
