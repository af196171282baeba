// One item and its iCalendar component, both ways: lunar anniversaries
// against the lunar table, day lines with their markers and colours, the
// folding of long lines, tasks and diary entries.
#include "calendar/QelLunar.h"
#include "interop/IcsItems.h"
#include "tests/common/TestEnv.h"

#include <QTest>

namespace {

QString propText(icalcomponent* AComp, icalproperty_kind AKind) {
    icalproperty* p = icalcomponent_get_first_property(AComp, AKind);
    if (!p) return {};
    icalvalue* v = icalproperty_get_value(p);
    if (icalvalue_isa(v) == ICAL_TEXT_VALUE) return QString::fromUtf8(icalvalue_get_text(v));
    return QString::fromUtf8(icalproperty_get_value_as_string(p));
}

QList<QDate> rdates(icalcomponent* AEvent) {
    QList<QDate> out;
    for (icalproperty* p = icalcomponent_get_first_property(AEvent, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(AEvent, ICAL_RDATE_PROPERTY)) {
        const icaltimetype t = icalproperty_get_rdate(p).time;
        out << QDate(t.year, t.month, t.day);
    }
    return out;
}

// Parses the text of one component wrapped in a calendar, as a reader would.
TIcalComp reparse(icalcomponent* AComp) {
    TIcalComp cal = UF_NewCalendar(true);
    icalcomponent_add_component(cal.get(), icalcomponent_new_clone(AComp));
    const QByteArray text = UF_CalendarText(cal.get());
    return TIcalComp(icalparser_parse_string(text.constData()));
}

icalcomponent* first(icalcomponent* ACal, icalcomponent_kind AKind) {
    return icalcomponent_get_first_component(ACal, AKind);
}

} // namespace

class TestIcsItems : public QObject {
    Q_OBJECT
    std::unique_ptr<TQelLunar> lunar;

private slots:
    void initTestCase() {
        lunar = std::make_unique<TQelLunar>(UF_BinDir() + QStringLiteral("lunar.lst"));
        QVERIFY2(lunar->RecCnt() > 100, "the build's lunar.lst is needed");
    }

