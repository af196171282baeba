// Times a backup-sized 7z (about 50 MB of incompressible data, like encrypted
// databases and pictures) per compression level, its full extraction, and
// one picture archive. Median of 3 runs. Pass --lzma to add level 6.
#include "core/archive/Archive.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// A fixed seed makes the same bytes on every run. ASize / 4 random 32-bit words fill the buffer.
// Any write failure ends the program.
void writeRandom(const QString& APath, qsizetype ASize, quint32 ASeed) {
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QByteArray data(ASize, Qt::Uninitialized);
    QRandomGenerator(ASeed).fillRange(reinterpret_cast<quint32*>(data.data()), ASize / 4);
    QFile f(APath);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != ASize) std::exit(1);
}

// The three timings are sorted, and the middle one is the median of 3.
double medianMs(const std::function<void()>& ARun) {
    std::vector<double> ms;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        ARun();
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[1];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString data = dir.filePath("data/");
    // 8 MiB plus 2 MiB plus 40 pictures of 1 MiB gives the 50 MiB of the header.
    writeRandom(data + "Larkspur8.db", 8 << 20, 1);
    writeRandom(data + "Larknote8.db", 2 << 20, 2);
    for (int i = 0; i < 40; ++i) // 40 pictures of 1 MB
        writeRandom(data + QStringLiteral("img/diary/2015/20150305_%1.photo").arg(i), 1 << 20,
                    static_cast<quint32>(10 + i));

    // Level 6 is added only with --lzma.
    std::vector<int> levels{0, 1, 5};
    if (app.arguments().contains("--lzma")) levels.push_back(6);
    const QString target = dir.filePath("backup.7z");
    try {
        for (int level : levels) {
            // A fresh writer is built for each level, and each one writes to the same target. The
            // restore below therefore reads the archive of the last level.
            TArchiveWriter writer(TArchiveFormat::SevenZip);
            writer.AddFile(data + "Larknote8.db", "Larknote8.db");
            writer.AddFile(data + "Larkspur8.db", "Larkspur8.db");
            writer.AddFolder(data + "img", "*.*", "img");
            writer.SetLevel(level);
            const double ms = medianMs([&] { writer.SaveToFile(target); });
            std::printf("7z backup, 50 MB, level %d: %8.0f ms, %lld bytes\n", level, ms,
                        QFileInfo(target).size());
        }
        // All three runs extract into the same "restored" folder.
        const double restore = medianMs([&] {
            TArchiveReader reader(TArchiveFormat::SevenZip);
            reader.Open(target);
            reader.ExtractAll(dir.filePath("restored"));
        });
        std::printf("7z restore of the last archive:  %8.0f ms\n", restore);

        // A 3 MiB random file stands in for one picture. It is packed alone with a password at
        // level 1.
        writeRandom(dir.filePath("picture.jpg"), 3 << 20, 99);
        const double pack = medianMs([&] {
            TArchiveWriter writer(TArchiveFormat::Zip);
            writer.AddFile(dir.filePath("picture.jpg"), "picture.jpg");
            writer.SetLevel(1);
            writer.SetPassword("0123456789abcdef");
            writer.SaveToFile(dir.filePath("1.photo"));
        });
        const double unpack = medianMs([&] {
            TArchiveReader reader(TArchiveFormat::Zip);
            reader.Open(dir.filePath("1.photo"));
            reader.SetPassword("0123456789abcdef");
            // Only entry 0 is read, into memory.
            reader.ExtractToMemory(0);
        });
        std::printf("3 MB picture ZIP, AES-256, level 1: pack %.0f ms, read %.0f ms\n", pack,
                    unpack);
    } catch (const EArchiveError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
