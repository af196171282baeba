/*
 * Turns a TDBGrid's visible contents into rows of text plus typed values and formats, then writes
 * those rows to an .xlsx workbook with libxlsxwriter. UF_GridLines walks the header, each view
 * line (group or data) and an optional footer. For each shown column it records the displayed text
 * and, where it can be rebuilt, the underlying number or date with its format. UF_GridXlsxBytes
 * builds the workbook in a private temporary folder and reads it back as bytes. UF_WriteGridXlsx
 * hands those bytes to a QSaveFile, so the target changes only on a complete commit.
 */
#include "core/grid/GridExport.h"

#include "core/db/Query.h"
#include "core/grid/DBGrid.h"
#include "core/grid/GridColumn.h"
#include "core/grid/GridFormat.h"
#include "core/grid/GridModel.h"
#include "core/grid/GroupModel.h"
#include "lazylink/LazyLib.h"
#include "lazylink/Sonames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <xlsxwriter.h>

namespace {
// Only the listed integer and floating metatypes count; a numeric string or a bool gives false, so
// such cells are exported as text.
bool isNumber(const QVariant& AValue) {
    switch (AValue.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// A display format for the spreadsheet: optional decimals ("#,##0.##") are
// dropped for whole numbers, which the spreadsheet would end with a dot.
QString sheetFormat(const QString& AFormat, double AValue) {
    // Only the first ';' section is used. Example: "#,##0.##" with 1234.5 is shown as "1,234.5",
    // which uses one decimal, so the result is "#,##0.0"; with 1234 the shown text has no dot, so
    // the result is "#,##0".
    const QString fmt = AFormat.section(u';', 0, 0);
    const qsizetype dot = fmt.indexOf(u'.');
    if (dot < 0) return fmt;
    // the decimals the value shows in the grid
    const QString shown = UF_FormatFloat(fmt, AValue);
    const qsizetype p = shown.indexOf(u'.');
    const qsizetype used = p < 0 ? 0 : shown.size() - p - 1;
    if (used == 0) return fmt.left(dot);
    return fmt.left(dot) + u'.' + QString(used, u'0');
}
} // namespace

// Every line gets exactly n Texts, Values and Formats, one per visible column in grid order, so
// index i always means the same sheet column; Values stay invalid where only text is exported.
QVector<TGridLine> UF_GridLines(const TDBGrid* AGrid) {
    QVector<TGridLine> out;
    // A null grid or model yields an empty list, so the sheet gets no rows.
    if (!AGrid || !AGrid->Model()) return out;
    QList<int> shown;
    for (int c = 0; c < AGrid->ColumnCount(); ++c)
        if (AGrid->Column(c).Visible) shown.append(c);
    const int n = int(shown.size());

    TGridLine head;
    head.Kind = TGridLine::Header;
    for (int c : shown)
        head.Texts << AGrid->Model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    head.Values.resize(n);
    head.Formats.fill(QString(), n);
    out.append(head);

    // Lines are counted on the view's model() and told apart through the group model, so line
    // indexes are view rows; RecNoOfLine maps data lines back to records.
    const QAbstractItemModel* m = AGrid->model();
    const TGroupModel* groups = AGrid->Grouped() ? AGrid->Groups() : nullptr;
    const TQuery* q = AGrid->DataSet();
    const int lines = m->rowCount();
    out.reserve(lines + 2);
    for (int line = 0; line < lines; ++line) {
        TGridLine l;
        l.Values.resize(n);
        l.Formats.fill(QString(), n);
        // The title column gets the group title; every other column gets its summary in
        // SummaryFormat, and a null summary gives empty text and an invalid value.
        if (groups && groups->IsGroupLine(line)) {
            l.Kind = TGridLine::Group;
            l.Level = groups->GroupLevel(line);
            for (int i = 0; i < n; ++i) {
                const int c = shown[i];
                if (c == groups->TitleColumn()) {
                    l.Texts << groups->GroupTitle(line);
                    continue;
                }
                const QVariant s = groups->GroupSummary(line, c);
                l.Texts << (s.isNull()
                                ? QString()
                                : UF_FormatFloat(AGrid->Column(c).SummaryFormat, s.toDouble()));
                l.Values[i] = s;
                l.Formats[i] = AGrid->Column(c).SummaryFormat;
            }
        } else {
            // The text is taken as displayed; a typed value is attached only in the three cases
            // below, so everything else stays text in the sheet.
            const int rec = AGrid->RecNoOfLine(line);
            for (int i = 0; i < n; ++i) {
                const int c = shown[i];
                const TGridColumn& col = AGrid->Column(c);
                const QString text = AGrid->CellText(rec, c);
                l.Texts << text;
                const int f = AGrid->Model()->FieldOfColumn(c);
                // Colour columns show "#RRGGBB" text over an integer; skipping them keeps that
                // text.
                if (f < 0 || col.Editor == TEditorKind::Color) continue;
                const QVariant v = q->RowValue(rec, f);
                if (isNumber(v) && !col.DisplayFormat.isEmpty()) {
                    l.Values[i] = v;
                    l.Formats[i] = col.DisplayFormat;
                } else if (isNumber(v) && v.typeId() != QMetaType::Double && text == v.toString()) {
                    // a whole number shown as it is (a year, a month)
                    l.Values[i] = v;
                    // The "0" format applies only when the grid shows exactly v.toString(), so a
                    // month 12 stays 12 without grouping, while padded or reworded text stays a
                    // string.
                    l.Formats[i] = QStringLiteral("0");
                } else if (v.typeId() == QMetaType::QDate && v.toDate().isValid()) {
                    // a day, in the spreadsheet's date format shaped like the grid's text
                    const QDate d = v.toDate();
                    // Only these three text shapes qualify; lowercasing turns Qt's "MM" into the
                    // spreadsheet's month code, so grid text shaped yyyy-MM-dd gets the format
                    // "yyyy-mm-dd".
                    for (const char* fmt : {"yyyy-MM-dd", "yyyy.MM.dd", "yyyy/MM/dd"})
                        if (text == d.toString(QLatin1String(fmt))) {
                            l.Values[i] = v;
                            l.Formats[i] = QString::fromLatin1(fmt).toLower();
                        }
                }
            }
        }
        out.append(l);
    }

    // The footer line is added only when at least one shown column has a footer summary; every
    // shown column then contributes its footer text and value.
    bool footer = false;
    for (int c : shown)
        footer = footer || AGrid->Column(c).FooterSummary != TSummaryKind::None;
    if (footer) {
        TGridLine l;
        l.Kind = TGridLine::Footer;
        l.Values.resize(n);
        l.Formats.fill(QString(), n);
        for (int i = 0; i < n; ++i) {
            const int c = shown[i];
            l.Texts << AGrid->FooterText(c);
            l.Values[i] = AGrid->FooterValue(c);
            l.Formats[i] = AGrid->Column(c).SummaryFormat;
        }
        out.append(l);
    }
    return out;
}

bool UF_GridXlsxBytes(const TDBGrid* AGrid, const QString& ASheetName, QByteArray& ABytes,
                      QString& AError) {
    if (!UF_LazyLoad(C_SonameXlsxwriter, AError)) return false; // loaded on first use
    const QVector<TGridLine> lines = UF_GridLines(AGrid);
    // the library writes files only: a private temporary one, read back, so
    // that the caller writes the user's file itself and keeps the cause of a failure
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/larkspur8-xlsx-XXXXXX"));
    if (!dir.isValid()) {
        AError = QDir::tempPath() + QStringLiteral(": ") + dir.errorString();
        return false;
    }
    const QString temp = dir.filePath(QStringLiteral("grid.xlsx"));
    const QByteArray tempName = QFile::encodeName(temp);
    const QByteArray tmpDir = QFile::encodeName(dir.path());
    lxw_workbook_options options{};
    // The library's own scratch files go into the same private folder, which QTemporaryDir removes
    // when dir goes out of scope.
    options.tmpdir = const_cast<char*>(tmpDir.constData());
    lxw_workbook* wb = workbook_new_opt(tempName.constData(), &options);
    if (!wb) {
        AError = QStringLiteral("파일을 만들 수 없습니다.");
        return false;
    }
    // sheet names: at most 31 characters, none of []:*?/\ .
    QString sheet = ASheetName;
    // Each forbidden character becomes '_', then the name is cut to 31 UTF-16 units; for example
    // "Sales/Q2" becomes "Sales_Q2".
    for (const QChar c : QStringLiteral("[]:*?/\\"))
        sheet.replace(c, u'_');
    sheet = sheet.left(31);
    if (sheet.isEmpty()) sheet = QStringLiteral("Sheet1");
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.toUtf8().constData());
    // A rejected name falls back to the library's default sheet name.
    if (!ws) ws = workbook_add_worksheet(wb, nullptr);

    lxw_format* headFmt = workbook_add_format(wb);
    format_set_bold(headFmt);
    format_set_align(headFmt, LXW_ALIGN_CENTER);
    format_set_bg_color(headFmt, 0xEEEEEE);
    format_set_border(headFmt, LXW_BORDER_THIN);
    QHash<QString, lxw_format*> formats; // by number format, bold flag and indent
    // Each format, bold and indent combination is created once per workbook; for example the key
    // "#,##0|1|0" means that format, bold and no indent. An empty number format keeps the general
    // format.
    auto numFormat = [&](const QString& ANum, bool ABold, int AIndent) {
        const QString key = ANum + u'|' + QString::number(ABold) + u'|' + QString::number(AIndent);
        if (lxw_format* f = formats.value(key)) return f;
        lxw_format* f = workbook_add_format(wb);
        if (!ANum.isEmpty()) format_set_num_format(f, ANum.toUtf8().constData());
        if (ABold) format_set_bold(f);
        if (AIndent > 0) format_set_indent(f, uint8_t(AIndent));
        formats.insert(key, f);
        return f;
    };

    lxw_error err = LXW_NO_ERROR;
    // The first write error stops both loops, but the workbook is still closed below.
    for (int r = 0; r < lines.size() && err == LXW_NO_ERROR; ++r) {
        const TGridLine& l = lines[r];
        const bool bold = l.Kind != TGridLine::Data;
        for (int c = 0; c < l.Texts.size() && err == LXW_NO_ERROR; ++c) {
            const lxw_row_t row = lxw_row_t(r);
            const lxw_col_t col = lxw_col_t(c);
            const QVariant v = l.Values.value(c);
            // Header cells are always strings in the header format.
            if (l.Kind == TGridLine::Header) {
                err =
                    worksheet_write_string(ws, row, col, l.Texts[c].toUtf8().constData(), headFmt);
            } else if (v.typeId() == QMetaType::QDate) {
                const QDate d = v.toDate();
                lxw_datetime day{d.year(), d.month(), d.day(), 0, 0, 0};
                err = worksheet_write_datetime(ws, row, col, &day,
                                               numFormat(l.Formats.value(c), bold, 0));
            } else if (!v.isNull() && isNumber(v) && std::isfinite(v.toDouble())) {
                const double d = v.toDouble();
                err = worksheet_write_number(
                    ws, row, col, d, numFormat(sheetFormat(l.Formats.value(c), d), bold, 0));
            } else if (!l.Texts[c].isEmpty()) {
                err = worksheet_write_string(
                    ws, row, col, l.Texts[c].toUtf8().constData(),
                    numFormat(QString(), bold, l.Kind == TGridLine::Group && c == 0 ? l.Level : 0));
            }
        }
    }
    // column widths after the grid's (pixels to characters)
    int shown = 0;
    // Visible columns are counted in the same order as UF_GridLines, so the sheet column matches
    // the exported one; 140 px gives width 20, and anything under 28 px gives 4.
    for (int c = 0; c < (AGrid ? AGrid->ColumnCount() : 0); ++c) {
        if (!AGrid->Column(c).Visible) continue;
        const double width = qMax(4.0, AGrid->columnWidth(c) / 7.0);
        worksheet_set_column(ws, lxw_col_t(shown), lxw_col_t(shown), width, nullptr);
        ++shown;
    }
    // A write error takes precedence over the result of closing.
    const lxw_error closed = workbook_close(wb);
    if (err == LXW_NO_ERROR) err = closed;
    if (err != LXW_NO_ERROR) {
        // errno is read right after the failure; disk-full and quota errors name the temp folder,
        // and any other failure gets the library's text for err.
        const int cause = errno;
        AError = cause == ENOSPC || cause == EDQUOT
                     ? QStringLiteral("디스크 공간이 부족합니다: %1")
                           .arg(QDir::toNativeSeparators(QDir::tempPath()))
                     : QString::fromUtf8(lxw_strerror(err));
        return false;
    }
    QFile in(temp);
    if (!in.open(QIODevice::ReadOnly)) {
        AError = temp + QStringLiteral(": ") + in.errorString();
        return false;
    }
    // This runs while dir still exists; the folder is removed on return.
    ABytes = in.readAll();
    return true;
}

bool UF_WriteGridXlsx(const TDBGrid* AGrid, const QString& AFile, const QString& ASheetName,
                      QString& AError) {
    QByteArray bytes;
    if (!UF_GridXlsxBytes(AGrid, ASheetName, bytes, AError)) return false;
    // Any old AFile is replaced only by commit(), so a failed open, a short write or a failed
    // commit leaves it intact and sets AError to the save file's error.
    QSaveFile out(AFile);
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit())
        return true;
    AError = out.errorString();
    return false;
}
