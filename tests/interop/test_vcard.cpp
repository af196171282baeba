// The vCard reader on cards as phones and mail programs write them, and the
// writer's cards read back.
#include "interop/VCard.h"
#include "tests/common/TestEnv.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTest>

namespace {

// Reads a fixture by appending its name to the LARK_INTEROP_FIXTURES prefix; a missing file stops
// the whole run through qFatal, so no test ever compares against empty bytes.
QByteArray fixture(const char* AName) {
    QFile f(QStringLiteral(LARK_INTEROP_FIXTURES) + QLatin1String(AName));
    if (!f.open(QIODevice::ReadOnly)) qFatal("fixture %s missing", AName);
    return f.readAll();
}

// Decodes image bytes so tests can compare pixel sizes instead of encoded bytes; bytes that do not
// decode leave a null QImage, whose size then fails the comparison.
QImage image(const QByteArray& ABytes) {
    QImage i;
    i.loadFromData(ABytes);
    return i;
}

} // namespace

// Each slot feeds raw bytes to UF_ParseVCardFile or UF_VCardToContact, or a TContact to
// UF_ContactToVCard, and checks the fields that come out; a file is expected to keep its readable
// cards in Contacts and report each unreadable one as a line in Errors.
class TestVCard : public QObject {
    Q_OBJECT
private slots:
    // A phone's 2.1 export: EUC-KR quoted-printable with soft breaks, bare
    // types, a folded base64 photo, and a broken card in the middle.
    void phoneExport21() {
        // Three contacts plus one error means four cards in the file, and the error names the
        // broken card "3번째" (third), so cards are counted over the whole file, broken ones
        // included, not over the good ones.
        const TVCardFile f = UF_ParseVCardFile(fixture("phone21.vcf"));
        QCOMPARE(f.Contacts.size(), 3);
        QCOMPARE(f.Errors.size(), 1);
        QVERIFY2(f.Errors.first().startsWith(QStringLiteral("3번째 연락처")),
                 qPrintable(f.Errors.first()));

        const TContact& hong = f.Contacts.at(0);
        QCOMPARE(hong.Nm, QStringLiteral("홍길동"));
        QCOMPARE(hong.Tel[0], QStringLiteral("010-1234-5678")); // mobile first
        QCOMPARE(hong.Tel[1], QStringLiteral("02-123-4567"));
        QCOMPARE(hong.Tel[2], QStringLiteral("02-987-6543"));
        QCOMPARE(hong.Tel[3], QString());
        QCOMPARE(hong.Email, QStringLiteral("gildong@example.co.kr"));
        QCOMPARE(hong.AddrHome, QStringLiteral("서울특별시 종로구 세종대로 175"));
        QCOMPARE(hong.ZipHome, QStringLiteral("03172"));
        QCOMPARE(hong.Comp, QStringLiteral("한빛상사"));
        QCOMPARE(hong.Pos, QStringLiteral("영업부"));
        QCOMPARE(hong.Duty, QStringLiteral("과장"));
        QCOMPARE(hong.Y, 1975);
        QCOMPARE(hong.M, 3);
        QCOMPARE(hong.D, 15);
        QCOMPARE(hong.BirthType, QStringLiteral("양력"));
        // Quoted-printable soft breaks are joined away, while the encoded line break inside the
        // note decodes to CR LF and is kept as it is.
        QCOMPARE(hong.Remark, QStringLiteral("고등학교 동창\r\n축구 모임"));
        // The base64 photo is folded over several lines; one character lost or gained while
        // unfolding would stop it decoding to a 40×50 image.
        QCOMPARE(image(hong.Photo).size(), QSize(40, 50));

        // a letter only code page 949 holds, under the EUC-KR label
        const TContact& kim = f.Contacts.at(1);
        QCOMPARE(kim.Nm, QStringLiteral("김똠순"));
        QCOMPARE(kim.Tel[0], QStringLiteral("010-2222-3333"));
        QCOMPARE(kim.Tel[1], QStringLiteral("010-4444-5555"));
        QCOMPARE(kim.Tel[2], QStringLiteral("031-222-3333"));
        QCOMPARE(kim.Tel[3], QStringLiteral("031-222-3334"));
        // All four Tel slots are already taken, so a fifth number has nowhere to go but Remark and
        // must not be dropped.
        QVERIFY2(kim.Remark.contains(QStringLiteral("070-1111-2222")), qPrintable(kim.Remark));

        QCOMPARE(f.Contacts.at(2).Nm, QStringLiteral("이영희")); // soft break inside the name
    }

