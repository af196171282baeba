#include "notes/NoteList.h"

#include "core/db/CachedSave.h"
#include "core/db/Database.h"
#include "core/db/Statement.h"
#include "notes/NoteDM.h"
#include "notes/NoteSearch.h"

#include <algorithm>
#include <functional>
#include <limits>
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
    // one parent's children at a time: the top level at open, a folder's
    // children when they are first needed
    qrList->SQL = {QStringLiteral("SELECT seq, up_seq, ttl, ww, gbn_yn"),
                   QStringLiteral("FROM info_cont"), QStringLiteral("WHERE up_seq = :up_seq"),
                   QStringLiteral("ORDER BY up_seq, seq")};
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
    UP_Close();
    qrList->SetParam(kUpSeq, 0);
    qrList->Open();
    // the columns of the one SELECT, found once: the tree asks per entry
    col_ = {qrList->FieldIndex(kSeq), qrList->FieldIndex(kUpSeq), qrList->FieldIndex(kTtl),
            qrList->FieldIndex(kWw), qrList->FieldIndex(kGbn)};
    for (int r = 0; r < qrList->RecordCount(); ++r)
        known_.insert(UF_SeqAt(r));
    knownFromDb_ = int(known_.size());
    readParents();
    dirty_ = true;
    loadChildren(0); // the entries whose parent is missing join the top level
    u_Seq = DM->UF_GetMax(nullptr, QStringLiteral("info_cont"), kSeq, QString());
    emit TreeChanged();
}

void TNoteList::readParents() {
    TDatabase& db = DM->dbMain;
    TStatement count(&db, QStringLiteral("SELECT count(*) FROM info_cont"));
    if (count.Step()) dbCount_ = int(count.ColumnInt(0));
    // each parent once, by one seek in the parent index from the last one
    // found: a pass over every entry's row costs more than the entries'
    // count and these few seeks together
    TStatement next(&db, QStringLiteral("SELECT up_seq FROM info_cont WHERE up_seq > :after "
                                        "ORDER BY up_seq LIMIT 1"));
    TStatement exists(&db,
                      QStringLiteral("SELECT EXISTS (SELECT 1 FROM info_cont WHERE seq = :seq)"));
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        next.Reset();
        next.Bind([after](const QString&) { return QVariant(after); });
        if (!next.Step()) break;
        after = next.ColumnInt(0);
        const int up = int(after);
        dbParents_.insert(up);
        if (up == 0 || known_.contains(up)) continue; // a folder of the top level
        exists.Reset();
        exists.Bind([up](const QString&) { return QVariant(up); });
        if (exists.Step() && !exists.ColumnInt(0)) strays_ << up;
    }
}

void TNoteList::UP_Close() {
    qrList->Close();
    bodies_.clear();
    shape_ = false;
    base_.clear();
    baseKids_.clear();
    baseRange_.clear();
    strays_.clear();
    dbParents_.clear();
    dbCount_ = 0;
    knownFromDb_ = 0;
    known_.clear();
    loaded_.clear();
    titles_.clear();
    all_ = false;
    dirty_ = true;
}

bool TNoteList::UF_Pending() const {
    return qrList->Active() &&
           (qrList->State() != TQuery::dsBrowse || qrList->UpdatesPending() || !bodies_.isEmpty());
}

bool TNoteList::fetch(const QStringList& ASQL) const {
    const int seqF = col_.seq;
    // a row already in the list (read, added, or deleted since) is not read again
    const int added = qrList->FetchMore(ASQL, [this, seqF](const QVector<QVariant>& AValues) {
        const int seq = AValues[seqF].toInt();
        if (known_.contains(seq)) return false;
        known_.insert(seq);
        ++knownFromDb_;
        return true;
    });
    if (added) dirty_ = true;
    return added > 0;
}

void TNoteList::loadChildren(int AParent) const {
    if (all_ || loaded_.contains(AParent) || !qrList->Active()) return;
    if (AParent == 0) {
        // the top level was read at open; the entries of missing parents join it
        for (int up : strays_) {
            qrList->SetParam(kUpSeq, up);
            fetch(qrList->SQL);
        }
    } else {
        qrList->SetParam(kUpSeq, AParent);
        fetch(qrList->SQL);
    }
    qrList->SetParam(kUpSeq, 0);
    loaded_.insert(AParent);
}

void TNoteList::UP_LoadAll() const {
    if (all_ || !qrList->Active()) return;
    fetch({QStringLiteral("SELECT seq, up_seq, ttl, ww, gbn_yn"), QStringLiteral("FROM info_cont"),
           QStringLiteral("ORDER BY up_seq, seq")});
    all_ = true;
}

