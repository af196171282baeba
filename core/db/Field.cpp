/*
 * Describes, reads and converts a query's fields. Describe builds the field list from a prepared
 * statement's columns, typed by their declarations, then appends the calculated fields and
 * restores the window settings kept by Clear. ConvertIn turns each stored value into its field's
 * type, and UF_DbValue turns date and time values back into stored text. TField reads and writes
 * one field of the current row through its TQuery, and TCalcRow lets calculation code set only
 * calculated fields.
 */
#include "core/db/Field.h"

#include "core/db/Query.h"
#include "core/db/Statement.h"

#include <sqlite3.h>

// The texts match what ConvertIn parses back: a QTime of 9:05 becomes "09:05:00". Other types go
// to SQLite unchanged.
QVariant UF_DbValue(const QVariant& AValue) {
    switch (AValue.typeId()) {
    case QMetaType::QDate:
        return AValue.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return AValue.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QTime:
        return AValue.toTime().toString(QStringLiteral("hh:mm:ss"));
    default:
        return AValue;
    }
}

namespace {

// The digits after the first "(" that digits follow, as in "VARCHAR(40)";
// read by hand, as every query's columns are described through it.
int declaredSize(const QString& decl) {
    // Each "(" is tried in turn until one has digits right after it: "DECIMAL(10,2)" gives 10, and
    // "CHAR( 40)" gives 0 because a space follows its only "(".
    for (qsizetype i = decl.indexOf(u'('); i >= 0; i = decl.indexOf(u'(', i + 1)) {
        qsizetype end = i + 1;
        while (end < decl.size() && decl[end] >= u'0' && decl[end] <= u'9')
            ++end;
        if (end > i + 1) return decl.mid(i + 1, end - i - 1).toInt();
    }
    return 0;
}

TFieldType typeFromDecl(const QString& decl, int& size) {
    const QString t = decl.toUpper();
    size = declaredSize(t);
    // The order of tests decides the type. INT is tested first, and DATETIME and TIMESTAMP are
    // tested before DATE and TIME, which they contain. A declaration that matches none is String.
    if (t.contains(u"INT")) return TFieldType::Integer;
    if (t.contains(u"CHAR")) return TFieldType::String;
    if (t.contains(u"TEXT") || t.contains(u"CLOB") || t.contains(u"MEMO")) return TFieldType::Memo;
    if (t.contains(u"DATETIME") || t.contains(u"TIMESTAMP")) return TFieldType::DateTime;
    if (t.contains(u"DATE")) return TFieldType::Date;
    if (t.contains(u"TIME")) return TFieldType::Time;
    if (t.contains(u"FLOA") || t.contains(u"REAL") || t.contains(u"DOUB") || t.contains(u"NUM") ||
        t.contains(u"DEC"))
        return TFieldType::Float;
    if (t.contains(u"BLOB")) return TFieldType::Blob;
    return TFieldType::String;
}

TFieldType typeFromValue(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return TFieldType::Integer;
    case QMetaType::Double:
        return TFieldType::Float;
    case QMetaType::QByteArray:
        return TFieldType::Blob;
    // Text and every other value type count as String.
    default:
        return TFieldType::String;
    }
}

// "YYYY-MM-DD" (and whatever follows), read by hand: the stored form of every
// date, read for each row of a query, where QDate::fromString is slow.
QDate parseIsoDate(const QString& s) {
    // Both dashes and all eight digits must be present. A month of 13 passes here but makes an
    // invalid QDate, which ConvertIn turns into NULL.
    if (s.size() < 10 || s[4] != u'-' || s[7] != u'-') return {};
    int part[3] = {0, 0, 0};
    const int from[3] = {0, 5, 8}, len[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < len[p]; ++i) {
            const QChar c = s[from[p] + i];
            if (c < u'0' || c > u'9') return {};
            part[p] = part[p] * 10 + (c.unicode() - u'0');
        }
    return QDate(part[0], part[1], part[2]);
}

