/*
 * Holds the program's one database connection and the scratch query qrTmp, which UF_ExecSQL,
 * UF_TryGetBaseValue, UF_ChgBaseValue and UF_GetMax each close and refill before running their
 * statement. Settings and counters live in pims_env rows keyed by gbn and base_code. Row (0, 0) is
 * the change stamp: UP_UpdateDateTime rewrites it inside the write transaction of UF_ChgBaseValue
 * and UF_SaveCached. The operations catch database errors, show them against AHND and return a
 * neutral value (0, false, nullopt, Failed) instead of rethrowing. UP_ExportToText walks a query,
 * formats each value with UF_ExportValue and writes the result as CP949 text.
 */
#include "core/MainDM.h"

#include "core/AppInit.h"
#include "core/ExportFile.h"
#include "core/lib/Clock.h"
#include "core/lib/Cp949.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"

#include <QFile>
#include <QSaveFile>

// Set only at the end of the constructor, so it stays null when the open throws. The destructor
// clears it only while it still points at the module being destroyed.
TdmMain* dmMain = nullptr;

// The globals, scratch query and styles are set up before the open, which builds its file path
// from G_AppPath.
TdmMain::TdmMain(QObject* AParent) : QObject(AParent) {
    if (dbMain.Connected()) dbMain.Close();
    UP_InitAppGlobals();
    // qrTmp has the module as its parent, which owns it. It is shared by every operation below, so
    // its SQL and open state do not survive a call to another operation.
    qrTmp = new TQuery(&dbMain, this);
    initStyles();
    // The change stamp every save writes; the setup puts it there.
    dbMain.Open(G_AppPath + QStringLiteral("data/Larkspur8.db"), UF_DbKey(),
                {QStringLiteral("pims_env"), QStringLiteral("gbn = 0 AND base_code = 0")});
    dmMain = this;
}

TdmMain::~TdmMain() {
    dbMain.Close();
    if (dmMain == this) dmMain = nullptr;
}

// These are fixed defaults. UP_ApplyPalette later overwrites the colours and the memo font from
// the global palette. styPopup's text colour and every other font stay as set here.
void TdmMain::initStyles() {
    QFont base = UF_Font(QStringLiteral("굴림체"), 9);
    QFont bold = base;
    bold.setBold(true);
    styCont = {QColor(QRgb(0xFFFFFF)), QColor(QRgb(0x000000)), base};
    styDisabled = {QColor(QRgb(0xF5F5F5)), QColor(QRgb(0x808080)), base};
    styFooter = {QColor(QRgb(0xF4FAFF)), QColor(QRgb(0x808080)), base};
    styPopup = {QColor(QRgb(0xFFFFDF)), QColor(), base};
    stySelected = {QColor(QRgb(0x3399FF)), QColor(QRgb(0xFFFFFF)), base};
    styTitle = {QColor(QRgb(0xDDEEFF)), QColor(QRgb(0x5C93BC)), bold};
    styMemo = {QColor(QRgb(0xFFFFFF)), QColor(QRgb(0x000000)), base};
    styGroupBox = {QColor(QRgb(0xF4FAFF)), QColor(QRgb(0x5C93BC)), bold};
}

void TdmMain::UP_ApplyPalette() {
    styCont.Color = G_ClrWindow;
    styCont.TextColor = G_ClrText;
    styDisabled.Color = G_ClrButton;
    styDisabled.TextColor = G_ClrDisabledText;
    styFooter.Color = G_ClrFooter;
    styFooter.TextColor = G_ClrDisabledText;
    styPopup.Color = G_ClrFocused;
    stySelected.Color = G_ClrSelected;
    stySelected.TextColor = G_ClrSelectedText;
    styTitle.Color = G_ClrTitle;
    styTitle.TextColor = G_ClrHot;
    styMemo.Color = G_ClrWindow;
    styMemo.TextColor = G_ClrText;
    styMemo.Font = UF_Font(G_FontName, G_FontSize);
    styGroupBox.Color = G_ClrFooter;
    styGroupBox.TextColor = G_ClrHot;
}