    // 4.0: quoted parameters, tel: URIs, a date without year, a data-URI photo.
    void vcard40() {
        const TVCardFile f = UF_ParseVCardFile(fixture("contact40.vcf"));
        QVERIFY(f.Errors.isEmpty());
        QCOMPARE(f.Contacts.size(), 1);
        const TContact& c = f.Contacts.first();
        QCOMPARE(c.Nm, QStringLiteral("박서연"));
        QCOMPARE(c.Sex, QStringLiteral("여자"));
        QCOMPARE(c.Y, 0);
        QCOMPARE(c.M, 5);
        QCOMPARE(c.D, 17);
        QCOMPARE(c.Tel[0], QStringLiteral("+82-10-5555-1234"));
        QCOMPARE(c.Tel[1], QStringLiteral("+82-2-555-1234"));
        QCOMPARE(c.AddrComp, QStringLiteral("서울특별시 강남구 테헤란로 152"));
        QCOMPARE(c.ZipComp, QStringLiteral("06236"));
        QCOMPARE(c.Comp, QStringLiteral("예시전자"));
        QCOMPARE(c.Pos, QStringLiteral("연구소"));
        QCOMPARE(c.Duty, QStringLiteral("선임연구원"));
        QCOMPARE(c.Http, QStringLiteral("https://example.com/~seoyeon"));
        // The card's category list comes back as one comma-joined string.
        QCOMPARE(c.Gbn, QStringLiteral("회사,연구"));
        // In 4.0 the escaped newline becomes CR LF, the same line break the 2.1 reader gives, and
        // the escaped comma stays a literal comma.
        QCOMPARE(c.Remark, QStringLiteral("첫 줄\r\n둘째 줄, 쉼표"));
        QCOMPARE(c.Uid, QStringLiteral("urn:uuid:4fbe8971-0bc3-424c-9c26-36c3e1eff6b1"));
        QCOMPARE(image(c.Photo).size(), QSize(600, 30));
    }

    // What we write reads back the same, special characters and all, with
    // lines of at most 75 octets that never cut a character.
    void writerRoundTrip() {
        TContact c;
        // Seq is what the writer builds the Uid from; the last check expects an id containing 42.
        c.Seq = 42;
        c.Nm = QStringLiteral("남궁민수");
        c.Sex = QStringLiteral("남자");
        c.Y = 0;
        c.M = 2;
        c.D = 29;
        c.BirthType = QStringLiteral("음력");
        c.Gbn = QStringLiteral("친구, 동호회");
        c.ZipHome = QStringLiteral("12345");
        // Semicolons here and in Comp, and the comma in Http, are vCard separators, so the writer
        // has to escape them; the long Korean address forces folding across multi-byte UTF-8
        // characters.
        c.AddrHome = QStringLiteral("경기도 성남시 분당구 판교역로 235; 에이치스퀘어 N동 8층 "
                                    "(삼평동) 매우 긴 주소가 이어집니다");
        c.Comp = QStringLiteral("판교;기술");
        c.Tel = {QStringLiteral("010-1111-2222"), QString(), QStringLiteral("02-333-4444"),
                 QString()};
        c.Email = QStringLiteral("minsu@example.kr");
        c.Http = QStringLiteral("http://example.kr/a,b");
        // A literal backslash together with CR LF checks that the writer escapes the escape
        // character itself and not only line breaks.
        c.Remark = QStringLiteral("메모\\백슬래시\r\n둘째 줄");
        // The photo is a JPEG written into c.Photo through a QBuffer, so the round trip can
        // compare exact bytes rather than pixels.
        QImage pic(30, 20, QImage::Format_RGB888);
        pic.fill(Qt::red);
        QBuffer b(&c.Photo);
        b.open(QIODevice::WriteOnly);
        pic.save(&b, "JPG");

        const QByteArray card = UF_ContactToVCard(c);
        // Splitting on LF leaves an empty last piece after the final line end, which is skipped;
        // every other physical line must end in CR, hold at most 75 octets without it, and survive
        // a UTF-8 decode and re-encode, which fails if a fold cut a multi-byte character.
        for (const QByteArray& raw : card.split('\n')) {
            if (raw.isEmpty()) continue;
            QVERIFY(raw.endsWith('\r'));
            const QByteArray l = raw.chopped(1);
            QVERIFY2(l.size() <= 75, l.constData());
            QVERIFY2(QString::fromUtf8(l).toUtf8() == l, l.constData());
        }
        TContact back;
        QString err;
        // The single-card reader returns false and fills err when the card cannot be read.
        QVERIFY2(UF_VCardToContact(card, back, err), qPrintable(err));
        QCOMPARE(back.Nm, c.Nm);
        QCOMPARE(back.Sex, c.Sex);
        QCOMPARE(back.Y, 0);
        QCOMPARE(back.M, 2);
        QCOMPARE(back.D, 29);
        QCOMPARE(back.BirthType, c.BirthType);
        QCOMPARE(back.Gbn, c.Gbn);
        QCOMPARE(back.ZipHome, c.ZipHome);
        QCOMPARE(back.AddrHome, c.AddrHome);
        QCOMPARE(back.Comp, c.Comp);
        QCOMPARE(back.Tel, c.Tel); // the empty second slot stays empty
        QCOMPARE(back.Email, c.Email);
        QCOMPARE(back.Http, c.Http);
        QCOMPARE(back.Remark, c.Remark);
        QCOMPARE(back.Photo, c.Photo);
        // No Uid was set, so the writer has to make one from Seq 42.
        QCOMPARE(back.Uid, QStringLiteral("addr-42@larkspur8"));
    }