void TNoteList::shape() const {
    if (shape_) return;
    shape_ = true;
    // keys and parents only, from the small index, in the order of the parents
    TStatement st(&DM->dbMain,
                  QStringLiteral("SELECT seq, up_seq FROM info_cont ORDER BY up_seq, seq"));
    int up = 0, from = 0;
    while (st.Step()) {
        const int seq = int(st.ColumnInt(0)), parent = int(st.ColumnInt(1));
        if (parent != up && int(baseKids_.size()) > from) {
            baseRange_.insert(up, {from, int(baseKids_.size())});
            from = int(baseKids_.size());
        }
        up = parent;
        baseKids_.push_back(seq);
    }
    if (int(baseKids_.size()) > from) baseRange_.insert(up, {from, int(baseKids_.size())});
    base_.reserve(qsizetype(baseKids_.size()));
    for (auto it = baseRange_.cbegin(); it != baseRange_.cend(); ++it)
        for (int i = it->first; i < it->second; ++i)
            base_.insert(baseKids_[size_t(i)], it.key());
}

void TNoteList::index() const {
    if (!dirty_) return;
    rows_.clear();
    rowKids_.clear();
    sorted_.clear();
    if (!qrList->Active()) {
        dirty_ = false;
        return;
    }
    const int seqF = col_.seq, upF = col_.up;
    const int n = qrList->RecordCount();
    rows_.reserve(n);
    for (int r = 0; r < n; ++r)
        rows_.insert(qrList->RowValue(r, seqF).toInt(), r);
    dirty_ = false;
    // a parent that no longer exists leaves its entries at the top level
    for (int r = 0; r < n; ++r) {
        const int up = qrList->RowValue(r, upF).toInt();
        rowKids_[exists(up) ? up : 0].append(qrList->RowValue(r, seqF).toInt());
    }
}

bool TNoteList::exists(int ASeq) const {
    if (rows_.contains(ASeq)) return true;
    // a key without a row: the shape says, unless it cannot be there
    if (ASeq == 0 || all_ || known_.contains(ASeq) || strays_.contains(ASeq)) return false;
    shape();
    return base_.contains(ASeq);
}

int TNoteList::upOf(int ASeq) const {
    if (auto it = rows_.constFind(ASeq); it != rows_.constEnd())
        return qrList->RowValue(it.value(), col_.up).toInt();
    shape();
    return base_.value(ASeq, 0);
}

QList<int> TNoteList::kidsOf(int AParent) const {
    QList<int> out = rowKids_.value(AParent);
    // entries without a row are where they were read: under their parent,
    // or at the top when that parent does not exist
    // what was read of a parent has its rows
    if (all_ || loaded_.contains(AParent)) return out;
    shape();
    auto fromBase = [&](int AUp) {
        const auto it = baseRange_.constFind(AUp);
        if (it == baseRange_.constEnd()) return;
        for (int i = it->first; i < it->second; ++i)
            if (const int s = baseKids_[size_t(i)]; !known_.contains(s)) out.append(s);
    };
    fromBase(AParent);
    if (AParent == 0)
        for (int up : strays_)
            fromBase(up);
    return out;
}

int TNoteList::UF_Count() const {
    index();
    // the entries at open, less those read since (deleted ones too), plus the rows
    return dbCount_ - knownFromDb_ + int(rows_.size());
}

QList<int> TNoteList::UF_Children(int AParent) const {
    index();
    if (AParent != 0 && !exists(AParent)) return {};
    loadChildren(AParent);
    index();
    if (auto it = sorted_.constFind(AParent); it != sorted_.constEnd()) return it.value();
    // by title without regard to case, then title, then key
    const int ttlF = col_.ttl;
    struct TEntry {
        int seq;
        QString folded, title;
    };
    std::vector<TEntry> entries;
    const QList<int> kids = kidsOf(AParent);
    entries.reserve(size_t(kids.size()));
    for (int s : kids) {
        const int r = rows_.value(s, -1);
        const QString t = r < 0 ? QString() : qrList->RowValue(r, ttlF).toString();
        entries.push_back({s, t.toCaseFolded(), t});
    }
    std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
        if (const int c = a.folded.compare(b.folded); c != 0) return c < 0;
        if (const int c = a.title.compare(b.title); c != 0) return c < 0;
        return a.seq < b.seq;
    });
    QList<int> out;
    out.reserve(qsizetype(entries.size()));
    for (const TEntry& e : entries)
        out.append(e.seq);
    sorted_.insert(AParent, out);
    return out;
}