QDateTime parseDateTime(const QString& s) {
    // The first format that fits wins, with fractional seconds tried first; a date alone gives
    // midnight.
    for (const char* f : {"yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm",
                          "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd"}) {
        QDateTime d = QDateTime::fromString(s, QLatin1String(f));
        if (d.isValid()) return d;
    }
    return {};
}

} // namespace

// ---- TField ---------------------------------------------------------------

const TFieldDef& TField::Def() const {
    return q_->FieldDef(i_);
}
TFieldDef& TField::Def() {
    return q_->FieldDef(i_);
}
QVariant TField::Value() const {
    return q_->fieldValue(i_);
}
bool TField::IsNull() const {
    return Value().isNull();
}

QString TField::AsString() const {
    const QVariant v = Value();
    if (v.isNull()) return {};
    switch (Def().DataType) {
    case TFieldType::Date:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case TFieldType::DateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case TFieldType::Time:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case TFieldType::Float: {
        const double d = v.toDouble();
        // Up to 15 significant digits, so 0.1 shows as "0.1" without rounding noise in its last
        // digits.
        return QString::number(d, 'g', 15);
    }
    default:
        return v.toString();
    }
}

qint64 TField::AsLargeInt() const {
    const QVariant v = Value();
    // A double is cut toward zero: 2.9 gives 2.
    if (v.typeId() == QMetaType::Double) return qint64(v.toDouble());
    // Blank text gives 0; other values go through toLongLong.
    return v.toString().trimmed().isEmpty() && v.typeId() == QMetaType::QString ? 0
                                                                                : v.toLongLong();
}

QDate TField::AsDate() const {
    const QVariant v = Value();
    // A date-time value gives just its date.
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}
QDateTime TField::AsDateTime() const {
    const QVariant v = Value();
    // A date becomes that day at midnight.
    return v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
}
void TField::SetValue(const QVariant& AValue) {
    q_->setFieldValue(i_, AValue);
}

// ---- TFieldList -----------------------------------------------------------

