/*
 * Holds one account's cash book in two cached queries: qrAcnt with the account's rows from the
 * from-date on, and qrMemo with its memos, each filtered in memory. Every posted or deleted row
 * recomputes the running balance over all loaded rows from the balance carried in before the
 * from-date. Any move of the focused row makes the memo follow that row's day. UP_Open must run
 * before either query is used. UF_Save then writes memos and rows in one transaction and only
 * afterwards marks the cached changes as saved.
 */
#include "modules/acnt/AcntBook.h"

#include "core/MainDM.h"
#include "core/db/Query.h"
#include "core/lib/Clock.h"

#include <QSignalBlocker>
#include <algorithm>
#include <sqlite3.h>
#include <vector>

namespace {
const QString kGrp = QStringLiteral("grp");
const QString kSeq = QStringLiteral("seq");
const QString kDate = QStringLiteral("reg_date");
const QString kCont = QStringLiteral("cont");
const QString kFmt = QStringLiteral("yyyy-MM-dd");

void setLabel(TQuery* AQuery, const QString& AField, const QString& ALabel) {
    const int f = AQuery->FieldIndex(AField);
    if (f >= 0) AQuery->FieldDef(f).DisplayLabel = ALabel;
}
} // namespace

TAcntBook::TAcntBook(TdmMain* ADM, QWidget* AOwner, QObject* AParent)
    : QObject(AParent), qrAcnt(new TQuery(&ADM->dbMain, this)),
      qrMemo(new TQuery(&ADM->dbMain, this)), dm_(ADM), owner_(AOwner) {
    // gbn_nm looks up the row's kind name in pims_env; the column order here is what UP_Open's
    // label list is indexed by.
    qrAcnt->SQL = {
        QStringLiteral(
            "SELECT a.grp, a.seq, a.reg_date, a.gbn, a.cont, a.i_amt, a.o_amt, a.r_amt,"),
        QStringLiteral("( SELECT z.s_value FROM pims_env z WHERE z.gbn = 12 AND z.base_code = "
                       "a.gbn ) AS gbn_nm"),
        QStringLiteral("FROM pims_acnt a"),
        QStringLiteral("WHERE a.grp = :grp"),
        QStringLiteral("AND a.reg_date >= :reg_date"),
        QStringLiteral("ORDER BY a.grp, a.reg_date, a.seq")};
    qrAcnt->InsertSQL = {QStringLiteral(
        "INSERT INTO pims_acnt (grp, seq, reg_date, gbn, cont, i_amt, o_amt, r_amt) VALUES "
        "(:grp, :seq, :reg_date, :gbn, :cont, :i_amt, :o_amt, :r_amt)")};
    qrAcnt->UpdateSQL = {QStringLiteral(
        "UPDATE pims_acnt SET reg_date = :reg_date, gbn = :gbn, cont = :cont, i_amt = :i_amt, "
        "o_amt = :o_amt, r_amt = :r_amt WHERE grp = :Old_grp AND seq = :Old_seq")};
    qrAcnt->DeleteSQL = {
        QStringLiteral("DELETE FROM pims_acnt WHERE grp = :Old_grp AND seq = :Old_seq")};
    qrAcnt->AddCalcField(QStringLiteral("f_amt"), TFieldType::Float, QStringLiteral("이전잔액"));
    // The calculated f_amt of every row is the one balance carried in before the from-date.
    qrAcnt->OnCalcFields = [this](TCalcRow& R) {
        if (!u_Calc) R.SetValue(QStringLiteral("f_amt"), u_RAmt); // the same during a recomputation
    };
    // the rows after the to-date stay loaded, so their balances follow every change
    qrAcnt->Filter = [this](const TQuery& Q, int ARaw) {
        // A row without a valid date stays visible; rows after the to-date are hidden.
        const QDate d = Q.RawValue(ARaw, kDate).toDate();
        return !d.isValid() || d <= u_TDate;
    };
    qrAcnt->SetFiltered(true);
    // a row whose date changed, or a new one, moves to its place
    qrAcnt->IndexFieldNames = {kGrp, kDate, kSeq};
    qrAcnt->BeforeInsert = [this](TQuery&) { return !(DownHeld && DownHeld()); };
    qrAcnt->OnNewRecord = [this](TQuery& Q) {
        Q.FieldByName(kGrp).SetValue(u_Grp);
        // The new row's seq comes from dm_->UF_GetMax for this account; grp and seq are the key
        // that Update and Delete use.
        Q.FieldByName(kSeq).SetValue(dm_->UF_GetMax(owner_, 11, u_Grp));
        Q.FieldByName(kDate).SetValue(UF_NewRowDate(UF_Today()));
        for (const char* f : {"i_amt", "o_amt", "r_amt"})
            Q.FieldByName(QLatin1String(f)).SetValue(0.0);
    };
    qrAcnt->BeforePost = [this](TQuery& Q) {
        if (u_Calc) return;
        // Skipped during a recomputation; otherwise a date outside the period stops the post with
        // the period in the message.
        const QString msg = UF_CheckDate(Q.FieldByName(kDate).AsDate());
        if (!msg.isEmpty()) throw EDbError(SQLITE_CONSTRAINT, msg);
    };
    // After a post or delete the balances change from that row on and the focused row may have
    // moved, so both are brought up to date.
    qrAcnt->AfterPost = [this](TQuery&) {
        if (u_Calc) return;
        UP_CalcBalance();
        UP_MemoFollow();
    };
    qrAcnt->AfterDelete = [this](TQuery&) {
        if (u_Calc) return;
        UP_CalcBalance();
        UP_MemoFollow();
    };
    connect(qrAcnt, &TQuery::CurrentChanged, this, [this] {
        if (!u_Calc) UP_MemoFollow();
    });

    // Update and Delete key a memo by grp and reg_date, one memo per day of the account.
    qrMemo->SQL = {QStringLiteral(
        "SELECT grp, reg_date, cont FROM pims_memo WHERE grp = :grp ORDER BY reg_date")};
    qrMemo->InsertSQL = {QStringLiteral(
        "INSERT INTO pims_memo (grp, reg_date, cont) VALUES (:grp, :reg_date, :cont)")};
    qrMemo->UpdateSQL = {
        QStringLiteral("UPDATE pims_memo SET grp = :grp, reg_date = :reg_date, cont = :cont "
                       "WHERE grp = :Old_grp AND reg_date = :Old_reg_date")};
    qrMemo->DeleteSQL = {
        QStringLiteral("DELETE FROM pims_memo WHERE grp = :Old_grp AND reg_date = :Old_reg_date")};
    qrMemo->Filter = [this](const TQuery& Q, int ARaw) {
        return Q.RawValue(ARaw, kDate).toDate() == u_MemoDate;
    };
    qrMemo->SetFiltered(true);
    qrMemo->OnNewRecord = [this](TQuery& Q) {
        Q.FieldByName(kGrp).SetValue(u_Grp);
        Q.FieldByName(kDate).SetValue(u_MemoDate);
    };
}