// A caller's open transaction is the caller's to commit or roll back: the
// operations below commit or roll back only one they started themselves.
int TdmMain::UF_ExecSQL(QWidget* AHND, const QString& ASQL) {
    // Not being connected returns 0, the same as a statement that touched no rows or failed, so a
    // 0 alone does not tell these cases apart.
    if (!dbMain.Connected()) return 0;
    const bool own = !dbMain.InTransaction();
    try {
        if (own) dbMain.StartTransaction();
        qrTmp->Close();
        qrTmp->SQL = QStringList{ASQL};
        // The row count is returned only after the commit. A commit that throws lands in the
        // catch, and the call gives 0.
        const int rows = qrTmp->ExecSQL();
        if (own) dbMain.Commit();
        return rows;
    } catch (const std::exception& e) {
        if (own) dbMain.RollbackQuietly();
        UP_ShowDbError(AHND, e);
        return 0;
    }
}

QString TdmMain::UF_GetBaseValue(QWidget* AHND, bool ADecYN, int ACode) {
    return UF_TryGetBaseValue(AHND, ADecYN, ACode).value_or(QString());
}

// nullopt means not connected, or an error shown through UP_ShowDbError. A missing row or an empty
// s_value gives an empty string, and an empty value is never passed to UF_DecodeSecret.
std::optional<QString> TdmMain::UF_TryGetBaseValue(QWidget* AHND, bool ADecYN, int ACode) {
    if (!dbMain.Connected()) return std::nullopt;
    try {
        qrTmp->Close();
        qrTmp->SQL = QStringList{
            QStringLiteral("SELECT s_value FROM pims_env WHERE gbn = 0 AND base_code = ") +
            QString::number(ACode)};
        qrTmp->Open();
        QString result;
        if (!qrTmp->IsEmpty()) {
            const QString v = qrTmp->Fields(0).AsString();
            if (!v.isEmpty()) result = ADecYN ? UF_DecodeSecret(v) : v;
        }
        qrTmp->Close();
        return result;
    } catch (const std::exception& e) {
        qrTmp->Close();
        UP_ShowDbError(AHND, e);
        return std::nullopt;
    }
}

// Inserts or updates s_value of setting (0, ACode), choosing by a COUNT: INSERT writes i_value 0
// and both flags '1', otherwise UPDATE. The stamp is rewritten first in the same transaction, so a
// failed value write also rolls the new stamp back when this call owns the transaction.
bool TdmMain::UF_ChgBaseValue(QWidget* AHND, const QString& AValue, int ACode) {
    if (!dbMain.Connected()) return false;
    const bool own = !dbMain.InTransaction();
    try {
        if (own) dbMain.StartTransaction();
        UP_UpdateDateTime(AHND);
        const QString code = QString::number(ACode);
        qrTmp->Close();
        qrTmp->SQL = QStringList{
            QStringLiteral("SELECT COUNT(*) FROM pims_env WHERE gbn = 0 AND base_code = ") + code};
        qrTmp->Open();
        const qint64 count = qrTmp->Fields(0).AsLargeInt();
        qrTmp->Close();
        if (count == 0)
            qrTmp->SQL = QStringList{
                QStringLiteral("INSERT INTO pims_env ( gbn, base_code, s_value, i_value, b_value, "
                               "use_yn )"),
                QStringLiteral("VALUES ( 0, ") + code + QStringLiteral(", ") +
                    UF_QuotedStr(AValue) + QStringLiteral(", 0, '1', '1' )")};
        else
            qrTmp->SQL = QStringList{QStringLiteral("UPDATE pims_env SET s_value = ") +
                                     UF_QuotedStr(AValue) +
                                     QStringLiteral(" WHERE gbn = 0 AND base_code = ") + code};
        // True only when the statement reports at least one affected row.
        const bool written = qrTmp->ExecSQL() > 0;
        if (own) dbMain.Commit();
        return written;
    } catch (const std::exception& e) {
        qrTmp->Close();
        if (own) dbMain.RollbackQuietly();
        UP_ShowDbError(AHND, e);
        return false;
    }
}

