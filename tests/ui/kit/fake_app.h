#pragma once

#include <QWidget>
#include <memory>

#include "ui/kit/applink.h"
#include "ui/kit/theme.h"

namespace korvane {

// A controller double: a configuration, a theme and a main window, each optional.
struct FakeApp : AppLink {
  Json cfg = Json::object();
  bool has_config = true;
  std::unique_ptr<Theme> th;
  QWidget* win = nullptr;
  const Json* config() const override { return has_config ? &cfg : nullptr; }
  const Theme* theme() const override { return th.get(); }
  QWidget* window() const override { return win; }
};

}  // namespace korvane
