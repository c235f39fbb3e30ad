#pragma once

#include <QApplication>
#include <QMainWindow>
#include <memory>

#include "core/startup/trace.h"
#include "ui/kit/applink.h"
#include "ui/kit/theme.h"

namespace korvane {

// Stands in for the controller until it exists: the same six trace steps, a themed empty main
// window titled "Sollvanta", shown before it returns. Replace build_app with the controller.
class StandInApp : public AppLink {
 public:
  StandInApp(QApplication& qapp, const MarkFn& mark);
  const Json* config() const override { return &config_; }
  const Theme* theme() const override { return &theme_; }
  QWidget* window() const override { return window_.get(); }

 private:
  Json config_ = Json::object();
  Theme theme_;
  std::unique_ptr<QMainWindow> window_;
};

std::unique_ptr<AppLink> build_app(QApplication& qapp, const MarkFn& mark);

}  // namespace korvane