// Hands out the next number of counter (AGbn, ACode). A missing row is created holding 1, and 1 is
// returned. Otherwise i_value + 1 is stored and returned, so a stored 41 gives 42. The read is
// closed before UF_ExecSQL reuses qrTmp for the write, which runs in a transaction of its own
// unless the caller has one open.
int TdmMain::UF_GetMax(QWidget* AHND, int AGbn, int ACode) {
    int result = 1;
    try {
        qrTmp->Close();
        qrTmp->SQL = QStringList{QStringLiteral(
            "SELECT i_value FROM pims_env WHERE gbn = :gbn AND base_code = :base_code")};
        qrTmp->SetParam(QStringLiteral("gbn"), AGbn);
        qrTmp->SetParam(QStringLiteral("base_code"), ACode);
        qrTmp->Open();
        QString sql;
        if (qrTmp->IsEmpty()) {
            qrTmp->Close();
            sql = QStringLiteral("INSERT INTO pims_env ( gbn, base_code, s_value, i_value, "
                                 "b_value, use_yn ) VALUES ( %1,%2,'-',%3,'0','1' )")
                      .arg(AGbn)
                      .arg(ACode)
                      .arg(result);
        } else {
            result = int(qrTmp->Fields(0).AsLargeInt()) + 1;
            qrTmp->Close();
            sql =
                QStringLiteral("UPDATE pims_env SET i_value = %1 WHERE gbn = %2 AND base_code = %3")
                    .arg(result)
                    .arg(AGbn)
                    .arg(ACode);
        }
        // A write of no rows is reported with C_DbErrText, and the computed result is still
        // returned.
        if (UF_ExecSQL(AHND, sql) == 0) UP_MsgError(AHND, G_AppTitle, C_DbErrText);
    } catch (const std::exception& e) {
        qrTmp->Close();
        UP_ShowDbError(AHND, e);
    }
    return result;
}

// Post runs on each query before its pending flag is combined, so an edit still in progress in any
// of them is saved too. When nothing is pending, no transaction is started.
TdmMain::TSaveResult TdmMain::UF_SaveCached(QWidget* AHND,
                                            std::initializer_list<TQuery*> AQueries) {
    try {
        bool pending = false;
        for (TQuery* q : AQueries) {
            q->Post();
            pending = pending || q->UpdatesPending();
        }
        if (!pending) return TSaveResult::Nothing;
        // A transaction is started only when none is open. The stamp and every query's updates
        // then go into that one transaction.
        if (!dbMain.InTransaction()) dbMain.StartTransaction();
        UP_UpdateDateTime(AHND);
        for (TQuery* q : AQueries)
            q->ApplyUpdates();
        dbMain.Commit();
        // CommitUpdates runs only after the database commit succeeds. This order is what keeps the
        // caches pending when anything earlier throws.
        for (TQuery* q : AQueries)
            q->CommitUpdates();
        return TSaveResult::Saved;
    } catch (const std::exception& e) {
        dbMain.RollbackQuietly();
        UP_MsgError(AHND, G_AppTitle, C_SaveErrText, QString::fromUtf8(e.what()));
        return TSaveResult::Failed;
    }
}

// Uses a TQuery of its own, leaving qrTmp as it is. The stamp is the current time as text, with
// milliseconds. Errors are shown here and swallowed, so the caller's save goes on without a new
// stamp.
void TdmMain::UP_UpdateDateTime(QWidget* AHND) {
    try {
        TQuery q(&dbMain);
        q.SQL = QStringList{
            QStringLiteral("UPDATE pims_env"),
            QStringLiteral("SET s_value = ") +
                UF_QuotedStr(UF_Now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))),
            QStringLiteral("WHERE gbn = 0"), QStringLiteral("AND base_code = 0")};
        q.ExecSQL();
    } catch (const std::exception& e) {
        UP_MsgError(AHND, G_AppTitle, C_SaveErrText, QString::fromUtf8(e.what()));
    }
}

