// The floor of Larkspur8's start: opens the calendar database as the program
// does, reads the 42 days of this month's grid from pims_sch, and paints at
// 1280 x 720 a title line and a 6 x 7 grid (per cell a bold day number, a
// small lunar-style date text and the first line of the day's schedule) in
// the calendar's font family; quits after its first paint. Qt Widgets and
// SQLCipher only. Started by bench_startup.
#include "bench/FloorDb.h"
#include "core/lib/PaintedStamp.h"

#include <QApplication>
#include <QDate>
#include <QHash>
#include <QPainter>
#include <QWidget>

namespace {
class TMonth : public QWidget {
public:
    TMonth(const QDate& AFirst, QHash<QDate, QString> ATexts)
        : first_(AFirst), texts_(std::move(ATexts)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        QFont f(QStringLiteral("NanumGothic"), 9);
        QFont bold = f;
        bold.setBold(true);
        QFont small = f;
        small.setPointSize(8);
        const QDate mid = first_.addDays(14);
        p.setFont(bold);
        p.drawText(QRect(0, 0, width(), 30), Qt::AlignCenter,
                   QStringLiteral("%1년 %2월").arg(mid.year()).arg(mid.month()));
        const int cw = width() / 7, ch = (height() - 30) / 6;
        p.setPen(QColor(192, 192, 192));
        for (int i = 0; i <= 7; ++i)
            p.drawLine(i * cw, 30, i * cw, 30 + 6 * ch);
        for (int i = 0; i <= 6; ++i)
            p.drawLine(0, 30 + i * ch, 7 * cw, 30 + i * ch);
        for (int i = 0; i < 42; ++i) {
            const QDate d = first_.addDays(i);
            const QRect cell(i % 7 * cw + 3, 30 + i / 7 * ch + 2, cw - 6, ch - 4);
            p.setPen(i % 7 == 0 ? Qt::red : i % 7 == 6 ? Qt::blue : Qt::black);
            p.setFont(bold);
            p.drawText(cell, Qt::AlignLeft | Qt::AlignTop, QString::number(d.day()));
            // the same amount of text as a lunar date; no conversion
            p.setFont(small);
            p.setPen(Qt::darkGray);
            p.drawText(cell, Qt::AlignRight | Qt::AlignTop,
                       QStringLiteral("%1.%2").arg((d.month() + 10) % 12 + 1).arg(d.day()));
            p.setFont(f);
            p.setPen(Qt::black);
            const QString text = texts_.value(d).section(u'\n', 0, 0);
            if (!text.isEmpty())
                p.drawText(cell.adjusted(0, 18, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
        }
        if (done_) return;
        done_ = true;
        UP_QuitAfterFirstPaint();
    }

private:
    QDate first_;
    QHash<QDate, QString> texts_;
    bool done_ = false;
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QByteArray home = qgetenv("LARKSPUR_HOME");
    sqlite3* db = UF_FloorOpen(home + "/data/Larkspur8.db");
    const QDate today = QDate::currentDate();
    const QDate som(today.year(), today.month(), 1);
    const QDate first = som.addDays(-(som.dayOfWeek() % 7)); // the Sunday before
    QHash<QDate, QString> texts;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT sch_date, cont FROM pims_sch WHERE sch_date BETWEEN ?1 AND ?2",
                       -1, &st, nullptr);
    const QByteArray from = first.toString(Qt::ISODate).toUtf8(),
                     to = first.addDays(41).toString(Qt::ISODate).toUtf8();
    sqlite3_bind_text(st, 1, from.constData(), int(from.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 2, to.constData(), int(to.size()), SQLITE_STATIC);
    while (sqlite3_step(st) == SQLITE_ROW)
        texts.insert(QDate::fromString(UF_FloorText(st, 0), Qt::ISODate), UF_FloorText(st, 1));
    sqlite3_finalize(st);
    TMonth w(first, std::move(texts));
    w.resize(1280, 720);
    w.show();
    const int rc = app.exec();
    sqlite3_close(db);
    return rc;
}