    // The RDATEs of a lunar anniversary are the civil days the calendar
    // shows it on: every day whose lunar date is that month and day (of the
    // leap month for a leap text), the next 20 of them.
    void lunarRdatesFollowTheTable_data() {
        QTest::addColumn<QString>("md");
        QTest::addColumn<bool>("leap");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("atLeast");
        // 20 years over 2020, whose leap 4th month has a 15th of its own
        QTest::newRow("ordinary 4/15") << "0415" << false << QDate(2011, 1, 1) << 20;
        // only the years with a leap 4th month (the table's, to its end)
        QTest::newRow("leap 4/15") << "0415" << true << QDate(1990, 1, 1) << 2;
        // day 30 is missing in years whose month has 29 days
        QTest::newRow("day 30 of the 12th") << "1230" << false << QDate(2011, 6, 1) << 10;
        QTest::newRow("new year") << "0101" << false << QDate(2026, 12, 13) << 20;
    }
    void lunarRdatesFollowTheTable() {
        QFETCH(QString, md);
        QFETCH(bool, leap);
        QFETCH(QDate, from);
        QFETCH(int, atLeast);
        const int mmdd = md.toInt();
        // the days the table gives, found by walking every day
        QList<QDate> expected;
        for (QDate d = from; d <= lunar->EndDate() && expected.size() < 20; d = d.addDays(1)) {
            const int l = lunar->GetLunarI(d);
            if (l == 0) continue;
            if ((leap ? l < 0 : l > 0) && std::abs(l) % 10000 == mmdd) expected << d;
        }
        QVERIFY2(expected.size() >= atLeast, qPrintable(QString::number(expected.size())));
        if (md == QLatin1String("0415")) {
            // 2020 has both: ordinary 4/15 on 7 May, leap 4/15 on 6 June
            QCOMPARE(expected.contains(QDate(2020, 6, 6)), leap);
            QCOMPARE(expected.contains(QDate(2020, 5, 7)), !leap);
        }
        QCOMPARE(UF_LunarOccurrences(*lunar, md, leap, from, 20), expected);

        const TAnniv a{QStringLiteral("-"), md, leap, QStringLiteral("+할머니 제사"), false};
        TIcalComp ev = UF_AnnivToVEvent(a, *lunar, from);
        QVERIFY(ev);
        TIcalComp back = reparse(ev.get());
        icalcomponent* e = first(back.get(), ICAL_VEVENT_COMPONENT);
        QVERIFY(e);
        QCOMPARE(rdates(e), expected);
        const QString rule = propText(e, ICAL_RRULE_PROPERTY);
        QVERIFY2(rule.contains(QStringLiteral("RSCALE=DANGI")), qPrintable(rule));
        QVERIFY2(rule.contains(QStringLiteral("BYMONTH=%1%2").arg(mmdd / 100).arg(leap ? "L" : "")),
                 qPrintable(rule));
        QCOMPARE(propText(e, ICAL_SUMMARY_PROPERTY), QStringLiteral("할머니 제사"));
        const icaltimetype s = icalcomponent_get_dtstart(e);
        QVERIFY(s.is_date);
        QCOMPARE(QDate(s.year, s.month, s.day), expected.first());

        // and it comes back as the same anniversary, not as days
        const TIcsParsed p = UF_ParseVEvent(e, {from, from.addYears(1)});
        QCOMPARE(p.kind, TIcsParsed::TKind::Anniversary);
        QCOMPARE(p.Anniv.Gbn, a.Gbn);
        QCOMPARE(p.Anniv.Md, a.Md);
        QCOMPARE(p.Anniv.Leap, a.Leap);
        QCOMPARE(p.Anniv.Line, a.Line);
    }

    void solarAnniversaryIsYearly() {
        const TAnniv a{QStringLiteral("+"), QStringLiteral("0229"), false,
                       QStringLiteral("윤일 기념"), true};
        TIcalComp ev = UF_AnnivToVEvent(a, *lunar, QDate(2025, 3, 1));
        QVERIFY(ev);
        QCOMPARE(propText(ev.get(), ICAL_RRULE_PROPERTY), QStringLiteral("FREQ=YEARLY"));
        const icaltimetype s = icalcomponent_get_dtstart(ev.get());
        QCOMPARE(QDate(s.year, s.month, s.day), QDate(2028, 2, 29)); // the next leap year
        const TIcsParsed p = UF_ParseVEvent(ev.get(), {});
        QCOMPARE(p.kind, TIcsParsed::TKind::Anniversary);
        QVERIFY(p.Anniv.OffDay);
    }

    // A line's marker, text and the day's colour survive the trip; the UID
    // depends on the day and the text only.
    void dayLineRoundTrip_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<qint64>("color");
        QTest::newRow("bold, blue day") << "+보고서 마감" << qint64(16711680);
        QTest::newRow("strike, no colour") << "-취소된 약속" << C_NoColor;
        QTest::newRow("plain, system colour") << "치과, 3시; 예약\\확인" << qint64(-16777211);
        QTest::newRow("marker only in the middle") << "A+B" << qint64(255);
    }
    void dayLineRoundTrip() {
        QFETCH(QString, line);
        QFETCH(qint64, color);
        const TSchLine l{QDate(2026, 3, 5), line, color, 0};
        TIcalComp ev = UF_SchLineToVEvent(l);
        TIcalComp back = reparse(ev.get());
        icalcomponent* e = first(back.get(), ICAL_VEVENT_COMPONENT);
        QCOMPARE(propText(e, ICAL_SUMMARY_PROPERTY), line.mid(UF_LineStyle(line).size()));
        QCOMPARE(propText(e, ICAL_DTEND_PROPERTY), QStringLiteral("20260306"));
        if (color >= 0)
            QVERIFY(!propText(e, ICAL_COLOR_PROPERTY).isEmpty());
        else
            QVERIFY(propText(e, ICAL_COLOR_PROPERTY).isEmpty());
        const TIcsParsed p = UF_ParseVEvent(e, {QDate(2026, 1, 1), QDate(2026, 12, 31)});
        QCOMPARE(p.kind, TIcsParsed::TKind::DayLines);
        QCOMPARE(p.Lines.size(), 1);
        QCOMPARE(p.Lines.first().Date, l.Date);
        QCOMPARE(p.Lines.first().Line, line);
        QCOMPARE(p.Lines.first().Color, color);
        QCOMPARE(p.Uid, UF_SchLineUid(l));
    }

