/*
 * Tests the schedule and anniversary reports and their print preview. Each test opens a fresh
 * database at a fixed clock, gives one solar and one lunar anniversary known texts, and closes the
 * database afterwards. Layout tests prepare a report and read back the laid texts band by band.
 * Preview tests run the print commands with a TScriptedUi that answers each modal dialog. They
 * then check what the preview held, the saved PDF as read by external command-line tools, or the
 * error shown when the data cannot be read.
 */
#include "calendar/QelCalendar.h"
#include "calendar/QelCalendarRules.h"
#include "core/MainDM.h"
#include "core/lib/Clock.h"
#include "core/lib/LarkLib.h"
#include "reports/QrptSchMDay.h"
#include "reports/QrptSchYM.h"
#include "reports/QrptSchedule.h"
#include "reports/ReportPreview.h"
#include "reports/SchPrint.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QAction>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <memory>

namespace {
TLaidReport prepare(TPrintReport& AReport) {
    const std::optional<TLaidReport> laid = AReport.UF_Prepare();
    // A cancelled layout ends the whole test run instead of returning an empty report.
    if (!laid) qFatal("layout cancelled");
    return *laid;
}

// Texts between the page header and footer, page after page, column after column.
QStringList bodyTexts(const TLaidReport& AReport) {
    QStringList out;
    for (const TLaidPage& page : AReport.Pages)
        for (const TLaidItem& i : page.Items)
            if (i.Kind == TReportItem::Text && i.Column >= 0) out << i.Text;
    return out;
}

QString run(const QString& AProgram, const QStringList& AArgs) {
    QProcess p;
    p.start(AProgram, AArgs);
    // A program that cannot start, runs past 60 seconds or exits non-zero gives <failed>, which
    // none of the checked texts contain.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QStringLiteral("<failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

class TestSchReports : public QObject, public TDbFixture {
    Q_OBJECT

    void sql(const QString& s) { QVERIFY(dm->dbMain.ExecSQL(s) >= 0); }
    void weekNote(const QString& key, const QString& text) {
        // Key and text go into the SQL as typed and must hold no single quote.
        sql(QStringLiteral("INSERT INTO pims_schw (sch_week, cont) VALUES ('%1', '%2')")
                .arg(key, text));
    }
    TLaidReport weekNotes(int year, int month, const QString& from, const QString& to) {
        TqrptSchYM r(dm.get());
        r.UP_SetMonth(year, month);
        // from and to are week keys like those weekNote stores; the tests expect only notes whose
        // keys fall between them to print.
        r.d_FromWeek = from;
        r.d_ToWeek = to;
        return prepare(r);
    }

private slots:
    void initTestCase() { UP_InitFonts(); }
    void init() {
        UP_OpenDb();
        UP_SetNow(QDateTime(QDate(2023, 1, 5), QTime(14, 30, 0)));
        // These texts are what anniversaryPages looks for. The lunar row gets A as its text and B
        // as its leap-month text.
        sql("UPDATE pims_hday SET cont = '결혼기념일' WHERE gbn = '+' AND md = '0315'");
        sql("UPDATE pims_hday SET cont = 'A', cont_leap = 'B' WHERE gbn = '-' AND md = '0405'");
    }
    void cleanup() { UP_CloseDb(); }

    // Each month starts a page with its heading; lunar entries carry the
    // leap-month line, solar ones never.
    void anniversaryPages_data() {
        QTest::addColumn<QString>("gbn");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("around");
        // around lists the three texts before the anniversary (month, slash, day), the anniversary
        // itself, the rest of its row and the start of the next row. around[3] is the text
        // searched for.
        QTest::newRow("solar") << "+"
                               << "양력 기념일"
                               << QStringList{"3", "/", "15", "결혼기념일", "3", "/", "16"};
        QTest::newRow("lunar") << "-"
                               << "음력 기념일"
                               << QStringList{"4", "/", "5", "A", "윤", "달", "B", "4", "/", "6"};
    }
    void anniversaryPages() {
        QFETCH(QString, gbn);
        QFETCH(QString, title);
        QFETCH(QStringList, around);
        TqrptSchMDay r(dm.get());
        r.d_Gbn = gbn;
        const TLaidReport laid = prepare(r);

        int month = 0, rows = 0, leapLines = 0;
        for (const TLaidPage& page : laid.Pages) {
            // The second page-header text is the report's title.
            QCOMPARE(page.Texts(TBandKind::PageHeader)[1], title);
            const QStringList texts = page.Texts(TBandKind::Detail);
            QSet<QString> months;
            // A lone slash marks a row's date, so the text before it is the row's month. Starting
            // at 1 keeps i - 1 in range.
            for (int i = 1; i < texts.size(); ++i)
                if (texts[i] == u'/') {
                    months << texts[i - 1];
                    ++rows;
                }
            // Each lunar row shows its leap-month line, which contains the text 윤.
            leapLines += int(texts.count(QStringLiteral("윤")));
            QCOMPARE(months.size(), 1); // one month to a page
            const int m = months.begin()->toInt();
            const QStringList heading = page.Texts(TBandKind::GroupHeader);
            // A new month must follow the previous one by exactly one and bring its own heading; a
            // page carrying on the same month has none.
            if (m != month) {
                QCOMPARE(m, month + 1);
                QCOMPARE(heading, QStringList{QStringLiteral("%1월").arg(m)});
                month = m;
            } else {
                QVERIFY(heading.isEmpty()); // the month goes on over another page
            }
        }
        QCOMPARE(month, 12);
        // Every anniversary row of the set appears. UF_Scalar gives the table's count as text, so
        // rows is compared as text too.
        QCOMPARE(
            QString::number(rows),
            UF_Scalar(dm->dbMain,
                      QStringLiteral("SELECT COUNT(*) FROM pims_hday WHERE gbn = '%1'").arg(gbn)));
        // One leap line to every lunar row, and none in the solar set.
        QCOMPARE(leapLines, gbn == u'-' ? rows : 0);
        const QStringList all = bodyTexts(laid);
        const qsizetype at = all.indexOf(around[3]);
        // The name must come after its date, so the three texts before it exist.
        QVERIFY(at >= 3);
        QCOMPARE(all.mid(at - 3, around.size()), around);
    }

    void weekHeading_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("heading");
        // Keys are a four-digit year and a two-digit week. The expected headings follow ISO 8601
        // weeks, Monday to Sunday, so a week can start in the previous year or end in the next.
        // Keys that are not six digits give an empty heading.
        QTest::newRow("March") << "201510"
                               << "10 주차 (2015년 3월 2일 ~ 2015년 3월 8일)";
        QTest::newRow("Sunday 1 January") << "202252"
                                          << "52 주차 (2022년 12월 26일 ~ 2023년 1월 1일)";
        QTest::newRow("week 53") << "201553"
                                 << "53 주차 (2015년 12월 28일 ~ 2016년 1월 3일)";
        QTest::newRow("week 1 in December") << "202001"
                                            << "1 주차 (2019년 12월 30일 ~ 2020년 1월 5일)";
        QTest::newRow("too short") << "20151"
                                   << "";
        QTest::newRow("not a key") << "2015가나"
                                   << "";
    }
    void weekHeading() {
        QFETCH(QString, key);
        QFETCH(QString, heading);
        QCOMPARE(UF_WeekHeading(key), heading);
    }

    // January 2023: rows from Sunday 1 January (key 202252) to 5 February (202305).
    void weekNotesOfMonth() {
        // The month note's CRLF splits it into two printed texts.
        sql("INSERT INTO pims_schym (ym, cont) VALUES ('202301', '일월 메모\r\n둘째 줄')");
        // The notes at 202251 and 202306 lie outside the range 202252 to 202305 and must not
        // print.
        weekNote("202251", "지난 달");
        weekNote("202252", "새해 첫 주");
        weekNote("202302", "둘째");
        weekNote("202306", "다음 달");
        const TLaidReport laid = weekNotes(2023, 1, "202252", "202305");
        QCOMPARE(laid.Pages.size(), 1);
        const TLaidPage& page = laid.Pages[0];
        // Heading and month note go in the column header band, not the page header. bodyTexts
        // still takes them in, since they sit in a column.
        QVERIFY(page.Texts(TBandKind::PageHeader).isEmpty());
        QCOMPARE(page.Texts(TBandKind::ColumnHeader),
                 (QStringList{"2023년 1월 주간/월간 일정", "월간 일정", "일월 메모", "둘째 줄"}));
        // Weeks in the range without a note add nothing: of 202252 to 202305, only the two stored
        // keys print.
        QCOMPARE(bodyTexts(laid),
                 (QStringList{"2023년 1월 주간/월간 일정", "월간 일정", "일월 메모", "둘째 줄",
                              "52 주차 (2022년 12월 26일 ~ 2023년 1월 1일)", "새해 첫 주",
                              "2 주차 (2023년 1월 9일 ~ 2023년 1월 15일)", "둘째"}));
        QCOMPARE(page.Texts(TBandKind::PageFooter),
                 (QStringList{"출력일자: 2023-01-05 14:30:00", "Page 1"}));
    }

    void monthNoteWithoutWeekNotes() {
        sql("INSERT INTO pims_schym (ym, cont) VALUES ('201503', '삼월 메모')");
        // The only week note lies before the range, so the month note prints alone.
        weekNote("201508", "지난 달");
        const TLaidReport laid = weekNotes(2015, 3, "201509", "201514");
        QCOMPARE(laid.Pages.size(), 1);
        QCOMPARE(bodyTexts(laid),
                 (QStringList{"2015년 3월 주간/월간 일정", "월간 일정", "삼월 메모"}));
    }

    // Week notes running over a page: the heading and the month note top
    // every page again, the date and page number sit at its foot.
    void monthNoteOnEveryPage() {
        sql("INSERT INTO pims_schym (ym, cont) VALUES ('201503', '삼월 메모')");
        QStringList lines;
        for (int i = 1; i <= 30; ++i)
            lines << QStringLiteral("줄 %1").arg(i);
        // Three notes of 30 lines each run over one page.
        for (const char* key : {"201510", "201511", "201512"})
            weekNote(QString::fromLatin1(key), lines.join(QStringLiteral("\r\n")));
        const TLaidReport laid = weekNotes(2015, 3, "201509", "201514");
        QVERIFY(laid.Pages.size() >= 2);
        for (qsizetype p = 0; p < laid.Pages.size(); ++p) {
            // Every page repeats the heading and month note in its column header and has the date
            // and its own page number in the footer.
            QCOMPARE(laid.Pages[p].Texts(TBandKind::ColumnHeader),
                     (QStringList{"2015년 3월 주간/월간 일정", "월간 일정", "삼월 메모"}));
            QVERIFY(laid.Pages[p].Texts(TBandKind::PageHeader).isEmpty());
            QCOMPARE(laid.Pages[p].Texts(TBandKind::PageFooter),
                     (QStringList{"출력일자: 2023-01-05 14:30:00",
                                  QStringLiteral("Page %1").arg(p + 1)}));
        }
    }

    // A month note longer than a page goes on over the next, under the
    // heading again, and the week notes follow it.
    void longMonthNoteAcrossPages() {
        // 90 lines are more than one page holds, as the two-page check confirms.
        QStringList lines;
        for (int i = 1; i <= 90; ++i)
            lines << QStringLiteral("메모 %1줄").arg(i);
        sql(QStringLiteral("INSERT INTO pims_schym (ym, cont) VALUES ('201503', '%1')")
                .arg(lines.join(QStringLiteral("\r\n"))));
        weekNote("201510", "주간");
        const TLaidReport laid = weekNotes(2015, 3, "201509", "201514");
        QCOMPARE(laid.Pages.size(), 2);
        const QString heading = QStringLiteral("2015년 3월 주간/월간 일정");
        for (int p = 0; p < 2; ++p) {
            QCOMPARE(laid.Pages[p].Texts(TBandKind::ColumnHeader).first(), heading);
            QCOMPARE(laid.Pages[p].Texts(TBandKind::PageFooter).last(),
                     QStringLiteral("Page %1").arg(p + 1));
        }
        // the note too tall to repeat goes on under the second page's heading
        QVERIFY(laid.Pages[1].Texts(TBandKind::ColumnHeader).size() > 1);
        const QStringList expected =
            QStringList{"월간 일정"} + lines +
            QStringList{"10 주차 (2015년 3월 2일 ~ 2015년 3월 8일)", "주간"};
        QStringList body = bodyTexts(laid);
        // The heading appears once on each page. Without it, the body reads the label, all 90
        // lines, then the week's heading and note, in order.
        QCOMPARE(body.removeAll(heading), 2);
        QCOMPARE(body, expected);
    }

    // Style markers print as the calendar shows them: taken off the line,
    // which prints bold, italic, underlined or struck out; with the styles
    // switched off the line prints as typed.
    void scheduleLineStyles_data() {
        QTest::addColumn<bool>("use");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("styles");
        // No style flag on any line.
        const QList<int> plain{0, 0, 0, 0, 0};
        // With styles on, the marker is taken off the line: ~ gives italic, + bold, _ underline
        // and - strike-out, while an unmarked line stays plain.
        QTest::newRow("styles") << true
                                << QStringList{"독서 모임", "보고서 마감", "공과금 납부", "취소",
                                               "보통"}
                                << QList<int>{fsItalic, fsBold, fsUnderline, fsStrikeOut, 0};
        QTest::newRow("off") << false
                             << QStringList{"~독서 모임", "+보고서 마감", "_공과금 납부", "-취소",
                                            "보통"}
                             << plain;
    }
    void scheduleLineStyles() {
        QFETCH(bool, use);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, styles);
        TQelCalendar cal;
        cal.SetYear(2015);
        cal.SetMonth(3);
        cal.SetUseFontStyle(use);
        // The day's data is read, changed and written back; Text3 holds the schedule lines.
        TQelData day = cal.GetData(QDate(2015, 3, 10));
        day.Text3 = QStringLiteral("~독서 모임\n+보고서 마감\n_공과금 납부\n-취소\n보통");
        cal.SetData(QDate(2015, 3, 10), day);
        TqrptSchedule r;
        r.UP_FillFrom(cal);
        const TLaidReport laid = prepare(r);
        QList<const TLaidItem*> lines;
        for (const TLaidItem& i : laid.Pages[0].Items)
            if (i.Kind == TReportItem::Text && texts.contains(i.Text)) lines << &i;
        QCOMPARE(lines.size(), texts.size());
        for (int n = 0; n < texts.size(); ++n) {
            const QFont& f = lines[n]->Font;
            QCOMPARE(lines[n]->Text, texts[n]);
            // The font's flags are rebuilt into the same bit set as styles and compared.
            QCOMPARE((f.bold() ? fsBold : 0) | (f.italic() ? fsItalic : 0) |
                         (f.underline() ? fsUnderline : 0) | (f.strikeOut() ? fsStrikeOut : 0),
                     styles[n]);
        }
    }

