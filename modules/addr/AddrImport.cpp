/*
 * Turns exported address-book text into rows and writes them to the pims_addr table.
 * UF_ParseAddrFile picks one encoding for the whole byte buffer, cuts it into lines with
 * splitLines, decodes each line and hands it to UF_SplitImportLine. It keeps the good rows, padded
 * to the fields of C_AddrImportFields, and one error per rejected line. UF_StoreAddrRows then
 * opens every stored contact and decides for each row whether to add, overwrite or skip it. It
 * takes all new seq keys from the counter in one step, applies that plan to the query, and saves
 * it with UF_SaveCached; UF_ImportDate and UF_ImportNumber convert the typed fields during that
 * store.
 */
#include "modules/addr/AddrImport.h"

#include "core/ErrorReport.h"
#include "core/MainDM.h"
#include "core/lib/Clock.h"
#include "core/lib/Cp949.h"
#include "core/lib/LarkLib.h"

#include <QHash>
#include <QStringDecoder>

const QStringList C_AddrImportFields = {
    QStringLiteral("nm"),       QStringLiteral("sex"),       QStringLiteral("y"),
    QStringLiteral("m"),        QStringLiteral("d"),         QStringLiteral("birth_type"),
    QStringLiteral("gbn"),      QStringLiteral("zip_home"),  QStringLiteral("addr_home"),
    QStringLiteral("comp"),     QStringLiteral("pos"),       QStringLiteral("duty"),
    QStringLiteral("zip_comp"), QStringLiteral("addr_comp"), QStringLiteral("tel1"),
    QStringLiteral("tel2"),     QStringLiteral("tel3"),      QStringLiteral("tel4"),
    QStringLiteral("email"),    QStringLiteral("http"),      QStringLiteral("reg_date"),
    QStringLiteral("remark")};

namespace {
// Puts a CR before every LF that lacks one, so stored multi-line text uses CR LF throughout:
// "a\nb" becomes "a\r\nb", while "a\r\nb" comes back unchanged.
QString lfToCrLf(const QString& AText) {
    if (!AText.contains(u'\n')) return AText;
    QString r;
    r.reserve(AText.size() + 8);
    for (qsizetype i = 0; i < AText.size(); ++i) {
        // The i == 0 test keeps AText[i - 1] in range when the text starts with an LF.
        if (AText[i] == u'\n' && (i == 0 || AText[i - 1] != u'\r')) r += u'\r';
        r += AText[i];
    }
    return r;
}
} // namespace

