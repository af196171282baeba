#include "tests/common/TestEnv.h"

#include "core/MainDM.h"
#include "core/db/Query.h"
#include "core/lib/Clock.h"
#include "core/lib/LarkLib.h"
#include "setup/SetupDb.h"
#include "tests/common/ScriptedUi.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <stdexcept>

namespace {
// Runs before main(), so before QTEST_MAIN makes the application: whatever
// CTest or the caller did not set is set here.
void setDefault(const char* AName, const QByteArray& AValue) {
    if (qEnvironmentVariableIsEmpty(AName)) qputenv(AName, AValue);
}
const bool kEnvironmentSet = [] {
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") qunsetenv("QT_QPA_PLATFORM");
    setDefault("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen:configfile=" LARK_TEST_SCREEN));
    setDefault("LANG", "C.UTF-8");
    setDefault("LC_ALL", "C.UTF-8");
    // a crashing test must not hang the run in its stack dump
    setDefault("QTEST_DISABLE_STACK_DUMP", "1");
    setDefault("LARK_BIN_DIR", LARK_BIN_DIR);
    return true;
}();

// Fail-closed: what no TScriptedUi answers fails the test. Installed before
// main(), so it covers the test object's constructor too.
const bool kUiFailsClosed = [] {
    UF_SetUiHandler([](const TUiRequest& r) {
        UP_FailTest(QStringLiteral("shown without a scripted answer: ") + UF_DescribeUi(r));
        return UF_RefuseUi(r);
    });
    return true;
}();

QString describeWidget(QWidget* AWidget) {
    QString s = QStringLiteral("modal %1 '%2'")
                    .arg(QLatin1String(AWidget->metaObject()->className()), AWidget->windowTitle());
    QStringList texts;
    if (auto* box = qobject_cast<QMessageBox*>(AWidget)) {
        texts << box->text() << box->informativeText();
    } else {
        for (QLabel* l : AWidget->findChildren<QLabel*>())
            texts << l->text();
    }
    texts.removeAll(QString());
    if (!texts.isEmpty()) s += QStringLiteral(": ") + texts.join(QStringLiteral(" / "));
    return s;
}

// Catches the modal widgets that bypass the hook (a QMessageBox or a
// QDialog::exec of the code's own): they would wait for a click that never
// comes. The test fails naming the widget, and the widget is closed as soon
// as its event loop runs, so that the code returns.
class TModalWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* AObject, QEvent* AEvent) override {
        if (AEvent->type() != QEvent::Show || !AObject->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(AObject);
        if (!w->isWindow() || !(w->isModal() || w->testAttribute(Qt::WA_ShowModal))) return false;
        // driven by the script; a progress notice asks nothing and waits for no one
        if (UF_ModalAllowed(w) || qobject_cast<QProgressDialog*>(w)) return false;
        UP_FailTest(QStringLiteral("shown past the UI hook: ") + describeWidget(w));
        QMetaObject::invokeMethod(
            w,
            [p = QPointer<QWidget>(w)] {
                if (!p) return;
                if (auto* d = qobject_cast<QDialog*>(p.data()))
                    d->done(QDialog::Rejected);
                else
                    p->close();
            },
            Qt::QueuedConnection);
        return false;
    }
};

void installModalWatcher() {
    // suites without windows run on a QCoreApplication: no qApp cast here
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new TModalWatcher(app));
}
Q_COREAPP_STARTUP_FUNCTION(installModalWatcher)
} // namespace

QString UF_BinDir() {
    QString d = qEnvironmentVariable("LARK_BIN_DIR");
    if (!d.endsWith(u'/')) d += u'/';
    return d;
}

TGlobalsGuard::TGlobalsGuard()
    : appTitle_(G_AppTitle), applicationTitle_(G_ApplicationTitle), edition_(G_Edition),
      appPath_(G_AppPath), imgPath_(G_ImgPath), fontName_(G_FontName), alertFin_(G_AlertFin),
      alertBackup_(G_AlertBackup), monthSchSize_(G_MonthSchSize), weekSchSize_(G_WeekSchSize),
      fontSize_(G_FontSize) {}

TGlobalsGuard::~TGlobalsGuard() {
    G_AppTitle = appTitle_;
    G_ApplicationTitle = applicationTitle_;
    G_Edition = edition_;
    G_AppPath = appPath_;
    G_ImgPath = imgPath_;
    G_FontName = fontName_;
    G_AlertFin = alertFin_;
    G_AlertBackup = alertBackup_;
    G_MonthSchSize = monthSchSize_;
    G_WeekSchSize = weekSchSize_;
    G_FontSize = fontSize_;
}

TTestInstall::TTestInstall(bool ACreateDatabases) {
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
    oldHome_ = qgetenv("LARKSPUR_HOME");
    qputenv("LARKSPUR_HOME", dir_.path().toUtf8());
    if (QFile::exists(UF_BinDir() + QStringLiteral("lunar.lst")))
        QFile::copy(UF_BinDir() + QStringLiteral("lunar.lst"),
                    path() + QStringLiteral("lunar.lst"));
    if (ACreateDatabases) {
        QString report;
        if (!UF_SetupInstallation(path(), false, report))
            throw std::runtime_error(report.toStdString());
    }
}

TTestInstall::~TTestInstall() {
    if (oldHome_.isNull())
        qunsetenv("LARKSPUR_HOME");
    else
        qputenv("LARKSPUR_HOME", oldHome_);
}

QString TTestInstall::path() const {
    return QDir(dir_.path()).absolutePath() + u'/';
}

TDbFixture::TDbFixture() = default;

TDbFixture::~TDbFixture() {
    UP_CloseDb();
}

void TDbFixture::UP_OpenDb() {
    inst = std::make_unique<TTestInstall>();
    dm = std::make_unique<TdmMain>();
}

void TDbFixture::UP_CloseDb() {
    dm.reset();
    inst.reset();
    UP_SetNow(QDateTime());
}

QString UF_Scalar(TDatabase& ADb, const QString& ASQL) {
    TQuery q(&ADb);
    q.SQL = QStringList{ASQL};
    q.Open();
    return q.IsEmpty() ? QStringLiteral("<none>") : q.Fields(0).AsString();
}