    void uidsAreStableAndDistinct() {
        const QList<TSchLine> a =
            UF_SchDayLines(QDate(2026, 1, 2), QStringLiteral("헬스장\r\n회의\r\n헬스장"), 255);
        const QList<TSchLine> b =
            UF_SchDayLines(QDate(2026, 1, 2), QStringLiteral("회의\r\n헬스장\r\n\r\n헬스장"), 0);
        QCOMPARE(a.size(), 3);
        QCOMPARE(b.size(), 3);
        QSet<QString> ua, ub;
        for (const TSchLine& l : a)
            ua << UF_SchLineUid(l);
        for (const TSchLine& l : b)
            ub << UF_SchLineUid(l);
        QCOMPARE(ua.size(), 3); // the repeated line has its own
        QCOMPARE(ua, ub);       // order and colour do not matter
        TSchLine other = a.first();
        other.Date = other.Date.addDays(1);
        QVERIFY(!ua.contains(UF_SchLineUid(other)));
    }

    // Lines are folded at 75 octets, never inside a character, with CR LF.
    void longLinesFoldWithoutBreakingCharacters() {
        const QString longText =
            QString(QStringLiteral("가나다라마바사아자차카타파하")).repeated(20) +
            QStringLiteral(" end");
        TIcalComp cal = UF_NewCalendar(false);
        icalcomponent_add_component(
            cal.get(), UF_SchLineToVEvent({QDate(2026, 1, 1), longText, C_NoColor, 0}).release());
        const QByteArray text = UF_CalendarText(cal.get());
        QVERIFY(text.endsWith("END:VCALENDAR\r\n"));
        const QList<QByteArray> lines = text.split('\n');
        for (const QByteArray& raw : lines) {
            if (raw.isEmpty()) continue;
            QVERIFY2(raw.endsWith('\r'), raw.constData());
            const QByteArray l = raw.left(raw.size() - 1);
            QVERIFY2(l.size() <= 75, l.constData());
            // a piece of a folded line is valid UTF-8 on its own
            QVERIFY2(QString::fromUtf8(l).toUtf8() == l, l.constData());
        }
        TIcalComp back(icalparser_parse_string(text.constData()));
        icalcomponent* e = first(back.get(), ICAL_VEVENT_COMPONENT);
        QCOMPARE(propText(e, ICAL_SUMMARY_PROPERTY), longText);
    }

