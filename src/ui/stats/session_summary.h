#pragma once

// Stand-in for the end-of-session summary, until the statistics windows land: a plain modal
// "Session terminée" window reading the session record the review window hands over.

#include <QStringList>

#include "core/storage/fiche.h"

class QWidget;

namespace korvane {

class Theme;

// The lines the summary shows for a session record.
QStringList summary_lines(const Json& stats);
void session_summary(const Theme& theme, QWidget* parent, const Json& stats);

}  // namespace korvane
