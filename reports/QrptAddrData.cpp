/*
 * Holds the address book's search, photo paths and label layout. The search looks for the text as
 * a substring in the columns that findFields lists for a kind, folding Latin a-z to A-Z only on
 * columns marked Fold. UF_AddrAccepts reads columns through a callback, while UF_AddrFilter reads
 * raw rows of a TQuery and caches their field numbers. TDMSettings reads and writes the label
 * lengths in the DM section, and TLabelSheet turns them into a grid of boxes that repeats page
 * after page.
 */
#include "reports/QrptAddrData.h"

#include "core/db/Query.h"
#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
// Columns tested by each kind, and whether Latin letters are folded for each.
struct TFindField {
    const char* Name;
    bool Fold;
};
// Any kind other than fkName to fkGbn, fkAll included, gets all nine columns. The lists are
// function statics, so the references returned stay valid for callers that keep them.
const QList<TFindField>& findFields(int AKind) {
    static const QList<TFindField> all = {
        {"nm", true},         {"comp", true},       {"tel1", false},
        {"tel2", false},      {"tel3", false},      {"tel4", false},
        {"addr_home", false}, {"addr_comp", false}, {"gbn", true}};
    static const QList<TFindField> name = {{"nm", true}};
    static const QList<TFindField> comp = {{"comp", true}};
    static const QList<TFindField> tel = {
        {"tel1", false}, {"tel2", false}, {"tel3", false}, {"tel4", false}};
    static const QList<TFindField> addr = {{"addr_home", false}, {"addr_comp", false}};
    static const QList<TFindField> gbn = {{"gbn", true}};
    switch (AKind) {
    case fkName:
        return name;
    case fkComp:
        return comp;
    case fkTel:
        return tel;
    case fkAddr:
        return addr;
    case fkGbn:
        return gbn;
    default:
        return all;
    }
}

const QString kSection = QStringLiteral("DM");

// A missing, non-numeric or negative value gives ADefault, while 0 is kept as a real length.
double readMm(const TIniFile& AIni, const QString& AKey, double ADefault) {
    bool ok = false;
    const double v = AIni.ReadString(kSection, AKey, QString()).trimmed().toDouble(&ok);
    return ok && v >= 0 ? v : ADefault;
}
} // namespace

QString UF_FoldLatin(const QString& AText) {
    QString r = AText;
    for (QChar& c : r)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - u'a' + u'A');
    return r;
}

bool UF_AddrAccepts(int AKind, const QString& AText,
                    const std::function<QString(const QString& AField)>& AField) {
    if (AText.isEmpty()) return true;
    // The text is folded once. Folded columns compare against that copy, and the others compare
    // against AText as typed, so a tel search for "a" does not match "A".
    const QString folded = UF_FoldLatin(AText);
    for (const TFindField& f : findFields(AKind)) {
        const QString v = AField(QLatin1String(f.Name));
        if (f.Fold ? UF_FoldLatin(v).contains(folded) : v.contains(AText)) return true;
    }
    return false;
}

namespace {
// Whether AHay holds ANeedle, a-z of AHay taken as A-Z (ANeedle is folded already).
bool containsFolded(const QString& AHay, const QString& ANeedle) {
    // last is the final start position. When the needle is longer than the text it is negative,
    // the loop never runs and the result is false. Only the hay is folded, one character at a
    // time, so no folded copy of each value is built.
    const qsizetype n = ANeedle.size(), last = AHay.size() - n;
    const QChar* h = AHay.constData();
    const QChar* k = ANeedle.constData();
    auto fold = [](QChar c) {
        return c >= u'a' && c <= u'z' ? QChar(c.unicode() - u'a' + u'A') : c;
    };
    for (qsizetype i = 0; i <= last; ++i) {
        qsizetype j = 0;
        while (j < n && fold(h[i + j]) == k[j])
            ++j;
        if (j == n) return true;
    }
    return false;
}
} // namespace

std::function<bool(const TQuery&, int)> UF_AddrFilter(int AKind, const QString& AText) {
    if (AText.isEmpty()) return [](const TQuery&, int) { return true; };
    // The field numbers are looked up once per query, at its first row.
    struct TState {
        QString Text, Folded;
        QList<TFindField> Fields;
        const TQuery* Query = nullptr;
        int FieldCount = -1;
        QList<int> Index;
    };
    // The state sits behind a shared_ptr, so every copy of the returned function shares one cache
    // of field numbers.
    auto st = std::make_shared<TState>();
    st->Text = AText;
    st->Folded = UF_FoldLatin(AText);
    st->Fields = findFields(AKind);
    return [st](const TQuery& AQuery, int ARaw) {
        // The cache is rebuilt when the filter meets another query object, or the same one with a
        // different field count, because field numbers from one layout do not hold for the other.
        if (st->Query != &AQuery || st->FieldCount != AQuery.FieldCount()) {
            st->Query = &AQuery;
            st->FieldCount = AQuery.FieldCount();
            st->Index.clear();
            for (const TFindField& f : std::as_const(st->Fields))
                st->Index << AQuery.FieldIndex(QLatin1String(f.Name));
        }
        for (int i = 0; i < st->Index.size(); ++i) {
            const QVariant v = AQuery.RawValue(ARaw, st->Index[i]);
            // A NULL column never matches, even though its text would be empty.
            if (v.isNull()) continue;
            const QString s = v.toString();
            if (st->Fields[i].Fold ? containsFolded(s, st->Folded) : s.contains(st->Text))
                return true;
        }
        return false;
    };
}