    // The 42 days of the grid in date order down the left column, then the
    // right one, then the next page; a day shows its anniversaries first.
    void scheduleDays() {
        TQelCalendar cal;
        cal.SetYear(2015);
        cal.SetMonth(3);
        TQelData day = cal.GetData(QDate(2015, 3, 15));
        day.Text1 = QStringLiteral("결혼기념일");
        day.Text3 = QStringLiteral("10:00 회의");
        cal.SetData(QDate(2015, 3, 15), day);
        // 120 lines on one day push the layout onto a second page.
        QStringList many;
        for (int i = 1; i <= 120; ++i)
            many << QStringLiteral("할 일 %1").arg(i);
        day = cal.GetData(QDate(2015, 4, 1));
        day.Text3 = many.join(u'\n');
        cal.SetData(QDate(2015, 4, 1), day);

        TqrptSchedule r;
        r.UP_FillFrom(cal);
        const TLaidReport laid = prepare(r);
        QCOMPARE(laid.Pages.size(), 2);
        QVERIFY(!laid.Pages[0].ColumnTexts(1).isEmpty());
        QStringList dates, expected;
        // The grid's 42 days as month/day texts, in date order.
        for (QDate d(2015, 3, 1); d <= QDate(2015, 4, 11); d = d.addDays(1))
            expected << QStringLiteral("%1/%2").arg(d.month()).arg(d.day());
        // Only texts made of digits, a slash and digits count as dates, which leaves out weekdays
        // and entries.
        static const QRegularExpression date(QStringLiteral("^\\d+/\\d+$"));
        for (int p = 0; p < laid.Pages.size(); ++p) {
            const TLaidPage& page = laid.Pages[p];
            QCOMPARE(page.Texts(TBandKind::PageHeader),
                     (QStringList{"출력일자: 2023-01-05 14:30:00", "2015년 3월 일별일정/기념일",
                                  QStringLiteral("Page %1").arg(p + 1)}));
            for (int c = 0; c < 2; ++c)
                for (const QString& t : page.ColumnTexts(c))
                    if (date.match(t).hasMatch()) dates << t;
        }
        QCOMPARE(dates, expected);
        const QStringList all = bodyTexts(laid);
        const qsizetype at = all.indexOf(QStringLiteral("3/15"));
        // A day reads its date, its weekday, the anniversary from Text1, then the schedule from
        // Text3, before the next date.
        QCOMPARE(all.mid(at, 5), (QStringList{"3/15", "일", "결혼기념일", "10:00 회의", "3/16"}));
        const QStringList april1 = QStringList{"4/1", "수"} + many;
        // 122 texts: the date, the weekday and the 120 lines.
        QCOMPARE(all.mid(all.indexOf(QStringLiteral("4/1")), 122), april1);
    }

