#include "ui/review/cardview.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/config/settings.h"
#include "core/review/content.h"
#include "core/review/plates.h"
#include "core/review/translation.h"
#include "core/storage/card_fields.h"
#include "core/storage/constants.h"
#include "core/storage/values.h"
#include "ui/kit/shown_text.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/review/labels.h"

namespace korvane {

namespace {

// The question of a standard page as its label shows it, from the text cut to what the page lays
// out: a cloze's holes (filled once turned), else the text, a cloze card without holes without the
// older format's marker unless the page shows its French translation.
QString question_html(const Fiche& f, const shown::Shown& q, bool cloze, bool answer_shown, bool french) {
  if (cloze) return content::cloze_html(q.data, answer_shown) + shown::cut_note_html(q.cut);
  const shown::Shown plain =
      !french && text::has_type(f, "cloze") ? shown::bounded(content::display_question(f)) : q;
  return content::to_html(plain.data) + shown::cut_note_html(plain.cut);
}

// The answer's text as its label shows it.
QString answer_html(const shown::Shown& a) {
  return content::to_html(a.data) + shown::cut_note_html(a.cut);
}

}  // namespace
namespace {

// The margins of a standard page's panels inside its scrolled area.
const QMargins PAGE_MARGINS(2, 4, 8, 4);

bool has_text(const std::optional<Json>& v) {
  return v && !content::plain(*v).isEmpty();
}

// French typography: a no-break space before "?" (and ":" where asked).
QString nbsp_before(QString text, bool colon) {
  text.replace(QStringLiteral(" ?"), QStringLiteral("\u00A0?"));
  if (colon) text.replace(QStringLiteral(" :"), QStringLiteral("\u00A0:"));
  return text;
}

QString progress_style(const QString& track, const QString& accent) {
  return "QProgressBar { background: " + track +
         "; border: none; border-radius: 2px; } QProgressBar::chunk { background: " + accent +
         "; border-radius: 2px; }";
}

QString shortcut_line(const QString& key, const QString& nxt) {
  return key + "\u00a0: retourner · " + nxt +
         "\u00a0: suivante\nCtrl + molette\u00a0: zoom à l'endroit de la souris · double-clic\u00a0: plein "
         "écran";
}

QString hint_style(const CardHost& app, const QString& accent) {
  return "background: " + blend(app.color("bg_panel"), accent, 0.1) + "; color: " + app.color("fg_text") +
         "; border-radius: 8px; padding: 7px 10px; font-size: 13px;";
}

}  // namespace

std::optional<std::pair<int, int>> CardHost::plate_position(const Fiche* fiche) const {
  return korvane::plate_position(data(), fiche);
}

CardView::CardView(CardHost& app_, const QString& accent_, QWidget* parent)
    : QWidget(parent), app(app_), accent(accent_) {
  _lay = new QVBoxLayout(this);
  _lay->setContentsMargins(0, 0, 0, 0);
  // Painted by its page alone, which fills it from the top: a change of height (the grade row
  // taking the place of the answer button) repaints what the page changes, not the whole card.
  setAttribute(Qt::WA_StaticContents);
  _resize_timer = new QTimer(this);
  _resize_timer->setSingleShot(true);
  _resize_timer->setInterval(40);
  connect(_resize_timer, &QTimer::timeout, this, &CardView::_refit);
  _answer_timer = new QTimer(this);
  _answer_timer->setSingleShot(true);
  _answer_timer->setInterval(60);
  connect(_answer_timer, &QTimer::timeout, this, &CardView::_show_answer_area);
}

QString CardView::card_type() const {
  const Json& t = fiche ? card::TYPE.value(*fiche) : card::TYPE.value(Json());
  return t.is_string() ? QString::fromStdString(t.get<std::string>()) : QString();
}

bool CardView::is_plate() const {
  return card_type() == "image_occlusion" || _atlas_mode;
}

QString CardView::reveal_key() const {
  return settings::reveal_key_label(app.config());
}

QString CardView::next_key() const {
  return settings::NEXT_SHORTCUT_NAME.read(app.config());
}

void CardView::set_card(FicheRef fiche_, bool show_answer_, double zoom_) {
  fiche = std::move(fiche_);
  show_answer = show_answer_;
  zoom = zoom_;
  render();
  emit card_changed();
  emit face_changed(show_answer);
}

void CardView::set_face(bool answer) {
  if (!is_card(fiche) || fiche->empty() || answer == show_answer) return;
  const auto change = [this, answer] {
    show_answer = answer;
    if (card_type() == "image_occlusion") {
      if (_occ) {
        _occ->show_answer = answer;
        _occ->update();
      }
      _occ_update();
    } else if (_atlas_mode) {
      _atlas_update();
    } else if (card_type() == "qcm") {
      if (_qcm) _qcm->set_answer(answer);
    } else {
      _fill_answer();
    }
  };
  app.flip(this, change, keep_still);
  for (const QPointer<QWidget>& w : keep_still)
    if (w && w->isVisible()) w->raise();
  emit face_changed(answer);
}

void CardView::reveal() {
  if (!show_answer) set_face(true);
}

void CardView::toggle() {
  set_face(!show_answer);
}

CardView::Shown CardView::shown() const {
  Shown out;
  if (_q_text && !_q_text->isHidden()) {
    out.question = _q_text->text();
    out.question_format = _q_text->textFormat();
  }
  if (_q_trad) out.question_fr = _q_trad->text();
  if (_answer_text && !_answer_text->isHidden()) out.answer = _answer_text->text();
  if (_trad_answer) out.answer_fr = content::plain(*_trad_answer);
  return out;
}

CardView::Parts CardView::parts() const {
  Parts out;
  if (!_page) return out;
  const QWidget* page = _page;
  // The pointers of a page replaced by the next card live on until it is deleted: only those under
  // the page on show count.
  const auto on_page = [page](const QWidget* w) { return w && (w == page || page->isAncestorOf(w)); };
  const auto keep = [&](const auto& w) { return on_page(w.data()) ? w.data() : nullptr; };
  out.page = page;
  if (on_page(_scroll) && page == _scroll.data())
    out.page_kind = Parts::Page::standard;
  else if (on_page(_qcm))
    out.page_kind = Parts::Page::choices;
  else if (on_page(_atlas_hint))
    out.page_kind = Parts::Page::numbered;
  else if (on_page(_occ_q))
    out.page_kind = Parts::Page::occlusion;
  out.answer_panel = keep(_r_card);
  out.masked = keep(_masked);
  out.answer = keep(_answer_text);
  out.legend = keep(_legend_box);
  out.pictures = keep(_pictures);
  for (const auto& image : _images)
    if (on_page(image.first)) out.images.push_back(image.first);
  const bool numbered = out.page_kind == Parts::Page::numbered;
  out.question = keep(_occ_q);
  out.hint = numbered ? keep(_atlas_hint) : keep(_occ_hint);
  out.answer_block = numbered ? keep(_atlas_ans) : keep(_occ_ans);
  out.name = keep(_occ_name);
  out.plate_title = keep(_occ_plate);
  out.source = keep(_occ_src);
  out.extra = keep(_occ_extra);
  out.crop = keep(_occ_crop);
  out.study_all = keep(_occ_all);
  return out;
}

void CardView::refresh() {
  render();
}

void CardView::change_zoom(double delta) {
  const double z = zoom + delta;
  if (z < -2 || z > 3) return;
  zoom = z;
  if (fiche && is_plate()) {
    if (_occ) {
      _occ->zoom = z;
      _occ->relayout();
    }
  } else {
    _refit();
  }
}

void CardView::render() {
  QPointer<QWidget> old = _page;
  _images.clear();
  if (!is_card(fiche) || fiche->empty()) return;
  const Json& cfg = app.config();
  trad = settings::TRADUIRE.read(cfg) ? app.cached_translation(*fiche) : std::nullopt;
  fr_only = settings::TRAD_MODE.read(cfg) != "both";
  _atlas_mode = atlas_card(fiche.get());
  QWidget* page = nullptr;
  const QString type = card_type();
  if (type == "image_occlusion") {
    page = _build_occlusion();
  } else if (_atlas_mode) {
    page = _build_atlas();
  } else if (type == "qcm") {
    auto* area = new QScrollArea(this);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _qcm = new QcmView(app, fiche, accent, area->viewport(), trad, fr_only);
    _qcm->set_answer(show_answer);
    if (bottom_pad != 0)
      if (auto* box = qobject_cast<QVBoxLayout*>(_qcm->layout())) box->addSpacing(bottom_pad);
    area->setWidget(_qcm);
    page = area;
  } else {
    page = _build_standard();
  }
  _lay->addWidget(page);
  _page = page;
  if (old) {
    // Taken out of the page and deleted once the event that asked for the new card is over (a
    // button of the old page may be what asked), but left where it is meanwhile: moving a shown
    // tree of widgets out of the window polishes every widget of it again under the style sheet,
    // which would be most of a grade's time. Put last among the children, so that a search of
    // the view's widgets meets the new page's first.
    old->hide();
    _lay->removeWidget(old);
    old->raise();
    old->deleteLater();
  }
  QTimer::singleShot(0, this, &CardView::_refit);
}

void CardView::_zoom_buttons(QHBoxLayout* row) {
  const std::pair<const char*, double> steps[] = {{"🔍+", 1.0}, {"🔍-", -1.0}};
  for (const auto& [text, step] : steps) {
    QPushButton* b =
        color_button(QString::fromUtf8(text), VIOLET,
                     {.height = 30, .fg = WHITE, .radius = 8, .size = 12, .padding = "2px 10px"});
    connect(b, &QPushButton::clicked, this, [this, step = step] { change_zoom(step); });
    b->setFocusPolicy(Qt::NoFocus);
    row->addWidget(b);
  }
}

void CardView::_clear(QLayout* layout) {
  if (layout) clear_layout(layout);
}

void CardView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _resize_timer->start();
}

