#pragma once

// The "Nouvelle fiche" panel: one tab per kind of new card (question/answer, occlusion, clinical
// case, multiple choice) on one draft shared by every panel of the run, and the savers that turn
// a tab into a card of the chosen module.

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/cards/card_form.h"
#include "ui/kit/widgets.h"

class QScrollArea;

namespace korvane {

class CardFormHost;
class ImageRow;
class RichEdit;

class FormPanel : public Card {
  Q_OBJECT

 public:
  FormPanel(CardFormHost& app, int width = 0, QWidget* parent = nullptr, bool big = false,
            std::function<void()> on_expand = {}, const std::vector<QWidget*>& head_extra = {});

  // Drafts and tabs.
  void keep_drafts();
  void reload_drafts();
  void select_tab(const QString& name, bool reveal = true);
  QString current_tab() const;

  // Answer rows of the multiple-choice tab.
  void add_row();
  void remove_row(QWidget* row_w);
  void relabel();

  // The text field the formatting bar acts on.
  const RichEdit* format_target() const { return _target; }

  // Saving.
  void save_current();
  void save_qr();
  void save_dx();
  void save_qcm();

  CardFormHost& app;
  bool big = false;
  cards::FormDraft& draft;
  QPushButton* module_btn = nullptr;
  QButtonGroup* tab_group = nullptr;
  std::map<QString, QPushButton*> tab_buttons;
  QStackedWidget* pages = nullptr;
  RichEdit *q_text = nullptr, *r_text = nullptr;
  ImageRow* qr_images = nullptr;
  RichEdit *dx_q = nullptr, *dx_r = nullptr;
  ImageRow* dx_images = nullptr;
  RichEdit *qcm_q = nullptr, *qcm_r = nullptr;
  std::vector<std::pair<QCheckBox*, QLineEdit*>> qcm_rows;

 signals:
  void saved();

 private:
  std::optional<std::pair<RichEdit*, RichEdit*>> _text_fields(const QString& tab) const;
  void _carry_text(QString old, const QString& new_tab);
  void _set_target(RichEdit* ed) { _target = ed; }
  void _show_chosen();
  void _pick_module();
  void _occlusion();
  std::optional<std::string> _module();
  // A new empty page in a scroll area at the end of `pages`, to be filled in place.
  static QWidget* _scroll_page(QStackedWidget* pages);

  std::optional<std::string> _chosen;
  RichEdit* _target = nullptr;
  QVBoxLayout* _qcm_rows_lay = nullptr;
  QPushButton* _qcm_add = nullptr;
  struct RowWidgets {
    QWidget* row;
    QCheckBox* box;
    QLineEdit* edit;
    QPushButton* remove;
  };
  std::vector<RowWidgets> _qcm_row_widgets;
  std::optional<QString> _last_text_tab;

  void keep_qcm();
  void load_qcm();
  std::vector<cards::QcmRow> qcm_values() const;
};

}  // namespace korvane