double TAcntBook::UF_PrevBalance(TdmMain* ADM, int AGrp, const QDate& AFrom) {
    TQuery* q = ADM->qrTmp;
    double r = 0;
    // qrTmp is shared, so it is closed on both the normal and the failing path before the
    // exception goes on.
    try {
        q->Close();
        // The last row before AFrom in the same date-then-seq order UP_CalcBalance uses; its
        // stored r_amt is the balance carried in.
        q->SQL = {QStringLiteral("SELECT seq, reg_date, r_amt FROM pims_acnt WHERE grp = :grp AND "
                                 "reg_date < :reg_date ORDER BY reg_date DESC, seq DESC LIMIT 1")};
        q->SetParam(kGrp, AGrp);
        q->SetParam(kDate, AFrom);
        q->Open();
        if (!q->IsEmpty()) r = q->FieldByName(QStringLiteral("r_amt")).Value().toDouble();
    } catch (...) {
        q->Close();
        throw;
    }
    q->Close();
    return r;
}

QString TAcntBook::UF_CheckDate(const QDate& ADate) const {
    if (ADate.isValid() && ADate >= u_FDate && ADate <= u_TDate) return {};
    return QStringLiteral("일자는 \"%1\" ~ \"%2\" 사이의 값이어야합니다!")
        .arg(u_FDate.toString(kFmt), u_TDate.toString(kFmt));
}

QDate TAcntBook::UF_NewRowDate(const QDate& AToday) const {
    // Example: a period that ends before today gives new rows the to-date, so they pass
    // UF_CheckDate.
    return AToday >= u_FDate && AToday <= u_TDate ? AToday : u_TDate;
}