void CardView::_refit() {
  ++_refits;
  if (!is_card(fiche) || fiche->empty()) return;
  if (is_plate()) {
    if (_occ) _occ->relayout();
    return;
  }
  if (card_type() == "qcm") return;
  QWidget* top = window();
  const int window_h = top && top != this ? top->height() : 800;
  const int max_h = std::max(320, int(0.65 * window_h));
  const int vp_w = _page && _scroll && _page == _scroll ? _scroll->viewport()->width() : width();
  const int base_w = std::max(300, vp_w - 70);
  const int question_w = std::max(200, _legend_box ? base_w - (LEGEND_W + 14) : base_w);
  const int frame_h = _pictures_room(vp_w, max_h);
  for (const auto& [image, side] : _images) {
    if (!image) continue;
    image->fit(side == 'q' ? question_w : std::max(200, base_w), side == 'q' ? frame_h : max_h, zoom);
  }
  if (_pictures && _pictures->widget()) {
    // Unzoomed, a picture shows whole in the frame; zoomed, the frame keeps its height and the
    // picture scrolls in it, the frame's bar within that height when the picture passes its width.
    const QSize content = _pictures->widget()->sizeHint();
    const int bar = content.width() > question_w ? _pictures->horizontalScrollBar()->sizeHint().height() : 0;
    _pictures->setFixedHeight(std::min(content.height() + bar, frame_h));
  }
}

