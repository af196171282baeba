#include "notes/NoteList.h"

#include "core/db/Database.h"
#include "notes/NoteDM.h"

#include <algorithm>
#include <vector>

namespace notes {

namespace {
const QString kSeq = QStringLiteral("seq");
const QString kUpSeq = QStringLiteral("up_seq");
const QString kTtl = QStringLiteral("ttl");
const QString kWw = QStringLiteral("ww");
const QString kGbn = QStringLiteral("gbn_yn");
} // namespace

TNoteList::TNoteList(TdmMain* ADM, QObject* AParent) : QObject(AParent), DM(ADM) {
    qrList = new TQuery(&DM->dbMain, this);
    qrList->SQL = {QStringLiteral("SELECT seq, up_seq, ttl, ww, gbn_yn"),
                   QStringLiteral("FROM info_cont"), QStringLiteral("ORDER BY up_seq, seq")};
    qrList->InsertSQL = {QStringLiteral("INSERT INTO info_cont"),
                         QStringLiteral("(seq, up_seq, ttl, ww, gbn_yn)"), QStringLiteral("VALUES"),
                         QStringLiteral("(:seq, :up_seq, :ttl, :ww, :gbn_yn)")};
    qrList->UpdateSQL = {QStringLiteral("UPDATE info_cont"), QStringLiteral("SET"),
                         QStringLiteral("seq = :seq, up_seq = :up_seq, ttl = :ttl, ww = :ww, "
                                        "gbn_yn = :gbn_yn"),
                         QStringLiteral("WHERE"), QStringLiteral("seq = :Old_seq")};
    qrList->DeleteSQL = {QStringLiteral("DELETE FROM info_cont"), QStringLiteral("WHERE"),
                         QStringLiteral("seq = :Old_seq")};
    auto invalidate = [this] { dirty_ = true; };
    connect(qrList, &TQuery::LayoutChanged, this, invalidate);
    connect(qrList, &TQuery::RowChanged, this, invalidate);
}

void TNoteList::UP_Open() {
    qrList->Close();
    bodies_.clear();
    dirty_ = true;
    qrList->Open();
    u_Seq = DM->UF_GetMax(nullptr, QStringLiteral("info_cont"), kSeq, QString());
    emit TreeChanged();
}

void TNoteList::UP_Close() {
    qrList->Close();
    bodies_.clear();
    dirty_ = true;
}

bool TNoteList::UF_Pending() const {
    return qrList->Active() &&
           (qrList->State() != TQuery::dsBrowse || qrList->UpdatesPending() || !bodies_.isEmpty());
}

void TNoteList::index() const {
    if (!dirty_) return;
    children_.clear();
    rows_.clear();
    if (!qrList->Active()) {
        dirty_ = false;
        return;
    }
    const int seqF = qrList->FieldIndex(kSeq), upF = qrList->FieldIndex(kUpSeq),
              ttlF = qrList->FieldIndex(kTtl);
    const int n = qrList->RecordCount();
    struct TEntry {
        int seq, up;
        QString folded, title;
    };
    std::vector<TEntry> entries;
    entries.reserve(size_t(n));
    rows_.reserve(n);
    for (int r = 0; r < n; ++r) {
        const QString t = qrList->RowValue(r, ttlF).toString();
        entries.push_back({qrList->RowValue(r, seqF).toInt(), qrList->RowValue(r, upF).toInt(),
                           t.toCaseFolded(), t});
        rows_.insert(entries.back().seq, r);
    }
    // a parent that no longer exists leaves its entries at the top level
    for (TEntry& e : entries)
        if (!rows_.contains(e.up)) e.up = 0;
    // one sort by parent, then title without regard to case, then key
    std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
        if (a.up != b.up) return a.up < b.up;
        if (const int c = a.folded.compare(b.folded); c != 0) return c < 0;
        if (const int c = a.title.compare(b.title); c != 0) return c < 0;
        return a.seq < b.seq;
    });
    for (const TEntry& e : entries)
        children_[e.up].append(e.seq);
    dirty_ = false;
}

QList<int> TNoteList::UF_Children(int AParent) const {
    index();
    if (AParent != 0 && !rows_.contains(AParent)) return {};
    return children_.value(AParent);
}

QList<int> TNoteList::UF_Subtree(int ASeq) const {
    QList<int> out{ASeq};
    for (qsizetype i = 0; i < out.size(); ++i)
        out += UF_Children(out[i]);
    return out;
}

bool TNoteList::UF_InSubtree(int AInner, int AOuter) const {
    index();
    // walk up from AInner; the guard stops a damaged file's cycle
    for (int s = AInner, guard = 0; s != 0 && guard <= rows_.size(); s = UF_ParentOf(s), ++guard)
        if (s == AOuter) return true;
    return false;
}

bool TNoteList::UF_CanMove(int ASeq, int ATarget) const {
    if (UF_RowOf(ASeq) < 0) return false;
    if (ATarget == 0) return true;
    return UF_RowOf(ATarget) >= 0 && !UF_InSubtree(ATarget, ASeq);
}

int TNoteList::UF_RowOf(int ASeq) const {
    index();
    return rows_.value(ASeq, -1);
}

int TNoteList::UF_SeqAt(int ARow) const {
    return qrList->RowValue(ARow, qrList->FieldIndex(kSeq)).toInt();
}

int TNoteList::UF_ParentOf(int ASeq) const {
    const int r = UF_RowOf(ASeq);
    if (r < 0) return 0;
    const int up = qrList->RowValue(r, qrList->FieldIndex(kUpSeq)).toInt();
    return rows_.contains(up) ? up : 0;
}