    // The print command opens the preview; its PDF holds the Korean text in
    // the substituted font.
    void previewSavesPdf() {
        TScriptedUi ui;
        const QString pdf = inst->file("음력 기념일.pdf");
        ui.chooseSaveFile(pdf);
        int previewPages = -1;
        QString caption;
        // Each modal dialog comes here, and anything that is not the report preview is rejected.
        // The preview's title and page count are recorded and its save-as-PDF action is fired
        // before it is closed.
        ui.onModal([&](QDialog* ADialog) {
            auto* dlg = TReportPreview::UF_Of(ADialog);
            if (!dlg) return int(QDialog::Rejected);
            caption = ADialog->windowTitle();
            previewPages = ADialog->findChild<QPrintPreviewWidget*>()->pageCount();
            dlg->actSavePdf->trigger();
            return int(QDialog::Rejected);
        });
        ui.expectInfo(QStringLiteral("저장 되었습니다!"));
        UP_PrintSchMDay(nullptr, dm.get(), QStringLiteral("-"));
        QVERIFY(caption.endsWith(QStringLiteral("음력 기념일")));
        TqrptSchMDay r(dm.get());
        r.d_Gbn = QStringLiteral("-");
        // A fresh preparation of the same report gives the page count the preview showed.
        QCOMPARE(previewPages, prepare(r).Pages.size());
        QCOMPARE(ui.texts(TUiRequest::Info), QStringList{"저장 되었습니다!"});

        // The PDF's text is extracted in layout mode to standard output.
        const QString text = run(QStringLiteral("pdftotext"), {"-layout", pdf, "-"});
        for (const char* expected :
             {"음력 기념일", "출력일자: 2023-01-05 14:30:00", "Page 1", "1월", "윤", "달"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        // The extracted text has one form feed per page, so the PDF holds as many pages as the
        // preview.
        QCOMPARE(text.count(QChar(u'\f')), previewPages);
        // The PDF's font list must name the substituted font.
        QVERIFY(run(QStringLiteral("pdffonts"), {pdf}).contains(QStringLiteral("NanumGothic")));
    }

    // The preview offers the paper's orientation and set-up, lays the report
    // out again on the paper chosen, and proposes a document name that is a
    // valid file name.
    void previewChangesPaper() {
        sql("INSERT INTO pims_schym (ym, cont) VALUES ('201503', '삼월 메모')");
        TScriptedUi ui;
        QString docName;
        bool offered = false;
        // Each starts at the opposite of the expected value, so a handler that never runs fails
        // both checks.
        QPageLayout::Orientation before = QPageLayout::Landscape, after = QPageLayout::Portrait;
        double footerRight = 0;
        ui.onModal([&](QDialog* ADialog) {
            auto* dlg = TReportPreview::UF_Of(ADialog);
            if (!dlg) return int(QDialog::Rejected);
            docName = dlg->Printer()->docName();
            // The page set-up action is found by its translated text and counts as offered only if
            // visible.
            for (QAction* a : ADialog->findChildren<QAction*>())
                if (a->text() == QCoreApplication::translate("QPrintPreviewDialog", "Page setup"))
                    offered = a->isVisible();
            before = dlg->Report().Layout.orientation();
            // Switching the widget to landscape must lay the report out again, which Report()
            // shows by its new orientation.
            ADialog->findChild<QPrintPreviewWidget*>()->setLandscapeOrientation();
            after = dlg->Report().Layout.orientation();
            for (const TLaidItem& i : dlg->Report().Pages.first().Items)
                if (i.Band == TBandKind::PageFooter)
                    footerRight = std::max(footerRight, i.Rect.right());
            return int(QDialog::Rejected);
        });
        UP_PrintSchYM(nullptr, dm.get(), 2015, 3, QStringLiteral("201509"),
                      QStringLiteral("201514"));
        // The heading's slash is left out of the document name, since a file name may not hold it.
        QCOMPARE(docName, QStringLiteral("2015년 3월 주간월간 일정"));
        QVERIFY(offered);
        QCOMPARE(before, QPageLayout::Portrait);
        QCOMPARE(after, QPageLayout::Landscape);
        // A footer whose right edge lies past 250 mm shows the pages were laid out again on the
        // landscape sheet.
        QVERIFY2(footerRight > 250, qPrintable(QString::number(footerRight)));
    }

    // Nothing is previewed (an unexpected dialog would fail the test) when
    // the data cannot be read or the command is wrong.
    void failuresShowNoPreview_data() {
        QTest::addColumn<QString>("broken");
        QTest::addColumn<QString>("error");
        QTest::newRow("anniversaries table gone") << "pims_hday"
                                                  << "처리 도중 오류가 발생하였습니다!";
        QTest::newRow("week notes table gone") << "pims_schw"
                                               << "처리 도중 오류가 발생하였습니다!";
        QTest::newRow("unknown set") << ""
                                     << "기념일 구분이 올바르지 않습니다! [x]";
    }
    void failuresShowNoPreview() {
        QFETCH(QString, broken);
        QFETCH(QString, error);
        TScriptedUi ui;
        // For a dropped table, the scripted UI is told to expect the database's no-such-table
        // text, while the texts shown as errors must equal the general message. An unknown set
        // expects its own message.
        ui.expectError(broken.isEmpty() ? error : "no such table: " + broken);
        if (!broken.isEmpty()) sql(QStringLiteral("DROP TABLE %1").arg(broken));
        // Only the week-notes report reads pims_schw. The other cases print anniversaries, with x
        // as the unknown set and + when pims_hday is gone.
        if (broken == QStringLiteral("pims_schw"))
            UP_PrintSchYM(nullptr, dm.get(), 2015, 3, QStringLiteral("201509"),
                          QStringLiteral("201514"));
        else
            UP_PrintSchMDay(nullptr, dm.get(), broken.isEmpty() ? "x" : "+");
        QCOMPARE(ui.texts(TUiRequest::Error), QStringList{error});
    }
};

QTEST_MAIN(TestSchReports)
#include "test_schreports.moc"
