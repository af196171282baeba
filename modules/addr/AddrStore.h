#pragma once
#include <QImage>
#include <QString>

class QWidget;
class TdmMain;

// The contact photo store and the birthday anniversaries: the address
// book's writes that do not go through its list.

// At most 480 pixels wide (height in proportion), 24-bit colour.
QImage UF_PhotoForStore(const QImage& APicture);
// Decodes ASource, scales it for the store and writes it as the photo of
// ASeq through a temporary file, so that an earlier photo stays whole until
// the new one is complete. Empty when done, else the reason for the user.
QString UF_StorePhoto(const QString& ASource, qint64 ASeq);

// The month-and-day key of an anniversary: 0305 for March 5.
QString UF_BirthdayKey(int AMonth, int ADay);
// "+" for a solar birthday ("양력"), "-" for any other.
QString UF_BirthdayKind(const QString& ABirthType);

enum class TBirthResult { Skipped, Declined, Duplicate, Registered, Failed };
// Registers "<name> 생일" as a yearly anniversary of the birthday, after
// asking; several people on one day become lines of one anniversary. Shows
// its questions and messages titled ATitle. Nothing happens for a month
// outside 1-12 or a day outside 1-31.
TBirthResult UF_RegisterBirthday(TdmMain* ADM, QWidget* AOwner, const QString& ATitle,
                                 const QString& AName, int AMonth, int ADay,
                                 const QString& ABirthType);