int CardView::_pictures_room(int page_w, int most) const {
  // A page not shown has no height of its own to go by yet.
  if (!_pictures || !_q_card || !_scroll || !_q_card->layout() || !_scroll->isVisible()) return most;
  // What the question's panel holds besides the pictures' row, at the width the page gives it:
  // that must show in the page's height with the frame, so that the question is read without
  // scrolling, zoomed or not. Never below a height a picture still reads at.
  constexpr int SMALLEST = 180;
  QLayout* panel = _q_card->layout();
  const QMargins margins = panel->contentsMargins();
  const int inner_w =
      std::max(1, page_w - PAGE_MARGINS.left() - PAGE_MARGINS.right() - margins.left() - margins.right());
  int rest = PAGE_MARGINS.top() + margins.top() + margins.bottom();
  int items = 0;
  for (int i = 0; i < panel->count(); ++i) {
    QLayoutItem* item = panel->itemAt(i);
    if (!item || item->isEmpty()) continue;
    ++items;
    if (item->layout() && item->layout()->indexOf(_pictures) >= 0) continue;
    rest += item->hasHeightForWidth() ? item->heightForWidth(inner_w) : item->sizeHint().height();
  }
  if (auto* box = qobject_cast<QBoxLayout*>(panel)) rest += std::max(0, items - 1) * box->spacing();
  const int room = std::clamp(_scroll->viewport()->height() - rest, SMALLEST, std::max(SMALLEST, most));
  // Turned, the card keeps the frame its question had: the page then scrolls to the answer, and a
  // picture shrinking by the grade row's height would only jump under the reader's eyes.
  return show_answer ? std::max(room, std::min(_pictures->height(), most)) : room;
}