QString TNoteList::UF_TitleOf(int ASeq) const {
    const int r = UF_RowOf(ASeq);
    return r < 0 ? QString() : qrList->RowValue(r, qrList->FieldIndex(kTtl)).toString();
}

bool TNoteList::UF_IsFolder(int ASeq) const {
    const int r = UF_RowOf(ASeq);
    return r >= 0 && qrList->RowValue(r, qrList->FieldIndex(kGbn)).toString() == QLatin1String("1");
}

int TNoteList::UF_CurrentSeq() const {
    if (!qrList->Active() || qrList->IsEmpty()) return 0;
    return const_cast<TQuery*>(qrList)->FieldByName(kSeq).AsInteger();
}

int TNoteList::UP_Append(int AParent) {
    qrList->Append();
    const int seq = ++u_Seq;
    qrList->FieldByName(kSeq).SetValue(seq);
    qrList->FieldByName(kUpSeq).SetValue(AParent);
    qrList->FieldByName(kTtl).SetValue(QStringLiteral("<제목을 입력하세요!>"));
    qrList->FieldByName(kWw).SetValue(QStringLiteral("0"));
    qrList->FieldByName(kGbn).SetValue(QStringLiteral("0"));
    qrList->Post(); // into the cache at once, so the tree shows it
    dirty_ = true;
    return seq;
}

bool TNoteList::UP_Move(int ASeq, int ATarget) {
    if (!UF_CanMove(ASeq, ATarget)) return false;
    if (qrList->State() != TQuery::dsBrowse) qrList->Post();
    qrList->MoveTo(UF_RowOf(ASeq));
    qrList->Edit();
    qrList->FieldByName(kUpSeq).SetValue(ATarget);
    qrList->Post();
    dirty_ = true;
    emit TreeChanged();
    return true;
}

int TNoteList::UP_Copy(int ASeq, int ATarget) {
    if (!UF_CanMove(ASeq, ATarget)) return 0;
    if (qrList->State() != TQuery::dsBrowse) qrList->Post();
    // the old shape first: the copies must not be copied again
    const QList<int> source = UF_Subtree(ASeq);
    struct TItem {
        int seq, up;
        QString ttl, ww, gbn;
        QVariant body;
    };
    QList<TItem> items;
    for (int s : source) {
        const int r = UF_RowOf(s);
        items.append({s, UF_ParentOf(s), qrList->RowValue(r, qrList->FieldIndex(kTtl)).toString(),
                      qrList->RowValue(r, qrList->FieldIndex(kWw)).toString(),
                      qrList->RowValue(r, qrList->FieldIndex(kGbn)).toString(), UF_Body(s)});
    }
    QHash<int, int> newKey{{items.first().up, ATarget}};
    for (TItem& it : items) {
        const int parent = it.seq == ASeq ? ATarget : newKey.value(it.up);
        const int seq = UP_Append(parent);
        newKey.insert(it.seq, seq);
        qrList->FieldByName(kTtl).SetValue(it.ttl);
        qrList->FieldByName(kWw).SetValue(it.ww);
        qrList->FieldByName(kGbn).SetValue(it.gbn);
        qrList->Post();
        if (!it.body.isNull()) bodies_.insert(seq, it.body);
    }
    dirty_ = true;
    emit TreeChanged();
    return newKey.value(ASeq);
}

void TNoteList::UP_Delete(int ASeq) {
    if (qrList->State() == TQuery::dsInsert && UF_CurrentSeq() == ASeq) {
        // a row that is still being inserted is only cancelled
        qrList->Cancel();
        bodies_.remove(ASeq);
        dirty_ = true;
        emit TreeChanged();
        return;
    }
    if (qrList->State() != TQuery::dsBrowse) qrList->Post();
    const QList<int> doomed = UF_Subtree(ASeq);
    qrList->DisableControls();
    for (qsizetype i = doomed.size() - 1; i >= 0; --i) {
        const int r = UF_RowOf(doomed[i]);
        if (r < 0) continue;
        qrList->MoveTo(r);
        qrList->Delete();
        bodies_.remove(doomed[i]);
        dirty_ = true;
    }
    qrList->EnableControls();
    emit TreeChanged();
}

QVariant TNoteList::UF_Body(int ASeq) {
    if (auto it = bodies_.constFind(ASeq); it != bodies_.constEnd()) return it.value();
    TQuery q(&DM->dbMain);
    q.SQL = {QStringLiteral("SELECT cont FROM info_cont WHERE seq = :seq")};
    q.SetParam(kSeq, ASeq);
    q.Open();
    return q.IsEmpty() ? QVariant() : q.Fields(0).Value();
}

void TNoteList::UP_SetBody(int ASeq, const QVariant& AValue) {
    bodies_.insert(ASeq, AValue);
}

void TNoteList::UP_Apply() {
    if (qrList->State() != TQuery::dsBrowse) qrList->Post();
    TDatabase& db = DM->dbMain;
    const bool own = !db.InTransaction();
    try {
        if (own) db.StartTransaction();
        DM->UP_UpdateDateTime();
        qrList->ApplyUpdates();
        TQuery q(&db);
        q.SQL = {QStringLiteral("UPDATE info_cont SET cont = :cont WHERE seq = :seq")};
        for (auto it = bodies_.constBegin(); it != bodies_.constEnd(); ++it) {
            if (UF_RowOf(it.key()) < 0) continue; // deleted since
            q.SetParam(QStringLiteral("cont"), it.value());
            q.SetParam(kSeq, it.key());
            q.ExecSQL();
        }
        if (own) db.Commit();
    } catch (...) {
        if (own) db.RollbackQuietly();
        throw;
    }
    qrList->CommitUpdates();
    bodies_.clear();
}

} // namespace notes
