#pragma once
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TdmMain;

// Reading and storing the address book's exported text: one contact a line,
// 22 tab-separated fields in the order of C_AddrImportFields.

// The pims_addr column each field of a line fills, in order.
extern const QStringList C_AddrImportFields;

struct TAddrImportRow {
    int LineNo = 0;     // 1-based line of the file
    QStringList Fields; // as many as C_AddrImportFields
};

struct TAddrImportParse {
    QList<TAddrImportRow> Rows;
    QStringList Errors; // one per line left out, naming its line number
    QString NoRows;     // without rows: why, for the user
};

// Splits one decoded line into fields: TAB between fields, a field may be
// quoted with "" for a quote inside; a lone LF inside a field becomes CR LF.
// False when a quote is never closed.
bool UF_SplitImportLine(const QString& ALine, QStringList& AFields);

// Reads the file's bytes: lines end at CR LF, or at LF in a file without
// CR LF; text after the last line end is a line too; blank lines are passed
// over; the first line is skipped when ASkipHeader. The file is UTF-8 when
// it is valid UTF-8, else code page 949. Missing fields are empty. A line
// whose bytes are not code page 949, whose quote is never closed, or that
// holds more than 22 fields is left out and reported.
TAddrImportParse UF_ParseAddrFile(const QByteArray& ABytes, bool ASkipHeader);

// A date field: "yyyy-mm-dd" (also with / or .), else AToday.
QDate UF_ImportDate(const QString& AText, const QDate& AToday);
// A year, month or day field: its number, 0 when it is not one.
int UF_ImportNumber(const QString& AText);

// What happens to a row whose name is already stored.
enum TAddrDupRule { drAsk = 0, drKeepOld, drOverwrite, drAddAnother };

// Stores the rows in one transaction with the change stamp. Under drAsk,
// AAskOverwrite(name) says whether to overwrite. Names are matched exactly
// against the stored contacts and the rows stored earlier in this run; an
// overwrite changes the first contact of that name. New keys come from the
// counter of group 21, code 1. Returns the number of rows added or changed,
// or -1 when storing failed (the error shown, nothing stored).
int UF_StoreAddrRows(TdmMain* ADM, QWidget* AOwner, const QList<QStringList>& ARows, int ARule,
                     const std::function<bool(const QString& AName)>& AAskOverwrite);