QWidget* CardView::_build_standard() {
  const Fiche& f = *fiche;
  const std::vector<QString> qimgs = content::question_images(f);
  const Json tr = trad && trad->is_object() && !trad->empty() ? *trad : Json::object();
  const bool fr_mode = fr_only && !tr.empty();
  const auto tr_q = traduction::translation_entry(tr, card::trad::QUESTION.key),
             tr_r = traduction::translation_entry(tr, card::trad::REPONSE.key);
  // The texts are cut to what the page lays out before anything reads them, and only what is shown
  // is copied: the card keeps its whole texts.
  static const Json none("");
  const auto shown_text = [&](const std::optional<Json>& french, const auto& field) {
    const auto it = f.find(field.key);
    return shown::bounded(fr_mode && french ? *french : it != f.end() ? *it : none);
  };
  shown::Shown q_shown = shown_text(tr_q, card::QUESTION);
  _q_src = std::move(q_shown.data);
  _q_cut = q_shown.cut;
  shown::Shown a_shown = shown_text(tr_r, card::REPONSE);
  const Json answer = std::move(a_shown.data);
  _answer_cut = a_shown.cut;
  if (!qimgs.empty())
    std::tie(_answer_data, _legend) = content::split_legend(answer);
  else
    _answer_data = answer, _legend = std::nullopt;
  _trad_answer = std::nullopt;
  _legend_html.clear();
  if (tr_r && !fr_mode) {
    auto [fr_main, fr_legend] = qimgs.empty() ? std::pair<Json, std::optional<Json>>{*tr_r, std::nullopt}
                                              : content::split_legend(*tr_r);
    if (!content::plain(fr_main).trimmed().isEmpty()) _trad_answer = fr_main;
    if (has_text(_legend) && has_text(fr_legend)) {
      const auto html =
          traduction::legend_pairs_html(content::plain(*_legend), content::plain(*fr_legend), app.palette());
      if (html)
        _legend_html = *html;
      else
        _trad_answer = *tr_r;
    }
  }
  _is_cloze = content::is_cloze(f);
  _legend_box = nullptr;
  _legend_slot = nullptr;
  _pictures = nullptr;
  _q_card = nullptr;
  _q_trad = nullptr;

  // Each page is made inside the view from its root down: a tree of widgets made apart and then
  // put in the view would be polished again, widget by widget, as it moves in.
  _scroll = new QScrollArea(this);
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content_widget = new QWidget(_scroll->viewport());
  auto* lay = new QVBoxLayout(content_widget);
  lay->setContentsMargins(PAGE_MARGINS);
  lay->setSpacing(12);

  QFrame* qcard = new Card();
  _q_card = qcard;
  QVBoxLayout* ql = titled_panel(qcard, _is_cloze ? "📌 Question" : "📌 Question / Cas Clinique", accent, 8);
  if (!qimgs.empty()) {
    auto* head = new QHBoxLayout();
    head->addWidget(label("🖼️ Imagerie clinique", {.size = 12, .weight = "bold"}));
    head->addStretch(1);
    _zoom_buttons(head);
    ql->addLayout(head);
    auto* row = new QHBoxLayout();
    row->setSpacing(14);
    // A zoomed picture scrolls inside a frame of its own: the page keeps the window's width, and
    // the zoom buttons and the texts stay in view.
    auto* pictures = new QWidget();
    auto* column = new QVBoxLayout(pictures);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const QString& path : qimgs) {
      auto* image = new ScaledImage(path);
      column->addWidget(image, 0, Qt::AlignHCenter);
      _images.emplace_back(image, 'q');
    }
    _pictures = new QScrollArea();
    _pictures->setFrameShape(QFrame::NoFrame);
    _pictures->setWidgetResizable(true);
    _pictures->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    _pictures->setStyleSheet(
        QStringLiteral("QAbstractScrollArea::corner { background: transparent; border: none; }"));
    _pictures->setWidget(pictures);
    row->addWidget(_pictures, 1);
    if (has_text(_legend)) {
      auto* box = new QFrame();
      box->setFixedWidth(LEGEND_W);
      box->setStyleSheet("QFrame { background: " + app.color("bg_main") + "; border-radius: 12px; }");
      auto* bl = new QVBoxLayout(box);
      bl->setContentsMargins(12, 10, 12, 12);
      bl->addWidget(label("🔢 Légende", {.size = 12, .weight = "bold", .color = app.color("success")}));
      _legend_slot = new QVBoxLayout();
      bl->addLayout(_legend_slot);
      bl->addStretch(1);
      row->addWidget(box, 0, Qt::AlignTop);
      _legend_box = box;
    }
    ql->addLayout(row);
  }
  _q_text = rich_label(Json(""), 16);
  _q_text->setText(question_html(f, {_q_src, _q_cut}, _is_cloze, show_answer, fr_mode));
  ql->addWidget(_q_text);
  if (tr_q && !fr_mode) {
    _q_trad = trad_label(app, content::plain(*tr_q),
                         _is_cloze ? std::optional<bool>(show_answer) : std::nullopt, 15);
    ql->addWidget(_q_trad);
  }
  lay->addWidget(qcard);

  _r_card = new QFrame();
  _r_card->setObjectName(QStringLiteral("Answer"));
  // One sheet for both faces, the border chosen by the panel's face: turning the card then restyles
  // the panel alone, where a new sheet would be parsed and every label inside restyled and measured
  // again.
  const QString panel_rule = "QFrame#Answer[face=\"%1\"] { background: " + app.color("bg_panel") +
                             "; border: 2px solid %2; border-radius: 16px; }";
  _r_card->setStyleSheet(panel_rule.arg(QStringLiteral("question"), app.color("border")) +
                         panel_rule.arg(QStringLiteral("answer"), app.color("success")));
  _r_card->setProperty("face", QStringLiteral("question"));
  QVBoxLayout* rl = titled_panel(_r_card, _is_cloze ? "💡 Infos en plus" : "💡 Réponse / Diagnostic",
                                 app.color("success"), 8);
  // The masked line and the answer's text live as long as the page, one of them shown: turning the
  // card changes their text and visibility instead of making labels again. The translation and the
  // pictures of the answer come and go in the slot below them, with the same spacing.
  _masked = label(QString(), {.size = 16, .color = app.color("fg_muted")});
  rl->addWidget(_masked);
  // The widths the last answer was laid out at, before its label goes with its page.
  const auto* last_answer = dynamic_cast<const RichLabel*>(_answer_text.data());
  const std::vector<int> answer_widths = last_answer ? last_answer->widths_asked() : std::vector<int>();
  _answer_text = rich_label(Json(""), 16, _is_cloze ? content::cloze_fg() : QString());
  _answer_text->hide();
  if (!show_answer) {
    // While the question is read, the answer is measured for those widths and for the masked line's:
    // turning the card then lays it out without measuring it again.
    // The view is the timer's owner: a label handed to deleteLater with its page may outlive the
    // view, and the measure must then find nothing to run on.
    QTimer::singleShot(0, this, [this, label = _answer_text, widths = answer_widths] {
      if (!label || label != _answer_text) return;
      auto* measured = dynamic_cast<RichLabel*>(label.data());
      if (!measured || show_answer || !_masked) return;
      std::vector<int> at = widths;
      if (std::find(at.begin(), at.end(), _masked->width()) == at.end()) at.push_back(_masked->width());
      measured->measure_ahead(_answer_html(), at);
    });
  }
  rl->addWidget(_answer_text);
  _answer_slot = new QVBoxLayout();
  _answer_slot->setSpacing(8);
  rl->addLayout(_answer_slot);
  lay->addWidget(_r_card);
  lay->addStretch(1);
  if (bottom_pad != 0) lay->addSpacing(bottom_pad);

  _scroll->setWidget(content_widget);
  // The panels stack from the top over a transparent background: when the page gets shorter or
  // taller, what stays in place keeps its pixels and only the panels that change are painted.
  for (QWidget* w : {static_cast<QWidget*>(_scroll), _scroll->viewport(), content_widget})
    w->setAttribute(Qt::WA_StaticContents);
  _fill_answer();
  return _scroll;
}