// Null gives two quotes with nothing between them. A date is written as yyyy-MM-dd. A time is
// written as AM or PM followed by the 24-hour hh:mm, so 14:05 gives PM 14:05. A date-time is
// written as both, and any other type as its string.
QString UF_ExportValue(const TField& AField) {
    QString text;
    const QVariant v = AField.Value();
    if (!v.isNull()) {
        auto ampm = [](const QTime& t) {
            return (t.hour() < 12 ? QStringLiteral("AM ") : QStringLiteral("PM ")) +
                   t.toString(QStringLiteral("hh:mm"));
        };
        switch (AField.Def().DataType) {
        case TFieldType::Date:
            text = AField.AsDate().toString(QStringLiteral("yyyy-MM-dd"));
            break;
        case TFieldType::Time:
            text = ampm(v.toTime());
            break;
        case TFieldType::DateTime: {
            const QDateTime dt = AField.AsDateTime();
            text = dt.date().toString(QStringLiteral("yyyy-MM-dd")) + u' ' + ampm(dt.time());
            break;
        }
        default:
            text = AField.AsString();
        }
    }
    // Carriage returns are dropped, and quotes are doubled before the value is wrapped. So a "b"
    // comes out as "a ""b""", and line feeds stay inside the quotes.
    text.remove(u'\r');
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

// Does nothing for a missing, closed or empty query. Only fields whose definition Tag is 0 are
// written: first a header of their DisplayLabels, then one line per record. Lines are
// tab-separated with CRLF endings, encoded as CP949 and written through UF_WriteFileSafely.
void TdmMain::UP_ExportToText(QWidget* AHND, TQuery* AQuery, const QString& AFileName) {
    if (!AQuery || !AQuery->Active() || AQuery->IsEmpty()) return;
    const QString caption = QStringLiteral("자료 변환");
    const QString file = UF_AskExportFile(
        AHND, caption, AFileName + QStringLiteral(".txt"),
        QStringLiteral("텍스트 파일 (*.txt);;모든 파일 (*.*)"), QStringLiteral("txt"),
        [&](const QString&) {
            return u'"' + AFileName +
                   QStringLiteral("\" 파일이 존재합니다.\r\n기존 파일을 삭제하시겠습니까?");
        });
    if (file.isEmpty()) return;

    QList<int> fields;
    for (int i = 0; i < AQuery->FieldCount(); ++i)
        if (AQuery->FieldDef(i).Tag == 0) fields << i;
    // The record position is kept and the controls are disabled for the scan. Both are restored
    // after the try, so they come back even when formatting throws, and only then is the error or
    // the success message shown.
    const int keep = AQuery->RecNo();
    AQuery->DisableControls();
    QByteArray bytes;
    QString failure;
    try {
        QStringList line;
        for (int f : fields)
            line << AQuery->FieldDef(f).DisplayLabel;
        QString text = line.join(u'\t') + QStringLiteral("\r\n");
        for (AQuery->First(); !AQuery->Eof(); AQuery->Next()) {
            line.clear();
            for (int f : fields)
                line << UF_ExportValue(AQuery->Fields(f));
            text += line.join(u'\t') + QStringLiteral("\r\n");
        }
        // Encoding happens once the whole text is built, so nothing is written when any record
        // fails.
        bytes = Cp949::encode(text);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    AQuery->MoveTo(keep);
    AQuery->EnableControls();
    if (!failure.isEmpty())
        UP_MsgError(AHND, caption, C_SaveErrText, failure);
    else if (UF_WriteFileSafely(AHND, caption, file, bytes))
        UP_MsgInfo(AHND, caption, QStringLiteral("자료변환이 완료되었습니다!"));
}