// Reads the line once, one field per loop pass, and always yields at least one field: an empty
// line gives one empty field, and "a\t" gives "a" and "". A quote opens a field only as its first
// character; a quote further in is kept as text.
bool UF_SplitImportLine(const QString& ALine, QStringList& AFields) {
    AFields.clear();
    QString cur;
    qsizetype i = 0;
    const qsizetype n = ALine.size();
    for (;;) {
        cur.clear();
        if (i < n && ALine[i] == u'"') {
            ++i;
            bool closed = false;
            while (i < n) {
                if (ALine[i] == u'"') {
                    // Inside quotes a doubled quote is read as one, so "a""b" gives a"b.
                    if (i + 1 < n && ALine[i + 1] == u'"') {
                        cur += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                cur += ALine[i++];
            }
            // An unclosed quote reaches the line end and the whole line is refused; AFields still
            // holds the fields split before it.
            if (!closed) return false;
            // text after the closing quote, up to the next TAB, belongs to the field
            while (i < n && ALine[i] != u'\t')
                cur += ALine[i++];
        } else {
            while (i < n && ALine[i] != u'\t')
                cur += ALine[i++];
        }
        // CR LF conversion is applied per field after quote handling, so an LF kept inside a
        // quoted field of an LF-ended file is stored as CR LF too.
        AFields << lfToCrLf(cur);
        // Stopping here, before the TAB is skipped, makes the field that reached the line end the
        // last one; after a trailing TAB, ++i makes i == n and the next pass adds the empty last
        // field.
        if (i >= n) break;
        ++i; // the TAB
    }
    return true;
}

namespace {

// The lines of the file, without their ends. A file with CR LF ends lines
// only there (a lone LF stays inside its field); a file without any CR LF
// ends them at LF outside quoted fields. Text after the last line end is a
// line too.
QList<QByteArray> splitLines(const QByteArray& ABytes) {
    QList<QByteArray> lines;
    qsizetype from = 0;
    // In CR LF mode quotes are not tracked: every CR LF ends a line, even one inside a quoted
    // field.
    if (ABytes.contains("\r\n")) {
        for (qsizetype end; (end = ABytes.indexOf("\r\n", from)) >= 0; from = end + 2)
            lines << ABytes.mid(from, end - from);
    } else {
        // fieldStart is true at the buffer start and after each TAB or LF, the only places a quote
        // opens a field, as in UF_SplitImportLine. Bytes of multi-byte UTF-8 characters are all
        // 0x80 or above, so they never look like a quote, TAB or LF.
        bool quoted = false, fieldStart = true;
        for (qsizetype i = 0; i < ABytes.size(); ++i) {
            const char c = ABytes[i];
            if (quoted) {
                // A doubled quote is stepped over as a pair so it does not close the field.
                if (c == '"' && i + 1 < ABytes.size() && ABytes[i + 1] == '"')
                    ++i;
                else if (c == '"')
                    quoted = false;
                // While quoted, an LF belongs to the field, so a quoted "a LF b" stays on one
                // line.
                continue;
            }
            if (c == '"' && fieldStart) quoted = true;
            fieldStart = c == '\t' || c == '\n';
            if (c == '\n') {
                lines << ABytes.mid(from, i - from);
                from = i + 1;
            }
        }
    }
    // A buffer that ends with a line end adds no final empty line: "a\nb\n" gives "a" and "b".
    if (from < ABytes.size()) lines << ABytes.mid(from);
    return lines;
}

} // namespace

TAddrImportParse UF_ParseAddrFile(const QByteArray& ABytes, bool ASkipHeader) {
    TAddrImportParse out;
    // Only hasError() is read after this decode. The choice holds for every line, so one invalid
    // byte anywhere sends the whole file through code page 949.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString whole = utf8.decode(ABytes);
    const bool isUtf8 = !utf8.hasError();
    const QList<QByteArray> lines = splitLines(ABytes);
    // lineNo counts every line, header and blank ones included, so messages name the line as it
    // sits in the file.
    int lineNo = 0;
    QStringList fields;
    for (const QByteArray& raw : lines) {
        ++lineNo;
        // The first line is skipped even when it is blank or unreadable, and it is never reported.
        if (lineNo == 1 && ASkipHeader) continue;
        if (raw.isEmpty()) continue; // a blank line holds no contact
        QString line;
        if (isUtf8) {
            line = QString::fromUtf8(raw);
        } else {
            line = Cp949::decode(raw);
            // A line whose decoded text holds U+FFFD is refused whole rather than imported with
            // damaged characters.
            if (line.contains(QChar::ReplacementCharacter)) {
                out.Errors << QStringLiteral("%1번째 줄: 한글 코드(949)가 아닌 문자가 있습니다.")
                                  .arg(lineNo);
                continue;
            }
        }
        if (!UF_SplitImportLine(line, fields)) {
            out.Errors << QStringLiteral("%1번째 줄: 따옴표가 닫히지 않았습니다.").arg(lineNo);
            continue;
        }
        // For example, a line of 23 fields is reported with 23 and the limit of 22.
        if (fields.size() > C_AddrImportFields.size()) {
            out.Errors << QStringLiteral("%1번째 줄: 항목 수가 %2개입니다. (%3개까지 가능합니다)")
                              .arg(lineNo)
                              .arg(fields.size())
                              .arg(C_AddrImportFields.size());
            continue;
        }
        // missing fields are empty
        while (fields.size() < C_AddrImportFields.size())
            fields << QString();
        out.Rows << TAddrImportRow{lineNo, fields};
    }
    // The reason depends on what happened. If any line was refused, all lines were unreadable. If
    // lines existed and the header was skipped, only the title line or blank lines were present.
    // Otherwise (an empty buffer, or only blank lines) the file holds no data.
    if (out.Rows.isEmpty()) {
        if (!out.Errors.isEmpty())
            out.NoRows = QStringLiteral("모든 줄이 읽을 수 없는 형식입니다.");
        else if (lineNo > 0 && ASkipHeader)
            out.NoRows = QStringLiteral("첫번째 줄(타이틀) 외에 자료가 없습니다.");
        else
            out.NoRows = QStringLiteral("파일에 자료가 없습니다.");
    }
    return out;
}

QDate UF_ImportDate(const QString& AText, const QDate& AToday) {
    QString t = AText.trimmed();
    // Slashes and dots become hyphens so all three separators parse with one format; empty,
    // malformed or impossible dates give AToday.
    t.replace(u'/', u'-').replace(u'.', u'-');
    const QDate d = QDate::fromString(t, QStringLiteral("yyyy-M-d"));
    return d.isValid() ? d : AToday;
}

int UF_ImportNumber(const QString& AText) {
    bool ok = false;
    // " 12 " gives 12; empty text, letters or a value beyond int give 0.
    const int v = AText.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Works in two passes over ARows: a plan first, then applying it to an open query of all pims_addr
// rows. The plan adds a row, overwrites a stored record, overwrites a row added earlier in this
// run, or skips the row. Field 0 (nm) is the key matched. The result counts plan entries, so
// skipped rows are not counted; 0 means every row was skipped and nothing was written.
int UF_StoreAddrRows(TdmMain* ADM, QWidget* AOwner, const QList<QStringList>& ARows, int ARule,
                     const std::function<bool(const QString& AName)>& AAskOverwrite) {
    TDatabase& db = ADM->dbMain;
    TQuery q(&db);
    const QString cols = QStringLiteral(
        "seq, nm, sex, y, m, d, birth_type, gbn, zip_home, addr_home, comp, pos, duty, zip_comp, "
        "addr_comp, tel1, tel2, tel3, tel4, email, http, reg_date, remark");
    QStringList params, sets;
    // The INSERT placeholders (":seq", …) and UPDATE pairs ("nm = :nm", …) come from the same
    // column list, so they stay in step with cols.
    for (const QString& c : cols.split(QStringLiteral(", "))) {
        params << u':' + c;
        sets << c + QStringLiteral(" = :") + c;
    }
    q.SQL = {QStringLiteral("SELECT ") + cols, QStringLiteral("FROM pims_addr"),
             QStringLiteral("ORDER BY nm, seq")};
    q.InsertSQL = {QStringLiteral("INSERT INTO pims_addr ( ") + cols + QStringLiteral(" )"),
                   QStringLiteral("VALUES ( ") + params.join(QStringLiteral(", ")) +
                       QStringLiteral(" )")};
    // Existing records are found for update and delete by their original seq, bound as :Old_seq.
    q.UpdateSQL = {QStringLiteral("UPDATE pims_addr SET ") + sets.join(QStringLiteral(", ")),
                   QStringLiteral("WHERE"), QStringLiteral("seq = :Old_seq")};
    q.DeleteSQL = {QStringLiteral("DELETE FROM pims_addr"), QStringLiteral("WHERE"),
                   QStringLiteral("seq = :Old_seq")};
    try {
        // A failed open is shown and returns -1 before any row is planned.
        q.Open();
    } catch (const std::exception& e) {
        UP_ShowSaveError(AOwner, G_AppTitle, e);
        return -1;
    }
    // The first stored contact of each name; rows added in this run join it.
    QHash<QString, int> byName;
    const int nmField = q.FieldIndex(QStringLiteral("nm"));
    // Walking from last to first lets earlier records replace later ones, leaving the first record
    // of each name in nm, seq order: records 3 and 5 both named A end with byName[A] = 3.
    for (int r = q.RecordCount() - 1; r >= 0; --r)
        byName.insert(q.RowValue(r, nmField).toString(), r);

    // Decide every row first (asking where the rule says so), so that the
    // new keys can be taken from the counter in one step.
    struct TPlan {
        int Row;    // index into ARows
        int Target; // row of q to overwrite, -1 to add, -2 for a row added earlier (by name)
    };
    QList<TPlan> plan;
    QHash<QString, int> added; // name -> plan index of a row added in this run
    int adds = 0;
    for (int i = 0; i < ARows.size(); ++i) {
        // value(0) gives an empty name for an empty row, so rows without a name are matched
        // against each other as duplicates.
        const QString name = ARows[i].value(0);
        const bool stored = byName.contains(name), earlier = added.contains(name);
        int target = -1;
        // Only duplicates meet the rule. drAddAnother adds them anyway, drKeepOld skips them and
        // drOverwrite overwrites. drAsk overwrites only when AAskOverwrite is set and returns
        // true. A skipped row gets no plan entry, and a stored record takes precedence over a row
        // added earlier.
        if ((stored || earlier) && ARule != drAddAnother) {
            bool overwrite = ARule == drOverwrite;
            if (ARule == drAsk) overwrite = AAskOverwrite && AAskOverwrite(name);
            if (!overwrite) continue;
            // -2 is resolved at apply time, once the earlier added row has a place in q.
            target = stored ? byName.value(name) : -2;
        }
        if (target == -1) {
            ++adds;
            // added keeps only the first add of a new name; under drAddAnother later rows of that
            // name are added as well, but overwrites still go to the first.
            if (!earlier && !stored) added.insert(name, int(plan.size()));
        }
        plan << TPlan{i, target};
    }
    // With nothing to do, the counter is left untouched.
    if (plan.isEmpty()) return 0;

    qint64 key = 0;
    if (adds > 0) {
        // One counter read covers all adds. With key 100 and 3 adds, rows get 100, 101 and 102,
        // and the pims_env row with gbn 21, base_code 1 is set to 102; with a single add the value
        // read is used as is.
        key = ADM->UF_GetMax(AOwner, 21, 1);
        if (key <= 0) return -1; // shown by the counter
        // A result of 0 from UF_ExecSQL counts as failure.
        if (adds > 1 &&
            ADM->UF_ExecSQL(AOwner, QStringLiteral("UPDATE pims_env SET i_value = %1 WHERE gbn = "
                                                   "21 AND base_code = 1")
                                        .arg(key + adds - 1)) == 0)
            return -1;
    }
    const QDate today = UF_Today();
    // Lets a -2 step find the q row its earlier add was posted to.
    QHash<int, int> addedRow; // plan index -> raw row of q
    QList<int> target;
    // target[f] is q's field index for C_AddrImportFields[f].
    for (const QString& col : C_AddrImportFields)
        target << q.FieldIndex(col);
    const int seqField = q.FieldIndex(QStringLiteral("seq"));
    // y, m and d are stored as numbers (0 when not numeric) and reg_date as a date (today when
    // unreadable); every other field is stored as text, empty when missing.
    auto fill = [&](const QStringList& AFields) {
        for (int f = 0; f < C_AddrImportFields.size(); ++f) {
            const QString& col = C_AddrImportFields[f];
            const QString v = AFields.value(f);
            QVariant value = v;
            if (col == QLatin1String("y") || col == QLatin1String("m") || col == QLatin1String("d"))
                value = UF_ImportNumber(v);
            else if (col == QLatin1String("reg_date"))
                value = UF_ImportDate(v, today);
            q.Fields(target[f]).SetValue(value);
        }
    };
    try {
        // Controls are re-enabled on both the normal and the exception path, so a failing Post
        // does not leave them off.
        q.DisableControls();
        for (int p = 0; p < plan.size(); ++p) {
            const TPlan& step = plan[p];
            const QStringList& fields = ARows[step.Row];
            if (step.Target == -1) {
                q.Append();
                // Keys are consumed in plan order, one per add.
                q.Fields(seqField).SetValue(key++);
                fill(fields);
                q.Post();
                // RecNo right after Post records where the new row sits, for later -2 steps.
                addedRow.insert(p, q.RecNo());
            } else {
                int row = step.Target;
                // added holds the plan index of the name's first add, which comes earlier in the
                // plan, so addedRow already has its row.
                if (row == -2) row = addedRow.value(added.value(fields.value(0)));
                q.MoveTo(row);
                q.Edit();
                fill(fields);
                q.Post();
            }
        }
        q.EnableControls();
    } catch (const std::exception& e) {
        q.EnableControls();
        UP_ShowSaveError(AOwner, G_AppTitle, e);
        return -1;
    }
    // Nothing reaches the database before UF_SaveCached; a Failed result gives -1.
    if (ADM->UF_SaveCached(AOwner, {&q}) == TdmMain::TSaveResult::Failed) return -1;
    return int(plan.size());
}
