/*
 * Supplies the profile window with avatar choices and a live preview, and registers that window
 * under its key. The host translates the avatar unit's data into the dialog's own types, while the
 * preview is handled as a plain QWidget so that the dialog need not know its class.
 */
#include "ui/controller/profile_wiring.h"
#include "ui/controller/services.h"

#include "core/play/avatar_looks.h"
#include "ui/controller/controller_host.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/home/home.h"
#include "ui/play/avatar_view.h"
#include "ui/play/profile_dialog.h"

namespace korvane {

namespace {

// The character pictures shipped with the program, and their animated preview.
class AppProfileHost : public ControllerHost<ProfileHost> {
 public:
  using ControllerHost::ControllerHost;
  OptionItems styles(const std::string& sexe) const override {
    OptionItems out;
    const auto all = avatar::styles();
    // Only "h" selects the first set; another value, even an empty one, uses "f". If the set is
    // missing, the list comes back empty.
    if (auto it = all.find(sexe == "h" ? "h" : "f"); it != all.end())
      for (const auto& [value, caption] : it->second)
        out.emplace_back(value, QString::fromStdString(caption));
    return out;
  }
  std::set<std::string> teints_for(const std::string& sexe, const std::string& style) const override {
    return avatar::teints_for(sexe, style);
  }
  std::set<std::string> all_teints() const override { return avatar::all_teints(); }
  AvatarChoice choose(const Json& av) const override {
    const avatar::Look look = avatar::choose(av);
    return AvatarChoice{look.sexe, look.style, look.teint, look.bloc};
  }
  QWidget* make_preview(QWidget* parent, const QString& bg, const std::optional<pet::PetLook>& cat) override {
    // The view starts on an empty record; show_preview gives it the real one.
    return new AvatarView(Json::object(), cat, 250, 300, bg, parent);
  }
  void show_preview(QWidget* view, const Json& av) override {
    // Unchecked cast: the view must be one that make_preview returned.
    static_cast<AvatarView*>(view)->set_record(av);
  }
  void stop_preview(QWidget* view) override {
    // The checked cast lets a null or a different widget pass without effect.
    if (auto* v = qobject_cast<AvatarView*>(view)) v->timer->stop();
  }
};

}  // namespace

ProfileHost& profile_host(KorvaneApp& app) {
  return app.feature_host<AppProfileHost>();
}

void open_profile_dialog(KorvaneApp& app, std::function<void()> on_saved) {
  profile_dialog(profile_host(app), std::move(on_saved));
}

void wire_profile(ControllerServices& s) {
  s.profile_dialog = [](KorvaneApp& app, std::function<void()> on_saved) {
    open_profile_dialog(app, std::move(on_saved));
  };
  // A saved profile shows at once on the home page.
  add_window(
      s, "profile",
      [](KorvaneApp& app, QWidget*) {
        // Going through the slot rather than calling open_profile_dialog directly lets a replaced
        // entry take effect. The home page is looked up when the profile is saved, since it may
        // have been rebuilt since the opening.
        app.services.profile_dialog(app, [&app] {
          if (app.home) app.home->refresh();
        });
      },
      QStringLiteral("🩺  Mon profil (avatar)…"));
}

}  // namespace korvane
