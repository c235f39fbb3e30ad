#pragma once

#include "ui/backup/backup_host.h"
#include "ui/messages/message_card.h"

namespace korvane {

class KorvaneApp;
struct ControllerServices;

// The backup windows' and message cards' view of the controller, one of each kept by the
// controller for the whole run.
BackupHost& backup_host(KorvaneApp& app);
MessagesHost& messages_host(KorvaneApp& app);
// Fetches the messages in the background; the cards follow on the GUI thread.
void messages_check(KorvaneApp& app);
// Fills the services of the backups, the online backup and the messages with the real units.
void wire_backups(ControllerServices& s);

}  // namespace korvane
