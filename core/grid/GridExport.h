#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class TDBGrid;

// One line of a grid as it stands: a group row, a data row or the footer.
struct TGridLine {
    enum TKind { Header, Group, Data, Footer };
    TKind Kind = Data;
    int Level = 0;            // group rows: nesting level
    QStringList Texts;        // per shown column, as displayed
    QVector<QVariant> Values; // per shown column: a number where the cell shows one
    QStringList Formats;      // per shown column: the number's display format
};

// The grid as shown: the header line, every line (collapsed groups without
// their contents), then the footer when a column has a footer summary.
QVector<TGridLine> UF_GridLines(const TDBGrid* AGrid);

// The lines as the bytes of an .xlsx file (built in a private temporary
// folder). False with AError set on failure.
bool UF_GridXlsxBytes(const TDBGrid* AGrid, const QString& ASheetName, QByteArray& ABytes,
                      QString& AError);

// Writes the lines to a new .xlsx (through a temporary file, then renamed
// over AFile). False with AError set on failure; an old file stays whole.
bool UF_WriteGridXlsx(const TDBGrid* AGrid, const QString& AFile, const QString& ASheetName,
                      QString& AError);