void CardView::measure_next(const FicheRef& next) {
  auto* question = dynamic_cast<RichLabel*>(_q_text.data());
  auto* answer = dynamic_cast<RichLabel*>(_answer_text.data());
  if (!question || !answer || !_masked || !is_card(next) || next->empty() || next == fiche) return;
  const Fiche& f = *next;
  const Json& type = card::TYPE.value(f);
  if ((type.is_string() && (type == "image_occlusion" || type == "qcm")) || atlas_card(next.get())) return;
  // As _build_standard shows a card without pictures nor translation.
  if (!content::question_images(f).empty()) return;
  if (settings::TRADUIRE.read(app.config()) && app.cached_translation(f)) return;
  static const Json none("");
  const auto bounded = [&f](const auto& field) {
    const auto it = f.find(field.key);
    return shown::bounded(it != f.end() ? *it : none);
  };
  const shown::Shown q = bounded(card::QUESTION), a = bounded(card::REPONSE);
  const bool cloze = content::is_cloze(f);
  std::vector<int> answer_widths = answer->widths_asked();
  if (std::find(answer_widths.begin(), answer_widths.end(), _masked->width()) == answer_widths.end())
    answer_widths.push_back(_masked->width());
  // Labels made as the next page makes its own, hidden, measured, handed over and gone.
  const auto measure = [this](const QString& html, const QString& color, const std::vector<int>& widths) {
    std::unique_ptr<QLabel> made(rich_label(Json(""), 16, color));
    made->hide();
    made->setParent(this);
    auto* label = static_cast<RichLabel*>(made.get());
    label->measure_ahead(html, widths);
    label->share_measures();
  };
  measure(question_html(f, q, cloze, false, false), QString(), question->widths_asked());
  measure(answer_html(a), cloze ? content::cloze_fg() : QString(), answer_widths);
}

QString CardView::_cloze_html() const {
  return question_html(*fiche, {_q_src, _q_cut}, true, show_answer, false);
}

QString CardView::_answer_html() const {
  return answer_html({_answer_data, _answer_cut});
}

