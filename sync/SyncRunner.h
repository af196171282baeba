#pragma once
#include "sync/DavClient.h"
#include "sync/SyncEngine.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

class TdmMain;

// Where and as whom to sync. An empty collection is not synced.
struct TSyncAccount {
    QUrl Server;
    QString User;
    QString Password;
    QString CalendarHref;
    QString AddressbookHref;
    int TimeoutSeconds = 30;
};

struct TSyncSummary {
    int Sent = 0;
    int Received = 0;
    int Merged = 0;
    QStringList Skipped;
    QString Error;
    bool Ok() const { return Error.isEmpty(); }
    // "보냄 n건, 받음 n건, 병합 n건" and what went wrong, for the user.
    QString UF_Text() const;
};

// One sync of the day schedules and the address book with the account's
// collections, the calendar first.
class TSyncRunner {
public:
    TSyncRunner(TdmMain& ADM, const TSyncAccount& AAccount);
    ~TSyncRunner();
    TDavClient& Client() { return *client_; }
    // After each item: the counts so far.
    std::function<void(const TSyncSummary&)> OnProgress;
    TSyncSummary UF_Run();
    void UP_Cancel() { client_->UP_Cancel(); }

private:
    TdmMain& dm_;
    TSyncAccount account_;
    std::unique_ptr<TDavClient> client_;
};
