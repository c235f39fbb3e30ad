#pragma once

// The profile character drawn from its compiled-in pictures: each picture is decoded once per
// (image, scrub colour) for the whole run, its scrubs multiplied into the chosen colour, then
// drawn whole into a rectangle, as a round bust, or handed out as a pixmap. GUI thread only.

#include <QBrush>
#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <string>

#include "core/storage/fiche.h"

class QPainter;

namespace korvane::avatar {

// A stored picture ("frames") or scrubs layer ("scrubs") of an image key, premultiplied ARGB32;
// a null image when it is missing or does not decode.
QImage decode(const char* store, const std::string& key);
// How many pictures and layers were decoded since the program started.
int decodes();

// The finished picture of the record's look in that pose (an unknown or empty pose gives
// "salut"), in the record's scrub colour; the same shared image on every later call.
QImage image(const Json& av, const std::string& pose = {});
// How many finished pictures image keeps.
int kept_pictures();
// The square holding the head and shoulders: 56 % of the height wide, centred, from 6 pixels
// above the first row with content.
QRectF bust_rect(const QImage& img);

// The disc of colour bg inscribed in the square rect, the bust clipped to it.
void draw_portrait(QPainter& p, const Json& av, const QRectF& rect, const QBrush& bg,
                   const std::string& pose = {});
// The same from a picture made for this drawing alone and not kept (unless image already keeps it):
// for a caller that keeps what it drew, a few dozen pixels wide, rather than the whole picture.
void draw_portrait_once(QPainter& p, const Json& av, const QRectF& rect, const QBrush& bg,
                        const std::string& pose = {});
// The whole character fitted into rect, centred and standing on its bottom edge.
void draw_full(QPainter& p, const Json& av, const QRectF& rect, const std::string& pose = {});
// The same for a given picture; a null picture draws nothing.
void draw_picture_full(QPainter& p, const QImage& img, const QRectF& rect);
// draw_full from a copy scaled once per (picture, size in device pixels) and kept, laid on whole
// device pixels: the full view repaints 25 times a second while it fades. Under a painter that
// scales or turns, it draws as draw_full does.
void draw_full_cached(QPainter& p, const Json& av, const QRectF& rect, const std::string& pose = {});
// How many scaled copies draw_full_cached made since the program started.
int scalings();
// The character `height` logical pixels high on a screen of ratio dpr (not cached).
QPixmap pixmap(const Json& av, double height, const std::string& pose = {}, double dpr = 1.0);

}  // namespace korvane::avatar
