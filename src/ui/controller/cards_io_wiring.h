#pragma once

namespace korvane {

class KorvaneApp;

// The card import command over the controller's data, windows and file pickers.
void import_cards_of(KorvaneApp& app);
// The pack export window over the current module.
void export_pack_of(KorvaneApp& app);

}  // namespace korvane
