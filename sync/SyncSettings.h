#pragma once
#include "sync/SyncRunner.h"

#include <QString>

class TDatabase;

// Where a server password is kept: the desktop's keyring when one answers,
// otherwise the program's encrypted database.
enum class TSecretStore { Keyring, Database };

// Tests and the command line of a machine without a desktop turn the keyring off.
void UP_SetKeyringEnabled(bool AOn);

// The account of user.ini section "Sync" (server, user, collections,
// timer) and its password.
struct TSyncSettings {
    TSyncAccount Account;
    int IntervalMinutes = 0; // 0: no timer
};

TSyncSettings UF_LoadSyncSettings(TDatabase& ADb);
// Writes the settings and the password; where it went in AWhere. False with
// a Korean reason when user.ini or the database refused.
bool UF_SaveSyncSettings(TDatabase& ADb, const TSyncSettings& ASettings, TSecretStore& AWhere,
                         QString& AError);
// The sentence the dialog shows about AWhere.
QString UF_SecretStoreText(TSecretStore AWhere);

// The last sync's time and result, for the status area.
void UP_SaveLastSync(const TSyncSummary& ASummary);
QString UF_LastSyncText();