void CardView::_fill_answer() {
  if (_legend_box && _legend_slot) {
    _clear(_legend_slot);
    QLabel* legend = nullptr;
    if (show_answer && !_legend_html.isEmpty()) {
      legend = rich_label(Json(""), 14);
      legend->setText(_legend_html);
    } else if (show_answer) {
      legend = rich_label(_legend ? *_legend : Json(""), 14);
    } else {
      legend = label("Masquée — affichez la réponse", {.size = 12, .color = app.color("fg_muted")});
    }
    _legend_slot->addWidget(legend);
  }
  _clear(_answer_slot);
  std::erase_if(_images, [](const auto& pair) { return pair.second == 'a'; });
  const std::vector<QString> aimgs = content::answer_images(*fiche);
  if (_is_cloze) {
    if (_q_text) _q_text->setText(_cloze_html());
    if (_q_trad && trad)
      _q_trad->setText(
          traduction::label_html(content::plain(card::trad::QUESTION.value(*trad)), show_answer));
    const bool extra =
        !content::plain(_answer_data).trimmed().isEmpty() || !aimgs.empty() || has_text(_legend);
    if (_r_card) _r_card->setVisible(extra);
    if (!extra) {
      if (_masked) _masked->clear();
      if (_answer_text) _answer_text->clear();
      _refit();
      return;
    }
  }
  if (!_answer_slot || !_r_card || !_masked || !_answer_text) return;
  const QString face = show_answer ? QStringLiteral("answer") : QStringLiteral("question");
  if (_r_card->property("face").toString() != face) {
    _r_card->setProperty("face", face);
    // A panel already styled takes its other border now; one not yet polished takes it when shown.
    if (_r_card->testAttribute(Qt::WA_WState_Polished)) {
      _r_card->style()->unpolish(_r_card);
      _r_card->style()->polish(_r_card);
      _r_card->update();
    }
  }
  if (show_answer) {
    _masked->hide();
    _masked->clear();
    _answer_text->setText(_answer_html());
    show_face_text(_answer_text);
    if (_trad_answer) _answer_slot->addWidget(trad_label(app, content::plain(*_trad_answer)));
    for (const QString& path : aimgs) {
      auto* image = new ScaledImage(path);
      _answer_slot->addWidget(image, 0, Qt::AlignHCenter);
      _images.emplace_back(image, 'a');
    }
  } else {
    _answer_text->hide();
    // Emptied rather than cleared: the label keeps its rich-text control for the next turn.
    _answer_text->setText(QString());
    _masked->setText("[Réponse masquée — Appuyez sur " + reveal_key() + "]");
    show_face_text(_masked);
  }
  _refit();
  if (show_answer && !has_text(_legend)) _answer_timer->start();
}

void CardView::show_face_text(QLabel* text) {
  if (!text->isHidden()) return;
  if (!_r_card || !_r_card->isVisible()) {
    text->show();
    return;
  }
  // On a panel on screen the label appears in the next event round, as a label just added to a
  // layout does: one layout pass then takes it with whatever else this round changed (the grade
  // row), where showing it now would lay the whole window out at once and again afterwards.
  // The view owns the call: the label may outlive it on its way to deleteLater with its page.
  QMetaObject::invokeMethod(
      this,
      [this, text = QPointer<QLabel>(text)] {
        if (!text || text != (show_answer ? _answer_text : _masked)) return;
        text->show();
        // A widget shown asks to be painted in the round after the next repaint, which then paints
        // the label a second time with the same pixels: it is asked for in the next repaint instead.
        QCoreApplication::removePostedEvents(text, QEvent::UpdateLater);
        text->update();
      },
      Qt::QueuedConnection);
}

void CardView::_show_answer_area() {
  if (_scroll && _r_card && _page == _scroll) _scroll->ensureWidgetVisible(_r_card, 0, 20);
}

void CardView::add_position(QVBoxLayout* sl, std::optional<std::pair<int, int>> pos, const QString& word) {
  if (!pos) return;
  const auto [k, n] = *pos;
  sl->addWidget(label(word + QString::number(k) + " / " + QString::number(n) + " de cette planche",
                      {.size = 12, .color = app.color("fg_muted")}));
  auto* bar = new QProgressBar();
  bar->setTextVisible(false);
  bar->setFixedHeight(5);
  bar->setRange(0, n);
  bar->setValue(k);
  bar->setStyleSheet(progress_style(app.color("border"), accent));
  sl->addWidget(bar);
  sl->addSpacing(6);
}

CardView::PlatePage CardView::plate_page(const FicheRef& f) {
  auto* page = new QWidget(this);
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  auto [holder, canvas] = _make_plate(f);
  row->addWidget(holder, 1);
  QFrame* side = new Card();
  side->setFixedWidth(OCC_SIDE_W);
  auto* sl = new QVBoxLayout(side);
  sl->setContentsMargins(16, 14, 16, 14);
  sl->setSpacing(8);
  row->addWidget(side);
  return {page, canvas, side, sl};
}

QLabel* CardView::reveal_hint(const QString& key) const {
  QLabel* hint = label(key + " pour révéler");
  hint->setFont(QFont());
  hint->setStyleSheet(hint_style(app, accent));
  return hint;
}

