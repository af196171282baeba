#include "core/db/Query.h"

#include "core/db/Database.h"
#include "core/db/Statement.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <sqlite3.h>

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

TFieldType typeFromDecl(const QString& decl, int& size) {
    const QString t = decl.toUpper();
    static const QRegularExpression len(QStringLiteral("\\((\\d+)"));
    auto m = len.match(t);
    size = m.hasMatch() ? m.captured(1).toInt() : 0;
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
    default:
        return TFieldType::String;
    }
}

// "YYYY-MM-DD" (and whatever follows), read by hand: the stored form of every
// date, read for each row of a query, where QDate::fromString is slow.
QDate parseIsoDate(const QString& s) {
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
    return q_->fields_[i_];
}
TFieldDef& TField::Def() {
    return q_->fields_[i_];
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
        return QString::number(d, 'g', 15);
    }
    default:
        return v.toString();
    }
}

qint64 TField::AsLargeInt() const {
    const QVariant v = Value();
    if (v.typeId() == QMetaType::Double) return qint64(v.toDouble());
    return v.toString().trimmed().isEmpty() && v.typeId() == QMetaType::QString ? 0
                                                                                : v.toLongLong();
}

QDate TField::AsDate() const {
    const QVariant v = Value();
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}
QDateTime TField::AsDateTime() const {
    const QVariant v = Value();
    return v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
}
void TField::SetValue(const QVariant& AValue) {
    q_->setFieldValue(i_, AValue);
}

// ---- TCalcRow --------------------------------------------------------------

int TCalcRow::index(const QString& AField) const {
    const int f = q_.FieldIndex(AField);
    if (f < 0) throw EDbError(SQLITE_ERROR, QStringLiteral("Field '%1' not found").arg(AField));
    return f;
}

QVariant TCalcRow::Value(const QString& AField) const {
    return values_.value(index(AField));
}

void TCalcRow::SetValue(const QString& AField, const QVariant& AValue) {
    const int f = index(AField);
    if (!q_.fields_[f].Calculated)
        throw EDbError(SQLITE_MISUSE,
                       QStringLiteral("Field '%1' is not a calculated field").arg(AField));
    values_[f] = q_.convertIn(f, AValue);
}

// ---- TQuery ---------------------------------------------------------------

TQuery::TQuery(TDatabase* ADatabase, QObject* AParent) : QObject(AParent), db_(ADatabase) {}
TQuery::~TQuery() = default;

void TQuery::SetParam(const QString& AName, const QVariant& AValue) {
    params_.insert(AName.toLower(), AValue);
}

QVariant TQuery::Param(const QString& AName) const {
    return params_.value(AName.toLower());
}

QVariant TQuery::convertIn(int AField, const QVariant& v) const {
    if (v.isNull()) return QVariant();
    switch (fields_[AField].DataType) {
    case TFieldType::Integer:
        if (v.typeId() == QMetaType::QString) {
            bool ok = false;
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
        if (!t.isValid()) t = QTime::fromString(v.toString(), QStringLiteral("hh:mm"));
        return t.isValid() ? QVariant(t) : QVariant();
    }
    case TFieldType::Blob:
        return v.typeId() == QMetaType::QByteArray ? v : QVariant(v.toString().toUtf8());
    default:
        return v.typeId() == QMetaType::QString ? v : QVariant(v.toString());
    }
}

void TQuery::AddCalcField(const QString& AName, TFieldType AType, const QString& ADisplayLabel) {
    if (Active())
        throw EDbError(SQLITE_MISUSE,
                       QStringLiteral("Calculated field '%1' must be declared while the query is "
                                      "closed")
                           .arg(AName));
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
    settings_.remove(AName.toLower());
}

void TQuery::calcFields(QVector<QVariant>& AValues) const {
    if (!OnCalcFields || calcDefs_.isEmpty()) return;
    TCalcRow row(*this, AValues);
    OnCalcFields(row);
}

bool TQuery::sameData(const QVector<QVariant>& A, const QVector<QVariant>& B) const {
    for (int i = 0; i < fields_.size(); ++i)
        if (!fields_[i].Calculated && A.value(i) != B.value(i)) return false;
    return true;
}

void TQuery::keepSettings() {
    for (const TFieldDef& f : std::as_const(fields_))
        settings_.insert(f.FieldName.toLower(), f);
}

