#pragma once
// Two (or more) installations syncing with one Radicale account: each is
// opened in turn (one data module at a time, as in one program run), and
// their days and contacts are read back for comparison.
#include "core/MainDM.h"
#include "core/db/Statement.h"
#include "setup/SetupDb.h"
#include "sync/DavDiscovery.h"
#include "sync/SyncRunner.h"
#include "tests/common/TestEnv.h"
#include "tests/sync/RadicaleServer.h"

#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

class TSyncSide {
public:
    explicit TSyncSide(bool ADemo) {
        QString report;
        if (!UF_SetupInstallation(path(), ADemo, report))
            throw std::runtime_error(report.toStdString());
        // lunar anniversaries are written with the days of the lunar table
        QFile::copy(UF_BinDir() + QStringLiteral("lunar.lst"),
                    path() + QStringLiteral("lunar.lst"));
    }
    QString path() const { return QDir(dir_.path()).absolutePath() + u'/'; }
    TdmMain& open() {
        qputenv("LARKSPUR_HOME", path().toUtf8());
        dm_ = std::make_unique<TdmMain>();
        return *dm_;
    }
    void close() { dm_.reset(); }
    TdmMain& dm() { return *dm_; }

private:
    QTemporaryDir dir_;
    std::unique_ptr<TdmMain> dm_;
};

// A calendar and an address book made fresh on the server for one test.
inline TSyncAccount UF_FreshAccount() {
    TSyncAccount a;
    a.Server = RadicaleServer::url();
    a.User = QString::fromLatin1(RadicaleServer::user());
    a.Password = QString::fromLatin1(RadicaleServer::password());
    a.CalendarHref = RadicaleServer::freshCollection("cal");
    a.AddressbookHref = RadicaleServer::freshCollection("book");
    TDavClient c(a.Server, a.User, a.Password);
    if (!UF_MakeCollection(c, a.CalendarHref, false, QStringLiteral("일정")).Ok() ||
        !UF_MakeCollection(c, a.AddressbookHref, true, QStringLiteral("주소록")).Ok())
        throw std::runtime_error("cannot make collections");
    return a;
}

// Opens the side, syncs, closes it.
inline TSyncSummary UF_SyncSide(TSyncSide& ASide, const TSyncAccount& AAccount) {
    TSyncRunner run(ASide.open(), AAccount);
    const TSyncSummary s = run.UF_Run();
    ASide.close();
    return s;
}

inline void UP_Exec(TdmMain& ADM, const QString& ASQL, const QVariantMap& AParams = {}) {
    TStatement st(&ADM.dbMain, ASQL);
    st.Bind([&](const QString& n) { return AParams.value(n); });
    while (st.Step()) {
    }
}

inline QStringList UF_Rows(TdmMain& ADM, const QString& ASQL) {
    QStringList out;
    TStatement st(&ADM.dbMain, ASQL);
    st.Bind([](const QString&) { return QVariant(); });
    while (st.Step()) {
        QStringList cols;
        for (int i = 0; i < st.ColumnCount(); ++i)
            cols << st.Column(i).toString();
        out << cols.join(QLatin1Char('|'));
    }
    return out;
}

// Each day with its set of lines (order on a day is each side's own).
inline QMap<QString, QSet<QString>> UF_Days(TdmMain& ADM) {
    QMap<QString, QSet<QString>> out;
    for (const QString& row : UF_Rows(ADM, QStringLiteral("SELECT sch_date, cont FROM pims_sch"))) {
        QSet<QString>& day = out[row.section(QLatin1Char('|'), 0, 0)];
        for (QString l : row.section(QLatin1Char('|'), 1).split(QLatin1Char('\n'))) {
            l.remove(QLatin1Char('\r'));
            if (!l.trimmed().isEmpty()) day << l;
        }
    }
    return out;
}

// Each anniversary (set, month and day, leap) with its set of lines.
inline QMap<QString, QSet<QString>> UF_Annivs(TdmMain& ADM) {
    QMap<QString, QSet<QString>> out;
    for (const QString& row :
         UF_Rows(ADM, QStringLiteral("SELECT gbn || md, COALESCE(cont, '') || char(31) || "
                                     "COALESCE(cont_leap, '') FROM pims_hday"))) {
        const QString key = row.section(QLatin1Char('|'), 0, 0);
        const QString both = row.section(QLatin1Char('|'), 1);
        for (int leap = 0; leap < 2; ++leap)
            for (QString l : both.section(QChar(31), leap, leap).split(QLatin1Char('\n'))) {
                l.remove(QLatin1Char('\r'));
                if (!l.trimmed().isEmpty())
                    out[key + (leap ? QStringLiteral("L") : QString())] << l;
            }
    }
    return out;
}

inline QStringList UF_Tasks(TdmMain& ADM) {
    QStringList rows = UF_Rows(ADM, QStringLiteral("SELECT ttl, state, grd, gbn, tchk_yn, s_dt, "
                                                   "e_dt, alarm_gbn, cont FROM pims_wrk"));
    rows.sort();
    return rows;
}

inline QStringList UF_Contacts(TdmMain& ADM) {
    QStringList rows = UF_Rows(
        ADM, QStringLiteral("SELECT nm, sex, y, m, d, birth_type, gbn, zip_home, addr_home, comp, "
                            "pos, duty, zip_comp, addr_comp, tel1, tel2, tel3, tel4, email, http, "
                            "remark FROM pims_addr"));
    rows.sort();
    return rows;
}
