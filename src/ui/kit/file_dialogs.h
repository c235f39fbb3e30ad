#pragma once

// The program's file choosers. The platform's own dialog when it has one; else Qt's, whose file
// list is written in French whatever the system's language: sizes in octets and ko, dates day
// first, and the type column in words of its own (Qt's translations leave "Folder" in English).
// Each runs through run_modal (ui/kit/dialogs.h), so that tests can look at it and close it.
// Every one returns an empty answer when the student cancels.

#include <QString>
#include <QStringList>

class QWidget;

namespace korvane {

QString open_file_name(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
QStringList open_file_names(QWidget* parent, const QString& caption, const QString& folder,
                            const QString& filter);
// `proposed` is a folder, a file name or a path, as the dialog takes it.
QString save_file_name(QWidget* parent, const QString& caption, const QString& proposed,
                       const QString& filter);
QString existing_folder(QWidget* parent, const QString& caption, const QString& folder);

}  // namespace korvane