void TQuery::restoreSettings(QList<TFieldDef>& AFields) const {
    for (TFieldDef& f : AFields) {
        const auto kept = settings_.constFind(f.FieldName.toLower());
        if (kept == settings_.cend()) continue;
        f.DisplayLabel = kept->DisplayLabel;
        f.Tag = kept->Tag;
        f.Visible = kept->Visible;
    }
}

void TQuery::Open() {
    if (Active()) Close();
    TStatement st(db_, sqlText(SQL));
    st.Bind([this](const QString& n) { return Param(n); });
    QList<TFieldDef> fields;
    QList<TRow> rows;
    const int n = st.ColumnCount();
    QVector<bool> typed(n, false);
    for (int i = 0; i < n; ++i) {
        TFieldDef f;
        f.FieldName = st.ColumnName(i);
        f.DisplayLabel = f.FieldName;
        const QString decl = st.ColumnDeclType(i);
        if (!decl.isEmpty()) {
            f.DataType = typeFromDecl(decl, f.Size);
            typed[i] = true;
        }
        for (const TFieldDef& c : std::as_const(calcDefs_))
            if (c.FieldName.compare(f.FieldName, Qt::CaseInsensitive) == 0)
                throw EDbError(SQLITE_MISUSE,
                               QStringLiteral("Calculated field '%1' is also a column of the query")
                                   .arg(c.FieldName));
        fields.append(f);
    }
    fields += calcDefs_;
    restoreSettings(fields);
    const int total = int(fields.size());
    QList<QVector<QVariant>> raw;
    while (st.Step()) {
        QVector<QVariant> vals(total);
        for (int i = 0; i < n; ++i) {
            vals[i] = st.Column(i);
            if (!typed[i] && !vals[i].isNull()) {
                fields[i].DataType = typeFromValue(vals[i]);
                typed[i] = true;
            }
        }
        raw.append(vals);
    }
    fields_ = fields;
    rows.reserve(raw.size());
    for (auto& vals : raw) {
        TRow r;
        for (int i = 0; i < n; ++i)
            vals[i] = convertIn(i, vals[i]);
        calcFields(vals);
        r.values = vals;
        r.old = vals;
        r.id = ++nextId_;
        rows.append(std::move(r));
    }
    rows_ = std::move(rows);
    deleted_.clear();
    changes_.clear();
    lastUpdate_.clear();
    state_ = dsBrowse;
    modified_ = false;
    rebuildView();
    cur_ = view_.isEmpty() ? -1 : 0;
    eof_ = view_.isEmpty();
    emitLayout();
    emit CurrentChanged(cur_);
}

int TQuery::FetchMore(const QStringList& ASQL,
                      const std::function<bool(const QVector<QVariant>&)>& AKeep) {
    if (!Active()) throw EDbError(SQLITE_MISUSE, QStringLiteral("The query is not open"));
    TStatement st(db_, sqlText(ASQL));
    st.Bind([this](const QString& n) { return Param(n); });
    const int n = st.ColumnCount();
    if (n != int(fields_.size() - calcDefs_.size()))
        throw EDbError(SQLITE_MISUSE,
                       QStringLiteral("The rows to add have other columns than the query"));
    int added = 0;
    while (st.Step()) {
        QVector<QVariant> vals(fields_.size());
        for (int i = 0; i < n; ++i)
            vals[i] = convertIn(i, st.Column(i));
        if (AKeep && !AKeep(vals)) continue;
        calcFields(vals);
        TRow r;
        r.values = vals;
        r.old = vals;
        r.id = ++nextId_;
        rows_.append(std::move(r));
        ++added;
    }
    if (added == 0) return 0;
    const int oldCur = cur_;
    const int curRaw = cur_ >= 0 && cur_ < view_.size() ? view_[cur_] : -1;
    rebuildView();
    if (curRaw >= 0)
        cur_ = int(view_.indexOf(curRaw));
    else if (!view_.isEmpty())
        cur_ = 0;
    if (oldCur < 0 && cur_ >= 0) eof_ = false;
    emitLayout();
    if (cur_ != oldCur) emit CurrentChanged(cur_);
    return added;
}

void TQuery::Close() {
    keepSettings();
    fields_.clear();
    rows_.clear();
    deleted_.clear();
    changes_.clear();
    lastUpdate_.clear();
    view_.clear();
    cur_ = -1;
    eof_ = true;
    state_ = dsInactive;
    buffer_.clear();
    insertRaw_ = -1;
    emitLayout();
}