std::pair<PlateBox*, OcclusionCanvas*> CardView::_make_plate(const FicheRef& f) {
  auto* holder = new PlateBox();
  holder->setWidgetResizable(true);
  auto* canvas = new OcclusionCanvas(f, holder);
  const QString edge = canvas->bg != CANVAS_BG ? app.color("border") : QStringLiteral("#1E293B");
  holder->setStyleSheet("QScrollArea { background: " + canvas->bg + "; border: 1px solid " + edge +
                        "; border-radius: " + QString::number(PLATE_RADIUS + 1) + "px; }");
  holder->viewport()->setAutoFillBackground(false);
  holder->viewport()->setStyleSheet(QStringLiteral("background: transparent;"));
  canvas->zoom = zoom;
  canvas->show_answer = show_answer;
  connect(canvas, &OcclusionCanvas::double_clicked, this, &CardView::toggle_fullscreen);
  connect(canvas, &OcclusionCanvas::wheel_zoom, this, &CardView::_zoom_at);
  holder->setWidget(canvas);
  _occ = canvas;
  _occ_holder = holder;

  auto* zb = new QWidget(holder);
  auto* zl = new QHBoxLayout(zb);
  zl->setContentsMargins(0, 0, 0, 0);
  zl->setSpacing(4);
  const struct {
    const char* text;
    const char* tip;
    double step;
  } buttons[] = {{"+", "Agrandir (ou Ctrl + molette)", 0.5}, {"\u2212", "Réduire", -0.5}};
  for (const auto& zoom_button : buttons) {
    QPushButton* b =
        color_button(QString::fromUtf8(zoom_button.text), blend(canvas->bg, VIOLET, 0.14),
                     {.height = 26, .fg = VIOLET, .radius = 7, .size = 14, .padding = "0px 8px"});
    b->setFixedSize(30, 28);
    b->setToolTip(QString::fromUtf8(zoom_button.tip));
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QPushButton::clicked, this, [this, step = zoom_button.step] { change_zoom(step); });
    zl->addWidget(b);
  }
  holder->overlay = zb;
  return {holder, canvas};
}

void CardView::_zoom_at(double step, QPointF pt) {
  QPointer<OcclusionCanvas> canvas = _occ;
  QPointer<PlateBox> holder = _occ_holder;
  if (!canvas || !holder) return;
  const double z = std::max(-2.0, std::min(3.0, zoom + step));
  if (z == zoom) return;
  const OcclusionCanvas::Geom g0 = canvas->geom();
  const double ix = (pt.x() - g0.x) / g0.s, iy = (pt.y() - g0.y) / g0.s;
  const QPoint vp = canvas->mapTo(holder->viewport(), pt.toPoint());
  zoom = z;
  canvas->zoom = z;
  canvas->relayout();
  // Runs once the scroll area has taken the canvas's new size; the canvas is the timer's context,
  // so a plate replaced meanwhile is never touched.
  QTimer::singleShot(0, canvas, [canvas, holder, ix, iy, vp] {
    if (!canvas || !holder) return;
    const OcclusionCanvas::Geom g1 = canvas->geom();
    holder->horizontalScrollBar()->setValue(int(g1.x + ix * g1.s - vp.x()));
    holder->verticalScrollBar()->setValue(int(g1.y + iy * g1.s - vp.y()));
  });
}

QWidget* CardView::_build_occlusion() {
  const FicheRef f = fiche;
  auto [page, canvas, side, sl] = plate_page(f);
  add_position(sl, app.plate_position(f.get()), QStringLiteral("Repère "));

  _occ_q = label(QString(), {.size = 17, .weight = "bold", .wrap = true});
  sl->addWidget(_occ_q);
  const QString key = reveal_key();
  _occ_hint = reveal_hint(key);
  sl->addWidget(_occ_hint);

  _occ_ans = new QWidget();
  auto* al = new QVBoxLayout(_occ_ans);
  al->setContentsMargins(0, 0, 0, 0);
  al->setSpacing(6);
  _occ_name = label(QString(), {.size = 21, .weight = "bold", .color = app.color("success"), .wrap = true});
  al->addWidget(_occ_name);
  _occ_crop_cap = label("Étiquette d'origine", {.size = 11, .color = app.color("fg_muted")});
  al->addWidget(_occ_crop_cap);
  _occ_crop = new QLabel();
  _occ_crop->setAlignment(Qt::AlignLeft);
  _occ_crop->setStyleSheet("background: " + canvas->bg + "; border: 1px solid " + app.color("border") +
                           "; border-radius: 6px; padding: 4px;");
  const auto crop = label_crop(canvas->img, *f, OCC_SIDE_W - 44);
  if (crop) _occ_crop->setPixmap(*crop);
  al->addWidget(_occ_crop, 0, Qt::AlignLeft);
  _occ_crop_cap->setVisible(bool(crop));
  _occ_crop->setVisible(bool(crop));
  al->addSpacing(4);
  _occ_plate = label(QString(), {.wrap = true});
  al->addWidget(_occ_plate);
  _occ_src = label(QString(), {.size = 11, .color = app.color("fg_muted"), .wrap = true});
  al->addWidget(_occ_src);
  _occ_extra = label(QString(), {.size = 12, .color = app.color("fg_muted"), .wrap = true});
  al->addWidget(_occ_extra);
  sl->addWidget(_occ_ans);
  sl->addSpacing(6);

  _occ_all = ghost_button("👁  Voir la planche entière",
                          {.on_click = [this] { toggle_study_all(); }, .height = 32, .size = 12});
  _occ_all->setFocusPolicy(Qt::NoFocus);
  _occ_all->setCheckable(true);
  _occ_all->setToolTip(QStringLiteral("Enlève tous les masques pour étudier la planche (V)"));
  sl->addWidget(_occ_all);
  sl->addStretch(1);
  sl->addWidget(
      label(shortcut_line(key, next_key()), {.size = 11, .color = app.color("fg_muted"), .wrap = true}));
  _occ_update();
  return page;
}

