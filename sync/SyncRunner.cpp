/*
 * Runs one TSyncEngine per configured collection, the calendar first and then the address book,
 * and adds the counts of each into one TSyncSummary. A failed collection stops the rest.
 */
#include "sync/SyncRunner.h"

#include "core/MainDM.h"
#include "sync/SyncAddrKind.h"
#include "sync/SyncAnnKind.h"
#include "sync/SyncSchKind.h"
#include "sync/SyncTaskKind.h"

QString TSyncSummary::UF_Text() const {
    QString text =
        QStringLiteral("보냄 %1건, 받음 %2건, 병합 %3건").arg(Sent).arg(Received).arg(Merged);
    // Skipped items are listed one per line under their count.
    if (!Skipped.isEmpty())
        text += QStringLiteral("\r\n건너뜀 %1건:\r\n").arg(Skipped.size()) +
                Skipped.join(QStringLiteral("\r\n"));
    if (!Error.isEmpty()) text += QStringLiteral("\r\n") + Error;
    return text;
}

TSyncRunner::TSyncRunner(TdmMain& ADM, const TSyncAccount& AAccount)
    : dm_(ADM), account_(AAccount),
      client_(std::make_unique<TDavClient>(AAccount.Server, AAccount.User, AAccount.Password)) {
    // The account's timeout is in seconds; the client takes milliseconds.
    client_->SetTimeout(AAccount.TimeoutSeconds * 1000);
}

TSyncRunner::~TSyncRunner() = default;

TSyncSummary TSyncRunner::UF_Run() {
    TSyncSummary total;
    auto one = [&](const QString& AHref, TSyncKind& AKind) {
        // Skips a collection with no href, and also skips any collection once an earlier one
        // failed.
        if (AHref.isEmpty() || !total.Ok()) return;
        TDavCollection coll(*client_, AHref, AKind.CardDav());
        TSyncEngine engine(dm_.dbMain, coll, AKind);
        // Each engine counts from zero, so the totals are the snapshot taken before this
        // collection plus the engine's counts. Progress and the final result both add the same
        // way, so the totals never count an item twice.
        const TSyncSummary before = total;
        engine.OnProgress = [&](const TSyncResult& r) {
            total.Sent = before.Sent + r.Sent;
            total.Received = before.Received + r.Received;
            total.Merged = before.Merged + r.Merged;
            if (OnProgress) OnProgress(total);
        };
        const TSyncResult r = engine.UF_Run();
        total.Sent = before.Sent + r.Sent;
        total.Received = before.Received + r.Received;
        total.Merged = before.Merged + r.Merged;
        total.Skipped += r.Skipped;
        // This step is reached only while total has no error, so assigning the error here loses
        // none.
        total.Error = r.Error;
    };
    TSyncSchKind sch(dm_);
    TSyncAnnKind ann(dm_);
    TSyncTaskKind task(dm_);
    // The kinds are locals of UF_Run and outlive both engine runs that use them by reference.
    TSyncCalKind cal(sch, ann, task);
    one(account_.CalendarHref, cal);
    TSyncAddrKind addr(dm_);
    one(account_.AddressbookHref, addr);
    return total;
}
