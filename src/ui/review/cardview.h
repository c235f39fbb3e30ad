#pragma once

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QString>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <optional>
#include <utility>
#include <vector>

#include "core/storage/fiche.h"
#include "core/test_seam.h"
#include "ui/review/card_host.h"
#include "ui/review/occlusion_canvas.h"
#include "ui/review/qcm_view.h"
#include "ui/review/scaled_image.h"

namespace korvane {

// The card in the middle of a review window: one card at a time, on its question or its answer
// face, on the page its kind calls for (standard, multiple choice, occlusion plate, numbered plate).
// It reads cards and settings and never writes them.
//
// The review windows set `bottom_pad` and `keep_still` once, then call set_card for each card,
// reveal/toggle to turn it, and refresh after an edit or a change of the translation setting.
// The state below is public because the windows and the pages' own methods share it.
class CardView : public QWidget {
  Q_OBJECT
 public:
  CardView(CardHost& app, const QString& accent, QWidget* parent = nullptr);

  void set_card(FicheRef fiche, bool show_answer = false, double zoom = 0);
  void reveal();
  void toggle();
  void set_face(bool answer);
  void refresh();
  void change_zoom(double delta);
  void render();
  // On a picture card, uncovers the whole plate or puts the masks back.
  void toggle_study_all();
  // While the student reads this card: measures the texts `next` would show on a standard page, at
  // the widths this page's were asked for, so that showing it lays them out once, to paint them.
  // A card of another page, or one that would show otherwise, is left to be measured then.
  void measure_next(const FicheRef& next);

  // What the card shows of its texts, as the student reads them; empty where the page has none
  // (a picture card, a multiple choice's propositions).
  struct Shown {
    QString question;  // the question as displayed, its markup as set (a cloze's holes in it)
    Qt::TextFormat question_format = Qt::PlainText;
    std::optional<QString> question_fr;  // the French line under the question, when there is one
    QString answer;                      // the answer as displayed, empty while it is hidden
    std::optional<QString> answer_fr;    // the French answer the answer face adds, when there is one
  };
  Shown shown() const;

  // The parts of the page on screen, to look at them; null (or empty) where the page has none. A
  // page replaced by the next card is no longer in them, though it waits for the event loop to go.
  struct Parts {
    enum class Page { none, standard, choices, occlusion, numbered };
    Page page_kind = Page::none;
    const QWidget* page = nullptr;
    // Standard page: the answer panel, its masked line and its answer's text (one of them shown),
    // the legend beside the pictures, and the pictures, the question's first.
    const QFrame* answer_panel = nullptr;
    const QLabel* masked = nullptr;
    const QLabel* answer = nullptr;
    const QFrame* legend = nullptr;
    std::vector<const ScaledImage*> images;
    // The frame the question's pictures scroll in once zoomed past the page's width or height.
    const QScrollArea* pictures = nullptr;
    // Plate pages: the side panel's question, reveal hint, answer block and, on an occlusion plate,
    // the answer's lines, the label cut from the plate and the button that lifts every mask.
    const QLabel* question = nullptr;
    const QLabel* hint = nullptr;
    const QWidget* answer_block = nullptr;
    const QLabel* name = nullptr;
    const QLabel* plate_title = nullptr;
    const QLabel* source = nullptr;
    const QLabel* extra = nullptr;
    const QLabel* crop = nullptr;
    const QPushButton* study_all = nullptr;
  };
  Parts parts() const;

  CardHost& app;
  QString accent;
  FicheRef fiche;
  bool show_answer = false;
  double zoom = 0;
  int bottom_pad = 0;
  std::optional<Json> trad;
  bool fr_only = true;
  QList<QPointer<QWidget>> keep_still;

 signals:
  void toggle_fullscreen();
  void face_changed(bool answer);
  void card_changed();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend struct TestSeam<CardView>;
  void _zoom_buttons(QHBoxLayout* row);
  void _refit();
  // The height the question's pictures' frame may take on a page `page_w` wide, at most `most`.
  int _pictures_room(int page_w, int most) const;
  static void _clear(QLayout* layout);
  QWidget* _build_standard();
  void _fill_answer();
  void _show_answer_area();
  QWidget* _build_occlusion();
  void _occ_update();
  QWidget* _build_atlas();
  void _atlas_update();
  std::pair<PlateBox*, OcclusionCanvas*> _make_plate(const FicheRef& f);
  void _zoom_at(double step, QPointF pt);
  std::vector<std::pair<QPointer<ScaledImage>, char>> _images;
  QVBoxLayout* _lay = nullptr;
  QPointer<QWidget> _page;
  QTimer* _resize_timer = nullptr;
  QTimer* _answer_timer = nullptr;  // brings the answer into view once its page has settled
  bool _atlas_mode = false;
  QPointer<QcmView> _qcm;
  int _refits = 0;  // how many times the page was fitted; lets tests see the resize debounce
  // Standard page.
  QPointer<QScrollArea> _scroll;
  QPointer<QScrollArea> _pictures;  // the question's pictures, in a frame of their own
  QPointer<QFrame> _q_card;         // the question's panel, pictures and text
  // The question and the answer cut to what the page shows, and whether they were.
  Json _q_src;
  bool _q_cut = false;
  Json _answer_data;
  bool _answer_cut = false;
  // The question of a cloze card and the answer as their labels show them.
  QString _cloze_html() const;
  QString _answer_html() const;
  std::optional<Json> _legend;
  std::optional<Json> _trad_answer;
  QString _legend_html;
  QPointer<QFrame> _legend_box;
  QPointer<QVBoxLayout> _legend_slot;
  bool _is_cloze = false;
  QPointer<QLabel> _q_text;
  QPointer<QLabel> _q_trad;
  QPointer<QFrame> _r_card;
  QPointer<QLabel> _masked;       // "[Réponse masquée …]", on the question face
  QPointer<QLabel> _answer_text;  // the answer's own text, on the answer face
  QPointer<QVBoxLayout> _answer_slot;
  // Occlusion page.
  QPointer<QLabel> _occ_q, _occ_hint;
  QPointer<QWidget> _occ_ans;
  QPointer<QLabel> _occ_name, _occ_crop_cap, _occ_crop, _occ_plate, _occ_src, _occ_extra;
  QPointer<QPushButton> _occ_all;
  // Both plate pages.
  QPointer<OcclusionCanvas> _occ;
  QPointer<PlateBox> _occ_holder;
  // Numbered-plate page.
  QPointer<QLabel> _atlas_hint;
  QPointer<QWidget> _atlas_ans;

  QString card_type() const;
  bool is_plate() const;
  QString reveal_key() const;
  QString next_key() const;
  // A plate page: the plate frame on the left, the fixed-width side panel on the right.
  struct PlatePage {
    QWidget* page;
    OcclusionCanvas* canvas;
    QFrame* side;
    QVBoxLayout* sl;
  };
  PlatePage plate_page(const FicheRef& f);
  QLabel* reveal_hint(const QString& key) const;
  // Shows the masked line or the answer's text, whichever the face calls for.
  void show_face_text(QLabel* text);
  void add_position(QVBoxLayout* sl, std::optional<std::pair<int, int>> pos, const QString& word);
};

}  // namespace korvane