void TAcntBook::UP_Open(int AGrp, const QDate& AFrom, const QDate& ATo) {
    qrMemo->Close();
    qrAcnt->Close();
    u_Grp = AGrp;
    u_FDate = AFrom;
    u_TDate = ATo;
    u_MemoDate = QDate();
    // The carried-in balance is read before qrAcnt opens, so the calculated f_amt shows this
    // account's value from the first row on.
    u_RAmt = UF_PrevBalance(dm_, AGrp, AFrom);
    qrMemo->SetParam(kGrp, AGrp);
    qrMemo->Open();
    qrAcnt->SetParam(kGrp, AGrp);
    qrAcnt->SetParam(kDate, AFrom);
    qrAcnt->Open();
    // One label per SELECT column in order, grp to gbn_nm; empty entries keep the field's own
    // label.
    const QStringList labels = {QString(),
                                QString(),
                                QStringLiteral("일 자"),
                                QString(),
                                QStringLiteral("내 용"),
                                QStringLiteral("수 입"),
                                QStringLiteral("지 출"),
                                QStringLiteral("잔 액"),
                                QStringLiteral("분 류")};
    for (int i = 0; i < labels.size(); ++i)
        if (!labels[i].isEmpty()) qrAcnt->FieldDef(i).DisplayLabel = labels[i];
    setLabel(qrAcnt, QStringLiteral("f_amt"), QStringLiteral("이전잔액"));
    // u_MemoDate was cleared above, so the memo follows the first focused row; the signal is sent
    // anyway because UP_MemoFollow stays silent when no row is focused.
    UP_MemoFollow();
    emit MemoChanged();
}

void TAcntBook::UP_Close() {
    qrMemo->Close();
    qrAcnt->Close();
    u_Grp = 0;
    u_RAmt = 0;
    u_MemoDate = QDate();
    emit MemoChanged();
}

void TAcntBook::UP_CalcBalance() {
    // u_Calc keeps the query's own callbacks, fired by the writes below, from starting another
    // recomputation or moving the memo.
    if (!qrAcnt->Active() || u_Calc) return;
    u_Calc = true;
    const int fDate = qrAcnt->FieldIndex(kDate), fSeq = qrAcnt->FieldIndex(kSeq),
              fIn = qrAcnt->FieldIndex(QStringLiteral("i_amt")),
              fOut = qrAcnt->FieldIndex(QStringLiteral("o_amt")),
              fBal = qrAcnt->FieldIndex(QStringLiteral("r_amt"));
    if (OnRecount) OnRecount(qrAcnt->RecordCount());
    const int cur = qrAcnt->RecNo();
    // Within one account seq identifies a row, so the focus can be found again after the filter is
    // switched.
    const QVariant keepSeq = cur >= 0 ? qrAcnt->RowValue(cur, fSeq) : QVariant();
    qrAcnt->DisableControls();
    try {
        const QSignalBlocker quiet(qrAcnt);
        // The filter is lifted so the rows after the to-date are recomputed too.
        qrAcnt->SetFiltered(false);
        struct TKey {
            qint64 Day, Seq;
            int Row;
        };
        const int n = qrAcnt->RecordCount();
        std::vector<TKey> order;
        order.reserve(static_cast<std::size_t>(std::max(n, 0)));
        for (int i = 0; i < n; ++i)
            order.push_back({qrAcnt->RowValue(i, fDate).toDate().toJulianDay(),
                             qrAcnt->RowValue(i, fSeq).toLongLong(), i});
        std::sort(order.begin(), order.end(), [](const TKey& A, const TKey& B) {
            return A.Day != B.Day ? A.Day < B.Day : A.Seq < B.Seq;
        });
        // A long double sum limits rounding drift over many rows. Example: a carried-in 1000, then
        // a row with 500 in and one with 200 out, give balances 1500 and 1300.
        long double r = u_RAmt;
        for (const TKey& k : order) {
            r += qrAcnt->RowValue(k.Row, fIn).toDouble() - qrAcnt->RowValue(k.Row, fOut).toDouble();
            const double v = double(r);
            const QVariant old = qrAcnt->RowValue(k.Row, fBal);
            // Only balances that differ are written; rows whose balance stands are left untouched.
            if (!old.isNull() && old.toDouble() == v) continue;
            qrAcnt->SetRowValue(k.Row, fBal, v);
        }
        qrAcnt->SetFiltered(true);
        // The kept row is looked for among the filtered rows; when it is not there, no move is
        // made.
        if (!keepSeq.isNull())
            for (int i = 0; i < qrAcnt->RecordCount(); ++i)
                if (qrAcnt->RowValue(i, fSeq) == keepSeq) {
                    qrAcnt->MoveTo(i);
                    break;
                }
    } catch (...) {
        qrAcnt->SetFiltered(true);
        qrAcnt->EnableControls();
        u_Calc = false;
        throw;
    }
    qrAcnt->EnableControls();
    u_Calc = false;
}

