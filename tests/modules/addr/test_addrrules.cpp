// The address book's rules without its window: search, birthdays, photos,
// import reading and storing, the label sheet and the prints' rows.
#include "core/MainDM.h"
#include "core/lib/Clock.h"
#include "core/lib/Cp949.h"
#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"
#include "modules/addr/AddrImport.h"
#include "modules/addr/AddrStore.h"
#include "reports/QrptAddr.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QTest>

namespace {
// Column list for the findRules query, 23 names in all. Every field a filter row may name has to
// be selected here, or the filter from UF_AddrFilter would refer to a column the query lacks.
const QString kFields = QStringLiteral(
    "seq, nm, sex, y, m, d, birth_type, gbn, zip_home, addr_home, comp, pos, duty, zip_comp, "
    "addr_comp, tel1, tel2, tel3, tel4, email, http, reg_date, remark");

// Builds one import row of C_AddrImportFields.size() empty strings, with the name at 0 and the sex
// at 1. existingNames reads index 14 back as the stored tel1, so that is where the phone goes.
QStringList importRow(const QString& AName, const QString& ATel1 = QString()) {
    QStringList r(C_AddrImportFields.size());
    r[0] = AName;
    r[1] = QStringLiteral("여자");
    r[14] = ATel1;
    return r;
}
} // namespace

// Runs each private slot as a Qt test against a database from the fixture, which supplies dm, inst
// and UP_OpenDb. The fixed day is used as the clock, so every registration date these tests
// compare is that day.
class TestAddrRules : public QObject, public TDbFixture {
    Q_OBJECT
    const QDate today{2026, 5, 20};

