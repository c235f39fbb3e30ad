#pragma once

#include <QDateTime>
#include <functional>
#include <string>
#include <string_view>

#include "core/error.h"

namespace korvane {

// The local vault: turns secrets (the student's AI keys) into bytes that only the same user on the
// same computer can turn back. It keeps no state between calls; storing the protected bytes is
// the caller's business.
//
// On this system the bytes are sealed with AES-256-GCM under a random key of this user, kept in
// the user's configuration folder (0700 folder, 0600 file) and bound to this machine and user:
// the machine identifier and the user id are recorded in the key file and authenticated with
// every sealed text. A key file copied elsewhere, altered or missing makes unprotect refuse.
// protect does not stay locked by such a file: it moves the file aside, beside it under a dated
// name (coffre.corrompu_<YYYYmmdd_HHMMSS>.cle), and makes a new key; what was sealed under the old
// one stays refused, as it could never be opened here anyway.

// The one refusal of the vault, whatever went wrong: wrong user or machine, altered or foreign
// bytes, unusable key file.
class VaultError : public Error {
 public:
  VaultError() : Error("Coffre Windows indisponible.") {}
};

// Sealed form of data; creates this user's key on first use. Throws VaultError.
std::string protect(std::string_view data);
// The bytes given to protect. Throws VaultError.
std::string unprotect(std::string_view data);

// What binds a vault: where its key lives and whom it belongs to. The public calls use the
// current user's; tests play other users, machines and entropy values with it.
struct VaultContext {
  std::string key_file;              // full path of the key file
  std::string machine_id;            // this computer's identifier
  unsigned uid = 0;                  // this user
  std::string entropy;               // extra authenticated data, fixed by the program
  std::function<QDateTime()> clock;  // dates a key file moved aside; empty: the file's last change
  static VaultContext current();
};

std::string protect(std::string_view data, const VaultContext& ctx);
std::string unprotect(std::string_view data, const VaultContext& ctx);

}  // namespace korvane
