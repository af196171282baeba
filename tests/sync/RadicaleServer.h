#pragma once
// The Radicale servers the CTest fixture started (radicale-fixture.sh): their
// ports, the test user and a fresh collection path per use, so tests running
// side by side never share a collection.
#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QUrl>
#include <QUuid>

namespace RadicaleServer {

inline QString dir() {
    return QString::fromLocal8Bit(qgetenv("LARK_RADICALE_DIR"));
}

inline int port(const char* AFile = "port") {
    QFile f(dir() + QLatin1Char('/') + QLatin1String(AFile));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    return f.readAll().trimmed().toInt();
}

inline QUrl url() {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port()));
}

inline QUrl tlsUrl() {
    return QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(port("tls-port")));
}

inline QList<QByteArray> tlsCertificate() {
    QList<QByteArray> pem;
    for (const QSslCertificate& c : QSslCertificate::fromPath(dir() + QStringLiteral("/cert.pem")))
        pem << c.toPem();
    return pem;
}

inline const char* user() {
    return "lark";
}
inline const char* password() {
    return "secret";
}

// A collection path of the test user no other test uses.
inline QString freshCollection(const char* AKind) {
    return QStringLiteral("/lark/%1-%2/")
        .arg(QLatin1String(AKind), QUuid::createUuid().toString(QUuid::WithoutBraces));
}

} // namespace RadicaleServer
