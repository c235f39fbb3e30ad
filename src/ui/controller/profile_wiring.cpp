#include "ui/controller/profile_wiring.h"
#include "ui/controller/services.h"

#include "core/play/avatar_looks.h"
#include "ui/controller/korvane_app.h"
#include "ui/controller/mainwindow.h"
#include "ui/home/home.h"
#include "ui/play/avatar_view.h"
#include "ui/play/profile_dialog.h"

namespace korvane {

ProfileHost profile_host(KorvaneApp& app) {
  ProfileHost h;
  h.state = app.state.get();
  h.theme = app.theme.get();
  h.main_window = app.window.get();
  h.catalogue.styles = [](const std::string& sexe) {
    OptionItems out;
    const auto all = avatar::styles();
    if (auto it = all.find(sexe == "h" ? "h" : "f"); it != all.end())
      for (const auto& [value, caption] : it->second)
        out.emplace_back(value, QString::fromStdString(caption));
    return out;
  };
  h.catalogue.teints_for = [](const std::string& sexe, const std::string& style) {
    return avatar::teints_for(sexe, style);
  };
  h.catalogue.all_teints = [] { return avatar::all_teints(); };
  h.catalogue.choose = [](const Json& av) {
    const avatar::Look look = avatar::choose(av);
    return AvatarChoice{look.sexe, look.style, look.teint, look.bloc};
  };
  h.preview.make = [](QWidget* parent, const QString& bg,
                      const std::optional<pet::PetLook>& cat) -> QWidget* {
    return new AvatarView(Json::object(), cat, 250, 300, bg, parent);
  };
  h.preview.show = [](QWidget* view, const Json& av) { static_cast<AvatarView*>(view)->set_record(av); };
  h.preview.stop = [](QWidget* view) {
    if (auto* v = qobject_cast<AvatarView*>(view)) v->timer->stop();
  };
  return h;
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
        app.services.profile_dialog(app, [&app] {
          if (app.home) app.home->refresh();
        });
      },
      QStringLiteral("🩺  Mon profil (avatar)…"));
}

}  // namespace korvane
