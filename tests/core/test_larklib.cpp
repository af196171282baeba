/*
 * Checks the helper library's byte scrambling and hex conversion, its code-page conversion,
 * version and file-name formatting, colour packing, the wait indicator's visibility flag and the
 * INI file class. The scramble tests pair each function with its inverse, so every table row
 * proves a round trip as well as a fixed output. The INI tests write through one TIniFile and read
 * back through a fresh one, so what is checked is the file on disk and not in-memory state.
 */
#include "core/lib/Cp949.h"
#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"

#include <QTemporaryDir>
#include <QTest>

class TestLarkLib : public QObject {
    Q_OBJECT
private slots:
    // Each expected hex string follows from rotating every byte left by (length mod 7) + 1. For
    // "abc", n = 3 gives k = 4, and 'a' (0x61) becomes 0x16, so the hex starts with 16. An empty
    // string has nothing to rotate and maps to empty hex both ways.
    void scrambleToHex_data() {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("hex");
        QTest::newRow("abc") << "abc"
                             << "162636";
        QTest::newRow("abcdefg") << "abcdefg"
                                 << "C2C4C6C8CACCCE";
        QTest::newRow("1234") << "1234"
                              << "26466686";
        QTest::newRow("empty") << ""
                               << "";
    }
    // UF_Scramble is checked through UF_StrToHex and UF_Unscramble through UF_HexToStr, so both
    // directions must agree with the same row.
    void scrambleToHex() {
        QFETCH(QString, plain);
        QFETCH(QString, hex);
        QCOMPARE(UF_StrToHex(UF_Scramble(plain)), hex);
        QCOMPARE(UF_Unscramble(UF_HexToStr(hex)), plain);
    }

    // The rotation depends on the byte length: (n mod 7) + 1.
    void rotationByLength_data() {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<int>("k");
        // Lengths 6 and 13 both leave remainder 6 and give 7, and lengths 7 and 14 leave 0 and
        // give 1. The count therefore stays between 1 and 7 and never reaches 0 or 8, which would
        // leave bytes unchanged.
        QTest::newRow("7 bytes") << "abcdefg" << 1;
        QTest::newRow("6 bytes") << "abcdef" << 7;
        QTest::newRow("13 bytes") << "abcdefghijklm" << 7;
        QTest::newRow("14 bytes") << "abcdefghijklmn" << 1;
        // Length is counted in code-page bytes, not characters: two syllables are 4 bytes, so k =
        // (4 mod 7) + 1 = 5.
        QTest::newRow("two syllables, 4 bytes") << QStringLiteral("한글") << 5;
    }
    void rotationByLength() {
        QFETCH(QString, plain);
        QFETCH(int, k);
        // The expected bytes are built separately from Cp949::encode and UF_RotateByte, so a
        // scramble using another encoding or another count fails here byte by byte.
        const QByteArray bytes = Cp949::encode(plain);
        const QByteArray s = UF_Scramble(plain);
        QCOMPARE(s.size(), bytes.size());
        for (int i = 0; i < s.size(); ++i)
            QCOMPARE(uint8_t(s[i]), UF_RotateByte(uint8_t(bytes[i]), true, k));
        QCOMPARE(UF_Unscramble(s), plain);
    }

    void hangulHexIsFourDigitsPerSyllable() {
        const QString pw = QStringLiteral("비밀번호");
        // Four syllables are 8 bytes in the code page, and each byte becomes two hex digits, hence
        // 16.
        QCOMPARE(UF_EncodeSecret(pw).size(), 16);
        QCOMPARE(UF_DecodeSecret(UF_EncodeSecret(pw)), pw);
        QCOMPARE(Cp949::encode(QStringLiteral("가")), QByteArray("\xB0\xA1"));
    }

