#include "core/lib/Cp949.h"
#include <QList>

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts in; on a character it cannot convert calls onBad, which may
    // append a replacement to out and returns false to stop.
    template <class OnBad>
    bool run(const QByteArray& in, QByteArray& out, int badSkip, OnBad onBad) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.constData());
        size_t left = size_t(in.size());
        char buf[4096];
        while (left > 0) {
            char* dst = buf;
            size_t room = sizeof buf;
            size_t r = iconv(cd_, &src, &left, &dst, &room);
            out.append(buf, int(dst - buf));
            if (r != size_t(-1)) continue;
            if (errno == E2BIG) continue;
            if (!onBad(out)) return false;
            // EILSEQ or EINVAL: skip the offending unit
            size_t skip = std::min(left, size_t(badSkip));
            src += skip;
            left -= skip;
        }
        char* dst = buf;
        size_t room = sizeof buf;
        iconv(cd_, nullptr, nullptr, &dst, &room);
        out.append(buf, int(dst - buf));
        return true;
    }

private:
    iconv_t cd_;
};

QByteArray toUcs4(const QString& text) {
    QList<uint> units = text.toUcs4();
    return QByteArray(reinterpret_cast<const char*>(units.constData()),
                      units.size() * static_cast<qsizetype>(sizeof(uint)));
}

// Opened in each thread at the first text that is not plain ASCII. (Made
// function-local, they left the leak checker's thread scan crashing at exit.)
thread_local Converter g_enc("CP949", "UCS-4LE");
thread_local Converter g_dec("UTF-8", "CP949");

// Code page 949 keeps ASCII as it is, so ASCII needs no converter.
bool isAscii(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

bool isAscii(const QByteArray& bytes) {
    for (const char b : bytes)
        if (static_cast<unsigned char>(b) >= 0x80) return false;
    return true;
}

} // namespace

namespace Cp949 {

std::optional<QByteArray> encodeStrict(const QString& text) {
    if (isAscii(text)) return text.toLatin1();
    QByteArray out;
    if (!g_enc.run(toUcs4(text), out, 4, [](QByteArray&) { return false; })) return std::nullopt;
    return out;
}

QByteArray encode(const QString& text) {
    if (isAscii(text)) return text.toLatin1();
    QByteArray out;
    g_enc.run(toUcs4(text), out, 4, [](QByteArray& o) {
        o.append('?');
        return true;
    });
    return out;
}

bool canEncode(const QString& text) {
    return encodeStrict(text).has_value();
}

QString decode(const QByteArray& bytes) {
    if (isAscii(bytes)) return QString::fromLatin1(bytes);
    QByteArray out;
    g_dec.run(bytes, out, 1, [](QByteArray& o) {
        o.append("\xEF\xBF\xBD");
        return true;
    });
    return QString::fromUtf8(out);
}

} // namespace Cp949
