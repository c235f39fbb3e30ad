#pragma once

// Stand-in for the end-of-session summary, until the statistics windows land: a plain modal
// "Session terminée" window reading the session record the review window hands over.

#include "ui/review/review_host.h"

class QWidget;

namespace korvane {

// The lines the summary shows for a session record.
QStringList summary_lines(const SessionStats& stats);
void session_summary(ReviewHost& app, QWidget* parent, const SessionStats& stats);

}  // namespace korvane
