#pragma once

namespace korvane {

struct ControllerServices;

class KorvaneApp;

// The card import command over the controller's data, windows and file pickers.
void import_cards_of(KorvaneApp& app);
// The pack export window over the current module.
void export_pack_of(KorvaneApp& app);

// Fills the services slots of the card import, its module picker and the pack export.
void wire_cards_io(ControllerServices& s);

}  // namespace korvane