int TFieldList::IndexOf(const QString& AName) const {
    // Returns the first name that matches, ignoring case.
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].FieldName.compare(AName, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void TFieldList::AddCalc(const QString& AName, TFieldType AType, const QString& ADisplayLabel) {
    for (const TFieldDef& f : std::as_const(calcDefs_))
        if (f.FieldName.compare(AName, Qt::CaseInsensitive) == 0)
            throw EDbError(SQLITE_MISUSE,
                           QStringLiteral("Calculated field '%1' is declared twice").arg(AName));
    TFieldDef f;
    f.FieldName = AName;
    f.DataType = AType;
    f.DisplayLabel = ADisplayLabel.isEmpty() ? AName : ADisplayLabel;
    f.Calculated = true;
    calcDefs_.append(f);
    // A setting kept under this name is dropped, so the new field starts with its own label.
    settings_.remove(AName.toLower());
}

QList<TFieldDef> TFieldList::Describe(const TStatement& AStatement, QVector<bool>& ATyped) const {
    QList<TFieldDef> fields;
    const int n = AStatement.ColumnCount();
    // ATyped covers the columns only, not the calculated fields.
    ATyped = QVector<bool>(n, false);
    for (int i = 0; i < n; ++i) {
        TFieldDef f;
        f.FieldName = AStatement.ColumnName(i);
        f.DisplayLabel = f.FieldName;
        const QString decl = AStatement.ColumnDeclType(i);
        // A column without a declaration, such as an expression, keeps String and Size 0 with
        // ATyped false, to be typed from its values later.
        if (!decl.isEmpty()) {
            f.DataType = typeFromDecl(decl, f.Size);
            ATyped[i] = true;
        }
        for (const TFieldDef& c : std::as_const(calcDefs_))
            if (c.FieldName.compare(f.FieldName, Qt::CaseInsensitive) == 0)
                throw EDbError(SQLITE_MISUSE,
                               QStringLiteral("Calculated field '%1' is also a column of the query")
                                   .arg(c.FieldName));
        fields.append(f);
    }
    // Calculated fields come after every column, so a column's field index equals its column index
    // and DataCount counts the columns.
    fields += calcDefs_;
    restoreSettings(fields);
    return fields;
}

TFieldType TFieldList::TypeOfValue(const QVariant& AValue) {
    return typeFromValue(AValue);
}

void TFieldList::Clear() {
    // Settings, including those of calculated fields, are kept under the lower-case name for the
    // next Describe.
    for (const TFieldDef& f : std::as_const(fields_))
        settings_.insert(f.FieldName.toLower(), f);
    fields_.clear();
}

void TFieldList::restoreSettings(QList<TFieldDef>& AFields) const {
    for (TFieldDef& f : AFields) {
        const auto kept = settings_.constFind(f.FieldName.toLower());
        if (kept == settings_.cend()) continue;
        // Only the three window settings come back; type and size stay as the new statement
        // declares them.
        f.DisplayLabel = kept->DisplayLabel;
        f.Tag = kept->Tag;
        f.Visible = kept->Visible;
    }
}

QVariant TFieldList::ConvertIn(int AField, const QVariant& v) const {
    // NULL stays NULL for every type.
    if (v.isNull()) return QVariant();
    switch (fields_[AField].DataType) {
    case TFieldType::Integer:
        if (v.typeId() == QMetaType::QString) {
            bool ok = false;
            // Text is trimmed and must be a whole number: " 42 " gives 42, and "4x" gives NULL.
            const qint64 n = v.toString().trimmed().toLongLong(&ok);
            return ok ? QVariant(n) : QVariant();
        }
        return QVariant(v.toLongLong());
    case TFieldType::Float:
        return QVariant(v.toDouble());
    case TFieldType::Date: {
        if (v.typeId() == QMetaType::QDate) return v;
        if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
        const QDate d = parseIsoDate(v.toString());
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case TFieldType::DateTime: {
        if (v.typeId() == QMetaType::QDateTime) return v;
        if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
        const QDateTime d = parseDateTime(v.toString());
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case TFieldType::Time: {
        if (v.typeId() == QMetaType::QTime) return v;
        QTime t = QTime::fromString(v.toString(), QStringLiteral("hh:mm:ss"));
        // A time without seconds is accepted: "09:30" gives 09:30:00.
        if (!t.isValid()) t = QTime::fromString(v.toString(), QStringLiteral("hh:mm"));
        return t.isValid() ? QVariant(t) : QVariant();
    }
    case TFieldType::Blob:
        // Text becomes its UTF-8 bytes.
        return v.typeId() == QMetaType::QByteArray ? v : QVariant(v.toString().toUtf8());
    default:
        return v.typeId() == QMetaType::QString ? v : QVariant(v.toString());
    }
}

bool TFieldList::SameData(const QVector<QVariant>& A, const QVector<QVariant>& B) const {
    for (int i = 0; i < fields_.size(); ++i)
        if (!fields_[i].Calculated && A.value(i) != B.value(i)) return false;
    return true;
}

// ---- TCalcRow --------------------------------------------------------------

int TCalcRow::index(const QString& AField) const {
    const int f = fields_.IndexOf(AField);
    if (f < 0) throw EDbError(SQLITE_ERROR, QStringLiteral("Field '%1' not found").arg(AField));
    return f;
}

QVariant TCalcRow::Value(const QString& AField) const {
    return values_.value(index(AField));
}

void TCalcRow::SetValue(const QString& AField, const QVariant& AValue) {
    const int f = index(AField);
    // Data fields are refused here.
    if (!fields_[f].Calculated)
        throw EDbError(SQLITE_MISUSE,
                       QStringLiteral("Field '%1' is not a calculated field").arg(AField));
    // The value is converted as a stored value would be, so a calculated field holds its declared
    // type.
    values_[f] = fields_.ConvertIn(f, AValue);
}
