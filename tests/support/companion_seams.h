#pragma once

// What the companion's tests read and drive inside her, where no public way shows it: her line
// and pose, her clock of blinks and hops, the clicks she counted and the rectangles she draws in.
// `seam(x)` (seam.h) opens it.

#include <utility>

#include "core/test_seam.h"
#include "seam.h"

#include "ui/companion/companion.h"

namespace korvane {

template <>
struct TestSeam<chibi::Companion> {
  chibi::Companion& of;

  decltype(chibi::Companion::_blink_until)& _blink_until = of._blink_until;
  decltype(chibi::Companion::_clicks)& _clicks = of._clicks;
  decltype(chibi::Companion::_hop_t)& _hop_t = of._hop_t;
  decltype(chibi::Companion::_next_blink)& _next_blink = of._next_blink;
  decltype(chibi::Companion::_pose)& _pose = of._pose;
  decltype(chibi::Companion::_painted)& _painted = of._painted;
  decltype(chibi::Companion::_press)& _press = of._press;
  decltype(chibi::Companion::_recent)& _recent = of._recent;
  decltype(chibi::Companion::_silent)& _silent = of._silent;
  decltype(chibi::Companion::_t0)& _t0 = of._t0;
  decltype(chibi::Companion::_text)& _text = of._text;
  decltype(chibi::Companion::_text_until)& _text_until = of._text_until;
  template <class... A>
  decltype(auto) _bubble_rect(A&&... a) {
    return of._bubble_rect(std::forward<A>(a)...);
  }
  QRectF _chibi_rect() { return of._chibi_rect(); }
  QPoint _local_default() { return of._local_default(); }
  bool _on_her(QPointF p) { return of._on_her(p); }
  chibi::Companion::Pose pose_at(double t) { return of.pose_at(t); }
  void _tick() { of._tick(); }
};

}  // namespace korvane
