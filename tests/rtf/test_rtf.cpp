/*
 * Tests the RTF reader and writer with QTextDocument. describe turns a document into one line per
 * paragraph, marking paragraph format, font and style changes and pictures. A read is then checked
 * against one expected string, and a written-then-read document against the one it came from.
 * Fixture files cover what other programs write, while byte strings in the data rows cover
 * decoding, damaged input and input built to exhaust time or memory, which a watchdog bounds.
 * Further tests cover the font table's cap, files cut at every byte, pasting at a cursor with one
 * undo step, and a read replacing earlier content.
 */
#include "rtf/Rtf.h"
#include "tests/common/Watchdog.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

namespace {

QByteArray fixture(const QString& AName) {
    // the folder comes from the build, so a compiler cache that rewrites
    // source paths cannot hide the fixtures
    QFile file(QStringLiteral(LARK_RTF_FIXTURES "/") + AName);
    // An unreadable file gives an empty array, which the tests check before reading.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Only JPEG pictures are written as they came; others may become PNG.
QString kindOf(const QByteArray& AData) {
    // The leading space lets the result follow the size directly in the picture marker. Bytes
    // without that start, or none at all, give nothing.
    return AData.startsWith("\xFF\xD8") ? QStringLiteral(" jpeg") : QString();
}

QImage imageOf(const QTextDocument& ADoc, const QTextImageFormat& AFormat) {
    // Looks the picture up by the format's name among the document's resources; a name with no
    // resource gives a null image.
    return qvariant_cast<QImage>(ADoc.resource(QTextDocument::ImageResource, QUrl(AFormat.name())));
}

// Margins are in pixels and shown in twips at 15 per pixel: a 48-pixel left margin shows as li720,
// and a -24 indent as fi-360. Zero values are left out, and a paragraph with nothing to show gives
// an empty string.
QString paraOf(const QTextBlockFormat& AFormat) {
    QStringList p;
    const Qt::Alignment a = AFormat.alignment();
    if (a & Qt::AlignHCenter) p << QStringLiteral("c");
    if (a & Qt::AlignRight) p << QStringLiteral("r");
    if (a & Qt::AlignJustify) p << QStringLiteral("j");
    const auto twips = [&](const char* AName, double APixels) {
        if (APixels != 0) p << QLatin1String(AName) + QString::number(qRound(APixels * 15));
    };
    twips("li", AFormat.leftMargin());
    twips("ri", AFormat.rightMargin());
    twips("fi", AFormat.textIndent());
    twips("sb", AFormat.topMargin());
    twips("sa", AFormat.bottomMargin());
    return p.isEmpty() ? QString() : u'[' + p.join(u' ') + u']';
}

QString styleOf(const QTextCharFormat& AFormat) {
    QStringList s;
    // Any weight from DemiBold up counts as bold.
    if (AFormat.fontWeight() >= QFont::DemiBold) s << QStringLiteral("b");
    if (AFormat.fontItalic()) s << QStringLiteral("i");
    if (AFormat.fontUnderline()) s << QStringLiteral("u");
    if (AFormat.fontStrikeOut()) s << QStringLiteral("s");
    // Hidden text is marked instead of its colour, so its foreground never shows.
    if (AFormat.hasProperty(kRtfHiddenText))
        s << QStringLiteral("hidden");
    else if (AFormat.foreground().style() != Qt::NoBrush)
        s << QStringLiteral("fg") + AFormat.foreground().color().name();
    if (AFormat.background().style() != Qt::NoBrush)
        s << QStringLiteral("bg") + AFormat.background().color().name();
    // The braces are always written, so plain text gives {}.
    return u'{' + s.join(u' ') + u'}';
}

// The document as one line per paragraph: "[c li720]" for paragraph
// formatting, "<family size>" where the font changes, "{b i u s fg bg}"
// where the style changes, "<img WxH jpeg PxQ>" for a picture shown at W x H
// from a P x Q image.
QString describe(const QTextDocument& ADoc) {
    QStringList blocks;
    // Font and style carry from paragraph to paragraph and only changes are written. That is why
    // [r]right in the wordpad_runs expectation shows no font: it stays at Arial 14.
    QString font, style = QStringLiteral("{}");
    for (QTextBlock b = ADoc.begin(); b.isValid(); b = b.next()) {
        QString line = paraOf(b.blockFormat());
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat cf = f.charFormat();
            if (cf.isImageFormat()) {
                const QTextImageFormat img = cf.toImageFormat();
                // The shown size is the format's width and height where set, else the image's own.
                // The editor's JPEG, set to 80 x 40 over a 40 x 20 image, shows as <img 80x40 jpeg
                // 40x20>.
                const QSize px = imageOf(ADoc, img).size();
                line += QStringLiteral("<img %1x%2%3 %4x%5>")
                            .arg(img.width() > 0 ? img.width() : px.width())
                            .arg(img.height() > 0 ? img.height() : px.height())
                            .arg(kindOf(img.property(kRtfPictureData).toByteArray()))
                            .arg(px.width())
                            .arg(px.height());
                // A picture leaves the tracked font and style as they were.
                continue;
            }
            const QStringList families = cf.fontFamilies().toStringList();
            // Hidden text takes its size from the kRtfHiddenText value halved, so 32 shows as 16.
            // Other text uses its own point size, or else the document's default.
            const QString f2 = QStringLiteral("<%1 %2>").arg(
                families.isEmpty() ? ADoc.defaultFont().family() : families.first(),
                QString::number(cf.hasProperty(kRtfHiddenText)
                                    ? cf.intProperty(kRtfHiddenText) / 2.0
                                : cf.hasProperty(QTextFormat::FontPointSize)
                                    ? cf.fontPointSize()
                                    : ADoc.defaultFont().pointSizeF()));
            // The assignment also keeps the new font for the next comparison.
            if (f2 != font) line += font = f2;
            if (styleOf(cf) != style) line += style = styleOf(cf);
            QString text = f.text();
            // Line breaks and tabs are spelled out so they can be seen in the expected strings.
            text.replace(QChar::LineSeparator, QStringLiteral("<br>"));
            text.replace(u'\t', QStringLiteral("<tab>"));
            line += text;
        }
        blocks << line;
    }
    return blocks.join(u'\n');
}

QList<QImage> imagesOf(const QTextDocument& ADoc) {
    QList<QImage> images;
    // Pictures in document order, to be compared by their pixels.
    for (QTextBlock b = ADoc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                images << imageOf(ADoc, it.fragment().charFormat().toImageFormat());
    return images;
}

QByteArrayList pictureBytesOf(const QTextDocument& ADoc) {
    QByteArrayList data;
    for (QTextBlock b = ADoc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                data << it.fragment().charFormat().property(kRtfPictureData).toByteArray();
    return data;
}

QString textOf(const QByteArray& ARtf) {
    QTextDocument doc;
    // A failed read gives <not read>, which matches no expected text.
    if (!UF_ReadRtf(ARtf, &doc)) return QStringLiteral("<not read>");
    // the raw text keeps no-break spaces
    return doc.toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

// A body whose every word has its own font and colour, as a font sampler
// pasted from elsewhere has.
QByteArray manyFontsRtf(int AFonts) {
    // One font-table entry per font, all with character set 129, and one colour per font; then one
    // paragraph per font in that font, colour and size.
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg949\\deff0{\\fonttbl";
    for (int i = 0; i < AFonts; ++i)
        rtf += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset129 Font" + QByteArray::number(i) +
               ";}";
    rtf += "}{\\colortbl ;";
    for (int i = 0; i < AFonts; ++i)
        rtf += "\\red" + QByteArray::number(i % 256) + "\\green" +
               QByteArray::number(i / 256 % 256) + "\\blue7;";
    rtf += "}\r\n";
    for (int i = 0; i < AFonts; ++i)
        rtf += "\\f" + QByteArray::number(i) + "\\cf" + QByteArray::number(i + 1) + "\\fs" +
               QByteArray::number(16 + i % 9) + " w\\par\r\n";
    return rtf + "}";
}

QSet<QString> familiesOf(const QTextDocument& ADoc) {
    QSet<QString> families;
    for (QTextBlock b = ADoc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            for (const QString& f : it.fragment().charFormat().fontFamilies().toStringList())
                families.insert(f);
    return families;
}

QByteArray jpegBytes() {
    // A 40 x 20 picture of one colour, encoded to JPEG in memory.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(QColor(30, 160, 90));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return data;
}

// A document with everything the writer has to carry, made as the editor
// makes it.
void buildRichDocument(QTextDocument& ADoc) {
    // Five paragraphs: mixed runs with a line break, a centred one with a PNG, a right-aligned one
    // with a JPEG, an empty justified one and a last line.
    QTextCursor c(&ADoc);
    QTextCharFormat base;
    base.setFontFamilies({QStringLiteral("굴림")});
    base.setFontPointSize(10);
    // Backslash and braces, a character outside the Basic Multilingual Plane and a tab all need
    // special handling when written.
    c.insertText(QStringLiteral("한글과 English, 특수: \\ { } 😀 ∮ ﬁ\t탭"), base);
    QTextCharFormat bold = base;
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(QColor(200, 0, 0));
    c.insertText(QStringLiteral(" 굵은 빨강"), bold);
    QTextCharFormat marked = base;
    marked.setFontItalic(true);
    marked.setFontUnderline(true);
    marked.setFontStrikeOut(true);
    marked.setBackground(QColor(255, 255, 0));
    marked.setFontPointSize(10.5);
    c.insertText(QStringLiteral(" 기울임") + QChar(QChar::LineSeparator) + QStringLiteral("다음"),
                 marked);

    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // In paraOf these show as li720 and fi-360.
    centred.setLeftMargin(48);
    centred.setTextIndent(-24);
    QTextCharFormat other = base;
    other.setFontFamilies({QStringLiteral("Noto Serif")});
    other.setFontPointSize(14);
    c.insertBlock(centred, other);
    c.insertText(QStringLiteral("가운데 "), other);
    QImage png(12, 6, QImage::Format_ARGB32);
    png.fill(QColor(10, 20, 30, 128));
    // The PNG exists only as a resource with no kRtfPictureData, so its bytes are not checked
    // after a round trip.
    ADoc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mem:png")), png);
    QTextImageFormat pngFormat;
    pngFormat.setName(QStringLiteral("mem:png"));
    c.insertImage(pngFormat);

    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    right.setRightMargin(20);
    right.setTopMargin(8);
    right.setBottomMargin(4);
    c.insertBlock(right, base);
    const QByteArray jpeg = jpegBytes();
    ADoc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mem:jpeg")),
                     QImage::fromData(jpeg));
    QTextImageFormat jpegFormat;
    jpegFormat.setName(QStringLiteral("mem:jpeg"));
    jpegFormat.setWidth(80);
    jpegFormat.setHeight(40);
    // The JPEG carries its own bytes and is shown at twice its pixel size.
    jpegFormat.setProperty(kRtfPictureData, jpeg);
    c.insertImage(jpegFormat);
    c.insertText(QStringLiteral(" 오른쪽"), base);

    QTextBlockFormat justified;
    justified.setAlignment(Qt::AlignJustify);
    c.insertBlock(justified, base);
    c.insertBlock(QTextBlockFormat(), base); // an empty line
    c.insertText(QStringLiteral("끝"), base);
}

} // namespace

class TestRtf : public QObject {
    Q_OBJECT
private slots:
    // Files in the forms that rich-edit controls and word processors write.
    void readsFixtures_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        // warns says whether the read must leave a warning.
        QTest::addColumn<bool>("warns");
        QTest::newRow("Korean in code page 949 bytes")
            << "richedit_cp949.rtf" << QStringLiteral("<굴림 10>안녕하세요, 한글 똠") << false;
        QTest::newRow("the same text as \\uN")
            << "word_unicode.rtf" << QStringLiteral("<Batang 10>안녕하세요, 한글 똠") << false;
        QTest::newRow("mixed runs and paragraphs")
            << "wordpad_runs.rtf"
            << QStringLiteral("[sa200]<맑은 고딕 11>plain {b}bold{} {i}italic{} {u}under{} "
                              "{s}strike{} {fg#ff0000}red{} {bg#ffff00}yellow{} "
                              "{b i fg#0000ff}메모\n"
                              "[c]<Arial 14>{}centered\n"
                              "[r]right\n"
                              "[li720 ri360 fi-360]indented<br>second line<tab>tabbed")
            << false;
        QTest::newRow("font table with character sets")
            << "font_charsets.rtf"
            << QStringLiteral(
                   "<Times New Roman 12>café <궁서 12>궁서<MS Gothic 12>あ<Times New Roman 12>.")
            << false;
        QTest::newRow("unknown destinations")
            << "unknown_destinations.rtf"
            << QStringLiteral("<굴림 10>before after {u fg#0000ff}link\n{hidden}hidden{}end")
            << false;
        // as word processors write them: Korean bold, italic, underline,
        // size and font through the double-byte run's associated words
        // (right-to-left ones ignored), Latin fonts in a Korean document,
        // hidden text and aligned paragraphs
        QTest::newRow("associated properties of Korean runs")
            << "word_assoc.rtf"
            << QStringLiteral("<Times New Roman 12>plain <Batang 12>한글\n"
                              "<Times New Roman 12>{b}bold <Batang 12>한글굵게"
                              "<Times New Roman 12>{} only\n"
                              "<Gulim 24>큰글씨<Times New Roman 12> small\n"
                              "<Batang 12>{i u}기울임<Times New Roman 12>{} <Batang 12>보통")
            << false;
        QTest::newRow("code page by the font's character set")
            << "word_charsets.rtf"
            << QStringLiteral("<Arial 10>Größe <굴림 10>한글 <Courier 10>한 <Times CE 10>ą "
                              "<Times Cyr 10>А")
            << false;
        QTest::newRow("hidden text and alignment")
            << "word_hidden_align.rtf"
            << QStringLiteral("<Gulim 10>visible {hidden}hidden 한{}after\n[c]centred\n[r]right\n"
                              "left <Gulim 16>{hidden}tail")
            << false;
        QTest::newRow("JPEG picture")
            << "picture_jpeg.rtf" << QStringLiteral("<굴림 10>그림: <img 32x16 jpeg 32x16> end")
            << false;
        // The character cut short at the end reads as U+FFFD, and the read warns.
        QTest::newRow("truncated file")
            << "truncated.rtf"
            << QStringLiteral("<굴림 10>첫 줄\n{b}두 번째 {b fg#ff0000}줄의 중간에서 끊\uFFFD")
            << true;
    }
    void readsFixtures() {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        QFETCH(bool, warns);
        const QByteArray rtf = fixture(file);
        QVERIFY(!rtf.isEmpty());
        QTextDocument doc;
        QString warning;
        QVERIFY(UF_ReadRtf(rtf, &doc, &warning));
        QCOMPARE(describe(doc), expected);
        QCOMPARE(!warning.isEmpty(), warns);
    }

    // What we write reads back the same, for every fixture and for a
    // document made in the editor.
    void writtenReadsBack_data() {
        QTest::addColumn<QString>("file");
        // An empty name selects buildRichDocument's document instead of a fixture.
        const QStringList files{"richedit_cp949.rtf",
                                "word_unicode.rtf",
                                "wordpad_runs.rtf",
                                "font_charsets.rtf",
                                "unknown_destinations.rtf",
                                "picture_jpeg.rtf",
                                "truncated.rtf",
                                "word_assoc.rtf",
                                "word_charsets.rtf",
                                "word_hidden_align.rtf",
                                QString()};
        for (const QString& f : files)
            QTest::newRow(f.isEmpty() ? "editor document" : qPrintable(f)) << f;
    }
    void writtenReadsBack() {
        QFETCH(QString, file);
        QTextDocument original;
        if (file.isEmpty())
            buildRichDocument(original);
        else
            QVERIFY(UF_ReadRtf(fixture(file), &original));

        const QByteArray rtf = UF_WriteRtf(&original);
        QTextDocument back;
        QString warning;
        QVERIFY(UF_ReadRtf(rtf, &back, &warning));
        // Even a truncated fixture is written out as complete RTF that reads back without a
        // warning.
        QCOMPARE(warning, QString());
        QCOMPARE(describe(back), describe(original));
        // describe covers fonts, styles, paragraphs and picture sizes, and imagesOf adds the
        // pixels.
        QCOMPARE(imagesOf(back), imagesOf(original));
        // JPEG pictures keep their bytes
        const QByteArrayList before = pictureBytesOf(original), after = pictureBytesOf(back);
        QCOMPARE(after.size(), before.size());
        for (qsizetype i = 0; i < before.size(); ++i)
            if (!before[i].isEmpty()) QCOMPARE(after[i], before[i]);
    }

    // Other programs read Korean bold, italic, underline, font and size
    // from the double-byte run's associated words, and hidden text as \v.
    void writesAssociatedWordsAndHidden() {
        QTextDocument doc;
        QVERIFY(UF_ReadRtf(fixture("word_assoc.rtf"), &doc));
        const QByteArray rtf = UF_WriteRtf(&doc);
        // The expected control words are matched as exact byte sequences, so their order in the
        // output matters.
        QVERIFY(rtf.contains("\\dbch\\af1\\afs24\\ab0"));
        QVERIFY(rtf.contains("\\b\\dbch\\af1\\ab bold"));
        QVERIFY(rtf.contains("\\afs48"));
        QVERIFY(rtf.contains("\\ai\\aul"));
        QVERIFY(UF_ReadRtf(fixture("word_hidden_align.rtf"), &doc));
        const QByteArray hidden = UF_WriteRtf(&doc);
        QVERIFY(hidden.contains("\\v\\dbch"));
        QVERIFY(hidden.contains("\\fs32"));
        QVERIFY(hidden.contains("\\qc"));
        QVERIFY(hidden.contains("\\qr"));
    }

    // Other programs get 7-bit RTF with Korean in code page 949 escapes
    // under Korean fonts, and \uN for what code page 949 lacks.
    void writesKoreanForOtherPrograms() {
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("한글 😀"));
        const QByteArray rtf = UF_WriteRtf(&doc);
        // Every byte must be 7-bit.
        QVERIFY(std::all_of(rtf.begin(), rtf.end(), [](char c) { return quint8(c) < 0x80; }));
        QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg949"));
        QVERIFY(rtf.contains("\\fcharset129"));
        // 한글 goes out as code page 949 escapes.
        QVERIFY(rtf.contains("\\'c7\\'d1\\'b1\\'db"));
        QVERIFY(rtf.contains("\\uc1"));
        QVERIFY(rtf.contains("\\u-10179?\\u-8704?"));
    }

    void decodesText_data() {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        QTest::newRow("1252") << QByteArray(R"({\rtf1\ansi\ansicpg1252 caf\'e9})") << "café";
        QTest::newRow("949") << QByteArray(R"({\rtf1\ansi\ansicpg949 \'c7\'d1})") << "한";
        // A trail byte may be written as a plain letter: \'8c and c together form one character.
        QTest::newRow("949 trail byte as a letter")
            << QByteArray(R"({\rtf1\ansi\ansicpg949 \'8cc})") << "똠";
        QTest::newRow("932") << QByteArray(R"({\rtf1\ansi\ansicpg932 \'82\'a0})") << "あ";
        // Here the trail byte is a backslash, written escaped.
        QTest::newRow("932 trail byte as an escaped backslash")
            << QByteArray(R"({\rtf1\ansi\ansicpg932 \'95\\})") << "表";
        QTest::newRow("936") << QByteArray(R"({\rtf1\ansi\ansicpg936 \'c4\'e3})") << "你";
        QTest::newRow("950") << QByteArray(R"({\rtf1\ansi\ansicpg950 \'a7A})") << "你";
        QTest::newRow("1251") << QByteArray(R"({\rtf1\ansi\ansicpg1251 \'c0})") << "А";
        QTest::newRow("65001") << QByteArray(R"({\rtf1\ansi\ansicpg65001 \'ed\'95\'9c})") << "한";
        // An unknown code page decodes as 1252.
        QTest::newRow("unknown code page as 1252")
            << QByteArray(R"({\rtf1\ansi\ansicpg12345 \'e9})") << "é";
        QTest::newRow("Korean font in a Western document")
            << QByteArray(
                   R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset129 Gulim;}}\f0\'c7\'d1})")
            << "한";
        // A font with character set 0 overrides the document's code page, so each byte is one
        // character.
        QTest::newRow("Western font, high bytes, Korean document")
            << QByteArray(R"({\rtf1\ansi\ansicpg949{\fonttbl{\f0\fcharset0 Arial;}}\f0\'c7\'d1})")
            << "ÇÑ";
        // A font without a character set uses the document's code page.
        QTest::newRow("font without a character set, Korean document")
            << QByteArray(R"({\rtf1\ansi\ansicpg949{\fonttbl{\f0 Gulim;}}\f0\'c7\'d1})") << "한";
        // After \dbch\af1 the bytes decode in the code page of font f1, not of the current font
        // f0.
        QTest::newRow("bytes after \\dbch\\af in that font's code page")
            << QByteArray(
                   R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset0 Arial;}{\f1\fcharset129 Gulim;}})"
                   R"(\f0\loch\f0\dbch\af1\'c7\'d1})")
            << "한";
        QTest::newRow("ANSI font, Western byte, Korean document")
            << QByteArray(R"({\rtf1\ansi\ansicpg949{\fonttbl{\f0\fcharset0 Arial;}}\f0 caf\'e9})")
            << "café";
        QTest::newRow("\\uc1 fallback") << QByteArray(R"({\rtf1 \uc1\u54620?x})") << "한x";
        QTest::newRow("\\uc2 fallback of two escapes")
            << QByteArray(R"({\rtf1 \uc2\u54620\'c7\'d1x})") << "한x";
        QTest::newRow("\\uc0") << QByteArray(R"({\rtf1 \uc0\u54620 x})") << "한x";
        QTest::newRow("surrogate pair") << QByteArray(R"({\rtf1 \u-10179?\u-8704?})") << "😀";
        QTest::newRow("fallback ends with its group")
            << QByteArray(R"({\rtf1 {\uc5\u54620 ab}cd})") << "한cd";
        // One fallback may be a whole control word.
        QTest::newRow("fallback control word") << QByteArray(R"({\rtf1 \u8226\bullet x})") << "•x";
        QTest::newRow("ANSI text with a Unicode twin")
            << QByteArray(R"({\rtf1 {\upr{ansi}{\*\ud{unicode}}}})") << "unicode";
        QTest::newRow("special characters")
            << QByteArray(
                   R"({\rtf1 a\~b\_c\emdash d\endash e\lquote f\rquote\ldblquote g\rdblquote})")
            << QStringLiteral("a\u00A0b\u2011c\u2014d\u2013e\u2018f\u2019\u201Cg\u201D");
        // A backslash before CR LF ends a paragraph just as \par does.
        QTest::newRow("paragraph marks")
            << QByteArray("{\\rtf1 a\\par\\par b\\\r\nc\\par}") << "a\n\nb\nc";
        // Anything after the outermost group's closing brace is ignored.
        QTest::newRow("text after the outermost group") << QByteArray(R"({\rtf1 a}b)") << "a";
    }
    void decodesText() {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QCOMPARE(textOf(rtf), text);
    }

    // Bad input never crashes; it reads what it can and says so.
    void damagedInput_data() {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("warns");
        // Input that is not RTF fails to read and, as damagedInput checks, leaves the document as
        // it was.
        QTest::newRow("empty") << QByteArray() << false << QString() << false;
        QTest::newRow("plain text") << QByteArray("hello") << false << QString() << false;
        QTest::newRow("header only") << QByteArray("{\\rtf1") << true << QString() << true;
        QTest::newRow("extra closing braces") << QByteArray("{\\rtf1 a}}}") << true << "a" << false;
        // 200000 open groups still yield their text, with a warning.
        QTest::newRow("deep nesting")
            << QByteArray("{\\rtf1 ") + QByteArray(200000, '{') + "x" << true << "x" << true;
        // A \bin length beyond the data ends the read after a, with a warning.
        QTest::newRow("binary block past the end")
            << QByteArray("{\\rtf1 a{\\pict\\pngblip\\bin999999 abc") << true << "a" << true;
        // Numbers too large for their control words read without a warning; the text is not
        // checked.
        QTest::newRow("huge numbers")
            << QByteArray("{\\rtf1\\fs99999999999\\li-99999999999\\u99999999999 a}") << true
            << QString() << false;
        // Of the bad escapes only the plain characters are kept, giving zz a, with a warning.
        QTest::newRow("broken escapes")
            << QByteArray("{\\rtf1 \\'zz\\'4 a\\'") << true << "zz a" << true;
        // Out-of-range colour and font indexes are ignored without a warning.
        QTest::newRow("colour and font indexes out of range")
            << QByteArray("{\\rtf1\\cf-5\\highlight99\\f77 a}") << true << "a" << false;
        // The explicit length keeps the NUL byte inside the literal. NUL, the other control byte
        // and the \'00 escape are all dropped from the text.
        QTest::newRow("control bytes")
            << QByteArray("{\\rtf1 a\0b\x01\\'00c}", 17) << true << "abc" << false;
        // A picture that cannot be used is left out with a warning, keeping the text around it.
        QTest::newRow("damaged JPEG")
            << QByteArray("{\\rtf1 a{\\pict\\jpegblip ffd8ffe000104a46}b}") << true << "ab" << true;
        QTest::newRow("metafile picture")
            << QByteArray("{\\rtf1 a{\\pict\\wmetafile8 0100090000}b}") << true << "ab" << true;
    }
    void damagedInput() {
        QFETCH(QByteArray, rtf);
        QFETCH(bool, read);
        QFETCH(QString, text);
        QFETCH(bool, warns);
        QTextDocument doc;
        // Starting with text shows whether a failed read touched the document.
        doc.setPlainText(QStringLiteral("before"));
        QString warning;
        QCOMPARE(UF_ReadRtf(rtf, &doc, &warning), read);
        if (!read) {
            QCOMPARE(doc.toPlainText(), QStringLiteral("before"));
            return;
        }
        // Rows with a null text only check the result and the warning.
        if (!text.isNull()) QCOMPARE(doc.toPlainText(), text);
        QCOMPARE(!warning.isEmpty(), warns);
    }

    // Input made to exhaust time or memory reads in bounded time and
    // memory; the watchdog fails the suite instead of letting it hang.
    void hostileInput_data() {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<int>("paragraphs");
        QTest::addColumn<QString>("start");
        // Every font and colour of manyFontsRtf is used, one paragraph each.
        QTest::newRow("28572 fonts and colours in use") << manyFontsRtf(28572) << 28572 << "w";
        QTest::newRow("deep nesting")
            << QByteArray("{\\rtf1 ") + QByteArray(2000000, '{') + "x" << 1 << "x";
        // \bin claims the largest int in bytes while only 4 MiB follow.
        QByteArray bin = "{\\rtf1 a{\\pict\\pngblip\\bin2147483647 ";
        bin += QByteArray(4 << 20, '\x7f');
        QTest::newRow("huge \\bin") << bin << 1 << "a";
        QByteArray words = "{\\rtf1 ";
        // Each run changes size, font, colour and boldness before a single a, all in one
        // paragraph.
        for (int i = 0; i < 200000; ++i)
            words += "\\fs" + QByteArray::number(i % 3000) + "\\f" + QByteArray::number(i) +
                     "\\cf" + QByteArray::number(i) + "\\b\\b0 a";
        QTest::newRow("200000 format changes") << words + "}" << 1 << "aaaa";
    }
    void hostileInput() {
        QFETCH(QByteArray, rtf);
        QFETCH(int, paragraphs);
        QFETCH(QString, start);
        // The watchdog, named after the data row, fails the run if this row takes over 60 seconds.
        TWatchdog dog(QString::fromLatin1(QTest::currentDataTag()), std::chrono::seconds(60));
        QTextDocument doc;
        QVERIFY(UF_ReadRtf(rtf, &doc));
        QCOMPARE(doc.blockCount(), paragraphs);
        QVERIFY(doc.toPlainText().startsWith(start));
        // what we write of it reads back, also as a paste
        const QByteArray written = UF_WriteRtf(&doc);
        QTextDocument pasted;
        QTextCursor c(&pasted);
        // Inserting the written RTF at a cursor in an empty document must give the same text as
        // the full read.
        QVERIFY(UF_InsertRtf(written, c));
        QCOMPARE(pasted.toPlainText(), doc.toPlainText());
    }

    // Fonts beyond the table's cap take the default font; those within
    // keep theirs.
    void capsFontTable() {
        QTextDocument doc;
        QVERIFY(UF_ReadRtf(manyFontsRtf(3000), &doc));
        const QSet<QString> families = familiesOf(doc);
        QVERIFY(families.contains(QStringLiteral("Font0")));
        // Font1023 kept and Font1024 dropped put the cap at 1024 table entries.
        QVERIFY(families.contains(QStringLiteral("Font1023")));
        QVERIFY(!families.contains(QStringLiteral("Font1024")));
        QVERIFY(!families.contains(QStringLiteral("Font2999")));
        // Text under a dropped font still reads: paragraph 2999 keeps its w.
        QCOMPARE(doc.findBlockByNumber(2999).text(), QStringLiteral("w"));
    }

    // Cut off anywhere, a file still reads up to the cut.
    void truncatedAnywhere_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("runs") << "wordpad_runs.rtf";
        QTest::newRow("picture") << "picture_jpeg.rtf";
        QTest::newRow("Unicode") << "word_unicode.rtf";
    }
    void truncatedAnywhere() {
        QFETCH(QString, file);
        const QByteArray rtf = fixture(file);
        QTextDocument full;
        QVERIFY(UF_ReadRtf(rtf, &full));
        const QString fullText = full.toPlainText();
        // Every cut from five bytes to just before the last closing brace must read, with a
        // warning.
        for (qsizetype n = 5; n < rtf.lastIndexOf('}'); ++n) {
            QTextDocument doc;
            QString warning;
            QVERIFY(UF_ReadRtf(rtf.left(n), &doc, &warning));
            QVERIFY2(!warning.isEmpty(), qPrintable(QString::number(n)));
            // all but the character (or number) cut in two is the start of the whole text
            const QString text = doc.toPlainText().chopped(doc.isEmpty() ? 0 : 1);
            QVERIFY2(fullText.startsWith(text), qPrintable(QString::number(n)));
        }
    }

    // A paste: one undo step, in the middle of a paragraph that keeps its
    // formatting.
    void insertsAtCursor() {
        QTextDocument doc;
        QTextCursor c(&doc);
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        c.setBlockFormat(centred);
        c.insertText(QStringLiteral("ab"));
        c.setPosition(1);
        // The pasted \pard must not reset the paragraph's alignment, as the check after it shows.
        QVERIFY(UF_InsertRtf(QByteArray(R"({\rtf1\ansi\ansicpg949\pard {\b \'c7\'d1}})"), c));
        QCOMPARE(doc.toPlainText(), QStringLiteral("a한b"));
        QCOMPARE(doc.begin().blockFormat().alignment(), Qt::AlignHCenter);
        QTextCursor probe(&doc);
        // A cursor's char format is that of the character before it, so position 2 reads the
        // inserted 한.
        probe.setPosition(2);
        QCOMPARE(probe.charFormat().fontWeight(), int(QFont::Bold));
        // One undo removes the whole paste.
        doc.undo();
        QCOMPARE(doc.toPlainText(), QStringLiteral("ab"));
    }

    // Loading is not an edit: nothing to undo, nothing modified, and the
    // pictures of the previous content are gone.
    void readReplacesContent() {
        QTextDocument doc;
        QVERIFY(UF_ReadRtf(fixture("picture_jpeg.rtf"), &doc));
        QString oldName;
        // Only the first paragraph is searched for the picture's resource name.
        for (auto it = doc.begin().begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                oldName = it.fragment().charFormat().toImageFormat().name();
        QVERIFY(!oldName.isEmpty());
        QVERIFY(UF_ReadRtf(fixture("richedit_cp949.rtf"), &doc));
        QVERIFY(!doc.isUndoAvailable());
        QVERIFY(!doc.isModified());
        // The earlier picture's resource is gone from the document after the second read.
        QVERIFY(doc.resource(QTextDocument::ImageResource, QUrl(oldName)).isNull());
    }
};

QTEST_MAIN(TestRtf)
#include "test_rtf.moc"
