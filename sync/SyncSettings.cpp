/*
 * Keeps the sync account in user.ini section Sync, keeps its password in the desktop keyring or
 * else in the sync_secret table, and records the last sync's outcome for the status area. Loading
 * reads the ini values first, then asks the keyring for the password under a key built from user
 * and server, and goes to the database only when the keyring gives nothing. Saving stores the
 * password first and writes the ini only after that, so a database that throws leaves the ini as
 * it was. The keyring switch is process-wide state shared by every call here.
 */
#include "sync/SyncSettings.h"

#include "core/db/Database.h"
#include "core/db/DbError.h"
#include "core/db/Statement.h"
#include "core/db/Transaction.h"
#include "core/lib/Clock.h"
#include "core/lib/IniFile.h"
#include "sync/SyncState.h"
#include "sync/net/NetSession.h"

namespace {

const QString kSection = QStringLiteral("Sync");
// The keyring service name every password of the program is filed under; secretKey tells the
// accounts apart within it.
const QString kService = QStringLiteral("Larkspur8");

// A function-local static, so the switch exists on first use whatever the order of static
// initialisation; it starts on, and UP_SetKeyringEnabled changes it for the whole process.
bool& keyringOn() {
    static bool on = true;
    return on;
}

// Without a session bus no keyring can answer; asking would only wait.
bool keyringReachable() {
#ifdef Q_OS_LINUX
    // On Linux an empty bus address makes every keyring call fail at once, before the plug-in is
    // asked or loaded.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return false;
#endif
    return keyringOn();
}

// The keyring's account name for a server and user.
QString secretKey(const TSyncAccount& A) {
    return A.User + QLatin1Char('@') + A.Server.toString(QUrl::RemovePassword);
}

bool keyringWrite(const QString& AKey, const QString& APassword) {
    // The && short-circuits, so with no reachable keyring the plug-in is not loaded just for a
    // password.
    return keyringReachable() && UF_KeyringWrite(kService, AKey, APassword);
}

bool keyringRead(const QString& AKey, QString& APassword) {
    return keyringReachable() && UF_KeyringRead(kService, AKey, APassword);
}

void dbWrite(TDatabase& ADb, const QString& AKey, const QString& AValue) {
    // Delete or insert runs as one unit; a throw from the statement leaves the transaction
    // uncommitted.
    TTransaction t(ADb);
    // A null AValue means forget, so the row is deleted; an empty but non-null string is still
    // stored as a value.
    TStatement st(&ADb, AValue.isNull()
                            ? QStringLiteral("DELETE FROM sync_secret WHERE name = :n")
                            : QStringLiteral("INSERT OR REPLACE INTO sync_secret ( name, value ) "
                                             "VALUES ( :n, :v )"));
    // Any name other than n gets the value, which binds :v of the insert to AValue.
    st.Bind([&](const QString& n) {
        return n == QLatin1String("n") ? QVariant(AKey) : QVariant(AValue);
    });
    st.Step();
    t.Commit();
}

QString dbRead(TDatabase& ADb, const QString& AKey) {
    TStatement st(&ADb, QStringLiteral("SELECT value FROM sync_secret WHERE name = :n"));
    st.Bind([&](const QString&) { return QVariant(AKey); });
    // No row gives a null string, which the loader takes as no password.
    return st.Step() ? st.Column(0).toString() : QString();
}

} // namespace

void UP_SetKeyringEnabled(bool AOn) {
    keyringOn() = AOn;
}

TSyncSettings UF_LoadSyncSettings(TDatabase& ADb) {
    TIniFile ini(UF_UserIniPath());
    TSyncSettings s;
    s.Account.Server = QUrl(ini.ReadString(kSection, QStringLiteral("Server"), QString()));
    s.Account.User = ini.ReadString(kSection, QStringLiteral("User"), QString());
    s.Account.CalendarHref = ini.ReadString(kSection, QStringLiteral("Calendar"), QString());
    s.Account.AddressbookHref = ini.ReadString(kSection, QStringLiteral("Addressbook"), QString());
    // A negative interval from a hand-edited ini is clamped to 0, the no-timer value.
    s.IntervalMinutes = std::max(0, ini.ReadInteger(kSection, QStringLiteral("Interval"), 0));
    // Without a user there is no key to look up, so the password stays empty.
    if (!s.Account.User.isEmpty()) {
        const QString key = secretKey(s.Account);
        if (!keyringRead(key, s.Account.Password)) {
            try {
                // A database from before synchronisation lacks sync_secret; creating it here lets
                // dbRead run instead of throwing.
                TSyncState::UP_EnsureTables(ADb);
                s.Account.Password = dbRead(ADb, key);
            } catch (const EDbError&) {
                // A database error is not reported; the settings load with an empty password.
                s.Account.Password.clear();
            }
        }
    }
    return s;
}

