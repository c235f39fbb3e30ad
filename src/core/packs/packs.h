#pragma once

// What the rest of the program reads of the installed content packs.

#include <QByteArray>
#include <QString>

namespace korvane::packs {

// The bytes of a "pack://" picture, ready to decode; empty when the pack or the picture cannot be
// read (also while no pack source is installed). Raises nothing.
QByteArray image_bytes(const QString& name);

}  // namespace korvane::packs