bool TNoteList::UF_HasChildren(int ASeq) const {
    index();
    if (rowKids_.contains(ASeq)) return true;
    if (all_ || loaded_.contains(ASeq)) return false;
    // children not read yet are all unread: the parents read at open say
    if (!shape_) return dbParents_.contains(ASeq);
    const auto it = baseRange_.constFind(ASeq);
    if (it == baseRange_.constEnd()) return false;
    for (int i = it->first; i < it->second; ++i)
        if (!known_.contains(baseKids_[size_t(i)])) return true;
    return false;
}

QList<int> TNoteList::UF_Subtree(int ASeq) const {
    index();
    // with many folders below, one read of every row beats one read a folder
    int unread = 0;
    QList<int> walk{ASeq};
    for (qsizetype i = 0; i < walk.size() && unread <= 32; ++i) {
        const QList<int> kids = kidsOf(walk[i]);
        if (kids.isEmpty()) continue;
        if (!all_ && !loaded_.contains(walk[i])) ++unread;
        walk += kids;
    }
    if (unread > 32) UP_LoadAll();
    QList<int> out{ASeq};
    for (qsizetype i = 0; i < out.size(); ++i)
        out += UF_Children(out[i]);
    return out;
}

bool TNoteList::UF_InSubtree(int AInner, int AOuter) const {
    index();
    // walk up from AInner; the guard stops a damaged file's cycle
    const qsizetype most = qsizetype(dbCount_) + rows_.size();
    for (int s = AInner, guard = 0; s != 0 && guard <= most; s = UF_ParentOf(s), ++guard)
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
    if (auto it = rows_.constFind(ASeq); it != rows_.constEnd()) return it.value();
    if (!exists(ASeq)) return -1;
    loadChildren(UF_ParentOf(ASeq));
    index();
    return rows_.value(ASeq, -1);
}

int TNoteList::UF_SeqAt(int ARow) const {
    return qrList->RowValue(ARow, col_.seq).toInt();
}

int TNoteList::UF_ParentOf(int ASeq) const {
    index();
    if (!exists(ASeq)) return 0;
    const int up = upOf(ASeq);
    return exists(up) ? up : 0;
}

QString TNoteList::UF_TitleOf(int ASeq) const {
    const int r = UF_RowOf(ASeq);
    return r < 0 ? QString() : qrList->RowValue(r, col_.ttl).toString();
}

bool TNoteList::UF_IsFolder(int ASeq) const {
    const int r = UF_RowOf(ASeq);
    return r >= 0 && qrList->RowValue(r, col_.gbn).toString() == QLatin1String("1");
}

int TNoteList::UF_CurrentSeq() const {
    if (!qrList->Active() || qrList->IsEmpty()) return 0;
    return const_cast<TQuery*>(qrList)->FieldByName(kSeq).AsInteger();
}

QString TNoteList::titleFor(int ASeq) const {
    if (auto it = rows_.constFind(ASeq); it != rows_.constEnd())
        return qrList->RowValue(it.value(), col_.ttl).toString();
    return titles_.value(ASeq);
}

QList<int> TNoteList::pathOf(int ASeq) const {
    QList<int> path;
    const qsizetype most = qsizetype(dbCount_) + rows_.size();
    for (int s = ASeq; s != 0 && path.size() <= most; s = UF_ParentOf(s))
        path.prepend(s);
    return path;
}

bool TNoteList::beforeSibling(int A, int B) const {
    const QString ta = titleFor(A), tb = titleFor(B);
    if (const int c = ta.toCaseFolded().compare(tb.toCaseFolded()); c != 0) return c < 0;
    if (const int c = ta.compare(tb); c != 0) return c < 0;
    return A < B;
}

bool TNoteList::UF_Before(int A, int B) const {
    index();
    const QList<int> pa = pathOf(A), pb = pathOf(B);
    for (qsizetype i = 0; i < pa.size() && i < pb.size(); ++i)
        if (pa[i] != pb[i]) return beforeSibling(pa[i], pb[i]);
    return pa.size() < pb.size(); // a parent comes before its children
}