void TQuery::Refresh() {
    const int keep = cur_;
    Open();
    if (!view_.isEmpty()) MoveTo(qBound(0, keep, RecordCount() - 1));
}

int TQuery::ExecSQL() {
    TStatement st(db_, sqlText(SQL));
    st.Bind([this](const QString& n) { return Param(n); });
    while (st.Step()) {
    }
    return st.Changes();
}

int TQuery::FieldIndex(const QString& AName) const {
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].FieldName.compare(AName, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

TField TQuery::FieldByName(const QString& AName) {
    const int i = FieldIndex(AName);
    if (i < 0) throw EDbError(SQLITE_ERROR, QStringLiteral("Field '%1' not found").arg(AName));
    return TField(this, i);
}

QVariant TQuery::fieldValue(int AField) const {
    if (state_ == dsEdit || state_ == dsInsert) return buffer_.value(AField);
    if (cur_ < 0 || cur_ >= view_.size()) return QVariant();
    return rows_[view_[cur_]].values.value(AField);
}

void TQuery::setFieldValue(int AField, const QVariant& AValue) {
    if (state_ == dsBrowse) Edit();
    if (state_ != dsEdit && state_ != dsInsert)
        throw EDbError(SQLITE_MISUSE, QStringLiteral("The dataset is not in edit or insert mode"));
    if (fields_[AField].Calculated)
        throw EDbError(SQLITE_READONLY, QStringLiteral("Field '%1' is calculated and cannot be "
                                                       "modified")
                                            .arg(fields_[AField].FieldName));
    buffer_[AField] = convertIn(AField, AValue);
    calcFields(buffer_);
    modified_ = true;
    emit RowChanged(cur_);
}

QVariant TQuery::RowValue(int ARecNo, int AField) const {
    if (ARecNo == cur_ && (state_ == dsEdit || state_ == dsInsert)) return buffer_.value(AField);
    if (ARecNo < 0 || ARecNo >= view_.size()) return QVariant();
    return rows_[view_[ARecNo]].values.value(AField);
}

TQuery::TRowStatus TQuery::RowStatus(int ARecNo) const {
    if (ARecNo < 0 || ARecNo >= view_.size()) return rsUnmodified;
    return rows_[view_[ARecNo]].status;
}

QVariant TQuery::RawValue(int ARawRow, const QString& AField) const {
    return RawValue(ARawRow, FieldIndex(AField));
}

QVariant TQuery::RawValue(int ARawRow, int AField) const {
    const int f = AField;
    if (f < 0 || ARawRow < 0 || ARawRow >= rows_.size()) return QVariant();
    if (ARawRow == (cur_ >= 0 && cur_ < view_.size() ? view_[cur_] : -2) &&
        (state_ == dsEdit || state_ == dsInsert))
        return buffer_.value(f);
    return rows_[ARawRow].values.value(f);
}

void TQuery::rebuildView() {
    view_.clear();
    view_.reserve(rows_.size());
    for (int i = 0; i < rows_.size(); ++i)
        if (!filtered_ || i == insertRaw_ ||
            ((!Filter || Filter(*this, i)) && (!ViewFilter || ViewFilter(*this, i))))
            view_.append(i);
    if (IndexFieldNames.isEmpty()) return;
    QList<int> keys;
    for (const QString& n : std::as_const(IndexFieldNames))
        if (const int f = FieldIndex(n); f >= 0) keys << f;
    // the row being inserted stays where it was appended until it is posted
    const auto before = [&](int A, int B) {
        if (A == insertRaw_ || B == insertRaw_) return false;
        for (const int f : std::as_const(keys)) {
            const QVariant& a = rows_[A].values[f];
            const QVariant& b = rows_[B].values[f];
            const auto c = QVariant::compare(a, b);
            if (c == QPartialOrdering::Less) return true;
            if (c == QPartialOrdering::Greater) return false;
        }
        return false;
    };
    // mostly already in order (as read, or one row moved): checking is cheap
    if (!std::is_sorted(view_.begin(), view_.end(), before))
        std::stable_sort(view_.begin(), view_.end(), before);
}

void TQuery::emitLayout() {
    if (disabled_ > 0) {
        layoutPending_ = true;
        return;
    }
    emit LayoutChanged();
}

void TQuery::checkBrowse() {
    if (state_ == dsEdit || state_ == dsInsert) Post();
}

void TQuery::MoveTo(int ARecNo) {
    if (!Active()) return;
    checkBrowse();
    if (view_.isEmpty()) {
        cur_ = -1;
        eof_ = true;
        return;
    }
    eof_ = false;
    const int next = qBound(0, ARecNo, int(view_.size()) - 1);
    if (next != cur_) {
        cur_ = next;
        emit CurrentChanged(cur_);
    }
}

void TQuery::Next() {
    if (!Active()) return;
    checkBrowse();
    if (cur_ + 1 >= view_.size()) {
        eof_ = true;
        return;
    }
    MoveTo(cur_ + 1);
}

bool TQuery::Locate(const QString& AField, const QVariant& AValue) {
    const int f = FieldIndex(AField);
    if (f < 0) return false;
    checkBrowse();
    const QVariant want = convertIn(f, AValue);
    for (int i = 0; i < view_.size(); ++i)
        if (rows_[view_[i]].values[f] == want) {
            MoveTo(i);
            return true;
        }
    return false;
}

void TQuery::Edit() {
    if (!Active()) throw EDbError(SQLITE_MISUSE, QStringLiteral("The dataset is closed"));
    if (state_ == dsEdit || state_ == dsInsert) return;
    if (ReadOnly) throw EDbError(SQLITE_READONLY, QStringLiteral("The dataset is read-only"));
    if (cur_ < 0) {
        Append();
        return;
    }
    buffer_ = rows_[view_[cur_]].values;
    state_ = dsEdit;
    modified_ = false;
}

void TQuery::Append() {
    if (!Active()) throw EDbError(SQLITE_MISUSE, QStringLiteral("The dataset is closed"));
    if (ReadOnly) throw EDbError(SQLITE_READONLY, QStringLiteral("The dataset is read-only"));
    checkBrowse();
    if (BeforeInsert && !BeforeInsert(*this)) return;
    TRow r;
    r.values = QVector<QVariant>(fields_.size());
    calcFields(r.values);
    r.status = rsInserted;
    r.id = ++nextId_;
    rows_.append(r);
    insertRaw_ = int(rows_.size()) - 1;
    view_.append(insertRaw_);
    cur_ = int(view_.size()) - 1;
    eof_ = false;
    buffer_ = r.values;
    state_ = dsInsert;
    modified_ = false;
    if (OnNewRecord) OnNewRecord(*this);
    emitLayout();
    emit CurrentChanged(cur_);
}

void TQuery::Insert() {
    if (!Active()) throw EDbError(SQLITE_MISUSE, QStringLiteral("The dataset is closed"));
    if (ReadOnly) throw EDbError(SQLITE_READONLY, QStringLiteral("The dataset is read-only"));
    checkBrowse();
    if (BeforeInsert && !BeforeInsert(*this)) return;
    const int at = cur_ < 0 ? 0 : cur_;
    const int raw = view_.isEmpty() ? int(rows_.size()) : view_[at];
    TRow r;
    r.values = QVector<QVariant>(fields_.size());
    calcFields(r.values);
    r.status = rsInserted;
    r.id = ++nextId_;
    rows_.insert(raw, r);
    for (int& v : view_)
        if (v >= raw) ++v;
    view_.insert(at, raw);
    insertRaw_ = raw;
    cur_ = at;
    eof_ = false;
    buffer_ = r.values;
    state_ = dsInsert;
    modified_ = false;
    if (OnNewRecord) OnNewRecord(*this);
    emitLayout();
    emit CurrentChanged(cur_);
}

void TQuery::Post() {
    if (state_ != dsEdit && state_ != dsInsert) return;
    if (BeforePost) BeforePost(*this); // may throw to refuse
    calcFields(buffer_);
    TRow& row = rows_[view_[cur_]];
    const bool inserting = state_ == dsInsert;
    const bool changed = !sameData(row.values, buffer_);
    bool moved = inserting && !IndexFieldNames.isEmpty();
    for (const QString& n : std::as_const(IndexFieldNames))
        if (const int f = FieldIndex(n); f >= 0 && row.values.value(f) != buffer_.value(f))
            moved = true;
    if (CachedUpdates && (inserting || changed)) logPost(row, buffer_, inserting);
    row.values = buffer_;
    if (!inserting && changed && row.status == rsUnmodified) row.status = rsModified;
    state_ = dsBrowse;
    buffer_.clear();
    insertRaw_ = -1;
    if (!CachedUpdates && (inserting || changed)) {
        applyAt(view_[cur_]);
    }
    if (moved) { // to its place in the order, the current row going with it
        const int raw = view_[cur_];
        rebuildView();
        cur_ = qMax(0, int(view_.indexOf(raw)));
        emitLayout();
        emit CurrentChanged(cur_);
    }
    emit RowChanged(cur_);
    if (AfterPost) AfterPost(*this);
}

void TQuery::Cancel() {
    if (state_ == dsInsert) {
        const int raw = view_[cur_];
        rows_.removeAt(raw);
        view_.removeAt(cur_);
        for (int& v : view_)
            if (v > raw) --v;
        state_ = dsBrowse;
        insertRaw_ = -1;
        buffer_.clear();
        cur_ = qMin(cur_, int(view_.size()) - 1);
        eof_ = view_.isEmpty();
        emitLayout();
        emit CurrentChanged(cur_);
        return;
    }
    if (state_ == dsEdit) {
        state_ = dsBrowse;
        buffer_.clear();
        emit RowChanged(cur_);
    }
}

void TQuery::Delete() {
    if (!Active() || cur_ < 0) return;
    if (ReadOnly) throw EDbError(SQLITE_READONLY, QStringLiteral("The dataset is read-only"));
    if (state_ == dsInsert) { // deleting a row still being inserted only drops it
        Cancel();
        return;
    }
    if (state_ == dsEdit) Cancel();
    const int raw = view_[cur_];
    TRow row = rows_.takeAt(raw);
    row.origin = raw;
    if (row.status == rsInserted) { // never written: its insert goes
        changes_.removeIf([&](const TChange& c) { return c.Row == row.id; });
        lastUpdate_.clear(); // positions moved
        for (int i = 0; i < changes_.size(); ++i)
            if (changes_[i].Kind == TChange::Update) lastUpdate_.insert(changes_[i].Row, i);
    } else if (!CachedUpdates) {
        rows_.insert(raw, row); // keep it until the database has removed it
        applyRow(row.values, row.old, DeleteSQL);
        rows_.removeAt(raw);
    } else {
        deleted_.append(row);
        lastUpdate_.remove(row.id);
        changes_.append({TChange::Delete, row.id, {}, row.values});
    }
    rebuildView();
    cur_ = qMin(cur_, int(view_.size()) - 1);
    eof_ = view_.isEmpty();
    emitLayout();
    emit CurrentChanged(cur_);
    if (AfterDelete) AfterDelete(*this);
}

void TQuery::SetRowValue(int ARecNo, int AField, const QVariant& AValue) {
    if (ARecNo < 0 || ARecNo >= view_.size() || AField < 0 || AField >= fields_.size()) return;
    if (ReadOnly) throw EDbError(SQLITE_READONLY, QStringLiteral("The dataset is read-only"));
    if (fields_[AField].Calculated)
        throw EDbError(SQLITE_READONLY, QStringLiteral("Field '%1' is calculated and cannot be "
                                                       "modified")
                                            .arg(fields_[AField].FieldName));
    const int raw = view_[ARecNo];
    if (raw == insertRaw_ || ((state_ == dsEdit || state_ == dsInsert) && ARecNo == cur_))
        throw EDbError(SQLITE_MISUSE, QStringLiteral("The row is being edited"));
    TRow& row = rows_[raw];
    const QVariant v = convertIn(AField, AValue);
    if (row.values.value(AField) == v && row.values.value(AField).isNull() == v.isNull()) return;
    QVector<QVariant> next = row.values;
    next[AField] = v;
    calcFields(next);
    if (CachedUpdates) logPost(row, next, false);
    row.values = std::move(next);
    if (row.status == rsUnmodified) row.status = rsModified;
    if (!CachedUpdates) applyAt(raw);
}

bool TQuery::UpdatesPending() const {
    return !changes_.isEmpty();
}

void TQuery::logPost(const TRow& ARow, const QVector<QVariant>& ANew, bool AInserting) {
    if (AInserting) {
        changes_.append({TChange::Insert, ARow.id, ANew, {}});
        return;
    }
    if (ARow.status == rsInserted) {
        for (TChange& c : changes_)
            if (c.Row == ARow.id) {
                c.Values = ANew;
                return;
            }
    }
    if (!changes_.isEmpty() && changes_.last().Kind == TChange::Update &&
        changes_.last().Row == ARow.id) {
        changes_.last().Values = ANew;
        return;
    }
    if (oldKeysOf_ != UpdateSQL) {
        oldKeysOf_ = UpdateSQL;
        oldKeys_.clear();
        static const QRegularExpression old(QStringLiteral(":Old_(\\w+)"),
                                            QRegularExpression::CaseInsensitiveOption);
        for (auto m = old.globalMatch(sqlText(UpdateSQL)); m.hasNext();)
            oldKeys_ << m.next().captured(1);
    }
    // A row edited again, its key unchanged, goes into its pending update, so
    // that rows rewritten over and over (running balances) are written once.
    if (const auto it = lastUpdate_.constFind(ARow.id); it != lastUpdate_.cend()) {
        TChange& c = changes_[*it];
        bool sameKey = true;
        for (const QString& k : std::as_const(oldKeys_)) {
            const int f = FieldIndex(k);
            sameKey = sameKey && f >= 0 && ANew.value(f) == c.Values.value(f);
        }
        if (sameKey && !oldKeys_.isEmpty()) {
            c.Values = ANew;
            return;
        }
    }
    lastUpdate_.insert(ARow.id, int(changes_.size()));
    changes_.append({TChange::Update, ARow.id, ANew, ARow.values});
}

void TQuery::applyRow(const QVector<QVariant>& AValues, const QVector<QVariant>& AOld,
                      const QStringList& ASQL) {
    if (ASQL.isEmpty())
        throw EDbError(SQLITE_MISUSE, QStringLiteral("No statement is set for this change"));
    auto dataField = [this](const QString& AName) {
        const int f = FieldIndex(AName);
        return f >= 0 && !fields_[f].Calculated ? f : -1;
    };
    TStatement st(db_, sqlText(ASQL));
    st.Bind([&](const QString& name) -> QVariant {
        if (name.startsWith(QStringLiteral("Old_"), Qt::CaseInsensitive)) {
            const int f = dataField(name.mid(4));
            return f < 0 ? Param(name) : AOld.value(f);
        }
        const int f = dataField(name);
        return f < 0 ? Param(name) : AValues.value(f);
    });
    while (st.Step()) {
    }
}

void TQuery::applyAt(int ARaw) {
    TRow& r = rows_[ARaw];
    applyRow(r.values, r.old, r.status == rsInserted ? InsertSQL : UpdateSQL);
    r.status = rsUnmodified;
    r.old = r.values;
}

void TQuery::ApplyUpdates() {
    checkBrowse();
    for (const TChange& c : std::as_const(changes_)) {
        switch (c.Kind) {
        case TChange::Insert:
            applyRow(c.Values, c.Old, InsertSQL);
            break;
        case TChange::Update:
            applyRow(c.Values, c.Old, UpdateSQL);
            break;
        case TChange::Delete:
            applyRow(c.Old, c.Old, DeleteSQL);
            break;
        }
    }
}

void TQuery::CommitUpdates() {
    changes_.clear();
    lastUpdate_.clear();
    deleted_.clear();
    for (TRow& r : rows_) {
        r.status = rsUnmodified;
        r.old = r.values;
    }
}

void TQuery::CancelUpdates() {
    if (state_ == dsEdit || state_ == dsInsert) Cancel();
    QList<TRow> kept;
    for (TRow& r : rows_) {
        if (r.status == rsInserted) continue;
        if (r.status == rsModified) {
            r.values = r.old;
            r.status = rsUnmodified;
        }
        kept.append(r);
    }
    changes_.clear();
    lastUpdate_.clear();
    std::sort(deleted_.begin(), deleted_.end(),
              [](const TRow& a, const TRow& b) { return a.origin < b.origin; });
    for (TRow& r : deleted_) {
        r.values = r.old;
        r.status = rsUnmodified;
        kept.insert(qMin(r.origin, int(kept.size())), r);
    }
    deleted_.clear();
    rows_ = kept;
    rebuildView();
    cur_ = view_.isEmpty() ? -1 : qMin(qMax(cur_, 0), int(view_.size()) - 1);
    eof_ = view_.isEmpty();
    emitLayout();
}

void TQuery::SetFiltered(bool AOn) {
    checkBrowse();
    filtered_ = AOn;
    rebuildView();
    cur_ = view_.isEmpty() ? -1 : 0;
    eof_ = view_.isEmpty();
    emitLayout();
    emit CurrentChanged(cur_);
}

void TQuery::DisableControls() {
    ++disabled_;
}

void TQuery::EnableControls() {
    if (disabled_ > 0 && --disabled_ == 0 && layoutPending_) {
        layoutPending_ = false;
        emit LayoutChanged();
    }
}
