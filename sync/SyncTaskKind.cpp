/*
 * Maps the work manager's tasks to iCalendar to-dos for sync. A row's local key is "seq uid": the
 * task's number in the database, a space, then the UID the to-do carries on the server. UP_Load
 * fills tasks_ from the database, and each method that writes a task afterwards reloads tasks_ or
 * drops the entry, so UF_LocalState and UF_Export work from the stored task. UF_LocalState
 * compares UF_TaskHash of that copy with the row's hash to tell Same from Changed, and a missing
 * seq means Gone.
 */
#include "sync/SyncTaskKind.h"

#include "core/MainDM.h"
#include "interop/InteropFile.h"
#include "interop/InteropStore.h"
#include "sync/SyncMerge.h"
#include "sync/SyncState.h"

#include <QUuid>
#include <algorithm>

namespace {

// The number before the first space; a key that doesn't start with a number yields 0.
qint64 seqOf(const TSyncRow& ARow) {
    return ARow.LocalKey.section(QLatin1Char(' '), 0, 0).toLongLong();
}

// Everything after the first space, so a UID containing spaces stays whole: "12 task-x@larkspur8"
// gives seq 12 and UID task-x@larkspur8.
QString uidOf(const TSyncRow& ARow) {
    return ARow.LocalKey.section(QLatin1Char(' '), 1);
}

} // namespace

QByteArray UF_TaskHash(const TTaskItem& t) {
    // Seq and UID are left out, so the same content under another number or UID hashes alike.
    const QStringList parts{t.Ttl,       t.StateName,
                            t.GradeName, t.KindName,
                            t.SDt,       t.EDt,
                            t.AlarmGbn,  QString::number(t.LeadMinutes),
                            t.Cont,      t.LateCheck ? QStringLiteral("1") : QStringLiteral("0")};
    // The unit separator keeps field boundaries in the hash: fields "ab","c" and "a","bc" give
    // different texts unless a field itself contains the separator.
    return UF_SyncHash(parts.join(QLatin1Char('\x1f')).toUtf8());
}

bool UF_TaskOfCalendar(const QByteArray& AData, TTaskItem& ATask, QString& AError) {
    AError = UF_CheckIcsText(AData);
    if (!AError.isEmpty()) return false;
    TIcalComp cal(icalparser_parse_string(AData.constData()));
    // Accepts either a bare VTODO or a VCALENDAR holding one; only the first to-do is read.
    icalcomponent* todo = !cal ? nullptr
                          : icalcomponent_isa(cal.get()) == ICAL_VTODO_COMPONENT
                              ? cal.get()
                              : icalcomponent_get_first_component(cal.get(), ICAL_VTODO_COMPONENT);
    if (!todo) {
        AError = QStringLiteral("할 일을 읽을 수 없습니다.");
        return false;
    }
    const TIcsParsed p = UF_ParseVTodo(todo);
    if (p.kind != TIcsParsed::TKind::Task) {
        AError = p.Reason.isEmpty() ? QStringLiteral("할 일을 읽을 수 없습니다.") : p.Reason;
        return false;
    }
    ATask = p.Task;
    // A task without its own UID takes the one the parser found on the to-do.
    if (ATask.Uid.isEmpty()) ATask.Uid = p.Uid;
    return true;
}

void TSyncTaskKind::reload() {
    tasks_.clear();
    for (const TTaskItem& t : UF_ReadTasks(dm_, {}, {}))
        tasks_.insert(t.Seq, t);
}

void TSyncTaskKind::UP_Load() {
    reload();
}

TSyncKind::TLocal TSyncTaskKind::UF_LocalState(const TSyncRow& ARow) const {
    const auto it = tasks_.constFind(seqOf(ARow));
    if (it == tasks_.cend()) return TLocal::Gone;
    return UF_TaskHash(*it) == ARow.Hash ? TLocal::Same : TLocal::Changed;
}