    void hexEdgeCases() {
        // An odd digit count loses its last digit, so "ABC" yields only 0xAB. Lower-case digits
        // are accepted, while a non-hex character or a sign throws std::invalid_argument.
        QCOMPARE(UF_HexToStr("ABC"), QByteArray("\xAB"));
        QCOMPARE(UF_HexToStr("ab01"), QByteArray("\xAB\x01"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, UF_HexToStr("ZZ"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, UF_HexToStr("-1"));
    }

    void rotateByte() {
        // 0x81 is 1000 0001. One left turn gives 0000 0011 (0x03) and one right turn gives 1100
        // 0000 (0xC0). Counts 0 and 8 return the byte unchanged, and so does the negative count.
        QCOMPARE(UF_RotateByte(0x81, true, 1), uint8_t(0x03));
        QCOMPARE(UF_RotateByte(0x81, false, 1), uint8_t(0xC0));
        QCOMPARE(UF_RotateByte(0x81, true, 0), uint8_t(0x81));
        QCOMPARE(UF_RotateByte(0x81, true, 8), uint8_t(0x81));
        QCOMPARE(UF_RotateByte(0x81, false, -1), uint8_t(0x81));
    }

    void version() {
        // A zero fourth part is left off, while any other value is appended as a fourth field.
        QCOMPARE(UF_FormatVersion(8, 1, 2, 0), QStringLiteral("8.1.2"));
        QCOMPARE(UF_FormatVersion(8, 1, 2, 5), QStringLiteral("8.1.2.5"));
        QCOMPARE(UF_GetVersion(), QStringLiteral("8.0.0"));
    }

    void validFileName() {
        QCOMPARE(UF_ValidFileName("a:b?c"), QStringLiteral("abc"));
        QCOMPARE(UF_ValidFileName(QStringLiteral("\"*/:<>?\\|일기 2026")),
                 QStringLiteral("일기 2026"));
    }

    void cp949() {
        // A character outside the code page makes canEncode false, and encode writes '?' in its
        // place. A lead byte with no trail byte decodes to U+FFFD.
        QVERIFY(!Cp949::canEncode(QStringLiteral("emoji \U0001F600")));
        QCOMPARE(Cp949::encode(QStringLiteral("a\U0001F600b")), QByteArray("a?b"));
        QCOMPARE(Cp949::decode(Cp949::encode(QStringLiteral("일정/기념일"))),
                 QStringLiteral("일정/기념일"));
        // plain ASCII takes a short way; it must give what the converter gives
        // beside a Korean character
        QByteArray ascii;
        // All 128 ASCII values, control characters included, go through both directions. Appending
        // a two-byte syllable forces the general converter, so both paths are compared on the same
        // input.
        for (int b = 0; b < 0x80; ++b)
            ascii.append(char(b));
        const QByteArray ga("\xB0\xA1");
        QCOMPARE(Cp949::decode(ascii) + QStringLiteral("가"), Cp949::decode(ascii + ga));
        const QString text = QString::fromLatin1(ascii);
        QCOMPARE(Cp949::encode(text) + ga, Cp949::encode(text + QStringLiteral("가")));
        QCOMPARE(Cp949::encodeStrict(text), std::optional<QByteArray>(ascii));
        QCOMPARE(Cp949::decode(QByteArray("a\x80")), QStringLiteral("a\uFFFD"));
    }

    void colorValues() {
        // The integer holds red in its low byte and blue in its third byte. So 255 is pure red,
        // 16711680 (0xFF0000) is pure blue, and white packs to 0xFFFFFF.
        QCOMPARE(UF_IntToColor(255), QColor(255, 0, 0));
        QCOMPARE(UF_IntToColor(16711680), QColor(0, 0, 255));
        QCOMPARE(UF_ColorToInt(QColor(255, 255, 255)), 16777215);
    }

    void hideWaitBeforeShow() {
        // Hiding before anything has been shown must be harmless and leave the indicator hidden.
        UP_HideWait();
        QVERIFY(!UF_WaitVisible());
        UP_ShowWait(C_WaitText);
        QVERIFY(UF_WaitVisible());
        UP_HideWait();
        QVERIFY(!UF_WaitVisible());
    }

    void iniFile() {
        QTemporaryDir dir;
        const QString file = dir.filePath("user.ini");
        {
            TIniFile ini(file);
            // The file does not exist yet, so a read returns the given default.
            QCOMPARE(ini.ReadInteger("Setup", "Width", 1280), 1280); // no file: defaults
            QVERIFY(ini.WriteBool("Setup", "Maximized", true));
            QVERIFY(ini.WriteString("Setup", "FontName", QStringLiteral("굴림체")));
            QVERIFY(ini.WriteInteger("CustomColors", "Color1", 255));
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Lines end in CR LF, a true bool is written as 1, and text is stored in the code page
        // rather than UTF-8.
        QVERIFY(bytes.contains("Maximized=1\r\n"));
        QVERIFY(bytes.contains(Cp949::encode(QStringLiteral("FontName=굴림체\r\n"))));
        TIniFile ini(file);
        // Section and key names are matched without regard to case.
        QCOMPARE(ini.ReadBool("setup", "maximized", false), true);
        QCOMPARE(ini.ReadString("Setup", "FontName", ""), QStringLiteral("굴림체"));
        QCOMPARE(ini.ReadInteger("CustomColors", "Color1", 0), 255);
    }

    // A batch reaches the disk once, at its end; a batch left open is written
    // when the file object goes; a failed write is reported at the end.
    void iniBatches() {
        QTemporaryDir dir;
        const QString file = dir.filePath("user.ini");
        {
            TIniFile ini(file);
            ini.BeginUpdate();
            QVERIFY(ini.WriteInteger("Setup", "Top", 5));
            QVERIFY(ini.WriteInteger("Setup", "Left", 6));
            QVERIFY(!QFile::exists(file)); // held back
            QVERIFY(ini.EndUpdate());
            // A fresh object reads the file here, so this proves that EndUpdate wrote it.
            QCOMPARE(TIniFile(file).ReadInteger("Setup", "Left", 0), 6);
            ini.BeginUpdate();
            ini.WriteInteger("Setup", "Width", 1300);
        } // left open: written all the same
        QCOMPARE(TIniFile(file).ReadInteger("Setup", "Width", 0), 1300);

        // The folder does not exist, so the write cannot succeed. The failure shows up as
        // EndUpdate returning false.
        TIniFile ro(dir.filePath("no-such-folder/user.ini"));
        ro.BeginUpdate();
        ro.WriteInteger("Setup", "Top", 1);
        QVERIFY(!ro.EndUpdate());
    }

    void damagedIniGivesDefaults() {
        QTemporaryDir dir;
        const QString file = dir.filePath("user.ini");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\x00\xff garbage\n[Setup\nWidth=abc\n=5\n[Setup]\nHeight=x12\n");
        f.close();
        // Malformed content must not throw, and each lookup falls back to its default.
        TIniFile ini(file);
        QCOMPARE(ini.ReadInteger("Setup", "Height", 720), 720);
        QCOMPARE(ini.ReadInteger("Setup", "Width", 1280), 1280);
    }
};

QTEST_MAIN(TestLarkLib)
#include "test_larklib.moc"
