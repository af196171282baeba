/*
 * Formats numbers with a small picture syntax, evaluates calculator expressions and picks a cell's
 * display text. UF_FormatFloat strips a quoted prefix or suffix, counts the '0' and '#'
 * placeholders, rounds once, and rebuilds the digits with grouping and sign. UF_CalcExpr runs a
 * recursive-descent parser that must consume the whole text. UF_CellText dispatches on the value's
 * type and sends formatted numbers through UF_FormatFloat.
 */
#include "core/grid/GridFormat.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

QString UF_FormatFloat(const QString& AFormat, double AValue) {
    // NaN and infinities skip the picture entirely.
    if (!std::isfinite(AValue)) return QString::number(AValue);
    QString fmt = AFormat.section(u';', 0, 0);
    // a quoted text before or after the number ("₩"#,##0) is shown as it is,
    // after the sign
    QString prefix, suffix;
    // Only a quote at the very start or the very end is treated as literal text; quotes in the
    // middle stay in fmt.
    if (fmt.startsWith(u'"')) {
        const qsizetype end = fmt.indexOf(u'"', 1);
        if (end > 0) {
            prefix = fmt.mid(1, end - 1);
            fmt = fmt.mid(end + 1);
        }
    }
    if (fmt.endsWith(u'"')) {
        // The search starts before the closing quote, so 0.00" kg" gives the suffix " kg" and the
        // picture 0.00.
        const qsizetype start = fmt.lastIndexOf(u'"', fmt.size() - 2);
        if (start >= 0) {
            suffix = fmt.mid(start + 1, fmt.size() - start - 2);
            fmt.truncate(start);
        }
    }
    const qsizetype dot = fmt.indexOf(u'.');
    const QString intPart = dot < 0 ? fmt : fmt.left(dot);
    const QString decPart = dot < 0 ? QString() : fmt.mid(dot + 1);
    const bool group = intPart.contains(u',');
    // Example "#,##0.0#": minInt 1, minDec 1, maxDec 2.
    const int minInt = int(intPart.count(u'0'));
    const int minDec = int(decPart.count(u'0'));
    const int maxDec = minDec + int(decPart.count(u'#'));

    // Rounding happens once, at maxDec; trailing zeros beyond minDec are then chopped, so 3.10
    // under "0.0#" gives "3.1".
    QString digits = QString::number(std::fabs(AValue), 'f', maxDec);
    QString frac;
    if (const qsizetype p = digits.indexOf(u'.'); p >= 0) {
        frac = digits.mid(p + 1);
        digits.truncate(p);
        while (frac.size() > minDec && frac.endsWith(u'0'))
            frac.chop(1);
    }
    // Without a '0' before the dot a zero integer part vanishes: 0.5 under "#.##" gives ".5".
    if (digits == QLatin1String("0") && minInt == 0) digits.clear();
    while (digits.size() < minInt)
        digits.prepend(u'0');
    // Commas go in every three digits from the right, and stopping at i > 0 avoids a leading
    // comma: "1234567" becomes "1,234,567".
    if (group)
        for (int i = int(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(i, u',');
    QString out = digits;
    if (!frac.isEmpty()) out += u'.' + frac;
    if (out.isEmpty()) out = QStringLiteral("0");
    // Zero is judged before the prefix is added, so a negative value that rounds to zero gets no
    // sign (-0.001 under "0.00" gives "0.00"); a minus sign goes before the prefix.
    const bool zero = std::all_of(out.cbegin(), out.cend(),
                                  [](QChar c) { return c == u'0' || c == u',' || c == u'.'; });
    out = prefix + out + suffix;
    if (AValue < 0 && !zero) out.prepend(u'-');
    return out;
}

namespace {
// Recursive descent over: expr = term {(+|-) term}; term = factor {(*|/) factor};
// factor = [+|-] factor | number | "(" expr ")".
class TCalcParser {
public:
    explicit TCalcParser(const QString& AText) : s_(AText) {}
    // Leftover input fails the parse: in "1 2" the expression ends after 1, and the "2" remains.
    bool Run(double& AResult) {
        if (!expr(AResult)) return false;
        skip();
        return pos_ == s_.size() && std::isfinite(AResult);
    }

private:
    void skip() {
        while (pos_ < s_.size() && s_[pos_].isSpace())
            ++pos_;
    }
    // Without consuming anything, peek skips spaces and maps the typographic operators to ASCII.
    // Callers then advance pos_ by one, which fits because each symbol is a single QChar.
    QChar peek() {
        skip();
        if (pos_ >= s_.size()) return QChar();
        const QChar c = s_[pos_];
        if (c == u'×') return u'*';
        if (c == u'÷') return u'/';
        if (c == u'−') return u'-'; // minus sign
        return c;
    }
    bool expr(double& AValue) {
        if (!term(AValue)) return false;
        for (;;) {
            const QChar op = peek();
            if (op != u'+' && op != u'-') return true;
            ++pos_;
            double r = 0;
            if (!term(r)) return false;
            AValue = op == u'+' ? AValue + r : AValue - r;
        }
    }
    bool term(double& AValue) {
        if (!factor(AValue)) return false;
        for (;;) {
            const QChar op = peek();
            if (op != u'*' && op != u'/') return true;
            ++pos_;
            double r = 0;
            if (!factor(r)) return false;
            if (op == u'/') {
                // Division by exactly zero fails the whole parse instead of producing an infinity.
                if (r == 0) return false;
                AValue /= r;
            } else {
                AValue *= r;
            }
        }
    }
    bool factor(double& AValue) {
        // Nested signs and parentheses beyond 100 levels fail the parse, keeping recursion
        // bounded.
        if (++depth_ > 100) return false;
        const QChar c = peek();
        bool ok = false;
        if (c == u'+' || c == u'-') {
            ++pos_;
            ok = factor(AValue);
            if (c == u'-') AValue = -AValue;
        } else if (c == u'(') {
            ++pos_;
            ok = expr(AValue) && peek() == u')';
            if (ok) ++pos_;
        } else {
            ok = number(AValue);
        }
        --depth_;
        return ok;
    }
    // Spaces are not skipped here because peek already did. Only ASCII digits, one dot, and commas
    // after the first digit are read, and commas are dropped: "1,234.5" gives 1234.5, ",5" and "."
    // fail, and "5." gives 5.
    bool number(double& AValue) {
        QString digits;
        bool dot = false;
        while (pos_ < s_.size()) {
            const QChar c = s_[pos_];
            if (c.isDigit() && c.unicode() < 128) {
                digits += c;
            } else if (c == u'.' && !dot) {
                dot = true;
                digits += c;
            } else if (c == u',' && !dot && !digits.isEmpty()) {
                // thousands separator
            } else {
                break;
            }
            ++pos_;
        }
        if (digits.isEmpty() || digits == QLatin1String(".")) return false;
        bool ok = false;
        AValue = digits.toDouble(&ok);
        return ok;
    }

    // This holds a reference to the caller's string, so the parser must not outlive that text.
    const QString& s_;
    qsizetype pos_ = 0;
    int depth_ = 0;
};
} // namespace

bool UF_CalcExpr(const QString& AText, double& AResult) {
    double v = 0;
    if (!TCalcParser(AText).Run(v)) return false;
    // The comparison is also true for -0.0, so both zeros come back as +0.
    AResult = v == 0 ? 0 : v; // no negative zero
    return true;
}

QString UF_CellText(const QVariant& AValue, const QString& AFormat) {
    if (AValue.isNull() || !AValue.isValid()) return QString();
    switch (AValue.typeId()) {
    case QMetaType::QDate:
        return AValue.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return AValue.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Numbers without a format fall through to QVariant::toString.
        if (!AFormat.isEmpty()) return UF_FormatFloat(AFormat, AValue.toDouble());
        break;
    default:
        break;
    }
    return AValue.toString();
}
