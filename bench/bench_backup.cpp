// The backup and the restore of a demo installation holding 1 GB of picture
// archives (generated JPEGs in password ZIPs, as the picture dialogs store
// them), each against its floor: `cp -r` of the same files followed by a
// flush of the copy's file system (`sync -f`). Run pair by pair, which goes
// first alternating; prints each pair and the median ratios.
// Goals: backup within 2x of the floor, restore within 3x.
//   bench_backup [--pairs N] [--mb SIZE]
#include "core/AppInit.h"
#include "core/archive/Archive.h"
#include "core/db/Database.h"
#include "core/lib/LarkLib.h"
#include "setup/SetupDb.h"
#include "tools/Backup.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <vector>

namespace {

[[noreturn]] void fail(const QString& AWhy) {
    std::fprintf(stderr, "%s\n", qPrintable(AWhy));
    std::exit(1);
}

// A photo-like JPEG of about 1 MB: noise over gradients does not compress.
QByteArray makeJpeg(quint32 ASeed) {
    QImage img(1400, 1000, QImage::Format_RGB32);
    QRandomGenerator rnd(ASeed);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const quint32 r = rnd.generate();
            line[x] =
                qRgb((x + int(r & 63)) & 255, (y + int((r >> 8) & 63)) & 255, int((r >> 16) & 255));
        }
    }
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 85);
    return out;
}

qint64 treeSize(const QString& AFolder) {
    qint64 n = 0;
    QDirIterator it(AFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        n += it.fileInfo().size();
    }
    return n;
}