    void taskRoundTrip() {
        TTaskItem t;
        t.Seq = 17;
        t.Ttl = QStringLiteral("분기 보고서");
        t.StateName = QStringLiteral("진행중");
        t.GradeName = QStringLiteral("긴급");
        t.Priority = 1;
        t.KindName = QStringLiteral("업무");
        t.LateCheck = true;
        t.SDt = QStringLiteral("2026-04-01 09:00");
        t.EDt = QStringLiteral("2026-04-03 18:30");
        t.AlarmGbn = QStringLiteral("종료기준");
        t.LeadMinutes = 30;
        t.Cont = QStringLiteral("첫 줄\r\n둘째 줄, 쉼표");
        TIcalComp todo = UF_TaskToVTodo(t);
        TIcalComp back = reparse(todo.get());
        icalcomponent* c = first(back.get(), ICAL_VTODO_COMPONENT);
        QCOMPARE(propText(c, ICAL_STATUS_PROPERTY), QStringLiteral("IN-PROCESS"));
        QCOMPARE(propText(c, ICAL_UID_PROPERTY), QStringLiteral("wrk-17@larkspur8"));
        icalcomponent* alarm = first(c, ICAL_VALARM_COMPONENT);
        QVERIFY(alarm);
        QCOMPARE(propText(alarm, ICAL_TRIGGER_PROPERTY), QStringLiteral("-PT30M"));
        const TIcsParsed p = UF_ParseVTodo(c);
        QCOMPARE(p.kind, TIcsParsed::TKind::Task);
        QCOMPARE(p.Task.Ttl, t.Ttl);
        QCOMPARE(p.Task.SDt, t.SDt);
        QCOMPARE(p.Task.EDt, t.EDt);
        QCOMPARE(p.Task.StateName, t.StateName);
        QCOMPARE(p.Task.GradeName, t.GradeName);
        QCOMPARE(p.Task.KindName, t.KindName);
        QCOMPARE(p.Task.Priority, 1);
        QCOMPARE(p.Task.LateCheck, true);
        QCOMPARE(p.Task.AlarmGbn, t.AlarmGbn);
        QCOMPARE(p.Task.LeadMinutes, 30);
        QCOMPARE(p.Task.Cont, t.Cont);
    }

    void diaryRoundTrip() {
        const TDiaryItem d{QDate(2026, 3, 20), QStringLiteral("봄"),
                           QStringLiteral("첫 줄\r\n\r\n셋째 줄; 끝")};
        TIcalComp j = UF_DiaryToVJournal(d);
        TIcalComp back = reparse(j.get());
        const TIcsParsed p = UF_ParseVJournal(first(back.get(), ICAL_VJOURNAL_COMPONENT));
        QCOMPARE(p.kind, TIcsParsed::TKind::Diary);
        QCOMPARE(p.Diary.Date, d.Date);
        QCOMPARE(p.Diary.Title, d.Title);
        QCOMPARE(p.Diary.Text, d.Text);
    }

    // A timed event of another zone lands on its Korean day and time; one
    // running past midnight in Seoul shows on both days.
    void timedEventsInKoreanTime() {
        const char* text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//y//EN\r\n"
                           "BEGIN:VEVENT\r\nUID:a@x\r\nDTSTAMP:20260101T000000Z\r\n"
                           "DTSTART;TZID=Europe/Berlin:20260110T150000\r\n"
                           "DTEND;TZID=Europe/Berlin:20260110T190000\r\nSUMMARY:야간 작업\r\n"
                           "END:VEVENT\r\nEND:VCALENDAR\r\n";
        TIcalComp cal(icalparser_parse_string(text));
        const TIcsParsed p = UF_ParseVEvent(first(cal.get(), ICAL_VEVENT_COMPONENT),
                                            {QDate(2026, 1, 1), QDate(2026, 12, 31)});
        QCOMPARE(p.kind, TIcsParsed::TKind::DayLines);
        // 15:00 in Berlin (UTC+1) is 23:00 in Seoul, until 03:00 the next day
        QCOMPARE(p.Lines.size(), 2);
        QCOMPARE(p.Lines.at(0).Date, QDate(2026, 1, 10));
        QCOMPARE(p.Lines.at(0).Line, QStringLiteral("23:00 야간 작업"));
        QCOMPARE(p.Lines.at(1).Date, QDate(2026, 1, 11));
        QCOMPARE(p.Lines.at(1).Line, QStringLiteral("야간 작업"));
    }
};

QTEST_MAIN(TestIcsItems)
#include "test_icsitems.moc"