QList<TSyncKind::TNewItem> TSyncTaskKind::UF_NewItems(const QSet<QString>& ACoveredKeys) const {
    QSet<qint64> covered;
    // Covered keys are compared by seq alone, so a task already tied to any row is skipped
    // whatever UID that row holds.
    for (const QString& k : ACoveredKeys)
        covered << k.section(QLatin1Char(' '), 0, 0).toLongLong();
    QList<qint64> seqs = tasks_.keys();
    // Sorted because QHash keys come in no order; new tasks go out by ascending seq.
    std::sort(seqs.begin(), seqs.end());
    QList<TNewItem> out;
    for (qint64 seq : seqs) {
        if (covered.contains(seq)) continue;
        TNewItem item;
        // A fresh random name per task, also used for its UID: seq 7 gets the name task-<uuid> and
        // the key "7 task-<uuid>@larkspur8".
        item.Name = QStringLiteral("task-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        item.LocalKey =
            QString::number(seq) + QLatin1Char(' ') + item.Name + QStringLiteral("@larkspur8");
        item.Data = UF_Export(TSyncRow{{}, {}, item.LocalKey, {}}, item.Hash);
        out << item;
    }
    return out;
}

QByteArray TSyncTaskKind::UF_Export(const TSyncRow& ARow, QByteArray& AHash) const {
    // value() returns a default-built task for a seq not in tasks_.
    TTaskItem t = tasks_.value(seqOf(ARow));
    // The UID comes from the row, not the database, so the exported to-do keeps the UID agreed
    // with the server.
    t.Uid = uidOf(ARow);
    AHash = UF_TaskHash(t);
    TIcalComp cal = UF_NewCalendar(true);
    icalcomponent_add_component(cal.get(), UF_TaskToVTodo(t).release());
    return UF_CalendarText(cal.get());
}

bool TSyncTaskKind::UF_Apply(const QByteArray& AData, const TSyncRow* AOld, TSyncRow& ARow,
                             QString& AError) {
    TTaskItem t;
    if (!UF_TaskOfCalendar(AData, t, AError)) return false;
    qint64 seq = AOld ? seqOf(*AOld) : 0;
    // An old row whose task still exists is updated in place; otherwise a new task is inserted,
    // and a seq still 0 after UF_ApplyTask counts as failure.
    if (seq && tasks_.contains(seq)) {
        UF_UpdateTask(dm_, seq, t);
    } else {
        seq = 0;
        UF_ApplyTask(dm_, t, &seq);
        if (!seq) {
            AError = QStringLiteral("할 일을 저장하지 못했습니다.");
            return false;
        }
    }
    // Reloaded before hashing, so the row's hash matches what the database stored rather than the
    // parsed to-do.
    reload();
    ARow.LocalKey =
        QString::number(seq) + QLatin1Char(' ') + (t.Uid.isEmpty() && AOld ? uidOf(*AOld) : t.Uid);
    ARow.Hash = UF_TaskHash(tasks_.value(seq));
    return true;
}

void TSyncTaskKind::UP_DeleteLocal(const TSyncRow& ARow) {
    // The entry leaves tasks_ too, so UF_LocalState reports Gone for this row without a reload.
    UF_RemoveTask(dm_, seqOf(ARow));
    tasks_.remove(seqOf(ARow));
}

bool TSyncTaskKind::UF_Merge(const TSyncRow& ARow, const QByteArray& ARemote, TSyncRow& AMerged,
                             QByteArray& AData, bool& ASend, QString& AError) {
    TTaskItem remote;
    if (!UF_TaskOfCalendar(ARemote, remote, AError)) return false;
    const qint64 seq = seqOf(ARow);
    const TTaskItem local = tasks_.value(seq);
    QString text;
    // The merged text comes back in text; only when it differs from the local text is the task
    // rewritten and tasks_ reloaded, so the export below sees the merge.
    UF_MergeFields({{QStringLiteral("제목"), local.Ttl, remote.Ttl}}, local.Cont, remote.Cont,
                   text);
    if (text != local.Cont) {
        TTaskItem merged = local;
        merged.Cont = text;
        UF_UpdateTask(dm_, seq, merged);
        reload();
    }
    AMerged.LocalKey = ARow.LocalKey;
    AData = UF_Export(AMerged, AMerged.Hash);
    remote.Uid.clear();
    // ASend is true only when the merged task's hash differs from the server's to-do, for instance
    // when the remote title was added to the text; an unchanged merge is not uploaded.
    ASend = UF_TaskHash(tasks_.value(seq)) != UF_TaskHash(remote);
    return true;
}