    // Runs raw SQL on the main database, with no parameters bound.
    void sql(const QString& s) { dm->dbMain.ExecSQL(s); }
    // Returns the first value of a query as text, so the checks compare strings such as "0" or
    // "1".
    QString scalar(const QString& s) { return UF_Scalar(dm->dbMain, s); }
    // Inserts a contact with a fixed sex and tel1. A null address becomes SQL NULL and an empty
    // one becomes '', so the tests can tell a missing address from a blank one.
    void contact(int ASeq, const QString& ANm, const QString& AComp = QString(),
                 const QString& AAddrHome = QString(), const QString& AAddrComp = QString()) {
        // The four strings go through one multi-argument arg call, so %2 to %5 are filled in a
        // single pass and a '%' inside a value is not substituted again.
        sql(QStringLiteral("INSERT INTO pims_addr (seq, nm, sex, comp, addr_home, addr_comp, tel1) "
                           "VALUES (%1, '%2', '남자', '%3', %4, %5, '02-1')")
                .arg(ASeq)
                .arg(ANm, AComp,
                     AAddrHome.isNull() ? QStringLiteral("NULL") : u'\'' + AAddrHome + u'\'',
                     AAddrComp.isNull() ? QStringLiteral("NULL") : u'\'' + AAddrComp + u'\''));
    }
    // A solid-colour picture; the photo tests depend only on its width and height.
    QImage picture(int AW, int AH) {
        QImage img(AW, AH, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        return img;
    }

private slots:
    // Runs before every test: opens the database and pins the clock at 10:00 on the fixed day, so
    // stored registration dates are predictable.
    void init() {
        UP_OpenDb();
        UP_SetNow(QDateTime(today, QTime(10, 0)));
    }
    // Closes the database after every test function.
    void cleanup() { UP_CloseDb(); }

    // Each row puts one value in one field and states whether a search of that kind for that text
    // should match. As the rows show, name, company and group are matched as substrings with a-z
    // folded, addresses and phones are compared as written, and remark is not searched.
    void findRules_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("found");
        // Empty search text accepts the record whatever the kind, even when the field itself is
        // empty.
        QTest::newRow("empty text, any kind") << int(fkTel) << ""
                                              << "nm"
                                              << "" << true;
        QTest::newRow("kim finds KIM by name") << int(fkName) << "kim"
                                               << "nm"
                                               << "KIM JI" << true;
        QTest::newRow("kim finds Kim by name") << int(fkName) << "kim"
                                               << "nm"
                                               << "Mr Kim" << true;
        // Lower-case "kim" misses "Kim Bldg" while "Kim" finds it, so address search is
        // case-sensitive.
        QTest::newRow("kim: address is exact") << int(fkAddr) << "kim"
                                               << "addr_home"
                                               << "Kim Bldg" << false;
        QTest::newRow("Kim: address exact match") << int(fkAddr) << "Kim"
                                                  << "addr_comp"
                                                  << "Kim Bldg" << true;
        QTest::newRow("010 in tel3") << int(fkTel) << "010"
                                     << "tel3"
                                     << "010-2" << true;
        // Under the phone kind only phone fields are looked at, so the same text in name or comp
        // does not match.
        QTest::newRow("010 not by name under phones") << int(fkTel) << "010"
                                                      << "nm"
                                                      << "010" << false;
        QTest::newRow("010 not in comp under phones") << int(fkTel) << "010"
                                                      << "comp"
                                                      << "010" << false;
        QTest::newRow("all: gbn folded") << int(fkAll) << "friend"
                                         << "gbn"
                                         << "FRIEND" << true;
        // Under the all kind tel2 is still compared without folding, so "a" does not find "A".
        QTest::newRow("all: tel exact") << int(fkAll) << "a"
                                        << "tel2"
                                        << "A" << false;
        QTest::newRow("all: remark not searched") << int(fkAll) << "x"
                                                  << "remark"
                                                  << "x" << false;
        QTest::newRow("company folded") << int(fkComp) << "acme"
                                        << "comp"
                                        << "ACME" << true;
        QTest::newRow("group only") << int(fkGbn) << "가족"
                                    << "gbn"
                                    << "우리 가족" << true;
        QTest::newRow("Korean unchanged") << int(fkName) << "홍"
                                          << "nm"
                                          << "홍길동" << true;
        // A null value stands for an unset column: the getter yields null, and the SQL half writes
        // NULL through the bound QVariant.
        QTest::newRow("null field is empty") << int(fkName) << "a"
                                             << "nm" << QString() << false;
        // only a-z are folded: a Latin letter with an accent stays as it is
        QTest::newRow("accents unfolded") << int(fkName) << "é"
                                          << "nm"
                                          << "É" << false;
    }
    // Checks that the two search paths agree: UF_AddrAccepts reading fields through a getter, and
    // UF_AddrFilter applied as a query filter to one stored row.
    void findRules() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, found);
        // Yields the value only for the field under test and a null string for every other field,
        // so the record looks empty apart from that field.
        auto get = [&](const QString& AField) { return AField == field ? value : QString(); };
        QCOMPARE(UF_AddrAccepts(kind, text, get), found);
        // the query filter the window and the prints use says the same
        sql(QStringLiteral("INSERT INTO pims_addr (seq, %1) VALUES (1, :v)").arg(field));
        TQuery w(&dm->dbMain);
        // The value is bound as a parameter, so Korean text and quotes need no escaping, and a
        // null value reaches the column as SQL NULL.
        w.SQL = {QStringLiteral("UPDATE pims_addr SET %1 = :v WHERE seq = 1").arg(field)};
        w.SetParam(QStringLiteral("v"), value.isNull() ? QVariant() : QVariant(value));
        w.ExecSQL();
        TQuery q(&dm->dbMain);
        q.SQL = {QStringLiteral("SELECT ") + kFields + QStringLiteral(" FROM pims_addr")};
        q.Filter = UF_AddrFilter(kind, text);
        q.Open();
        // The filter is switched on after opening; the test expects RecordCount to count only the
        // rows that pass it, which is 1 or 0.
        q.SetFiltered(true);
        QCOMPARE(q.RecordCount(), found ? 1 : 0);
    }

    // The key is month and day, each padded to two digits (3, 5 gives "0305"). The solar label
    // maps to "+" and the lunar label to "-", the values used as gbn in pims_hday.
    void birthdayKeyAndKind() {
        QCOMPARE(UF_BirthdayKey(3, 5), QStringLiteral("0305"));
        QCOMPARE(UF_BirthdayKey(12, 31), QStringLiteral("1231"));
        QCOMPARE(UF_BirthdayKind(QStringLiteral("양력")), QStringLiteral("+"));
        QCOMPARE(UF_BirthdayKind(QStringLiteral("음력")), QStringLiteral("-"));
    }

    // The scripted UI answers each confirmation in turn. A month of 13 or a day of 0 returns
    // Skipped before any question, so no answer is scripted for those calls.
    void birthdayRegistration() {
        TScriptedUi ui;
        const QString t = QStringLiteral("주소록");
        // Clears any existing row for "0305" so the counts below start from zero.
        sql("DELETE FROM pims_hday WHERE md = '0305'");
        // out of range: nothing asked, nothing stored
        QCOMPARE(UF_RegisterBirthday(dm.get(), nullptr, t, "갑", 13, 5, "양력"),
                 TBirthResult::Skipped);
        QCOMPARE(UF_RegisterBirthday(dm.get(), nullptr, t, "갑", 3, 0, "양력"),
                 TBirthResult::Skipped);
        // A "no" to the confirmation returns Declined and stores nothing.
        ui.answerNo();
        QCOMPARE(UF_RegisterBirthday(dm.get(), nullptr, t, "갑", 3, 5, "양력"),
                 TBirthResult::Declined);
        QCOMPARE(scalar("SELECT COUNT(*) FROM pims_hday WHERE md = '0305'"), "0");
        ui.answerYes();
        ui.expectInfo(QStringLiteral("적용 되었습니다!"));
        QCOMPARE(UF_RegisterBirthday(dm.get(), nullptr, t, "갑돌", 3, 5, "양력"),
                 TBirthResult::Registered);
        QCOMPARE(scalar("SELECT cont FROM pims_hday WHERE gbn = '+' AND md = '0305'"), "갑돌 생일");
        QCOMPARE(scalar("SELECT off_yn FROM pims_hday WHERE gbn = '+' AND md = '0305'"), "0");
        ui.answerYes();
        ui.expectInfo(QStringLiteral("적용 되었습니다!"));
        QCOMPARE(UF_RegisterBirthday(dm.get(), nullptr, t, "을순", 3, 5, "양력"),
                 TBirthResult::Registered);
        // A second name on the same day and kind is appended to the existing row's cont after a CR
        // LF, rather than stored as a new row.
        QCOMPARE(scalar("SELECT cont FROM pims_hday WHERE gbn = '+' AND md = '0305'"),
                 "갑돌 생일\r\n을순 생일");
        ui.answerYes();
        ui.expectError(QStringLiteral("이미 생일이 등록되어있습니다!"));
        // The same name again for the same day and kind is refused with an error message and
        // returns Duplicate.
        QCOMPARE(UF_RegisterBirthday(dm.get(), nullptr, t, "갑돌", 3, 5, "양력"),
                 TBirthResult::Duplicate);
        QCOMPARE(ui.texts(TUiRequest::Error), QStringList{"이미 생일이 등록되어있습니다!"});
        // the lunar one is a row of its own
        ui.answerYes();
        ui.expectInfo(QStringLiteral("적용 되었습니다!"));
        QCOMPARE(UF_RegisterBirthday(dm.get(), nullptr, t, "갑돌", 3, 5, "음력"),
                 TBirthResult::Registered);
        QCOMPARE(scalar("SELECT cont FROM pims_hday WHERE gbn = '-' AND md = '0305'"), "갑돌 생일");
        // Three info messages match the three calls that returned Registered.
        QCOMPARE(ui.texts(TUiRequest::Info).count("적용 되었습니다!"), 3);
    }

    // A trigger aborts every insert into pims_hday. The registration must return Failed, leave no
    // transaction open, and leave the pims_env value read first unchanged, so whatever the save
    // writes there is undone along with the insert.
    void birthdayRefusedByDatabase() {
        TScriptedUi ui;
        sql("DELETE FROM pims_hday WHERE md = '0707'");
        sql("CREATE TRIGGER refuse BEFORE INSERT ON pims_hday BEGIN SELECT RAISE(ABORT,'refused'); "
            "END");
        // Read before the call so it can be compared afterwards.
        const QString stamp =
            scalar("SELECT s_value FROM pims_env WHERE gbn = 0 AND base_code = 0");
        ui.answerYes();
        ui.expectError(QStringLiteral("refused"));
        QCOMPARE(UF_RegisterBirthday(dm.get(), nullptr, "주소록", "갑", 7, 7, "양력"),
                 TBirthResult::Failed);
        // The user sees the general C_SaveErrText, while the database's own message travels in the
        // detail of the shown error.
        QCOMPARE(ui.texts(TUiRequest::Error), QStringList{C_SaveErrText});
        QVERIFY(ui.shown.last().detail.contains("refused"));
        QVERIFY(!dm->dbMain.InTransaction());
        QCOMPARE(scalar("SELECT s_value FROM pims_env WHERE gbn = 0 AND base_code = 0"), stamp);
    }

    // Pictures wider than 480 are scaled down to width 480, keeping the ratio: 3000 x 2000 gives
    // 480 x 2000 * 480 / 3000 = 320. Narrower pictures, and those exactly 480 wide, keep their
    // size.
    void photoScaling_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QSize>("stored");
        QTest::newRow("3000 wide") << 3000 << 2000 << QSize(480, 320);
        QTest::newRow("300 wide") << 300 << 400 << QSize(300, 400);
        QTest::newRow("exactly 480") << 480 << 600 << QSize(480, 600);
    }
    // UF_StorePhoto returns an empty string on success. The stored file is read back from the path
    // for seq 7, which ends in data/img/addr/7.jpg.
    void photoScaling() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QSize, stored);
        const QString src = inst->file("in.jpg");
        QVERIFY(picture(width, height).save(src, "JPG"));
        QCOMPARE(UF_StorePhoto(src, 7), QString());
        QImage back(UF_AddrPhotoPath(7));
        QCOMPARE(back.size(), stored);
        QVERIFY(UF_AddrPhotoPath(7).endsWith("data/img/addr/7.jpg"));
    }

    // A file that is no picture, or a store that cannot be written, leaves the old photo.
    void photoFailuresKeepTheOldOne() {
        // A good photo is stored first and its bytes are kept, so the failed store that follows
        // can be shown to leave the file byte for byte as it was.
        const QString good = inst->file("good.jpg");
        QVERIFY(picture(200, 250).save(good, "JPG"));
        QCOMPARE(UF_StorePhoto(good, 3), QString());
        QFile f(UF_AddrPhotoPath(3));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        const QString bad = inst->file("bad.jpg");
        QFile b(bad);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write("this is not a jpeg");
        b.close();
        QVERIFY(UF_StorePhoto(bad, 3).startsWith("사진 파일을 읽을 수 없습니다!"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        f.close();
        // a photo file that cannot be replaced (a folder stands in its way)
        QVERIFY(QDir().mkpath(UF_AddrPhotoPath(4)));
        QVERIFY(UF_StorePhoto(good, 4).startsWith("사진 파일을 저장할 수 없습니다!"));
        QVERIFY(QFileInfo(UF_AddrPhotoPath(4)).isDir());
        QCOMPARE(QDir(UF_AddrPhotoDir()).entryList(QDir::Files), QStringList{"3.jpg"});
    }

    // Fields are split on tabs, and a trailing tab adds an empty last field. Inside quotes a tab
    // is kept, a doubled quote becomes one quote, an LF becomes CR LF, and blanks are kept as they
    // are.
    void splitLine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("plain") << "a\tb\t" << QStringList{"a", "b", ""};
        QTest::newRow("quoted") << "\"a\tb\"\t\"say \"\"hi\"\"\""
                                << QStringList{"a\tb", "say \"hi\""};
        QTest::newRow("LF inside becomes CR LF") << "\"x\ny\"\tz" << QStringList{"x\r\ny", "z"};
        QTest::newRow("blanks kept") << " a \t b" << QStringList{" a ", " b"};
        QTest::newRow("empty quoted") << "\"\"\t\"\"" << QStringList{"", ""};
    }
    void splitLine() {
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        QStringList got;
        // UF_SplitImportLine returns true for every well-formed line here.
        QVERIFY(UF_SplitImportLine(line, got));
        QCOMPARE(got, fields);
    }

    // A broken line (invalid text, an open quote, too many fields) is
    // reported by its number and left out; the others come in, short ones
    // with their missing fields empty, the last one without its line end too.
    void malformedLinesAreSkipped() {
        // Builds a line of AFields quoted fields; the first holds the name and the rest are empty.
        auto line = [](const QString& AName, int AFields) {
            QStringList f(AFields, QStringLiteral("\"\""));
            if (AFields > 0) f[0] = u'"' + AName + u'"';
            return f.join(u'\t');
        };
        // The bytes are CP949, with a title line that the header rule skips.
        QByteArray bytes = Cp949::encode("header\r\n");
        // A full row has 22 fields. The 23-field line is reported; the 2-field line is kept and
        // padded with empty fields.
        bytes += Cp949::encode(line("하나", 22) + "\r\n");
        bytes += Cp949::encode(line("둘", 23) + "\r\n"); // line 3: one field too many
        bytes += Cp949::encode(line("셋", 2) + "\r\n");  // line 4: fewer fields
        bytes += Cp949::encode(line("넷", 22) + "\r\n");
        bytes += QByteArray("\"\xff\xfe\"") + Cp949::encode(line("", 21).mid(2) + "\r\n");
        bytes += Cp949::encode("\"open\tquote\r\n"); // line 7
        bytes += Cp949::encode(line("다섯", 22) + "\r\n");
        // The last line has no CR LF and is still read.
        bytes += Cp949::encode(line("끝 없음", 22)); // no CR LF: still a line
        const TAddrImportParse p = UF_ParseAddrFile(bytes, true);
        QStringList names;
        for (const TAddrImportRow& r : p.Rows) {
            names << r.Fields[0];
            QCOMPARE(r.Fields.size(), 22);
        }
        QCOMPARE(names, (QStringList{"하나", "셋", "넷", "다섯", "끝 없음"}));
        // "넷" is the third row, but LineNo gives its place in the file, counting the title line
        // and the skipped lines, so it is 5.
        QCOMPARE(p.Rows[2].LineNo, 5);
        QCOMPARE(p.Errors.size(), 3);
        QVERIFY(p.Errors[0].startsWith("3번째 줄"));
        QVERIFY(p.Errors[1].startsWith("6번째 줄"));
        QVERIFY(p.Errors[2].startsWith("7번째 줄"));
        // without the header rule the first line is read as a name alone
        QCOMPARE(UF_ParseAddrFile(bytes, false).Rows.first().Fields.first(), "header");
    }

    // Line ends: CR LF, LF alone in a file without CR LF (outside quotes),
    // a last line without its end; and why a file gives no rows.
    void lineEnds_data() {
        // Each row supplies raw bytes, the header rule, the expected name|sex|remark triples, and
        // the NoRows message expected when no row comes in.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("header");
        QTest::addColumn<QStringList>("cells"); // "name|sex|remark" per row
        QTest::addColumn<QString>("noRows");
        const QByteArray example = Cp949::encode(QStringLiteral("홍길동\t남자"));
        // The example line has only a name and a sex, so every other field, the remark at index 21
        // included, is empty.
        QTest::newRow("name and sex only, CR LF")
            << example + "\r\n"
            << false << QStringList{"홍길동|남자|"} << QString();
        QTest::newRow("name and sex only, no line end")
            << example << false << QStringList{"홍길동|남자|"} << QString();
        // This file has no CR LF, so each LF ends a line; the title "h" is dropped by the header
        // rule.
        QTest::newRow("LF ends") << "h\n" + example + "\n" +
                                        Cp949::encode(QStringLiteral("김\t여자\n"))
                                 << true << QStringList{"홍길동|남자|", "김|여자|"} << QString();
        // Two named fields plus 19 empty ones (i from 2 to 20) plus the quoted "a\nb" make 22
        // fields, so the field with the LF lands at index 21, the remark.
        QByteArray quoted = Cp949::encode(QStringLiteral("\"이\"\t\"남자\""));
        for (int i = 2; i < 21; ++i)
            quoted += "\t\"\"";
        quoted += "\t\"a\nb\"\n";
        QTest::newRow("LF ends, LF inside quotes")
            << quoted + example << false << QStringList{"이|남자|a\r\nb", "홍길동|남자|"}
            << QString();
        // This file contains a CR LF, so the lone LF does not end a line; it stays in the field
        // and becomes CR LF.
        QTest::newRow("CR LF ends, lone LF stays in the field")
            << QByteArray("x\ty\nz\r\n") << false << QStringList{"x|y\r\nz|"} << QString();
        // With only a title line, no rows come in and NoRows explains that nothing follows the
        // title.
        QTest::newRow("header only") << QByteArray("h\r\n") << true << QStringList{}
                                     << QStringLiteral("첫번째 줄(타이틀) 외에 자료가 없습니다.");
        // 30 tabs make 31 fields, more than a row may have, so the only line is bad and NoRows
        // says that every line was unreadable.
        QTest::newRow("only bad lines") << QByteArray(30, '\t') << false << QStringList{}
                                        << QStringLiteral("모든 줄이 읽을 수 없는 형식입니다.");
    }
    // Joins name, sex and remark of each row for one comparison.
    void lineEnds() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, header);
        QFETCH(QStringList, cells);
        QFETCH(QString, noRows);
        const TAddrImportParse p = UF_ParseAddrFile(bytes, header);
        QStringList got;
        for (const TAddrImportRow& r : p.Rows)
            got << r.Fields[0] + u'|' + r.Fields[1] + u'|' + r.Fields[21];
        QCOMPARE(got, cells);
        QCOMPARE(p.NoRows, noRows);
    }

    // The example line with only a name and a sex is stored as a contact
    // with those two fields: numbers 0, registration today.
    void nameAndSexOnlyIsStored() {
        // Makes sure the key counter row (gbn 21, base_code 1) exists, inserting it only when
        // absent, so storing has a counter to hand out a seq from.
        TScriptedUi ui;
        sql("INSERT INTO pims_env (gbn, base_code, s_value, i_value, b_value, use_yn) SELECT 21, "
            "1, '-', 0, '0', '1' WHERE NOT EXISTS (SELECT 1 FROM pims_env WHERE gbn = 21 AND "
            "base_code = 1)");
        const TAddrImportParse p =
            UF_ParseAddrFile(Cp949::encode(QStringLiteral("홍길동\t남자\r\n")), false);
        QCOMPARE(p.Rows.size(), 1);
        // No contact of that name exists, so drAsk asks nothing and an empty callback is enough.
        QCOMPARE(UF_StoreAddrRows(dm.get(), nullptr, {p.Rows[0].Fields}, drAsk, {}), 1);
        // y, m and d come out as 0 each, and the registration date is the fixed day. IFNULL would
        // show '-' only for NULL, so the trailing "/" means tel1 is stored as an empty string.
        QCOMPARE(scalar("SELECT sex || '/' || y || m || d || '/' || reg_date || '/' || "
                        "IFNULL(tel1, '-') FROM pims_addr WHERE nm = '홍길동'"),
                 QStringLiteral("남자/000/2026-05-20/"));
    }

    // Text that is not a number, or is empty, gives 0. Dates are accepted with - or / and without
    // padding; any other text, empty included, falls back to the given day.
    void importValues() {
        QCOMPARE(UF_ImportNumber("1970"), 1970);
        QCOMPARE(UF_ImportNumber("x"), 0);
        QCOMPARE(UF_ImportNumber(""), 0);
        QCOMPARE(UF_ImportDate("2001-02-03", today), QDate(2001, 2, 3));
        QCOMPARE(UF_ImportDate("2001/2/3", today), QDate(2001, 2, 3));
        QCOMPARE(UF_ImportDate("어제", today), today);
        QCOMPARE(UF_ImportDate("", today), today);
    }

    // The existing contact 갑 (tel1 "old") meets the rows 갑 "first", 새 "new" and 갑 "second". Keep
    // old stores only 새, so 1. Overwrite counts 3 and leaves one 갑 holding "second". Add another
    // keeps all three 갑. Ask with yes then no overwrites with "first" and skips "second", so 2.
    void existingNames_data() {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QStringList>("answers"); // "y"/"n" per question
        QTest::addColumn<QStringList>("tel1");    // of the contacts named 갑, by seq
        QTest::addColumn<int>("stored");
        QTest::newRow("keep old") << int(drKeepOld) << QStringList{} << QStringList{"old"} << 1;
        QTest::newRow("overwrite")
            << int(drOverwrite) << QStringList{} << QStringList{"second"} << 3;
        QTest::newRow("add another")
            << int(drAddAnother) << QStringList{} << QStringList{"old", "first", "second"} << 3;
        QTest::newRow("ask: yes, no")
            << int(drAsk) << QStringList{"y", "n"} << QStringList{"first"} << 2;
    }
    void existingNames() {
        QFETCH(int, rule);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, tel1);
        QFETCH(int, stored);
        TScriptedUi ui;
        sql("INSERT INTO pims_addr (seq, nm, tel1) VALUES (1, '갑', 'old')");
        // The update and the conditional insert together leave the counter at 1, matching the
        // existing seq 1, whether the row was there before or not.
        sql("UPDATE pims_env SET i_value = 1 WHERE gbn = 21 AND base_code = 1");
        sql("INSERT INTO pims_env (gbn, base_code, s_value, i_value, b_value, use_yn) SELECT 21, "
            "1, '-', 1, '0', '1' WHERE NOT EXISTS (SELECT 1 FROM pims_env WHERE gbn = 21 AND "
            "base_code = 1)");
        QStringList asked;
        int next = 0;
        const int n = UF_StoreAddrRows(
            dm.get(), nullptr,
            {importRow("갑", "first"), importRow("새", "new"), importRow("갑", "second")}, rule,
            [&](const QString& AName) {
                asked << AName;
                return answers.value(next++) == "y";
            });
        QCOMPARE(n, stored);
        QCOMPARE(asked.size(), answers.size());
        TQuery q(&dm->dbMain);
        q.SQL = {"SELECT tel1 FROM pims_addr WHERE nm = '갑' ORDER BY seq"};
        q.Open();
        QStringList got;
        for (int r = 0; r < q.RecordCount(); ++r)
            got << q.RowValue(r, 0).toString();
        QCOMPARE(got, tel1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM pims_addr WHERE nm = '새'"), "1");
        // new keys follow the counter, which holds the last one handed out
        QCOMPARE(scalar("SELECT i_value FROM pims_env WHERE gbn = 21 AND base_code = 1"),
                 scalar("SELECT MAX(seq) FROM pims_addr"));
        // The new contact keeps the sex from importRow, gets 0 for y and the fixed day as
        // reg_date.
        QCOMPARE(scalar("SELECT sex FROM pims_addr WHERE nm = '새'"), "여자");
        QCOMPARE(scalar("SELECT y FROM pims_addr WHERE nm = '새'"), "0");
        QCOMPARE(scalar("SELECT reg_date FROM pims_addr WHERE nm = '새'"), "2026-05-20");
    }

    // Two new rows of one name under the asking rule: the second asks about the first.
    void askAboutARowOfThisRun() {
        // The database has no 병. The second row is asked about the first one stored in this same
        // run; a yes overwrites it, so one contact remains with tel1 "2" while the count is still
        // 2.
        TScriptedUi ui;
        QStringList asked;
        const int n =
            UF_StoreAddrRows(dm.get(), nullptr, {importRow("병", "1"), importRow("병", "2")}, drAsk,
                             [&](const QString& AName) {
                                 asked << AName;
                                 return true;
                             });
        QCOMPARE(n, 2);
        QCOMPARE(asked, QStringList{"병"});
        QCOMPARE(scalar("SELECT COUNT(*) FROM pims_addr WHERE nm = '병'"), "1");
        QCOMPARE(scalar("SELECT tel1 FROM pims_addr WHERE nm = '병'"), "2");
    }

    void storeRefusedStoresNothing() {
        TScriptedUi ui;
        // The trigger refuses only the second name. The expected -1 and an empty table show that
        // the first row, inserted earlier in the same call, is undone too.
        sql("CREATE TRIGGER refuse BEFORE INSERT ON pims_addr WHEN NEW.nm = '둘' BEGIN SELECT "
            "RAISE(ABORT,'refused'); END");
        ui.expectError(QStringLiteral("refused"));
        QCOMPARE(UF_StoreAddrRows(dm.get(), nullptr, {importRow("하나"), importRow("둘")},
                                  drAddAnother, {}),
                 -1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM pims_addr"), "0");
        QCOMPARE(ui.texts(TUiRequest::Error), QStringList{C_SaveErrText});
    }

    // The usable area is 190 x 277 mm, inside 10 mm margins on 210 x 297: 190 / 3 gives the width
    // and 277 / 8 = 34.625 gives the height. Index 3 starts the second row, index 23 ends at (200,
    // 287), and index 24 opens page 1 in the same place as index 0.
    void labelSheet3x8() {
        TDMSettings s;
        s.Columns = 3;
        s.LabelHeight = 34.625; // 8 rows in 297 - 2 x 10 mm
        TLabelSheet sheet(s);
        QCOMPARE(sheet.Columns(), 3);
        QCOMPARE(sheet.Rows(), 8);
        QCOMPARE(sheet.PerPage(), 24);
        QCOMPARE(sheet.LabelWidth(), 190.0 / 3);
        QCOMPARE(sheet.LabelRect(0), QRectF(10, 10, 190.0 / 3, 34.625));
        QCOMPARE(sheet.LabelRect(2).left(), 10 + 2 * 190.0 / 3);
        QCOMPARE(sheet.LabelRect(3).topLeft(), QPointF(10, 10 + 34.625));
        QCOMPARE(sheet.LabelRect(23).bottomRight(), QPointF(200, 287));
        QCOMPARE(sheet.PageOf(23), 0);
        QCOMPARE(sheet.PageOf(24), 1);
        QCOMPARE(sheet.LabelRect(24), sheet.LabelRect(0));
        // The title follows the name after a space; an empty title adds nothing.
        QCOMPARE(UF_LabelName("홍길동", "님"), "홍길동 님");
        QCOMPARE(UF_LabelName("홍길동", ""), "홍길동");
    }

    // With nothing stored the defaults come back. After writing, the values read back match, and
    // LabelHeight is kept in the DM section as the text "35.5".
    void labelSettingsRoundTrip() {
        const QString ini = UF_UserIniPath();
        const TDMSettings d = TDMSettings::UF_Read(ini); // nothing stored: the defaults
        QCOMPARE(d.Width, 210.0);
        QCOMPARE(d.LabelHeight, 23.8);
        QCOMPARE(d.Columns, 2);
        QCOMPARE(d.FontName, QStringLiteral("굴림체"));
        QCOMPARE(d.Title, QStringLiteral("님"));
        TDMSettings s;
        s.Columns = 3;
        s.LabelHeight = 35.5;
        s.FontSize = 14;
        s.Title = "귀하";
        QVERIFY(s.UF_Write(ini));
        const TDMSettings back = TDMSettings::UF_Read(ini);
        QCOMPARE(back.Columns, 3);
        QCOMPARE(back.LabelHeight, 35.5);
        QCOMPARE(back.FontSize, 14);
        QCOMPARE(back.Title, QStringLiteral("귀하"));
        QCOMPARE(TIniFile(ini).ReadString("DM", "LabelHeight", ""), "35.5");
    }

    // Each print holds the rows the window shows: the search, and for the
    // address lists and labels the side that has an address.
    void printsHoldTheShownRows() {
        // Contact 1 has only a home address, 2 only a company address, 3 both. Contact 4 has empty
        // strings for both, and stays out of the address lists and labels, so an empty address
        // counts as none.
        contact(1, "김철수", "ACME", "서울 집", QString());
        contact(2, "KIM Young", "Other", QString(), "부산 회사");
        contact(3, "이영희", "acme corp", "대전 집", "대전 회사");
        contact(4, "박", "none", "", "");
        auto names = [](TQuery* AQuery) {
            QStringList r;
            for (int i = 0; i < AQuery->RecordCount(); ++i)
                r << AQuery->RowValue(i, AQuery->FieldIndex("nm")).toString();
            return r;
        };
        {
            // Company search for "acme" is folded, so it finds "ACME" and "acme corp"; each detail
            // line shows the name with the sex in brackets.
            TqrptAddr0 r0(dm.get());
            r0.d_Type = fkComp;
            r0.d_Find = "acme";
            const auto laid = r0.UF_Prepare();
            QVERIFY(laid && !laid->Pages.isEmpty());
            QCOMPARE(names(r0.qrLst), (QStringList{"김철수", "이영희"}));
            const QStringList texts = laid->Pages[0].Texts(TBandKind::Detail);
            QVERIFY(texts.contains("김철수 (남자)"));
            QVERIFY(!texts.contains("박 (남자)"));
        }
        {
            // SQL[2] is replaced with the company-side condition, and the zip, address and title
            // fields are switched to match, so only contacts with a company address are listed.
            TqrptAddr1 r1(dm.get());
            r1.qrLst->SQL[2] = C_AddrCompWhere;
            r1.d_ZipField = "zip_comp";
            r1.d_AddrField = "addr_comp";
            r1.d_Title = "주 소 록 ( 회 사 )";
            const auto laid = r1.UF_Prepare();
            QVERIFY(laid);
            QCOMPARE(names(r1.qrLst), (QStringList{"KIM Young", "이영희"}));
            QVERIFY(laid->Pages[0].Texts(TBandKind::Detail).contains("부산 회사"));
            QVERIFY(laid->Pages[0].Texts(TBandKind::PageHeader).contains("주 소 록 ( 회 사 )"));
        }
        {
            TqrptAddr2 r2(dm.get());
            r2.d_Type = fkName;
            r2.d_Find = "kim";
            QVERIFY(r2.UF_Prepare());
            QCOMPARE(names(r2.qrLst), QStringList{"KIM Young"});
        }
        {
            // Labels for the home side print the default title after the name and only the home
            // address, never the company one.
            TqrptAddr3 r3(dm.get());
            r3.qrLst->SQL[2] = C_AddrHomeWhere;
            r3.UP_Open();
            QCOMPARE(names(r3.qrLst), (QStringList{"김철수", "이영희"}));
            const TLaidReport laid = r3.UF_Layout();
            QCOMPARE(laid.Pages.size(), 1);
            const QStringList texts = laid.Pages[0].Texts();
            QVERIFY(texts.contains("김철수 님"));
            QVERIFY(texts.contains("대전 집"));
            QVERIFY(!texts.contains("대전 회사"));
        }
        {
            // A search that finds nobody lays out no pages at all.
            TqrptAddr3 none(dm.get());
            none.d_Find = "없는 이름";
            none.UP_Open();
            QVERIFY(none.UF_Layout().Pages.isEmpty());
        }
    }

    // Labels of a 3 x 8 sheet: 25 contacts fill one page and start the next.
    void labelPagesOnA3x8Sheet() {
        // The settings are written to the user ini, which TqrptAddr3 reads, as the u_DM.Columns
        // check shows.
        TDMSettings s;
        s.Columns = 3;
        s.LabelHeight = 34.625;
        QVERIFY(s.UF_Write(UF_UserIniPath()));
        // Names are padded to two digits so that name order and seq order agree; contact 5 then
        // fills label index 4 and contact 25 fills index 0 of page 2.
        for (int i = 1; i <= 25; ++i)
            contact(i, QStringLiteral("사람%1").arg(i, 2, 10, QChar('0')), QString(),
                    QStringLiteral("주소 %1").arg(i));
        TqrptAddr3 r(dm.get());
        QCOMPARE(r.u_DM.Columns, 3);
        r.qrLst->SQL[2] = C_AddrHomeWhere;
        r.UP_Open();
        const TLaidReport laid = r.UF_Layout();
        QCOMPARE(laid.Pages.size(), 2);
        // 210 mm is 210 / 25.4 * 72 = 595.3 points, rounded to 595.
        QCOMPARE(laid.Layout.fullRectPoints().size().width(), qRound(210 / 25.4 * 72));
        // Returns the first item with the given text on that page, or an empty item when none has
        // it.
        auto itemOf = [&](int APage, const QString& AText) {
            for (const TLaidItem& i : laid.Pages[APage].Items)
                if (i.Text == AText) return i;
            return TLaidItem();
        };
        const TLabelSheet sheet(r.u_DM);
        // the address at the label's top left, the name right-aligned lower down
        const TLaidItem a5 = itemOf(0, "주소 5");
        QVERIFY(sheet.LabelRect(4).contains(a5.Rect.topLeft()));
        QVERIFY(a5.Rect.left() - sheet.LabelRect(4).left() < 3);
        const TLaidItem n5 = itemOf(0, "사람05 님");
        QCOMPARE(n5.Align & Qt::AlignRight, Qt::AlignRight);
        QVERIFY(sheet.LabelRect(4).contains(n5.Rect));
        QVERIFY(n5.Rect.top() > a5.Rect.bottom());
        QVERIFY(sheet.LabelRect(0).contains(itemOf(1, "사람25 님").Rect));
        QCOMPARE(laid.Pages[1].Texts().size(), 3); // address, name, postcode
    }
};

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestAddrRules)
#include "test_addrrules.moc"