QList<int> TNoteList::UF_FindTitles(const QString& ALowerText) const {
    if (!qrList->Active()) return {};
    index();
    auto holds = [&](const QString& ATitle) { return UF_LowerLatin(ATitle).contains(ALowerText); };
    QList<int> hits;
    // the stored titles: LIKE ignores the case of A-Z, as the search does (a
    // wider folding would only let more rows through to the check below)
    QString pattern = ALowerText;
    pattern.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'%', QStringLiteral("\\%"))
        .replace(u'_', QStringLiteral("\\_"));
    TStatement st(&DM->dbMain,
                  QStringLiteral("SELECT seq, ttl FROM info_cont "
                                 "WHERE ttl LIKE :pattern ESCAPE '\\' OR ttl IS NULL"));
    st.Bind([&](const QString&) { return QVariant(u'%' + pattern + u'%'); });
    while (st.Step()) {
        const int seq = int(st.ColumnInt(0));
        if (known_.contains(seq) || !exists(seq)) continue; // the list's row decides
        const QString ttl = st.Column(1).toString();
        if (!holds(ttl)) continue;
        titles_.insert(seq, ttl);
        hits << seq;
    }
    // what the list holds, unsaved titles and new entries included
    for (auto it = rows_.cbegin(); it != rows_.cend(); ++it)
        if (holds(qrList->RowValue(it.value(), col_.ttl).toString())) hits << it.key();
    // the folders above the hits, for their order among their siblings
    QSet<int> wanted;
    for (int s : std::as_const(hits))
        for (int up : pathOf(s))
            if (!rows_.contains(up) && !titles_.contains(up)) wanted.insert(up);
    if (!wanted.isEmpty()) {
        QStringList keys;
        for (int s : std::as_const(wanted))
            keys << QString::number(s);
        TStatement t(&DM->dbMain, QStringLiteral("SELECT seq, ttl FROM info_cont WHERE seq IN (%1)")
                                      .arg(keys.join(u',')));
        while (t.Step())
            titles_.insert(int(t.ColumnInt(0)), t.Column(1).toString());
    }
    // each hit's way down from the top, read once
    std::vector<std::pair<QList<int>, int>> ways;
    ways.reserve(size_t(hits.size()));
    for (int s : std::as_const(hits))
        ways.emplace_back(pathOf(s), s);
    QHash<int, QString> folded;
    auto fold = [&](int ASeq) -> const QString& {
        auto it = folded.find(ASeq);
        if (it == folded.end()) it = folded.insert(ASeq, titleFor(ASeq).toCaseFolded());
        return it.value();
    };
    std::sort(ways.begin(), ways.end(), [&](const auto& a, const auto& b) {
        const QList<int>&pa = a.first, &pb = b.first;
        for (qsizetype i = 0; i < pa.size() && i < pb.size(); ++i) {
            if (pa[i] == pb[i]) continue;
            if (const int c = fold(pa[i]).compare(fold(pb[i])); c != 0) return c < 0;
            return beforeSibling(pa[i], pb[i]);
        }
        return pa.size() < pb.size();
    });
    QList<int> out;
    out.reserve(hits.size());
    for (const auto& w : ways)
        out << w.second;
    return out;
}

int TNoteList::UP_Append(int AParent) {
    qrList->Append();
    const int seq = ++u_Seq;
    known_.insert(seq); // once saved, a read of its parent must not add it again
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
        items.append({s, UF_ParentOf(s), qrList->RowValue(r, col_.ttl).toString(),
                      qrList->RowValue(r, col_.ww).toString(),
                      qrList->RowValue(r, col_.gbn).toString(), UF_Body(s)});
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
    // the last rows first, so the rows still to go keep their numbers
    QList<int> rows;
    for (int s : doomed)
        if (const int r = UF_RowOf(s); r >= 0) rows << r;
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    qrList->DisableControls();
    for (int r : rows) {
        qrList->MoveTo(r);
        qrList->Delete();
    }
    for (int s : doomed)
        bodies_.remove(s);
    dirty_ = true;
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
    UF_PostCached({qrList});
    TDatabase& db = DM->dbMain;
    UP_ApplyCached(
        db, {qrList}, [this] { DM->UP_UpdateDateTime(); },
        [this, &db] {
            TQuery q(&db);
            q.SQL = {QStringLiteral("UPDATE info_cont SET cont = :cont WHERE seq = :seq")};
            for (auto it = bodies_.constBegin(); it != bodies_.constEnd(); ++it) {
                if (UF_RowOf(it.key()) < 0) continue; // deleted since
                q.SetParam(QStringLiteral("cont"), it.value());
                q.SetParam(kSeq, it.key());
                q.ExecSQL();
            }
        });
    bodies_.clear();
}

} // namespace notes
