/*
 * Answers requests for pack pictures by forwarding the name to pack_image_bytes.
 */
#include "core/packs/packs.h"

#include "core/review/images.h"

namespace korvane::packs {

QByteArray image_bytes(const QString& name) {
  return pack_image_bytes(name);
}

}  // namespace korvane::packs
