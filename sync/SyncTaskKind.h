#pragma once
#include "interop/IcsItems.h"
#include "sync/SyncKind.h"

#include <QHash>

class TdmMain;

// The work manager's tasks in the calendar as to-dos: local key "seq uid".
// A task both sides changed keeps the local fields; the other side's title
// and text that differ are added to the task's text, so no text is lost.
class TSyncTaskKind : public TSyncKind {
public:
    explicit TSyncTaskKind(TdmMain& ADM) : dm_(ADM) {}
    bool CardDav() const override { return false; }
    QString Extension() const override { return QStringLiteral(".ics"); }
    void UP_Load() override;
    TLocal UF_LocalState(const TSyncRow& ARow) const override;
    QList<TNewItem> UF_NewItems(const QSet<QString>& ACoveredKeys) const override;
    QByteArray UF_Export(const TSyncRow& ARow, QByteArray& AHash) const override;
    bool UF_Apply(const QByteArray& AData, const TSyncRow* AOld, TSyncRow& ARow,
                  QString& AError) override;
    void UP_DeleteLocal(const TSyncRow& ARow) override;
    bool UF_Merge(const TSyncRow& ARow, const QByteArray& ARemote, TSyncRow& AMerged,
                  QByteArray& AData, bool& ASend, QString& AError) override;

private:
    void reload();
    TdmMain& dm_;
    QHash<qint64, TTaskItem> tasks_;
};

// What the work manager keeps of a task (its seq and UID left out).
QByteArray UF_TaskHash(const TTaskItem& ATask);
// The to-do of a calendar text; false with the reason when it holds none.
bool UF_TaskOfCalendar(const QByteArray& AData, TTaskItem& ATask, QString& AError);