    // Cards that are not cards are named, never crash, never take the rest down.
    void malformedCards_data() {
        // Columns: raw file bytes, how many contacts must survive, and the prefix of the single
        // expected error, where an empty prefix means no error at all.
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("good");
        QTest::addColumn<QString>("error");
        // The second card never ends: the first is still kept and the error names card 2 and its
        // unmatched BEGIN:VCARD.
        QTest::newRow("no end") << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:가\r\nEND:VCARD\r\n"
                                              "BEGIN:VCARD\r\nFN:나\r\n")
                                << 1 << "2번째 연락처: BEGIN:VCARD";
        // A card with only a TEL has no name property, so it is dropped with an error about the
        // name ("이름").
        QTest::newRow("no name") << QByteArray(
                                        "BEGIN:VCARD\r\nVERSION:3.0\r\nTEL:1\r\nEND:VCARD\r\n")
                                 << 0 << "1번째 연락처: 이름";
        // A line that starts with a colon has an empty property name, which rejects the whole card
        // as holding an unreadable line ("읽을 수 없는 줄"), even though it has an FN.
        QTest::newRow("empty property name")
            << QByteArray("BEGIN:VCARD\r\n:x\r\nFN:가\r\nEND:VCARD\r\n") << 0
            << "1번째 연락처: 읽을 수 없는 줄";
        // A trailing backslash, invalid quoted-printable, invalid base64 and a BDAY that is not a
        // date are all put up with: the card is kept and no error is reported.
        QTest::newRow("broken escapes and encodings")
            << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:가\\\r\nNOTE;ENCODING=QUOTED-PRINTABLE:"
                          "=ZZ=4\r\n"
                          "PHOTO;ENCODING=b:!!!\r\nBDAY:not a date\r\nEND:VCARD\r\n")
            << 1 << "";
        // A card nested after AGENT must neither close the outer card early nor count as a second
        // contact: exactly one contact and no error.
        QTest::newRow("agent card inside")
            << QByteArray(
                   "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Kim;A\r\nAGENT:\r\nBEGIN:VCARD\r\nN:Lee;B\r\n"
                   "END:VCARD\r\nEND:VCARD\r\n")
            << 1 << "";
    }
    void malformedCards() {
        QFETCH(QByteArray, data);
        QFETCH(int, good);
        QFETCH(QString, error);
        const TVCardFile f = UF_ParseVCardFile(data);
        QCOMPARE(f.Contacts.size(), good);
        // An empty error column demands no errors at all; otherwise exactly one error, starting
        // with the given text.
        if (error.isEmpty())
            QVERIFY2(f.Errors.isEmpty(), qPrintable(f.Errors.join(u'|')));
        else {
            QCOMPARE(f.Errors.size(), 1);
            QVERIFY2(f.Errors.first().startsWith(error), qPrintable(f.Errors.first()));
        }
    }
};

QTEST_MAIN(TestVCard)
#include "test_vcard.moc"