QDate TAcntBook::focusedDate() const {
    if (!qrAcnt->Active() || qrAcnt->RecNo() < 0) return {};
    return qrAcnt->RowValue(qrAcnt->RecNo(), qrAcnt->FieldIndex(kDate)).toDate();
}

void TAcntBook::UP_MemoFollow() {
    const QDate d = focusedDate();
    // Posting comes first, while the old day's memo is still the current record; the new day's
    // filter is applied after.
    if (d == u_MemoDate) return;
    UP_PostMemo();
    u_MemoDate = d;
    if (qrMemo->Active()) qrMemo->SetFiltered(true);
    emit MemoChanged();
}

QString TAcntBook::UF_MemoText() const {
    if (!qrMemo->Active() || qrMemo->IsEmpty()) return {};
    return qrMemo->RowValue(qrMemo->RecNo(), qrMemo->FieldIndex(kCont)).toString();
}

void TAcntBook::UP_MemoTyped(const QString& AText) {
    // Typing is ignored without a memo day. In browse state it starts a memo when the day has
    // none, with OnNewRecord filling grp and date, or else edits the existing one. In edit or
    // insert state only the text changes.
    if (!qrMemo->Active() || !u_MemoDate.isValid()) return;
    if (qrMemo->State() == TQuery::dsBrowse) {
        if (qrMemo->IsEmpty())
            qrMemo->Append();
        else
            qrMemo->Edit();
    }
    qrMemo->FieldByName(kCont).SetValue(AText);
}

void TAcntBook::UP_PostMemo() {
    if (!qrMemo->Active()) return;
    const TQuery::TState st = qrMemo->State();
    if (st == TQuery::dsEdit || st == TQuery::dsInsert) {
        const bool filled = !qrMemo->FieldByName(kGrp).IsNull() &&
                            !qrMemo->FieldByName(kDate).IsNull() &&
                            !qrMemo->FieldByName(kCont).AsString().isEmpty();
        if (filled) {
            qrMemo->Post();
        } else if (st == TQuery::dsEdit) {
            qrMemo->Cancel();
            qrMemo->Delete(); // an emptied memo goes
        } else {
            qrMemo->Cancel(); // a new memo left empty is never written
        }
    } else if (!qrMemo->IsEmpty() && qrMemo->FieldByName(kCont).IsNull()) {
        qrMemo->Delete();
    }
}

bool TAcntBook::UF_Pending() const {
    auto editing = [](const TQuery* Q) {
        return Q->State() == TQuery::dsEdit || Q->State() == TQuery::dsInsert;
    };
    // Cached updates not yet applied and a record still being edited both count.
    return qrAcnt->UpdatesPending() || qrMemo->UpdatesPending() || editing(qrAcnt) ||
           editing(qrMemo);
}

TAcntBook::TSave TAcntBook::UF_Save(QString& AError) {
    if (!qrAcnt->Active()) return TSave::Nothing;
    TDatabase& db = dm_->dbMain;
    try {
        // The memo and the current row are posted first, so edits in progress are part of the
        // save; with nothing then pending, no transaction is opened.
        UP_PostMemo();
        qrAcnt->Post();
        if (!qrAcnt->UpdatesPending() && !qrMemo->UpdatesPending()) return TSave::Nothing;
        if (!db.InTransaction()) db.StartTransaction();
        dm_->UP_UpdateDateTime(owner_);
        qrMemo->ApplyUpdates();
        qrAcnt->ApplyUpdates();
        db.Commit();
        // The cached changes are marked saved only after the commit, so after a failed apply or
        // commit they stay pending for another try.
        qrMemo->CommitUpdates();
        qrAcnt->CommitUpdates();
        return TSave::Saved;
    } catch (const std::exception& e) {
        db.RollbackQuietly();
        AError = QString::fromUtf8(e.what());
        return TSave::Failed;
    }
}

void TAcntBook::UP_DropPending() {
    // Cached changes of both queries are dropped, and MemoChanged tells the view to reload the
    // memo.
    qrMemo->CancelUpdates();
    qrAcnt->CancelUpdates();
    emit MemoChanged();
}
