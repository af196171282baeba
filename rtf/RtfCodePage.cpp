#include "rtf/RtfCodePage.h"

#include "core/lib/Cp949.h"

#include <array>
#include <cerrno>
#include <iconv.h>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace {

// Code pages iconv reads, besides 949 and 65001, which have their own paths.
constexpr std::pair<int, const char*> kIconvNames[] = {
    {437, "CP437"},   {850, "CP850"},       {874, "CP874"},   {932, "CP932"},   {936, "CP936"},
    {950, "CP950"},   {1250, "CP1250"},     {1251, "CP1251"}, {1252, "CP1252"}, {1253, "CP1253"},
    {1254, "CP1254"}, {1255, "CP1255"},     {1256, "CP1256"}, {1257, "CP1257"}, {1258, "CP1258"},
    {1361, "JOHAB"},  {10000, "MACINTOSH"},
};

// Font character sets and their code pages; the symbol set's bytes are read
// as Western text.
constexpr std::pair<int, int> kCharsets[] = {
    {0, 1252},   {2, 1252},   {77, 10000}, {128, 932},  {129, 949},  {130, 1361},
    {134, 936},  {136, 950},  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255},
    {178, 1256}, {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}, {254, 437},
};

// The iconv name of a code page; a code page iconv is not asked about is
// read as 1252.
const char* iconvName(int ACodePage) {
    for (const auto& [cp, name] : kIconvNames)
        if (cp == ACodePage) return name;
    return "CP1252";
}

// One open iconv descriptor per iconv name and thread; -1 when iconv cannot
// convert from that code page.
class TDecoders {
public:
    ~TDecoders() {
        for (auto& [name, cd] : open_)
            if (cd != iconv_t(-1)) iconv_close(cd);
    }
    iconv_t get(const char* AName) {
        auto it = open_.find(AName);
        if (it == open_.end()) it = open_.emplace(AName, iconv_open("UTF-8", AName)).first;
        return it->second;
    }

private:
    std::map<const char*, iconv_t> open_; // names from kIconvNames only
};

thread_local TDecoders g_decoders;

QString iconvDecode(iconv_t ACd, const QByteArray& ABytes) {
    iconv(ACd, nullptr, nullptr, nullptr, nullptr);
    QByteArray out;
    out.reserve(ABytes.size() * 3 / 2 + 16);
    char* src = const_cast<char*>(ABytes.constData());
    size_t left = size_t(ABytes.size());
    char buf[4096];
    while (left > 0) {
        char* dst = buf;
        size_t room = sizeof buf;
        const size_t r = iconv(ACd, &src, &left, &dst, &room);
        out.append(buf, dst - buf);
        if (r != size_t(-1) || errno == E2BIG) continue;
        out.append("\xEF\xBF\xBD"); // a byte the code page does not define
        ++src;
        --left;
    }
    return QString::fromUtf8(out);
}

// Code page 949 forms of the whole Basic Multilingual Plane, made with one
// conversion the first time a writer needs them.
std::array<quint16, 0x10000> makeKoreanTable() {
    std::array<quint16, 0x10000> table{};
    QString units;
    for (char32_t u = 0x80; u < 0x10000; ++u)
        if (u < 0xD800 || u > 0xDFFF) units.append(QChar(char16_t(u)));
    const QByteArray bytes = Cp949::encode(units);
    const QString back = Cp949::decode(bytes);
    qsizetype at = 0;
    for (qsizetype i = 0; i < units.size() && at < bytes.size(); ++i) {
        const auto lead = quint8(bytes[at]);
        if (lead < 0x81 || at + 1 >= bytes.size()) { // '?': no form
            ++at;
            continue;
        }
        const quint16 code = quint16(lead << 8 | quint8(bytes[at + 1]));
        at += 2;
        // a form that reads back as another character would change the text
        if (back.size() == units.size() && back[i] == units[i]) table[units[i].unicode()] = code;
    }
    return table;
}

} // namespace

namespace RtfCodePage {

int ofCharset(int ACharset) {
    for (const auto& [charset, cp] : kCharsets)
        if (charset == ACharset) return cp;
    return 0;
}

QString decode(int ACodePage, const QByteArray& ABytes) {
    if (ACodePage == kKorean) return Cp949::decode(ABytes);
    if (ACodePage == 65001) return QString::fromUtf8(ABytes);
    iconv_t cd = g_decoders.get(iconvName(ACodePage));
    if (cd == iconv_t(-1)) cd = g_decoders.get("CP1252");
    if (cd == iconv_t(-1)) return QString::fromLatin1(ABytes);
    return iconvDecode(cd, ABytes);
}

quint16 koreanCode(char16_t AUnit) {
    static std::once_flag once;
    static std::unique_ptr<std::array<quint16, 0x10000>> table;
    std::call_once(
        once, [] { table = std::make_unique<std::array<quint16, 0x10000>>(makeKoreanTable()); });
    return (*table)[AUnit];
}

} // namespace RtfCodePage
