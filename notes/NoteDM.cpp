/*
 * The data module opens the notes database with the change-stamp row as its setup, makes sure the
 * tree index exists, and publishes itself through dmMain. The info_env row with gbn 1 holds the
 * encoded password: qrTmp reads and writes it, and database errors are shown to the given widget.
 * The row with gbn 0 gets the last-save time. UF_CheckLogin reads the password through dmMain, so
 * it needs a constructed module.
 */
#include "notes/NoteDM.h"

#include "core/AppInit.h"
#include "core/ErrorReport.h"
#include "core/LoginDlg.h"
#include "core/db/SqlText.h"
#include "core/db/Transaction.h"
#include "core/lib/Clock.h"
#include "core/lib/LarkLib.h"

namespace notes {

TdmMain* dmMain = nullptr;

TdmMain::TdmMain(QObject* AParent) : QObject(AParent) {
    // The globals are set up first because the database path below is built from G_AppPath.
    UP_InitAppGlobals();
    qrTmp = new TQuery(&dbMain, this);
    // The change stamp every save writes; the setup puts it there.
    dbMain.Open(G_AppPath + QStringLiteral("data/Larknote8.db"), UF_DbKey(),
                {QStringLiteral("info_env"), QStringLiteral("gbn = 0")});
    UP_EnsureTreeIndex(dbMain);
    // dmMain is set only after the open succeeded; if Open throws, it keeps its earlier value.
    dmMain = this;
}

void UP_EnsureTreeIndex(TDatabase& ADb) {
    // The bodies lie between the title and the last two columns of a row, so
    // reading the tree from the table walks every body's overflow pages; this
    // index holds the tree columns alone. A file that cannot take it (read-only)
    // still works, only slower.
    try {
        ADb.ExecSQL(QStringLiteral("CREATE INDEX IF NOT EXISTS info_cont_tree ON info_cont "
                                   "( up_seq, seq, ttl, ww, gbn_yn )"));
    } catch (const EDbError&) {
    }
}

TdmMain::~TdmMain() {
    dbMain.Close();
    // dmMain is cleared only when it still points at this module.
    if (dmMain == this) dmMain = nullptr;
}

bool TdmMain::UF_ChgBaseValue(QWidget* AHND, const QString& AValue) {
    if (!dbMain.Connected()) return false;
    try {
        TTransaction tx(dbMain);
        qrTmp->Close();
        qrTmp->SQL = QStringList{QStringLiteral("UPDATE info_env SET s_value = ") +
                                 UF_QuotedStr(AValue) + QStringLiteral(" WHERE gbn = 1")};
        // The result is true only when a row changed, so a missing gbn 1 row returns false,
        // although the commit still runs.
        const bool written = qrTmp->ExecSQL() > 0;
        tx.Commit();
        return written;
    } catch (const std::exception& e) {
        qrTmp->Close();
        UP_ShowDbError(AHND, e);
        return false;
    }
}

std::optional<QString> TdmMain::UF_TryGetBaseValue(QWidget* AHND) {
    if (!dbMain.Connected()) return std::nullopt;
    try {
        qrTmp->Close();
        qrTmp->SQL = QStringList{QStringLiteral("SELECT s_value FROM info_env WHERE gbn = 1")};
        qrTmp->Open();
        QString result;
        if (!qrTmp->IsEmpty() && !qrTmp->Fields(0).AsString().isEmpty())
            result = UF_DecodeSecret(qrTmp->Fields(0).AsString());
        qrTmp->Close();
        return result;
    } catch (const std::exception& e) {
        qrTmp->Close();
        UP_ShowDbError(AHND, e);
        return std::nullopt;
    }
}

QString TdmMain::UF_GetBaseValue(QWidget* AHND) {
    // This form cannot tell an empty password from a failed read.
    return UF_TryGetBaseValue(AHND).value_or(QString());
}

int TdmMain::UF_GetMax(QWidget* AHND, const QString& ATblName, const QString& ATblKey,
                       const QString& ACond) {
    try {
        qrTmp->Close();
        qrTmp->SQL = QStringList{QStringLiteral("SELECT MAX(") + ATblKey +
                                 QStringLiteral(") FROM ") + ATblName};
        if (!ACond.isEmpty()) qrTmp->SQL << QStringLiteral("WHERE ") + ACond;
        qrTmp->Open();
        // When no row comes back the result is 0; the 64-bit value is narrowed to int.
        const int result = qrTmp->IsEmpty() ? 0 : int(qrTmp->Fields(0).AsLargeInt());
        qrTmp->Close();
        return result;
    } catch (const std::exception& e) {
        qrTmp->Close();
        UP_ShowDbError(AHND, e);
        return 0;
    }
}

void TdmMain::UP_UpdateDateTime() {
    TQuery q(&dbMain);
    q.SQL = QStringList{QStringLiteral("UPDATE info_env SET s_value = :s WHERE gbn = 0")};
    // The stamp has millisecond precision. There is no catch here, so errors reach the caller,
    // whose transaction this runs in.
    q.SetParam(QStringLiteral("s"), UF_Now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")));
    q.ExecSQL();
}

bool UF_CheckLogin() {
    if (!dmMain) return false;
    const std::optional<QString> passwd = dmMain->UF_TryGetBaseValue(nullptr);
    // A failed read refuses the login instead of checking it against an empty password.
    return passwd && UF_CheckLoginFor(*passwd);
}

} // namespace notes