QString UF_AddrPhotoDir() {
    return G_ImgPath + QStringLiteral("addr/");
}

QString UF_AddrPhotoPath(qint64 ASeq) {
    // A contact's photo is named by its sequence number, so 42 gives addr/42.jpg under the image
    // path.
    return UF_AddrPhotoDir() + QString::number(ASeq) + QStringLiteral(".jpg");
}

TDMSettings TDMSettings::UF_Read(const QString& AIniFile) {
    const TIniFile ini(AIniFile);
    TDMSettings s;
    s.Width = readMm(ini, QStringLiteral("Width"), s.Width);
    s.Height = readMm(ini, QStringLiteral("Height"), s.Height);
    // Columns is held to at least 1 because TLabelSheet divides the printable width by it.
    s.Columns = std::max(1, ini.ReadInteger(kSection, QStringLiteral("Columns"), s.Columns));
    s.LabelHeight = readMm(ini, QStringLiteral("LabelHeight"), s.LabelHeight);
    s.LeftMargin = readMm(ini, QStringLiteral("LeftMargin"), s.LeftMargin);
    s.RightMargin = readMm(ini, QStringLiteral("RightMargin"), s.RightMargin);
    s.TopMargin = readMm(ini, QStringLiteral("TopMargin"), s.TopMargin);
    s.BottomMargin = readMm(ini, QStringLiteral("BottomMargin"), s.BottomMargin);
    s.FontName = ini.ReadString(kSection, QStringLiteral("FontName"), s.FontName);
    s.FontSize = ini.ReadInteger(kSection, QStringLiteral("FontSize"), s.FontSize);
    if (s.FontSize <= 0) s.FontSize = 10;
    s.Title = ini.ReadString(kSection, QStringLiteral("Title"), s.Title);
    return s;
}

bool TDMSettings::UF_Write(const QString& AIniFile) const {
    TIniFile ini(AIniFile);
    ini.BeginUpdate();
    auto mm = [&ini](const QString& AKey, double AValue) {
        // Lengths are written as text with up to 10 significant digits, so 23.8 stays 23.8 and
        // readMm reads it back.
        ini.WriteString(kSection, AKey, QString::number(AValue, 'g', 10));
    };
    mm(QStringLiteral("Width"), Width);
    mm(QStringLiteral("Height"), Height);
    ini.WriteInteger(kSection, QStringLiteral("Columns"), Columns);
    mm(QStringLiteral("LabelHeight"), LabelHeight);
    mm(QStringLiteral("LeftMargin"), LeftMargin);
    mm(QStringLiteral("RightMargin"), RightMargin);
    mm(QStringLiteral("TopMargin"), TopMargin);
    mm(QStringLiteral("BottomMargin"), BottomMargin);
    ini.WriteString(kSection, QStringLiteral("FontName"), FontName);
    ini.WriteInteger(kSection, QStringLiteral("FontSize"), FontSize);
    ini.WriteString(kSection, QStringLiteral("Title"), Title);
    return ini.EndUpdate();
}

TLabelSheet::TLabelSheet(const TDMSettings& ASettings) : s_(ASettings) {
    cols_ = std::max(1, s_.Columns);
    // Each column gets an equal share of the width between the side margins, so the defaults give
    // (210 - 10 - 10) / 2 = 95 mm. The share is kept at 1 mm or more, so margins wider than the
    // paper still give a positive box.
    width_ = std::max(1.0, (s_.Width - s_.LeftMargin - s_.RightMargin) / cols_);
    height_ = std::max(1.0, s_.LabelHeight);
    // a hair of tolerance, so that 8 labels of 34.625 mm fill 277 mm exactly
    rows_ =
        std::max(1, int(std::floor((s_.Height - s_.TopMargin - s_.BottomMargin) / height_ + 1e-6)));
}

QRectF TLabelSheet::LabelRect(int AIndex) const {
    // Later labels wrap onto new pages through the modulo. With 2 columns and 22 to a page, index
    // 25 is label 3 of its page: row 1, column 1, at (105, 33.8) mm.
    const int onPage = AIndex % PerPage();
    const int row = onPage / cols_, col = onPage % cols_;
    return QRectF(s_.LeftMargin + col * width_, s_.TopMargin + row * height_, width_, height_);
}

QString UF_LabelName(const QString& AName, const QString& ATitle) {
    return ATitle.isEmpty() ? AName : AName + u' ' + ATitle;
}
