#pragma once

// The proposed cards of an AI generation shown in one table, unticked and corrected in place, and
// the kept ones filed into their module: the only way AI cards reach the student's modules.

#include <QString>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/ai/errors.h"

class QDialog;
class QWidget;
class QTableWidget;
class QPushButton;

namespace korvane {

class AiHost;

// The window's parts, for the code that fills and reads it (and for tests).
struct PreviewWindow {
  QDialog* dialog;
  QTableWidget* table;
  QPushButton* import_button;
};
// Builds the window (not run) over the main window.
PreviewWindow build_preview(AiHost& host, const std::vector<Json>& items, const std::string& destination);
// The kept rows as records, read from the table.
std::vector<Json> preview_result(const PreviewWindow& w, const std::vector<Json>& items);
// Runs the preview modally: the kept and corrected cards, or none when closed without importing.
std::optional<std::vector<Json>> preview_cards_dialog(AiHost& host, const std::vector<Json>& items,
                                                      const std::string& destination);

// A batch of proposed cards and what its filing reads of it.
struct ProposedBatch {
  std::vector<Json> items;
  int missing = 0;
  std::map<std::string, int> providers;
  bool partial = false;
};
ProposedBatch proposed(const CardBatch& batch, bool partial = false);

inline const QString LATER_DEFAULT =
    QStringLiteral("elles restent dans la pastille, vous pourrez les relire plus tard");
// True when the proposal is finished with (filed or abandoned), false when the cards stay pending.
bool import_generated(AiHost& host, const ProposedBatch& batch, const std::string& module,
                      QWidget* parent = nullptr, const QString& later = LATER_DEFAULT);

}  // namespace korvane
