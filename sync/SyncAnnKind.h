#pragma once
#include "calendar/QelLunar.h"
#include "interop/IcsItems.h"
#include "sync/SyncKind.h"

#include <QHash>

class TdmMain;

// The anniversaries in the calendar: one yearly event per line of an
// anniversary row, its UID made from the set, the month and day and the
// line, so an edited line is a new line and the old one deleted.
class TSyncAnnKind : public TSyncKind {
public:
    explicit TSyncAnnKind(TdmMain& ADM) : dm_(ADM) {}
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
    QByteArray hashOf(const QString& AKey) const;
    TdmMain& dm_;
    TQelLunar lunar_;
    QHash<QString, TAnniv> annivs_; // by UID
};

// Whether a calendar text is one of our anniversaries.
bool UF_IsAnnivCalendar(const QByteArray& AData);

// The calendar's kinds together: anniversaries (local keys "a:..."), tasks
// ("t:...") and day lines (all else), told apart by the item's text or its row.
class TSyncCalKind : public TSyncKind {
public:
    TSyncCalKind(TSyncKind& ALines, TSyncKind& AAnnivs, TSyncKind& ATasks)
        : lines_(ALines), annivs_(AAnnivs), tasks_(ATasks) {}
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
    enum class TPart { Lines, Annivs, Tasks };
    static TPart partOf(const TSyncRow& ARow);
    static TPart partOf(const QByteArray& AData);
    TSyncKind& kind(TPart APart) const;
    static TSyncRow inner(const TSyncRow& ARow);
    static void outer(TSyncRow& ARow, TPart APart);
    TSyncKind& lines_;
    TSyncKind& annivs_;
    TSyncKind& tasks_;
};
