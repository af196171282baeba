#include "core/WebPage.h"
#include "core/lib/UiHook.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QMessageBox>
#include <QTest>
#include <QUrl>

class TestWebPage : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { UF_SetBrowserStart({}); }

    // A page a browser takes shows nothing; without a browser the user is
    // told so and given the address to copy.
    void browserOrAddress() {
        QStringList started;
        bool browser = true;
        UF_SetBrowserStart([&](const QUrl& AUrl) {
            started << AUrl.toString();
            return browser;
        });
        const QString url = QStringLiteral("https://example.org/help?a=1&b=%2F");
        {
            TScriptedUi ui;
            QVERIFY(UF_OpenWebPage(nullptr, QStringLiteral("제목"), url));
            QVERIFY(ui.shown.isEmpty());
        }
        browser = false;
        {
            TScriptedUi ui;
            ui.expectError(QStringLiteral("웹브라우저를 열 수 없습니다!"));
            QVERIFY(!UF_OpenWebPage(nullptr, QStringLiteral("제목"), url));
            QCOMPARE(ui.texts(TUiRequest::Error),
                     QStringList{"웹브라우저를 열 수 없습니다!\r\n다음 주소를 웹브라우저에서 열어 "
                                 "주세요."});
            QCOMPARE(ui.shown.last().detail, url);
            QCOMPARE(ui.shown.last().caption, QStringLiteral("제목"));
        }
        QCOMPARE(started, (QStringList{url, url}));
    }

    // A message box is as wide as its title needs, not only its text.
    void messageBoxFitsItsTitle() {
        const QString title = QStringLiteral("Larkspur Diary 8.0 - 주소록 자료 가져오기");
        QMessageBox box(QMessageBox::Information, title, QStringLiteral("확인"), QMessageBox::Ok);
        box.setModal(false); // looked at, not answered
        UP_FitTitle(&box);
        box.show();
        QFont bold = box.font();
        bold.setBold(true);
        QVERIFY2(box.width() >= QFontMetrics(bold).horizontalAdvance(title) + 100,
                 qPrintable(QString::number(box.width())));
        box.close();
    }
};

QTEST_MAIN(TestWebPage)
#include "test_webpage.moc"