bool UF_SaveSyncSettings(TDatabase& ADb, const TSyncSettings& ASettings, TSecretStore& AWhere,
                         QString& AError) {
    const TSyncAccount& a = ASettings.Account;
    const QString key = secretKey(a);
    try {
        TSyncState::UP_EnsureTables(ADb);
        // On keyring success the database copy under the same key is deleted, so an older password
        // can't outlive the new one; otherwise the password goes to the database.
        if (keyringWrite(key, a.Password)) {
            AWhere = TSecretStore::Keyring;
            dbWrite(ADb, key, QString()); // no second copy
        } else {
            AWhere = TSecretStore::Database;
            dbWrite(ADb, key, a.Password);
        }
    } catch (const EDbError& e) {
        AError = QStringLiteral("암호를 저장하지 못했습니다.\r\n") + e.Message;
        return false;
    }
    // Reached only once the password is stored; the values are written between BeginUpdate and
    // EndUpdate, whose result tells whether the file took them.
    TIniFile ini(UF_UserIniPath());
    ini.BeginUpdate();
    // Unlike the keyring key, the URL is written with whatever password it carries.
    ini.WriteString(kSection, QStringLiteral("Server"), a.Server.toString());
    ini.WriteString(kSection, QStringLiteral("User"), a.User);
    ini.WriteString(kSection, QStringLiteral("Calendar"), a.CalendarHref);
    ini.WriteString(kSection, QStringLiteral("Addressbook"), a.AddressbookHref);
    ini.WriteInteger(kSection, QStringLiteral("Interval"), ASettings.IntervalMinutes);
    if (!ini.EndUpdate()) {
        AError = QStringLiteral("설정 파일에 쓸 수 없습니다: ") + ini.FileName();
        return false;
    }
    return true;
}

QString UF_SecretStoreText(TSecretStore AWhere) {
    return AWhere == TSecretStore::Keyring
               ? QStringLiteral("암호는 데스크톱의 키링에 보관합니다.")
               : QStringLiteral("키링을 찾지 못해 암호를 암호화된 데이터베이스에 보관합니다.");
}

void UP_SaveLastSync(const TSyncSummary& ASummary) {
    TIniFile ini(UF_UserIniPath());
    ini.BeginUpdate();
    ini.WriteString(kSection, QStringLiteral("LastTime"),
                    UF_Now().toString(QStringLiteral("yyyy-MM-dd hh:mm")));
    // Only the text up to the first CR is kept, so the ini value stays on one line.
    ini.WriteString(kSection, QStringLiteral("LastResult"),
                    ASummary.Ok() ? ASummary.UF_Text().section(QLatin1Char('\r'), 0, 0)
                                  : ASummary.Error.section(QLatin1Char('\r'), 0, 0));
    ini.WriteBool(kSection, QStringLiteral("LastOk"), ASummary.Ok());
    ini.EndUpdate();
}

QString UF_LastSyncText() {
    TIniFile ini(UF_UserIniPath());
    const QString time = ini.ReadString(kSection, QStringLiteral("LastTime"), QString());
    // No time recorded means no sync yet, and the status area gets an empty text.
    if (time.isEmpty()) return QString();
    return QStringLiteral("동기화 %1 %2: %3")
        .arg(time,
             ini.ReadBool(kSection, QStringLiteral("LastOk"), false) ? QStringLiteral("성공")
                                                                     : QStringLiteral("실패"),
             ini.ReadString(kSection, QStringLiteral("LastResult"), QString()));
}
