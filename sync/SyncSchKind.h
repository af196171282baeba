#pragma once
#include "interop/IcsItems.h"
#include "sync/SyncKind.h"

#include <QDate>
#include <QHash>

class TdmMain;

// The day schedules in a calendar: one all-day event per line of a day, its
// UID made from the day, the line and its repeat on the day, so a line is
// never edited in place: an edited line is a new line, the old one deleted.
// Two sides' days therefore merge as a union of whole lines. An event from
// another program may stand for several lines (a multi-day or recurring
// event); its row then names all of them.
class TSyncSchKind : public TSyncKind {
public:
    explicit TSyncSchKind(TdmMain& ADM) : dm_(ADM) {}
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
    QByteArray hashOf(const QStringList& AKeys) const;
    QByteArray textOf(const TSchLine& ALine) const;
    void reloadDays(const QSet<QDate>& ADays);
    void removeLines(const QStringList& AKeys);
    TdmMain& dm_;
    QHash<QString, TSchLine> lines_; // by UID
};

// The lines an iCalendar text stands for (events of other programs
// expanded: one year back to two ahead when recurring). False with the
// reason when the text is no calendar.
bool UF_SchLinesOfCalendar(const QByteArray& AData, QList<TSchLine>& ALines, QString& AError);