// Processor time (user + system) of this process and of its ended children.
double cpuMs(int AWho) {
    rusage u{};
    getrusage(AWho, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}
double g_LastCpuMs = 0; // of the last timeMs

// Wall time of ARun; its processor time goes to g_LastCpuMs. On a loaded
// machine the wall times follow the processor share more than the disk.
double timeMs(const std::function<void()>& ARun) {
    const double self = cpuMs(RUSAGE_SELF), children = cpuMs(RUSAGE_CHILDREN);
    QElapsedTimer t;
    t.start();
    ARun();
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    g_LastCpuMs = cpuMs(RUSAGE_SELF) - self + cpuMs(RUSAGE_CHILDREN) - children;
    return ms;
}

void run(const QString& AProgram, const QStringList& AArgs) {
    QProcess p;
    p.start(AProgram, AArgs);
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        fail(AProgram + ": " + QString::fromLocal8Bit(p.readAllStandardError()));
}

// The floor: a plain copy of the data folder, then one flush of its file
// system. ARemoveMs gets the time to remove the previous copy first: a
// restore replaces data, and freeing the old files costs what it costs on
// this disk (much under online discard).
double g_FloorCpuMs = 0;

double copyFloor(const QString& AData, const QString& ACopy, double* ARemoveMs = nullptr) {
    const double removeMs = timeMs([&] {
        QDir(ACopy).removeRecursively();
        run("sync", {"-f", QFileInfo(ACopy).path()});
    });
    if (ARemoveMs) *ARemoveMs = removeMs;
    const double ms = timeMs([&] {
        run("cp", {"-r", AData, ACopy});
        run("sync", {"-f", ACopy});
    });
    g_FloorCpuMs = g_LastCpuMs;
    return ms;
}

double median(std::vector<double> AValues) {
    std::sort(AValues.begin(), AValues.end());
    return AValues[AValues.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&](const QString& AName, int ADefault) {
        const int i = int(args.indexOf(AName));
        return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : ADefault;
    };
    const int pairs = std::max(1, option("--pairs", 3));
    const int megabytes = std::max(1, option("--mb", 1024));

    // Beside the build, not in /tmp, which may live in memory.
    QTemporaryDir root(QDir::currentPath() + "/bench_backup-XXXXXX");
    if (!root.isValid()) fail("no temporary folder");
    const QString inst = root.path() + "/inst/";
    QString report;
    if (!UF_SetupInstallation(inst, true, report)) fail(report);
    qputenv("LARKSPUR_HOME", inst.toUtf8());
    UP_InitAppGlobals();
    const QString data = inst + "data/";

    std::printf("generating %d MB of picture archives...\n", megabytes);
    std::fflush(stdout);
    std::vector<QByteArray> jpegs;
    for (int i = 0; i < 8; ++i)
        jpegs.push_back(makeJpeg(quint32(i + 1)));
    const QString scratch = root.path() + "/pic.jpg";
    qint64 written = 0;
    try {
        for (int i = 0; written < qint64(megabytes) << 20; ++i) {
            QFile f(scratch);
            if (!f.open(QIODevice::WriteOnly)) fail("cannot write " + scratch);
            f.write(jpegs[size_t(i) % jpegs.size()]);
            f.close();
            const QString sub = i % 3 == 0 ? "addr" : i % 3 == 1 ? "diary/2025" : "info/0";
            const QString target = G_ImgPath + QStringLiteral("%1/%2.photo").arg(sub).arg(i);
            QDir().mkpath(QFileInfo(target).path());
            TArchiveWriter w(TArchiveFormat::Zip);
            w.AddFile(scratch, "picture.jpg");
            w.SetLevel(0);
            w.SetPassword("bench picture key");
            w.SaveToFile(target);
            written += QFileInfo(target).size();
        }
    } catch (const EArchiveError& e) {
        fail(e.Message);
    }
    const qint64 dataSize = treeSize(data);
    std::printf("data folder: %.1f MB (databases %.1f MB)\n",
                static_cast<double>(dataSize) / 1048576.0,
                static_cast<double>(QFileInfo(data + "Larkspur8.db").size() +
                                    QFileInfo(data + "Larknote8.db").size()) /
                    1048576.0);

    const QString backups = root.path() + "/backups/";
    const QString copy = root.path() + "/copy";
    QDir().mkpath(backups);
    const QString archive = backups + "backup.7z";
    // Into a folder without the archive, as the floor copies into a new
    // folder: replacing a file frees its blocks, which this disk discards.
    auto backup = [&] {
        QFile::remove(archive);
        run("sync", {"-f", backups});
        return timeMs([&] {
            const TBackupContent content(data, G_ImgPath, UF_DbKey());
            const TBackupOutcome out = UF_WriteBackups(content, {backups}, "backup.7z", 1,
                                                       [](const QString&) { return true; });
            if (!out.Failed.isEmpty()) fail(out.Failed.first().second);
        });
    };
    // The restore replaces the installation's data with the archive's.
    TDatabase db;
    db.Open(data + "Larkspur8.db", UF_DbKey());
    TRestoreTarget target;
    target.AppFolder = inst;
    target.Key = UF_DbKey();
    target.OtherGuard = UF_OtherProgramGuard(false);
    target.OtherTitle = UF_OtherProgramTitle(false);
    target.CloseDb = [&] { db.Close(); };
    target.ReopenDb = [&] { db.Open(data + "Larkspur8.db", UF_DbKey()); };
    // The replaced files are removed by a helper thread: timed apart.
    double removeMs = 0;
    auto restore = [&] {
        const double ms = timeMs([&] {
            try {
                UP_RestoreBackup(archive, target);
            } catch (const ERestoreError& e) {
                fail(e.Text + " " + e.Detail);
            }
        });
        removeMs = timeMs(UP_WaitBackgroundRemovals);
        return ms;
    };

    backup(); // warm-up: file cache, the first archive
    copyFloor(data, copy);
    std::vector<double> backupRatios, restoreRatios, replaceRatios;
    for (int i = 0; i < pairs; ++i) {
        double b, fb, r, fr, rm = 0;
        double bCpu, fbCpu;
        if (i % 2 == 0) {
            b = backup();
            bCpu = g_LastCpuMs;
            fb = copyFloor(data, copy);
            fbCpu = g_FloorCpuMs;
            r = restore();
            fr = copyFloor(data, copy, &rm);
        } else {
            fb = copyFloor(data, copy);
            fbCpu = g_FloorCpuMs;
            b = backup();
            bCpu = g_LastCpuMs;
            fr = copyFloor(data, copy, &rm);
            r = restore();
        }
        std::printf("pair %d: processor time: backup %.0f ms, cp+sync %.0f ms\n", i + 1, bCpu,
                    fbCpu);
        backupRatios.push_back(b / fb);
        restoreRatios.push_back(r / fr);
        replaceRatios.push_back((r + removeMs) / (fr + rm));
        std::printf("pair %d: backup %7.0f ms, cp+sync %7.0f ms (%.2fx) | restore %7.0f ms, "
                    "cp+sync %7.0f ms (%.2fx) | restore with removal of the replaced files "
                    "%7.0f ms, rm+cp+sync %7.0f ms (%.2fx)\n",
                    i + 1, b, fb, b / fb, r, fr, r / fr, r + removeMs, fr + rm,
                    (r + removeMs) / (fr + rm));
        std::fflush(stdout);
    }
    QDir(copy).removeRecursively();
    std::printf("archive: %.1f MB for %.1f MB of data\n",
                static_cast<double>(QFileInfo(archive).size()) / 1048576.0,
                static_cast<double>(dataSize) / 1048576.0);
    std::printf("median ratio to cp -r + sync: backup %.2fx (goal 2x), restore %.2fx (goal 3x); "
                "restore with removal to rm -r + cp -r + sync: %.2fx\n",
                median(backupRatios), median(restoreRatios), median(replaceRatios));
    return 0;
}
