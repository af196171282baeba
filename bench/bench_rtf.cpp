// RTF read and write throughput on note bodies of 2 to 50 KB of formatted
// Korean text: our writer's form (code page 949 escapes) and a word
// processor's form (\uN with code page 949 fallbacks). Goal: over 20 MB/s
// each way.
#include "core/lib/Cp949.h"
#include "rtf/Rtf.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QStringList kWords = {
    QStringLiteral("오늘은"),   QStringLiteral("회의"),        QStringLiteral("결과를"),
    QStringLiteral("정리하여"), QStringLiteral("메모로"),      QStringLiteral("남깁니다."),
    QStringLiteral("다음"),     QStringLiteral("주"),          QStringLiteral("월요일까지"),
    QStringLiteral("보고서를"), QStringLiteral("제출해야"),    QStringLiteral("합니다."),
    QStringLiteral("예산"),     QStringLiteral("1,250,000원"), QStringLiteral("(부가세"),
    QStringLiteral("포함)"),    QStringLiteral("일정:"),       QStringLiteral("10:30"),
};

// Paragraphs of Korean words with bold, coloured, highlighted and larger
// runs, alternating alignments, until the RTF reaches ABytes.
void fill(QTextDocument& ADoc, qsizetype ABytes) {
    QTextCursor c(&ADoc);
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("굴림")});
    plain.setFontPointSize(10);
    QTextCharFormat bold = plain, red = plain, marked = plain, big = plain;
    bold.setFontWeight(QFont::Bold);
    red.setForeground(QColor(200, 0, 0));
    marked.setBackground(QColor(255, 255, 0));
    big.setFontPointSize(14);
    big.setFontFamilies({QStringLiteral("바탕")});
    const QTextCharFormat* runs[] = {&plain, &plain, &bold, &plain, &red, &plain, &marked, &big};
    int n = 0;
    while (UF_WriteRtf(&ADoc).size() < ABytes) {
        QTextBlockFormat block;
        block.setAlignment(n % 5 == 4 ? Qt::AlignHCenter : Qt::AlignLeft);
        if (n > 0) c.insertBlock(block, plain);
        for (int w = 0; w < 40; ++w, ++n)
            c.insertText(kWords[n % kWords.size()] + u' ', *runs[(n / 3) % 8]);
    }
}

// The same RTF as a word processor writes Korean: \uN, then the two code
// page 949 bytes for readers without Unicode.
QByteArray unicodeForm(const QByteArray& ARtf) {
    static const QRegularExpression pair(QStringLiteral(R"(\\'([89a-f][0-9a-f])\\'([0-9a-f]{2}))"));
    const QString text = QString::fromLatin1(ARtf);
    QString out;
    qsizetype at = 0;
    for (auto it = pair.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(text).mid(at, m.capturedStart() - at);
        const QByteArray bytes = QByteArray::fromHex((m.captured(1) + m.captured(2)).toLatin1());
        out += QStringLiteral("\\u%1").arg(qint16(Cp949::decode(bytes).at(0).unicode())) +
               m.captured(0);
        at = m.capturedEnd();
    }
    out += QStringView(text).mid(at);
    return out.replace(QStringLiteral("\\uc1"), QStringLiteral("\\uc2")).toLatin1();
}

// Median MB/s of runs of AWork, each repeated until it has taken 50 ms.
double throughput(qsizetype ABytes, const std::function<void()>& AWork) {
    std::vector<double> rates;
    for (int run = 0; run < 7; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        int reps = 0;
        double s = 0;
        do {
            AWork();
            ++reps;
            s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        } while (s < 0.05);
        rates.push_back(double(ABytes) * reps / s / 1e6);
    }
    std::sort(rates.begin(), rates.end());
    return rates[rates.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::printf("%8s %12s %12s %14s\n", "body", "write MB/s", "read MB/s", "read \\uN MB/s");
    bool ok = true;
    for (const qsizetype kb : {2, 10, 50}) {
        QTextDocument doc;
        fill(doc, kb * 1024);
        const QByteArray rtf = UF_WriteRtf(&doc);
        const QByteArray unicode = unicodeForm(rtf);
        QTextDocument target;
        const double write = throughput(rtf.size(), [&] { UF_WriteRtf(&doc); });
        const double read = throughput(rtf.size(), [&] { UF_ReadRtf(rtf, &target); });
        const double readU = throughput(unicode.size(), [&] { UF_ReadRtf(unicode, &target); });
        if (target.toPlainText() != doc.toPlainText()) {
            std::fprintf(stderr, "the \\uN form of %lld KB did not read back\n",
                         static_cast<long long>(kb));
            ok = false;
        }
        std::printf("%5lld KB %12.1f %12.1f %14.1f\n", static_cast<long long>(rtf.size() / 1024),
                    write, read, readU);
    }
    std::printf("goal: over 20 MB/s each way\n");
    return ok ? 0 : 1;
}
