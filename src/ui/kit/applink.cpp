/*
 * Carries a controller's address on a widget as a void pointer in a dynamic property, so a widget
 * never given one reads back as null.
 */
#include "ui/kit/applink.h"

#include <QVariant>
#include <QWidget>

namespace korvane {

namespace {
constexpr const char* APP_PROPERTY = "korvane_app";
}

void set_app_of(QWidget* widget, AppLink* app) {
  if (widget) widget->setProperty(APP_PROPERTY, QVariant::fromValue(static_cast<void*>(app)));
}

AppLink* app_of(const QWidget* widget) {
  if (!widget) return nullptr;
  return static_cast<AppLink*>(widget->property(APP_PROPERTY).value<void*>());
}

}  // namespace korvane
