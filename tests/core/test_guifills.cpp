// Qt's GUI library's parallel fills run in the painting thread; any other
// use of a thread pool still runs on the pool's threads.
#include "core/platform/GuiFills.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

namespace {
int threadCount() {
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}
} // namespace

class TestGuiFills : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { UP_KeepGuiFillsInline(); }

    // A tall antialiased gradient shape, as the style draws a tall button:
    // Qt hands its fills over, and they run here, with no thread started.
    void largeFillsRunInline() {
        const int threads = threadCount(), before = UF_InlineGuiFills();
        QImage img(40, 900, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            QLinearGradient g(0, 0, 0, 900);
            g.setColorAt(0, Qt::white);
            g.setColorAt(1, Qt::darkGray);
            p.setBrush(g);
            p.setPen(QPen(Qt::black, 1));
            p.drawRoundedRect(QRectF(0.5, 0.5, 38, 898), 2, 2);
            p.fillRect(QRect(2, 2, 36, 896), QColor(20, 40, 60, 128));
        }
        QVERIFY(UF_InlineGuiFills() > before);
        QCOMPARE(threadCount(), threads);
        // painted in full: the middle, the ends and the outline
        QCOMPARE(img.pixelColor(20, 450).alpha(), 255);
        QCOMPARE(img.pixelColor(20, 3).alpha(), 255);
        QCOMPARE(img.pixelColor(20, 896).alpha(), 255);
        QCOMPARE(qGray(img.pixel(0, 450)), 0);
    }

    // A pool of the program's own still runs its tasks on its threads.
    void otherPoolsKeepTheirThreads() {
        QThreadPool pool;
        QSemaphore done;
        Qt::HANDLE ranOn = nullptr;
        pool.start([&] {
            ranOn = QThread::currentThreadId();
            done.release();
        });
        QVERIFY(done.tryAcquire(1, 10000));
        QVERIFY(ranOn != nullptr);
        QVERIFY(ranOn != QThread::currentThreadId());
    }
};

QTEST_MAIN(TestGuiFills)
#include "test_guifills.moc"
