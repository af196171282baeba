#pragma once
// A small vCard reader (2.1, 3.0, 4.0 as phones and mail programs write
// them: folded lines, QUOTED-PRINTABLE in UTF-8 or EUC-KR/CP949, base64 and
// data-URI photos) and a 3.0 writer, for one contact of the address book.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// One contact as the address book keeps it (pims_addr) plus its photo.
struct TContact {
    qint64 Seq = 0; // 0: not stored yet
    QString Nm;
    QString Sex; // "남자", "여자" or empty
    int Y = 0, M = 0, D = 0;
    QString BirthType; // "양력" or "음력" (X-LARKSPUR-LUNAR or a lunar CALSCALE)
    QString Gbn;       // "분류", from CATEGORIES
    QString ZipHome, AddrHome;
    QString Comp, Pos, Duty;
    QString ZipComp, AddrComp;
    std::array<QString, 4> Tel; // mobile first
    QString Email;
    QString Http;
    QString Remark;
    QByteArray Photo; // image file bytes (any format Qt reads)
    QString Uid;
};

// The card text (vCard 3.0, UTF-8, CRLF, folded at 75 octets) of one contact,
// its photo embedded as base64 JPEG.
QByteArray UF_ContactToVCard(const TContact& AContact);
QString UF_ContactUid(const TContact& AContact);

// One card's text (BEGIN:VCARD .. END:VCARD) to a contact. False with the
// reason in AError when it is no card or holds no name.
bool UF_VCardToContact(const QByteArray& ACard, TContact& AContact, QString& AError);

struct TVCardFile {
    QList<TContact> Contacts;
    QStringList Errors; // "3번째 연락처: ..." per skipped card
};
// Every card of a file, in order; malformed ones are named by their number
// and skipped.
TVCardFile UF_ParseVCardFile(const QByteArray& AData);
// The cards of a file as separate texts (BEGIN..END), for a caller that
// converts them one by one; text outside cards is ignored.
QList<QByteArray> UF_SplitVCards(const QByteArray& AData);
