#pragma once
#include "interop/VCard.h"
#include "sync/SyncKind.h"

#include <QHash>

class TdmMain;

// The address book in an address book collection: one vCard per contact.
// The local key is the contact's seq and the card's UID ("seq uid"). A
// contact both sides changed is merged field by field, the server's value
// kept in the note where both changed the same field.
class TSyncAddrKind : public TSyncKind {
public:
    explicit TSyncAddrKind(TdmMain& ADM) : dm_(ADM) {}
    bool CardDav() const override { return true; }
    QString Extension() const override { return QStringLiteral(".vcf"); }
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
    void update(qint64 ASeq, const TContact& AContact);
    void reload(qint64 ASeq);
    TdmMain& dm_;
    QHash<qint64, TContact> contacts_;
};

// A hash of what the address book keeps of a contact (its seq and UID left out).
QByteArray UF_ContactHash(const TContact& AContact);
// Field by field, as the merge rules say; the server's photo only when there is none here.
TContact UF_MergeContact(const TContact& ALocal, const TContact& ARemote);
