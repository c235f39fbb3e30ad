#pragma once

// What the companion's tests read and set inside her, where her view shows nothing of it: her clock
// of blinks, floats and hops, the clicks she counted, the press she holds and the lines she last
// picked. `seam(x)` (seam.h) opens it.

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
  decltype(chibi::Companion::_press)& _press = of._press;
  decltype(chibi::Companion::_recent)& _recent = of._recent;
  decltype(chibi::Companion::_silent)& _silent = of._silent;
  decltype(chibi::Companion::_t0)& _t0 = of._t0;
  bool _on_her(QPointF p) { return of._on_her(p); }
};

}  // namespace korvane