void CardView::_occ_update() {
  if (!fiche || !_occ_q) return;
  const Fiche& f = *fiche;
  const Json& question = card::QUESTION.value(f);
  const QString q = !text::is_falsy(question) ? content::text_of(question).trimmed() : QString();
  const Json tr = trad && trad->is_object() ? *trad : Json::object();
  const auto fr = [&](const QString& text, const char* k) {
    const auto entry = traduction::translation_entry(tr, k);
    if (!entry || text.isEmpty()) return text;
    const QString french = content::plain(*entry);
    return fr_only ? french : text + QStringLiteral("  ·  🇫🇷 ") + french;
  };
  QString shown = fr(q, card::trad::QUESTION.key);
  if (shown.isEmpty()) shown = QStringLiteral("Quelle est la structure masquée\u00a0?");
  _occ_q->setText(nbsp_before(shown, true));
  const OccAnswer a = split_occ_answer(fr(content::plain(card::ANSWER.value(f)), card::trad::ANSWER.key));
  _occ_name->setText(a.name);
  _occ_plate->setText(a.title);
  _occ_plate->setVisible(!a.title.isEmpty());
  _occ_src->setText(a.source);
  _occ_src->setVisible(!a.source.isEmpty());
  const QString extra =
      show_answer ? fr(content::plain(card::EXTRA.value(f)), card::trad::EXTRA.key) : QString();
  _occ_extra->setText(extra);
  _occ_extra->setVisible(!extra.isEmpty());
  _occ_ans->setVisible(show_answer);
  _occ_hint->setVisible(!show_answer);
}

void CardView::toggle_study_all() {
  if (!_occ) return;
  _occ->study_all = !_occ->study_all;
  if (_occ_all) {
    _occ_all->setChecked(_occ->study_all);
    _occ_all->setText(_occ->study_all ? QStringLiteral("🙈  Remettre les masques")
                                      : QStringLiteral("👁  Voir la planche entière"));
  }
  _occ->update();
}

QWidget* CardView::_build_atlas() {
  const FicheRef f = fiche;
  auto [page, canvas, side, sl] = plate_page(f);
  canvas->fit_factor = ATLAS_FIT;
  const AtlasParts parts = split_atlas(*f);
  add_position(sl, atlas_position(app.data(), f.get()), QStringLiteral("Fiche "));
  if (!parts.title.isEmpty())
    sl->addWidget(label(parts.title, {.color = app.color("fg_muted"), .wrap = true}));
  sl->addWidget(
      label(nbsp_before(parts.short_question, false), {.size = 17, .weight = "bold", .wrap = true}));
  const QString key = reveal_key();
  _atlas_hint = reveal_hint(key);
  sl->addWidget(_atlas_hint);

  _atlas_ans = new QWidget();
  auto* al = new QVBoxLayout(_atlas_ans);
  al->setContentsMargins(0, 0, 0, 0);
  al->setSpacing(6);
  if (parts.legend) {
    QLabel* body = label(parts.answer, {.size = 14, .wrap = true});
    body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* sc = new QScrollArea();
    sc->setWidgetResizable(true);
    sc->setFrameShape(QFrame::NoFrame);
    sc->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sc->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    sc->setWidget(body);
    al->addWidget(sc, 1);
  } else {
    al->addWidget(
        label(parts.answer, {.size = 21, .weight = "bold", .color = app.color("success"), .wrap = true}));
  }
  if (!parts.credit.isEmpty())
    al->addWidget(label(parts.credit, {.size = 11, .color = app.color("fg_muted"), .wrap = true}));
  sl->addWidget(_atlas_ans, parts.legend ? 1 : 0);
  if (!parts.legend) sl->addStretch(1);
  sl->addWidget(
      label(shortcut_line(key, next_key()), {.size = 11, .color = app.color("fg_muted"), .wrap = true}));
  _atlas_update();
  return page;
}

void CardView::_atlas_update() {
  if (_atlas_ans) _atlas_ans->setVisible(show_answer);
  if (_atlas_hint) _atlas_hint->setVisible(!show_answer);
}

}  // namespace korvane
