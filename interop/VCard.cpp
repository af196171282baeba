/*
 * Converts contacts to and from vCard text. Writing emits a version 3.0 card, with text escaped
 * and each line folded at 75 octets. Reading works in stages: it joins folded and quoted-printable
 * continuation lines, splits each line into name, parameters and raw value, decodes
 * quoted-printable and Korean code-page charsets, and then maps the properties onto contact
 * fields. Values that have no field of their own, such as extra e-mails, extra addresses or
 * telephones beyond four, are appended to the remark. UF_SplitVCards cuts a file into cards by
 * counting nested BEGIN/END lines, and UF_ParseVCardFile parses each card, keeping the contacts
 * and a message for each card that fails.
 */
#include "interop/VCard.h"

#include "core/lib/Cp949.h"

#include <QCryptographicHash>
#include <QDate>
#include <QRegularExpression>

#include <algorithm>

namespace {

// ---- writing ---------------------------------------------------------------

QString esc(QString AText) {
    // Backslashes are escaped first; otherwise the backslashes added for commas, semicolons and
    // line breaks would be doubled again.
    AText.replace(u'\\', QStringLiteral("\\\\"));
    AText.replace(u',', QStringLiteral("\\,"));
    AText.replace(u';', QStringLiteral("\\;"));
    // CRLF is replaced before a lone LF or CR, so a Windows line break becomes one "\n" escape
    // rather than two.
    AText.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    AText.replace(u'\n', QStringLiteral("\\n"));
    AText.replace(u'\r', QStringLiteral("\\n"));
    return AText;
}

// Folds one content line at 75 octets, never inside a UTF-8 sequence.
void putLine(QByteArray& AOut, const QString& ALine) {
    // Folding counts UTF-8 bytes, because the 75 limit is in octets, not characters.
    const QByteArray b = ALine.toUtf8();
    qsizetype pos = 0;
    bool first = true;
    while (pos < b.size()) {
        // Continuation lines start with a space, so they carry only 74 content bytes to stay
        // within 75 octets.
        const qsizetype room = first ? 75 : 74;
        qsizetype n = std::min(room, b.size() - pos);
        // When the chunk is not the last one, it backs up while the byte just after the cut is a
        // continuation byte (10xxxxxx). For example, 74 ASCII bytes followed by a 3-byte character
        // give n = 75, then 74, so the character moves whole to the next line. Keeping n above 1
        // makes sure the loop always advances.
        if (pos + n < b.size())
            while (n > 1 && (static_cast<unsigned char>(b.at(pos + n)) & 0xC0) == 0x80)
                --n;
        if (!first) AOut += ' ';
        AOut += b.mid(pos, n);
        AOut += "\r\n";
        pos += n;
        first = false;
    }
    // An empty line never enters the loop, so it still needs its CRLF here.
    if (b.isEmpty()) AOut += "\r\n";
}

// Returns true only for non-empty text in which every character is a precomposed Hangul syllable;
// a space or a Latin letter makes it false.
bool isHangul(const QString& AText) {
    if (AText.isEmpty()) return false;
    return std::all_of(AText.begin(), AText.end(),
                       [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; });
}

// ---- reading ---------------------------------------------------------------

struct TProp {
    QByteArray Name;                             // upper case, without group
    QList<QPair<QByteArray, QByteArray>> Params; // name upper case ("TYPE" for bare 2.1 types)
    QByteArray Value;                            // raw
    // Returns the first parameter with exactly this upper-case name, or empty when there is none;
    // later repeats are ignored.
    QByteArray param(const char* AName) const {
        for (const auto& p : Params)
            if (p.first == AName) return p.second;
        return {};
    }
    // Collects every TYPE parameter, splitting comma lists, dropping quotes and upper-casing. Both
    // TYPE="cell,voice" and a bare 2.1 "CELL" yield CELL.
    QList<QByteArray> types() const {
        QList<QByteArray> out;
        for (const auto& p : Params)
            if (p.first == "TYPE")
                for (const QByteArray& t : p.second.split(','))
                    out << t.trimmed().toUpper().replace('"', "");
        return out;
    }
    bool hasType(const char* AType) const { return types().contains(QByteArray(AType)); }
};

// Splits at ASep except inside double quotes, which stay in the pieces. Text without a separator,
// including empty text, gives exactly one piece.
QList<QByteArray> splitUnquoted(const QByteArray& AText, char ASep) {
    QList<QByteArray> out;
    QByteArray cur;
    bool quoted = false;
    for (char c : AText) {
        if (c == '"') quoted = !quoted;
        if (c == ASep && !quoted) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

bool parseLine(const QByteArray& ALine, TProp& AProp) {
    // the name part ends at the first colon outside quotes
    bool quoted = false;
    qsizetype colon = -1;
    for (qsizetype i = 0; i < ALine.size(); ++i) {
        const char c = ALine.at(i);
        if (c == '"')
            quoted = !quoted;
        else if (c == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    // A line without a colon, or one that starts with a colon and so has no name, is rejected.
    if (colon <= 0) return false;
    const QList<QByteArray> parts = splitUnquoted(ALine.left(colon), ';');
    QByteArray name = parts.first().trimmed().toUpper();
    // A group prefix such as "item1.TEL" is dropped by keeping what follows the last dot.
    if (const qsizetype dot = name.lastIndexOf('.'); dot >= 0) name = name.mid(dot + 1);
    if (name.isEmpty()) return false;
    AProp.Name = name;
    AProp.Params.clear();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray p = parts.at(i).trimmed();
        if (p.isEmpty()) continue;
        const qsizetype eq = p.indexOf('=');
        // Bare 2.1 parameters: the encoding words become ENCODING, and any other word becomes a
        // TYPE. So "TEL;CELL;VOICE" gives two TYPE entries.
        if (eq < 0) {
            const QByteArray up = p.toUpper();
            if (up == "QUOTED-PRINTABLE" || up == "BASE64" || up == "B")
                AProp.Params.append({"ENCODING", up});
            else
                AProp.Params.append({"TYPE", up});
        } else {
            QByteArray v = p.mid(eq + 1);
            // The parameter name is upper-cased, but the value keeps its case, with one pair of
            // surrounding quotes removed.
            if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) v = v.mid(1, v.size() - 2);
            AProp.Params.append({p.left(eq).trimmed().toUpper(), v});
        }
    }
    // The value is everything after the first unquoted colon, so colons inside values such as URLs
    // survive.
    AProp.Value = ALine.mid(colon + 1);
    return true;
}

QByteArray decodeQp(const QByteArray& AIn) {
    QByteArray out;
    out.reserve(AIn.size());
    for (qsizetype i = 0; i < AIn.size(); ++i) {
        const char c = AIn.at(i);
        // An '=' followed by two hex digits becomes that byte, so "=3D" gives "=". An '=' with
        // fewer than two following characters, or followed by non-hex, is copied literally.
        if (c == '=' && i + 2 < AIn.size()) {
            bool ok = false;
            const int v = AIn.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out += static_cast<char>(v);
                i += 2;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString decodeText(const TProp& AProp, const QByteArray& ABytes) {
    // Only the listed Korean charset names go through Cp949::decode. Any other charset, or none,
    // is read as UTF-8.
    const QByteArray cs = AProp.param("CHARSET").toUpper();
    if (cs == "EUC-KR" || cs == "CP949" || cs == "KS_C_5601-1987" || cs == "UHC" ||
        cs == "WINDOWS-949" || cs == "KSC5601")
        return Cp949::decode(ABytes);
    return QString::fromUtf8(ABytes);
}

QByteArray rawValue(const TProp& AProp) {
    const QByteArray enc = AProp.param("ENCODING").toUpper();
    // Only quoted-printable is decoded here; base64 values are left raw for photoBytes.
    if (enc == "QUOTED-PRINTABLE") return decodeQp(AProp.Value);
    return AProp.Value;
}

// Text components of a value: split at unescaped ASep, each unescaped.
QStringList components(const QString& AText, QChar ASep, bool AEscapes) {
    QStringList out;
    QString cur;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText.at(i);
        // With escapes on, "\n" or "\N" becomes CRLF and any other escaped character stands for
        // itself, so "\;" is not a separator. A trailing lone backslash stays. With escapes off,
        // as for 2.1, the backslash is plain text.
        if (AEscapes && c == u'\\' && i + 1 < AText.size()) {
            const QChar n = AText.at(++i);
            if (n == u'n' || n == u'N')
                cur += QStringLiteral("\r\n");
            else
                cur += n;
        } else if (c == ASep) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

QString textValue(const TProp& AProp, bool AEscapes) {
    QString t = decodeText(AProp, rawValue(AProp));
    if (!AEscapes) return t;
    // Splitting at NUL and joining with nothing unescapes the whole value without dividing it,
    // provided the text holds no NUL character.
    return components(t, QChar(0), true).join(QString());
}

// Trims each part, drops blank parts and joins the rest; for example {" a ", "", "b"} with " "
// gives "a b".
QString joinNonEmpty(const QStringList& AParts, const QString& ASep) {
    QStringList kept;
    for (const QString& p : AParts)
        if (!p.trimmed().isEmpty()) kept << p.trimmed();
    return kept.join(ASep);
}

QByteArray photoBytes(const TProp& AProp) {
    // Spaces and tabs are stripped first, because folded base64 can keep the fold whitespace.
    QByteArray v = AProp.Value;
    v.replace(' ', "").replace('\t', "");
    // A data URI is base64-decoded when its header ends in ";base64" and percent-decoded
    // otherwise. Any other value without a b/base64 encoding, such as a URL reference, yields no
    // photo.
    if (v.startsWith("data:")) {
        const qsizetype comma = v.indexOf(',');
        if (comma < 0) return {};
        const QByteArray head = v.left(comma);
        const QByteArray data = v.mid(comma + 1);
        if (head.endsWith(";base64")) return QByteArray::fromBase64(data);
        return QByteArray::fromPercentEncoding(data);
    }
    const QByteArray enc = AProp.param("ENCODING").toUpper();
    if (enc == "B" || enc == "BASE64") return QByteArray::fromBase64(v);
    return {};
}

bool parseBday(const QString& AText, int& AY, int& AM, int& AD) {
    // Accepts YYYY-MM-DD or YYYYMMDD, optionally followed by a time, and --MM-DD or --MMDD with
    // year 0. Only the ranges are checked, so "2001-02-31" passes.
    static const QRegularExpression kFull(QStringLiteral("^(\\d{4})-?(\\d{2})-?(\\d{2})(?:T.*)?$"));
    static const QRegularExpression kNoYear(QStringLiteral("^--(\\d{2})-?(\\d{2})$"));
    const QString t = AText.trimmed();
    QRegularExpressionMatch m = kFull.match(t);
    if (m.hasMatch()) {
        AY = m.captured(1).toInt();
        AM = m.captured(2).toInt();
        AD = m.captured(3).toInt();
    } else if ((m = kNoYear.match(t)).hasMatch()) {
        AY = 0;
        AM = m.captured(1).toInt();
        AD = m.captured(2).toInt();
    } else {
        return false;
    }
    // On a range failure the outputs have already been written; the caller resets them to zero.
    return AM >= 1 && AM <= 12 && AD >= 1 && AD <= 31;
}

// Rank used for ordering telephones. A number typed both CELL and WORK ranks as mobile, because
// CELL is checked first.
int telRank(const TProp& AProp) {
    const QList<QByteArray> t = AProp.types();
    if (t.contains("CELL")) return 0;
    if (t.contains("HOME")) return 1;
    if (t.contains("WORK")) return 2;
    return 3;
}

} // namespace

// ---- public ----------------------------------------------------------------

QString UF_ContactUid(const TContact& AContact) {
    // A stored UID is kept, so a card read back in carries the same identity. Otherwise the UID is
    // derived from Seq, which makes it the same on every export of that contact.
    if (!AContact.Uid.isEmpty()) return AContact.Uid;
    return QStringLiteral("addr-") + QString::number(AContact.Seq) + QStringLiteral("@larkspur8");
}

QByteArray UF_ContactToVCard(const TContact& AContact) {
    QByteArray out;
    putLine(out, QStringLiteral("BEGIN:VCARD"));
    putLine(out, QStringLiteral("VERSION:3.0"));
    putLine(out, QStringLiteral("UID:") + esc(UF_ContactUid(AContact)));
    putLine(out, QStringLiteral("FN:") + esc(AContact.Nm));
    // A Hangul name of 2 to 4 syllables is split into the first syllable as family name and the
    // rest as given name. Any other name goes whole into the given component, with an empty family
    // name.
    QString family, given = AContact.Nm;
    if (isHangul(AContact.Nm) && AContact.Nm.size() >= 2 && AContact.Nm.size() <= 4) {
        family = AContact.Nm.left(1);
        given = AContact.Nm.mid(1);
    }
    putLine(out, QStringLiteral("N:") + esc(family) + QStringLiteral(";") + esc(given) +
                     QStringLiteral(";;;"));
    if (!AContact.Sex.isEmpty())
        putLine(out, QStringLiteral("X-LARKSPUR-SEX:") + esc(AContact.Sex));
    // Writes a birthday only when month and day are set. For M=3 and D=7, Y=1990 gives
    // "1990-03-07", while Y=0 gives the yearless "--03-07".
    if (AContact.M >= 1 && AContact.D >= 1) {
        const QString md = QStringLiteral("%1-%2")
                               .arg(AContact.M, 2, 10, QLatin1Char('0'))
                               .arg(AContact.D, 2, 10, QLatin1Char('0'));
        putLine(out, QStringLiteral("BDAY:") +
                         (AContact.Y > 0
                              ? QStringLiteral("%1-").arg(AContact.Y, 4, 10, QLatin1Char('0')) + md
                              : QStringLiteral("--") + md));
    }
    // The lunar birth type is recorded in the program's own property, which the reader below turns
    // back into the same type.
    if (AContact.BirthType == QStringLiteral("음력"))
        putLine(out, QStringLiteral("X-LARKSPUR-LUNAR:1"));
    // Slots 1 to 4 carry fixed TYPE values plus their slot number, so reading can put each number
    // back into the same slot.
    static const char* const kTelTypes[4] = {"CELL", "HOME", "WORK", "VOICE"};
    for (int i = 0; i < 4; ++i)
        if (!AContact.Tel[static_cast<size_t>(i)].isEmpty())
            putLine(out, QStringLiteral("TEL;TYPE=%1;X-LARKSPUR-SLOT=%2:")
                                 .arg(QLatin1String(kTelTypes[i]))
                                 .arg(i + 1) +
                             esc(AContact.Tel[static_cast<size_t>(i)]));
    if (!AContact.Email.isEmpty())
        putLine(out, QStringLiteral("EMAIL;TYPE=INTERNET:") + esc(AContact.Email));
    if (!AContact.AddrHome.isEmpty() || !AContact.ZipHome.isEmpty())
        putLine(out, QStringLiteral("ADR;TYPE=HOME:;;") + esc(AContact.AddrHome) +
                         QStringLiteral(";;;") + esc(AContact.ZipHome) + QStringLiteral(";"));
    if (!AContact.AddrComp.isEmpty() || !AContact.ZipComp.isEmpty())
        putLine(out, QStringLiteral("ADR;TYPE=WORK:;;") + esc(AContact.AddrComp) +
                         QStringLiteral(";;;") + esc(AContact.ZipComp) + QStringLiteral(";"));
    if (!AContact.Comp.isEmpty() || !AContact.Pos.isEmpty())
        putLine(out,
                QStringLiteral("ORG:") + esc(AContact.Comp) +
                    (AContact.Pos.isEmpty() ? QString() : QStringLiteral(";") + esc(AContact.Pos)));
    if (!AContact.Duty.isEmpty()) putLine(out, QStringLiteral("TITLE:") + esc(AContact.Duty));
    if (!AContact.Http.isEmpty()) putLine(out, QStringLiteral("URL:") + AContact.Http);
    if (!AContact.Remark.isEmpty()) putLine(out, QStringLiteral("NOTE:") + esc(AContact.Remark));
    if (!AContact.Gbn.isEmpty()) putLine(out, QStringLiteral("CATEGORIES:") + esc(AContact.Gbn));
    // The photo bytes are written inline as base64, labelled JPEG.
    if (!AContact.Photo.isEmpty())
        putLine(out, QStringLiteral("PHOTO;ENCODING=b;TYPE=JPEG:") +
                         QString::fromLatin1(AContact.Photo.toBase64()));
    putLine(out, QStringLiteral("END:VCARD"));
    return out;
}

bool UF_VCardToContact(const QByteArray& ACard, TContact& AContact, QString& AError) {
    // Resetting first leaves fields missing from the card at their defaults and drops data from
    // any earlier use of the object.
    AContact = TContact();
    // logical lines: folded lines joined, quoted-printable soft breaks joined
    const QList<QByteArray> raw = ACard.split('\n');
    QList<QByteArray> lines;
    bool qpOpen = false;
    for (QByteArray l : raw) {
        if (l.endsWith('\r')) l.chop(1);
        // While a quoted-printable value ends with '=', the next physical line continues it: the
        // '=' is removed and that line is appended whole, leading spaces included.
        if (qpOpen && !lines.isEmpty()) {
            lines.last().chop(1); // the soft break's '='
            lines.last() += l;
        } else if (!l.isEmpty() && (l.at(0) == ' ' || l.at(0) == '\t') && !lines.isEmpty()) {
            lines.last() += l.mid(1);
        } else if (!l.trimmed().isEmpty()) {
            lines << l;
        } else {
            continue;
        }
        // Recomputed on the joined line: a soft break stays open only while the name part mentions
        // QUOTED-PRINTABLE and the line still ends in '='.
        const QByteArray& cur = lines.last();
        const qsizetype colon = cur.indexOf(':');
        qpOpen = colon > 0 && cur.left(colon).toUpper().contains("QUOTED-PRINTABLE") &&
                 cur.endsWith('=');
    }
    if (lines.isEmpty() || lines.first().trimmed().toUpper() != "BEGIN:VCARD" ||
        lines.last().trimmed().toUpper() != "END:VCARD") {
        AError = QStringLiteral("BEGIN:VCARD와 END:VCARD로 싸여 있지 않습니다");
        return false;
    }
    QList<TProp> props;
    // Without a VERSION line the card is read as 2.1, which turns backslash escapes off below.
    QByteArray version = "2.1";
    int depth = 0;
    // Skips the outer BEGIN and END lines. A single unparsable line fails the whole card, and the
    // error quotes its first 40 bytes.
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        TProp p;
        if (!parseLine(lines.at(i), p)) {
            AError = QStringLiteral("읽을 수 없는 줄: ") + QString::fromUtf8(lines.at(i).left(40));
            return false;
        }
        // a card inside a card (2.1 AGENT) is passed over
        if (p.Name == "BEGIN")
            ++depth;
        else if (p.Name == "END")
            --depth;
        else if (depth == 0) {
            if (p.Name == "VERSION") version = p.Value.trimmed();
            props << p;
        }
    }
    const bool escapes = version != "2.1";
    TContact& c = AContact;
    QString nFamily, nGiven;
    QList<TProp> tels;
    QStringList extra;
    bool lunar = false;
    for (const TProp& p : props) {
        const QByteArray& n = p.Name;
        // FN always wins; N only supplies the name below when FN is empty or absent.
        if (n == "FN")
            c.Nm = textValue(p, escapes).trimmed();
        else if (n == "N") {
            const QStringList parts = components(decodeText(p, rawValue(p)), u';', escapes);
            nFamily = parts.value(0).trimmed();
            nGiven = joinNonEmpty({parts.value(1), parts.value(2)}, QStringLiteral(" "));
        } else if (n == "TEL") {
            tels << p;
        } else if (n == "EMAIL") {
            const QString e = textValue(p, escapes).trimmed();
            // The first address, or one marked preferred, takes the field. A displaced address
            // that differs, and every later one, goes into the remark.
            if (c.Email.isEmpty() || p.hasType("PREF") || p.param("PREF") == "1") {
                if (!c.Email.isEmpty() && c.Email != e)
                    extra << QStringLiteral("이메일: ") + c.Email;
                c.Email = e;
            } else {
                extra << QStringLiteral("이메일: ") + e;
            }
        } else if (n == "ADR") {
            // Components 1 to 4 are joined in reverse order, and the post-office box and country
            // are dropped. For example ";;12 Main St;Town;Region;12345;" gives the address "Region
            // Town 12 Main St" and the postal code "12345".
            const QStringList a = components(decodeText(p, rawValue(p)), u';', escapes);
            const QString addr =
                joinNonEmpty({a.value(4), a.value(3), a.value(2), a.value(1)}, QStringLiteral(" "));
            const QString zip = a.value(5).trimmed();
            // A WORK address fills the company fields and any other fills the home fields. Once a
            // slot is taken, further addresses go to the remark as "zip address".
            const bool work = p.hasType("WORK");
            if (work && c.AddrComp.isEmpty() && c.ZipComp.isEmpty()) {
                c.AddrComp = addr;
                c.ZipComp = zip;
            } else if (!work && c.AddrHome.isEmpty() && c.ZipHome.isEmpty()) {
                c.AddrHome = addr;
                c.ZipHome = zip;
            } else {
                extra << QStringLiteral("주소: ") + joinNonEmpty({zip, addr}, QStringLiteral(" "));
            }
        } else if (n == "ORG") {
            const QStringList o = components(decodeText(p, rawValue(p)), u';', escapes);
            c.Comp = o.value(0).trimmed();
            c.Pos = joinNonEmpty(o.mid(1), QStringLiteral(" "));
        } else if (n == "TITLE") {
            c.Duty = textValue(p, escapes).trimmed();
        } else if (n == "BDAY") {
            // An unparsable date clears all three parts. Any CALSCALE other than gregorian marks
            // the birthday lunar.
            if (!parseBday(textValue(p, false), c.Y, c.M, c.D)) c.Y = c.M = c.D = 0;
            const QByteArray cal = p.param("CALSCALE").toLower();
            if (!cal.isEmpty() && cal != "gregorian") lunar = true;
        } else if (n == "X-LARKSPUR-LUNAR") {
            // Assigns rather than sets, so whichever of this and CALSCALE comes later in the card
            // decides lunar.
            lunar = p.Value.trimmed() == "1";
        } else if (n == "X-LARKSPUR-SEX") {
            c.Sex = textValue(p, escapes).trimmed();
        } else if (n == "GENDER" || n == "X-GENDER") {
            // Only values starting with M or F change Sex, and whichever sex property comes last
            // wins.
            const QByteArray g = p.Value.trimmed().toUpper();
            if (g.startsWith('M'))
                c.Sex = QStringLiteral("남자");
            else if (g.startsWith('F'))
                c.Sex = QStringLiteral("여자");
        } else if (n == "URL") {
            if (c.Http.isEmpty()) c.Http = textValue(p, false).trimmed();
        } else if (n == "NOTE") {
            c.Remark = textValue(p, escapes);
        } else if (n == "CATEGORIES") {
            c.Gbn = joinNonEmpty(components(decodeText(p, rawValue(p)), u',', escapes),
                                 QStringLiteral(","));
        } else if (n == "PHOTO") {
            // The first PHOTO that decodes to bytes is kept; an undecodable one does not block a
            // later one.
            if (c.Photo.isEmpty()) c.Photo = photoBytes(p);
        } else if (n == "UID") {
            c.Uid = textValue(p, escapes).trimmed();
        }
    }
    // For N:Doe;John the result is "John Doe", while all-Hangul parts are joined family first with
    // no spaces.
    if (c.Nm.isEmpty()) {
        // Korean names family first without a space, others given name first
        QString compact = nGiven;
        compact.remove(u' ');
        c.Nm = isHangul(nFamily + compact) ? nFamily + compact
                                           : joinNonEmpty({nGiven, nFamily}, QStringLiteral(" "));
    }
    if (c.Nm.isEmpty()) {
        AError = QStringLiteral("이름(FN, N)이 없습니다");
        return false;
    }
    c.BirthType = lunar ? QStringLiteral("음력") : QStringLiteral("양력");
    // telephones: our own slots when every number has one, else mobile first
    const bool slotted =
        !tels.isEmpty() && std::all_of(tels.begin(), tels.end(), [](const TProp& p) {
            const int s = p.param("X-LARKSPUR-SLOT").toInt();
            return s >= 1 && s <= 4;
        });
    // In slot mode every number goes to its stated slot, and a later number with the same slot
    // replaces an earlier one.
    if (slotted) {
        for (const TProp& p : tels)
            c.Tel[static_cast<size_t>(p.param("X-LARKSPUR-SLOT").toInt() - 1)] =
                textValue(p, escapes).trimmed();
    } else {
        // The stable sort keeps file order within a rank. The first four non-empty numbers, with
        // any "tel:" prefix stripped, fill the slots and the rest go to the remark.
        std::stable_sort(tels.begin(), tels.end(),
                         [](const TProp& a, const TProp& b) { return telRank(a) < telRank(b); });
        size_t k = 0;
        for (const TProp& p : tels) {
            QString t = textValue(p, escapes).trimmed();
            if (t.startsWith(QStringLiteral("tel:"))) t = t.mid(4);
            if (t.isEmpty()) continue;
            if (k < 4)
                c.Tel[k++] = t;
            else
                extra << QStringLiteral("전화: ") + t;
        }
    }
    // Leftover values follow the card's own note, separated by CRLF.
    if (!extra.isEmpty())
        c.Remark =
            joinNonEmpty({c.Remark, extra.join(QStringLiteral("\r\n"))}, QStringLiteral("\r\n"));
    return true;
}

// Works line by line, each line kept with its newline. Nested BEGIN/END lines keep an embedded
// card inside its parent, and text outside any card is dropped.
QList<QByteArray> UF_SplitVCards(const QByteArray& AData) {
    QList<QByteArray> out;
    QByteArray cur;
    int depth = 0;
    qsizetype pos = 0;
    while (pos < AData.size()) {
        qsizetype end = AData.indexOf('\n', pos);
        if (end < 0) end = AData.size();
        const QByteArray line = AData.mid(pos, end - pos + 1);
        pos = end + 1;
        const QByteArray key = line.trimmed().toUpper();
        if (key == "BEGIN:VCARD") ++depth;
        if (depth > 0) cur += line;
        // An END outside any card is ignored, so depth never goes negative.
        if (key == "END:VCARD" && depth > 0 && --depth == 0) {
            out << cur;
            cur.clear();
        }
    }
    if (!cur.isEmpty()) out << cur; // a card without its end, named as malformed later
    return out;
}

TVCardFile UF_ParseVCardFile(const QByteArray& AData) {
    TVCardFile f;
    QByteArray data = AData;
    // A UTF-8 byte order mark is removed so that the first BEGIN:VCARD line still matches.
    if (data.startsWith("\xEF\xBB\xBF")) data = data.mid(3);
    const QList<QByteArray> cards = UF_SplitVCards(data);
    // Cards are parsed independently. A failure is recorded with its 1-based position, such as "3"
    // for the third card, and parsing goes on with the next card.
    for (qsizetype i = 0; i < cards.size(); ++i) {
        TContact c;
        QString err;
        if (UF_VCardToContact(cards.at(i), c, err))
            f.Contacts << c;
        else
            f.Errors << QStringLiteral("%1번째 연락처: ").arg(i + 1) + err;
    }
    return f;
}
