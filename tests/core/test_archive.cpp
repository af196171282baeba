/*
 * Tests TArchiveWriter and TArchiveReader on ZIP and 7z: round trips of data and names, encryption
 * and passwords, wildcard selection, extraction over existing files, and failures that leave files
 * already on disk untouched. Hostile input is made three ways: through libarchive's writer
 * (writeRaw), as hand-built ZIP bytes (zipDeclaring), or by putting a crafted index into a real 7z
 * file (withIndex). Each hostile case must be refused with an EArchiveError that names the file.
 * The ArcSupport stored-index reader is tested directly through storedIndex, including CRC checks
 * of copied bytes and time bounds on crafted indexes, with TWatchdog ending a case that runs too
 * long.
 */
#include "core/archive/Archive.h"
#include "core/archive/SevenZipIndex.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <archive.h>
#include <archive_entry.h>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <zlib.h>

// Lets TArchiveFormat serve as a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(TArchiveFormat)

namespace {

// The same size and seed always give the same bytes, so tests rebuild the expected contents by
// calling this again, as zipEntryByIndex does.
QByteArray randomBytes(qsizetype ASize, quint32 ASeed) {
    QRandomGenerator gen(ASeed);
    QByteArray data(ASize, Qt::Uninitialized);
    for (char& c : data)
        c = char(gen.bounded(256));
    return data;
}

void writeFile(const QString& APath, const QByteArray& AData) {
    // Parent folders are made first so callers can write deep paths. The checks below only return
    // from this helper: a failure is recorded, but the calling test carries on.
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile f(APath);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(APath));
    QCOMPARE(f.write(AData), AData.size());
}

QByteArray readFile(const QString& APath) {
    QFile f(APath);
    // Gives an empty array both for an empty file and for one that cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file below AFolder, by relative path.
QMap<QString, QByteArray> readTree(const QString& AFolder) {
    QMap<QString, QByteArray> tree;
    // Hidden files are included so that leftovers and dot-named entries take part in comparisons.
    QDirIterator it(AFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative paths with '/' separators, such as "img/addr/12.jpg", in the same form
        // as the entry names.
        tree.insert(QDir(AFolder).relativeFilePath(path), readFile(path));
    }
    return tree;
}

// The message of the EArchiveError that AAction throws; fails the test when
// it throws nothing.
QString archiveError(const std::function<void()>& AAction) {
    // Exceptions of other types pass through. An action that throws nothing gives an empty string,
    // which the callers' isEmpty or contains checks then reject.
    try {
        AAction();
    } catch (const EArchiveError& e) {
        return e.Message;
    }
    return QString();
}

// An archive written directly, with names and kinds our writer would refuse.
struct TRawEntry {
    QByteArray Name;
    bool Symlink = false;
};

void writeRaw(const QString& APath, TArchiveFormat AFormat, const QList<TRawEntry>& AEntries) {
    // Uses libarchive directly, bypassing TArchiveWriter's checks on names, so entries like
    // "../evil.txt" and symlinks are stored as given.
    archive* a = archive_write_new();
    if (AFormat == TArchiveFormat::Zip)
        archive_write_set_format_zip(a);
    else
        archive_write_set_format_7zip(a);
    QCOMPARE(archive_write_open_filename(a, QFile::encodeName(APath).constData()), ARCHIVE_OK);
    for (const TRawEntry& raw : AEntries) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, raw.Name.constData());
        archive_entry_set_perm(e, 0644);
        if (raw.Symlink) {
            archive_entry_set_filetype(e, AE_IFLNK);
            // Each symlink points to an absolute folder outside any extraction target.
            archive_entry_set_symlink(e, "/tmp");
            QCOMPARE(archive_write_header(a, e), ARCHIVE_OK);
        } else {
            archive_entry_set_filetype(e, AE_IFREG);
            // The declared size must match the four bytes written below, or the write check fails.
            archive_entry_set_size(e, 4);
            QCOMPARE(archive_write_header(a, e), ARCHIVE_OK);
            QCOMPARE(archive_write_data(a, "evil", 4), 4);
        }
        archive_entry_free(e);
    }
    QCOMPARE(archive_write_close(a), ARCHIVE_OK);
    archive_write_free(a);
}

// Appends the low ABytes bytes of AValue, least significant first; putLe(out, 0x0201, 2) appends
// 0x01 then 0x02. Higher bytes are dropped, so callers must pick a width that holds the value.
void putLe(QByteArray& AOut, quint64 AValue, int ABytes) {
    for (int i = 0; i < ABytes; ++i)
        AOut.append(char((AValue >> (8 * i)) & 0xff));
}

// A one-entry stored ZIP whose central directory declares ADeclared bytes
// for an entry that holds AData; sizes past 32 bits go in a ZIP64 field.
QByteArray zipDeclaring(quint64 ADeclared, const QByteArray& AName, const QByteArray& AData) {
    // Declared sizes of 0xffffffff and above do not fit the 4-byte field, so the ZIP64 form is
    // used: the 4-byte field becomes 0xffffffff and the value goes in an extra field.
    const bool zip64 = ADeclared >= 0xffffffffULL;
    const quint32 crc =
        quint32(crc32(0, reinterpret_cast<const Bytef*>(AData.constData()), uInt(AData.size())));
    QByteArray zip;
    putLe(zip, 0x04034b50, 4); // local header; sizes left to the central directory
    putLe(zip, zip64 ? 45 : 20, 2);
    putLe(zip, 0, 2);    // flags
    putLe(zip, 0, 2);    // stored
    putLe(zip, 0, 2);    // time
    putLe(zip, 0x21, 2); // 1980-01-01
    putLe(zip, crc, 4);
    // The compressed size is the true byte count, so the stored data can be read.
    putLe(zip, quint64(AData.size()), 4);
    putLe(zip, 0, 4);
    putLe(zip, quint64(AName.size()), 2);
    putLe(zip, 0, 2);
    // The method is stored, so the data follows the name unchanged.
    zip += AName + AData;

    // central is where the central directory starts; the end record below points to it.
    const qsizetype central = zip.size();
    QByteArray extra;
    if (zip64) {
        // Extra field with tag 0x0001 and an 8-byte body holding the declared size.
        putLe(extra, 0x0001, 2);
        putLe(extra, 8, 2);
        putLe(extra, ADeclared, 8);
    }
    putLe(zip, 0x02014b50, 4);
    putLe(zip, 0x031e, 2); // made on Unix
    putLe(zip, zip64 ? 45 : 20, 2);
    putLe(zip, 0, 2);
    putLe(zip, 0, 2);
    putLe(zip, 0, 2);
    putLe(zip, 0x21, 2);
    putLe(zip, crc, 4);
    putLe(zip, quint64(AData.size()), 4);
    // This is the false value: ADeclared itself, or the ZIP64 marker when the value sits in the
    // extra field.
    putLe(zip, zip64 ? 0xffffffffULL : ADeclared, 4);
    putLe(zip, quint64(AName.size()), 2);
    putLe(zip, quint64(extra.size()), 2);
    putLe(zip, 0, 2);                // comment
    putLe(zip, 0, 2);                // disk
    putLe(zip, 0, 2);                // internal attributes
    // Unix mode bits go in the upper 16 bits of the external attributes, matching the made-on-Unix
    // version above.
    putLe(zip, 0100644ULL << 16, 4); // regular file
    putLe(zip, 0, 4);                // offset of the local header
    zip += AName + extra;

    // End record: no disk numbers, one entry on this disk and one in total, the directory's size
    // and offset, and no comment.
    const qsizetype centralSize = zip.size() - central;
    putLe(zip, 0x06054b50, 4);
    putLe(zip, 0, 2);
    putLe(zip, 0, 2);
    putLe(zip, 1, 2);
    putLe(zip, 1, 2);
    putLe(zip, quint64(centralSize), 4);
    putLe(zip, quint64(central), 4);
    putLe(zip, 0, 2);
    return zip;
}

// The stored index of AArchive, read as a restore reads it.
std::optional<QList<ArcSupport::TStoredEntry>> storedIndex(const QString& AArchive) {
    // Uses a raw descriptor because UF_ReadStored7zIndex reads from one. Gives nullopt when the
    // file cannot be opened; otherwise whatever the index reader returns.
    const int fd = ::open(QFile::encodeName(AArchive).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    auto index = ArcSupport::UF_ReadStored7zIndex(fd, QFileInfo(AArchive).size());
    ::close(fd);
    return index;
}

quint32 crcOf(const QByteArray& AData) {
    return quint32(crc32(0, reinterpret_cast<const Bytef*>(AData.constData()), uInt(AData.size())));
}

// AArchive (a 7z file) with its index replaced by AIndex, both CRCs of the
// signature header made right again: only the index is hostile.
QByteArray withIndex(const QByteArray& AArchive, const QByteArray& AIndex) {
    // Reads the index offset from bytes 12 to 19 of the 32-byte signature header; this offset is
    // counted from the header's end.
    quint64 offset = 0;
    for (int i = 0; i < 8; ++i)
        offset |= quint64(quint8(AArchive[12 + i])) << (8 * i);
    // The rebuilt header is the original first 8 bytes, a CRC over the 20 bytes that follow, then
    // the kept offset, the new index size and the new index's CRC.
    QByteArray start;
    putLe(start, offset, 8);
    putLe(start, quint64(AIndex.size()), 8);
    putLe(start, crcOf(AIndex), 4);
    QByteArray out = AArchive.left(8);
    putLe(out, crcOf(start), 4);
    out += start;
    // The packed data between byte 32 and the old index is copied unchanged and the new index goes
    // right after it, so the kept offset still points at the index.
    out += AArchive.mid(32, qsizetype(offset));
    out += AIndex;
    return out;
}

QByteArray indexOf(const QByteArray& AArchive) {
    quint64 offset = 0, size = 0;
    for (int i = 0; i < 8; ++i) {
        offset |= quint64(quint8(AArchive[12 + i])) << (8 * i);
        size |= quint64(quint8(AArchive[20 + i])) << (8 * i);
    }
    // The index begins offset bytes past the 32-byte header; for example, offset 3003 and size 90
    // select bytes 3035 to 3124.
    return AArchive.mid(32 + qsizetype(offset), qsizetype(size));
}

} // namespace

// QTest runs each slot in declaration order; each _data slot supplies the rows of the slot with
// the same name.
class TestArchive : public QObject {
    Q_OBJECT

private slots:
    // Takes the locale from the environment; namesSurviveCLocale switches to "C" and back to this.
    void initTestCase() { std::setlocale(LC_ALL, ""); }

    void zipRoundTrip_data();
    void zipRoundTrip();
    void zipIsEncrypted();
    void zipPasswordRefused_data();
    void zipPasswordRefused();
    void zipEntryByIndex();
    void sevenZipTreeRoundTrip_data();
    void sevenZipTreeRoundTrip();
    void wildcardSelectsFiles();
    void extractReplacesAndKeeps();
    void namesSurviveCLocale();
    void saveFailureKeepsExisting();
    void badArguments();
    void damagedArchive_data();
    void damagedArchive();
    void lyingSizeHeader_data();
    void lyingSizeHeader();
    void unsafeEntries_data();
    void unsafeEntries();
    void extractLimits_data();
    void extractLimits();
    void storedIndexLocatesEntries();
    void storedCopyChecksCrc();
    void storedCopyAcrossFileSystems();
    void storedIndexHostile_data();
    void storedIndexHostile();
};

void TestArchive::zipRoundTrip_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("password");
    // The rows cover a large random entry, a non-ASCII password, highly compressible text, an
    // empty file and no password at all.
    QTest::newRow("korean name") << QStringLiteral("가족 여행 사진.jpg") << randomBytes(200000, 1)
                                 << QStringLiteral("0123456789abcdef");
    QTest::newRow("thumbnail") << QStringLiteral("tmp.jpg") << randomBytes(5000, 2)
                               << QStringLiteral("비밀번호!");
    QTest::newRow("compressible") << QStringLiteral("본문.txt")
                                  << QByteArray("일기 ").repeated(20000) << QStringLiteral("pw");
    QTest::newRow("empty file") << QStringLiteral("빈.jpg") << QByteArray() << QStringLiteral("pw");
    QTest::newRow("no password") << QStringLiteral("공개.jpg") << randomBytes(3000, 3) << QString();
}

void TestArchive::zipRoundTrip() {
    QFETCH(QString, entry);
    QFETCH(QByteArray, data);
    QFETCH(QString, password);
    QTemporaryDir dir;
    // The source file, the archive and the entry all have different names, so the entry name can
    // only come from AddFile.
    const QString source = dir.filePath(QStringLiteral("원본/picture.jpg"));
    const QString target = dir.filePath(QStringLiteral("20150305_1.photo"));
    writeFile(source, data);

    TArchiveWriter writer(TArchiveFormat::Zip);
    writer.AddFile(source, entry);
    writer.SetLevel(1);
    writer.SetPassword(password);
    writer.SaveToFile(target);
    // Only the archive appears in the folder's files, so saving left no temporary file behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"20150305_1.photo"});

    TArchiveReader reader(TArchiveFormat::Zip);
    reader.Open(target);
    // The password is set after Open because the entry names can be read without it.
    reader.SetPassword(password);
    QCOMPARE(reader.Count(), 1);
    QCOMPARE(reader.EntryName(0), entry);
    QVERIFY(!reader.IsFolder(0));
    QCOMPARE(reader.ExtractToMemory(0), data);
}

void TestArchive::zipIsEncrypted() {
    QTemporaryDir dir;
    const QByteArray secret = QByteArray("plain picture bytes ").repeated(100);
    writeFile(dir.filePath("a.jpg"), secret);
    TArchiveWriter writer(TArchiveFormat::Zip);
    writer.AddFile(dir.filePath("a.jpg"), "a.jpg");
    writer.SetLevel(0); // stored: only the encryption can hide the bytes
    writer.SetPassword("pw");
    writer.SaveToFile(dir.filePath("a.photo"));
    QVERIFY(!readFile(dir.filePath("a.photo")).contains("plain picture bytes"));
    // AES marker extra field (0x9901) of the WinZip AES scheme.
    QVERIFY(readFile(dir.filePath("a.photo")).contains(QByteArray("\x01\x99", 2)));
}

void TestArchive::zipPasswordRefused_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("cause");
    QTest::newRow("wrong") << QStringLiteral("틀린 비밀번호") << QStringLiteral("wrong password");
    // Differs from the real password only by a trailing space, yet must be refused as wrong.
    QTest::newRow("nearly") << QStringLiteral("secret ") << QStringLiteral("wrong password");
    QTest::newRow("none") << QString() << QStringLiteral("none was given");
}

void TestArchive::zipPasswordRefused() {
    QFETCH(QString, password);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    writeFile(dir.filePath("a.jpg"), randomBytes(10000, 4));
    TArchiveWriter writer(TArchiveFormat::Zip);
    writer.AddFile(dir.filePath("a.jpg"), "a.jpg");
    writer.SetPassword("secret");
    writer.SaveToFile(dir.filePath("a.photo"));

    TArchiveReader reader(TArchiveFormat::Zip);
    reader.Open(dir.filePath("a.photo")); // names are readable without it
    reader.SetPassword(password);
    // The message must give the cause and the archive path with native separators.
    const QString message = archiveError([&] { reader.ExtractToMemory(0); });
    QVERIFY2(message.contains(cause), qPrintable(message));
    QVERIFY2(message.contains(QDir::toNativeSeparators(dir.filePath("a.photo"))),
             qPrintable(message));
    // ExtractAll must fail too and leave no a.jpg behind.
    QVERIFY2(!archiveError([&] { reader.ExtractAll(dir.filePath("out")); }).isEmpty(),
             "extracting everything with a bad password must fail too");
    QVERIFY(!QFileInfo::exists(dir.filePath("out/a.jpg")));
}

void TestArchive::zipEntryByIndex() {
    QTemporaryDir dir;
    TArchiveWriter writer(TArchiveFormat::Zip);
    // Entry i holds 100 + i bytes from seed 10 + i, so entry 2 must equal randomBytes(102, 12).
    for (int i = 0; i < 3; ++i) {
        writeFile(dir.filePath(QString::number(i)),
                  randomBytes(100 + i, static_cast<quint32>(10 + i)));
        writer.AddFile(dir.filePath(QString::number(i)), QStringLiteral("%1.jpg").arg(i));
    }
    writer.SaveToFile(dir.filePath("three.zip"));
    TArchiveReader reader(TArchiveFormat::Zip);
    reader.Open(dir.filePath("three.zip"));
    QCOMPARE(reader.Count(), 3);
    QCOMPARE(reader.ExtractToMemory(2), randomBytes(102, 12));
    QCOMPARE(reader.ExtractToMemory(0), randomBytes(100, 10));
    // An index one past the end and an index below zero are both refused, and the message gives
    // the index.
    QVERIFY(archiveError([&] { reader.ExtractToMemory(3); }).contains("no entry 3"));
    QVERIFY(archiveError([&] { reader.ExtractToMemory(-1); }).contains("no entry -1"));
}

void TestArchive::sevenZipTreeRoundTrip_data() {
    QTest::addColumn<int>("level");
    // The same tree is saved at three levels; level 0 also gives the stored layout that
    // storedIndex reads.
    QTest::newRow("stored") << 0;
    QTest::newRow("backup level") << 5;
    QTest::newRow("strongest") << 9;
}

void TestArchive::sevenZipTreeRoundTrip() {
    QFETCH(int, level);
    QTemporaryDir dir;
    const QString data = dir.filePath("data/");
    // A non-ASCII folder, an empty file, a dot file and a name without an extension all appear in
    // expected, so AddFolder's "*.*" must take each of them.
    const QMap<QString, QByteArray> pictures{
        {"addr/12.jpg", randomBytes(70000, 20)},
        {"diary/2015/20150305_1.photo", randomBytes(40000, 21)},
        {"diary/2015/thumb/20150305_1.thumb", randomBytes(3000, 22)},
        {"info/0/7_1.photo", QByteArray("반복 ").repeated(5000)},
        {"한글 폴더/사진 1.jpg", randomBytes(1234, 23)},
        {"info/0/empty.thumb", QByteArray()},
        {"info/.hidden", QByteArray("h")},
        {"README", QByteArray("no dot")},
    };
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it)
        writeFile(data + "img/" + it.key(), it.value());
    writeFile(data + "Larkspur8.db", randomBytes(300000, 24));
    writeFile(data + "Larknote8.db", randomBytes(100000, 25));

    TArchiveWriter writer(TArchiveFormat::SevenZip);
    writer.AddFile(data + "Larknote8.db", "Larknote8.db");
    writer.AddFile(data + "Larkspur8.db", "Larkspur8.db");
    writer.AddFolder(data + "img/", "*.*", "img");
    writer.SetLevel(level);
    // One content, several targets, as the backup does.
    const QString first = dir.filePath("backup1/larkspur8data_20150305_143007.7z");
    const QString second = dir.filePath("백업 2/larkspur8data_20150305_143007.7z");
    QDir().mkpath(QFileInfo(first).path());
    QDir().mkpath(QFileInfo(second).path());
    writer.SaveToFile(first);
    writer.SaveToFile(second);
    // Two saves from one writer must give the same bytes.
    QCOMPARE(readFile(first), readFile(second));

    QMap<QString, QByteArray> expected{{"Larkspur8.db", readFile(data + "Larkspur8.db")},
                                       {"Larknote8.db", readFile(data + "Larknote8.db")}};
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it)
        expected.insert("img/" + it.key(), it.value());

    TArchiveReader reader(TArchiveFormat::SevenZip);
    reader.Open(second);
    QStringList names;
    for (int i = 0; i < reader.Count(); ++i)
        names << reader.EntryName(i);
    // Sorted because the reader's order need not be the map's; the map's keys are already sorted.
    names.sort();
    QCOMPARE(names, QStringList(expected.keys()));

    // in place, and into a fresh folder as a restore does (stored: copied in the kernel)
    for (const bool fresh : {false, true}) {
        const QString restored = dir.filePath(fresh ? "fresh" : "restored");
        // The first pass extracts over an existing folder and the second into a new one; both must
        // give the same tree.
        reader.ExtractAll(restored, fresh);
        QCOMPARE(readTree(restored), expected);
    }
}

void TestArchive::wildcardSelectsFiles() {
    QTemporaryDir dir;
    writeFile(dir.filePath("img/a.jpg"), "a");
    writeFile(dir.filePath("img/sub/B.JPG"), "b");
    writeFile(dir.filePath("img/sub/c.png"), "c");
    TArchiveWriter writer(TArchiveFormat::SevenZip);
    // B.JPG is taken, so the pattern ignores case and goes into subfolders; c.png is left out, and
    // an empty name puts entries at the archive's root.
    writer.AddFolder(dir.filePath("img"), "*.jpg", "");
    QStringList names;
    for (int i = 0; i < writer.Count(); ++i)
        names << writer.EntryName(i);
    QCOMPARE(names, (QStringList{"a.jpg", "sub/B.JPG"}));
}

void TestArchive::extractReplacesAndKeeps() {
    QTemporaryDir dir;
    writeFile(dir.filePath("src/Larkspur8.db"), "new database");
    writeFile(dir.filePath("src/img/addr/1.jpg"), "new photo");
    TArchiveWriter writer(TArchiveFormat::SevenZip);
    writer.AddFile(dir.filePath("src/Larkspur8.db"), "Larkspur8.db");
    writer.AddFolder(dir.filePath("src/img"), "*.*", "img");
    writer.SaveToFile(dir.filePath("b.7z"));

    const QString data = dir.filePath("data/");
    // The old database is longer than the new one, so a file overwritten without truncation would
    // keep a tail and fail the comparison.
    writeFile(data + "Larkspur8.db", "old database, longer than the new one");
    // A file the archive does not hold must survive extraction.
    writeFile(data + "img/addr/2.jpg", "not in the archive");
    TArchiveReader reader(TArchiveFormat::SevenZip);
    reader.Open(dir.filePath("b.7z"));
    reader.ExtractAll(data);
    const QMap<QString, QByteArray> expected{{"Larkspur8.db", "new database"},
                                             {"img/addr/1.jpg", "new photo"},
                                             {"img/addr/2.jpg", "not in the archive"}};
    QCOMPARE(readTree(data), expected); // and no temporary files left behind

    // A target that cannot be a folder: below a plain file.
    const QString blocked = data + "Larkspur8.db/restore";
    // Extraction fails naming the target, and the tree extracted before is left as it was.
    QVERIFY(archiveError([&] {
                reader.ExtractAll(blocked);
            }).contains(QDir::toNativeSeparators(blocked)));
    QCOMPARE(readTree(data), expected);
}

void TestArchive::namesSurviveCLocale() {
    // Under the C locale the Korean entry name must still come back unchanged in both formats.
    std::setlocale(LC_ALL, "C");
    QTemporaryDir dir;
    writeFile(dir.filePath("p.jpg"), "picture");
    for (TArchiveFormat format : {TArchiveFormat::Zip, TArchiveFormat::SevenZip}) {
        TArchiveWriter writer(format);
        writer.AddFile(dir.filePath("p.jpg"), QStringLiteral("사진/한글.jpg"));
        // Both passes reuse one file name, so the 7z pass overwrites the ZIP.
        writer.SaveToFile(dir.filePath("c.arc"));
        TArchiveReader reader(format);
        reader.Open(dir.filePath("c.arc"));
        QCOMPARE(reader.EntryName(0), QStringLiteral("사진/한글.jpg"));
        QCOMPARE(reader.ExtractToMemory(0), QByteArray("picture"));
    }
    std::setlocale(LC_ALL, "");
}

void TestArchive::saveFailureKeepsExisting() {
    QTemporaryDir dir;
    const QString target = dir.filePath("out/b.7z");
    writeFile(target, "the previous backup");
    writeFile(dir.filePath("src/Larkspur8.db"), randomBytes(50000, 30));
    writeFile(dir.filePath("src/Larknote8.db"), randomBytes(50000, 31));
    TArchiveWriter writer(TArchiveFormat::SevenZip);
    writer.AddFile(dir.filePath("src/Larkspur8.db"), "Larkspur8.db");
    writer.AddFile(dir.filePath("src/Larknote8.db"), "Larknote8.db");
    // The missing source is noticed only by SaveToFile, which must then fail.
    QVERIFY(QFile::remove(dir.filePath("src/Larknote8.db"))); // gone before saving

    const QString message = archiveError([&] { writer.SaveToFile(target); });
    QVERIFY2(message.contains(QDir::toNativeSeparators(target)), qPrintable(message));
    QVERIFY2(message.contains("Larknote8.db"), qPrintable(message));
    // The earlier file at the target keeps its bytes, and no hidden or temporary file remains in
    // out/.
    QCOMPARE(readFile(target), QByteArray("the previous backup"));
    QCOMPARE(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"b.7z"});

    // A target in a folder that cannot exist: below a plain file.
    const QString blocked = dir.filePath("src/Larkspur8.db/b.7z");
    QVERIFY(!archiveError([&] { writer.SaveToFile(blocked); }).isEmpty());
}

void TestArchive::badArguments() {
    QTemporaryDir dir;
    TArchiveWriter zip(TArchiveFormat::Zip);
    QVERIFY(archiveError([&] {
                zip.AddFile(dir.filePath("missing.jpg"), "a.jpg");
            }).contains("does not exist"));
    writeFile(dir.filePath("a.jpg"), "a");
    // Entry names that climb out with "../" or start at the root are refused when added.
    QVERIFY(!archiveError([&] { zip.AddFile(dir.filePath("a.jpg"), "../a.jpg"); }).isEmpty());
    QVERIFY(!archiveError([&] { zip.AddFile(dir.filePath("a.jpg"), "/a.jpg"); }).isEmpty());
    TArchiveWriter sevenZip(TArchiveFormat::SevenZip);
    QVERIFY(
        !archiveError([&] { sevenZip.AddFolder(dir.filePath("none"), "*.*", "img"); }).isEmpty());
    // Setting a password on a 7z writer throws.
    QVERIFY(!archiveError([&] { sevenZip.SetPassword("pw"); }).isEmpty());
    TArchiveReader reader(TArchiveFormat::Zip);
    QVERIFY(archiveError([&] {
                reader.Open(dir.filePath("missing.photo"));
            }).contains("does not exist"));
    // After the failed Open the reader holds no archive, and extraction reports this.
    QVERIFY(archiveError([&] { reader.ExtractToMemory(0); }).contains("no archive"));
}

void TestArchive::damagedArchive_data() {
    QTest::addColumn<TArchiveFormat>("format");
    QTest::addColumn<QString>("damage");
    // Eight rows: both formats with each of four kinds of damage, named like "zip truncated".
    for (TArchiveFormat format : {TArchiveFormat::Zip, TArchiveFormat::SevenZip}) {
        const char* name = format == TArchiveFormat::Zip ? "zip" : "7z";
        for (const char* damage : {"truncated", "flipped byte", "not an archive", "empty file"})
            QTest::addRow("%s %s", name, damage) << format << QString::fromLatin1(damage);
    }
}

void TestArchive::damagedArchive() {
    QFETCH(TArchiveFormat, format);
    QFETCH(QString, damage);
    QTemporaryDir dir;
    const QMap<QString, QByteArray> files{{"1.jpg", randomBytes(300000, 40)},
                                          {"2.jpg", randomBytes(300000, 41)}};
    TArchiveWriter writer(format);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        writeFile(dir.filePath("src/" + it.key()), it.value());
        writer.AddFile(dir.filePath("src/" + it.key()), it.key());
    }
    // Only the ZIP gets a password, since 7z writers refuse one (see badArguments).
    if (format == TArchiveFormat::Zip) writer.SetPassword("pw");
    const QString path = dir.filePath("damaged.arc");
    writer.SaveToFile(path);

    QByteArray bytes = readFile(path);
    // truncated keeps the first half, flipped byte XORs the byte a third of the way in, and the
    // last two replace the whole file.
    if (damage == "truncated")
        bytes.truncate(bytes.size() / 2);
    else if (damage == "flipped byte")
        bytes[bytes.size() / 3] = char(bytes[bytes.size() / 3] ^ 0x5a); // inside the first entry
    else if (damage == "not an archive")
        bytes = "This is a diary text, not an archive.\r\n";
    else
        bytes.clear();
    writeFile(path, bytes);

    TArchiveReader reader(format);
    reader.SetPassword("pw");
    const QString target = dir.filePath("out");
    // Either Open or one of the in-memory extracts must throw, naming the file; which one depends
    // on the damage.
    const QString message = archiveError([&] {
        reader.Open(path);
        for (int i = 0; i < reader.Count(); ++i)
            reader.ExtractToMemory(i);
    });
    QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
    const QString again = archiveError([&] {
        reader.Open(path);
        reader.ExtractAll(target);
    });
    QVERIFY2(!again.isEmpty(), "extracting a damaged archive must fail");
    // Whatever was written is whole; nothing is half-written under a final name.
    const QMap<QString, QByteArray> written = readTree(target);
    // Every file that did come out must equal its source; written may be empty.
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        QCOMPARE(it.value(), files.value(it.key()));
}

void TestArchive::unsafeEntries_data() {
    QTest::addColumn<TArchiveFormat>("format");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("symlink");
    for (TArchiveFormat format : {TArchiveFormat::Zip, TArchiveFormat::SevenZip}) {
        const char* fmt = format == TArchiveFormat::Zip ? "zip" : "7z";
        // '@' is replaced below by the temporary folder's path; the drive row tests a name with a
        // drive-letter prefix.
        QTest::addRow("%s parent", fmt) << format << QByteArray("../evil.txt") << false;
        QTest::addRow("%s deep parent", fmt) << format << QByteArray("img/../../evil.txt") << false;
        QTest::addRow("%s backslash parent", fmt) << format << QByteArray("..\\evil.txt") << false;
        QTest::addRow("%s absolute", fmt) << format << QByteArray("@/evil.txt") << false;
        QTest::addRow("%s drive", fmt) << format << QByteArray("C:/evil.txt") << false;
        QTest::addRow("%s symlink", fmt) << format << QByteArray("link") << true;
    }
}

void TestArchive::unsafeEntries() {
    QFETCH(TArchiveFormat, format);
    QFETCH(QByteArray, name);
    QFETCH(bool, symlink);
    QTemporaryDir dir;
    if (name.startsWith('@')) name = QFile::encodeName(dir.path()) + name.mid(1); // absolute
    // link/evil.txt, the third entry, would be written through the symlink if a link entry were
    // created.
    const QString path = dir.filePath("evil.arc");
    // A harmless entry first: refusing must happen before anything is written.
    writeRaw(path, format, {{"ok.txt"}, {name, symlink}, {"link/evil.txt"}});

    TArchiveReader reader(format);
    reader.Open(path);
    // Readers may turn '\\' into '/'; the name must still be the hostile one.
    QCOMPARE(reader.EntryName(1).replace(u'\\', u'/'),
             QString::fromUtf8(name).replace(u'\\', u'/'));
    const QString target = dir.filePath("a/b/target");
    // The target is two levels deep and does not exist yet. Refusing must not even create a/b,
    // since afterwards only the archive may remain.
    const QString message = archiveError([&] { reader.ExtractAll(target); });
    QVERIFY2(message.contains("nothing was extracted"), qPrintable(message));
    QCOMPARE(readTree(dir.path()).keys(), QStringList{"evil.arc"});
}

void TestArchive::lyingSizeHeader_data() {
    QTest::addColumn<quint64>("declared");
    // The rows cover a size far past any memory, a size just under the ZIP64 threshold that stays
    // in the 4-byte field, and one byte past the in-memory cap.
    QTest::newRow("2^62 bytes") << (quint64(1) << 62);
    QTest::newRow("just under 4 GB") << quint64(0xfffffffe);
    QTest::newRow("just over the cap") << quint64(TArchiveReader::C_MaxMemoryEntry + 1);
}

void TestArchive::lyingSizeHeader() {
    QFETCH(quint64, declared);
    QTemporaryDir dir;
    const QString path = dir.filePath("1_1.photo");
    writeFile(path, zipDeclaring(declared, "a.jpg", "abc"));
    // The honest twin opens and extracts: the crafted file is sound but for its size.
    const QString twin = dir.filePath("twin.photo");
    writeFile(twin, zipDeclaring(3, "a.jpg", "abc"));
    TArchiveReader honest(TArchiveFormat::Zip);
    honest.Open(twin);
    QCOMPARE(honest.ExtractToMemory(0), QByteArray("abc"));

    TArchiveReader reader(TArchiveFormat::Zip);
    reader.Open(path);
    // EntrySize reports the declared size, so the false value does reach the reader.
    QCOMPARE(quint64(reader.EntrySize(0)), declared);
    QString message;
    // A std::bad_alloc would mean the reader tried to allocate the declared size. It must refuse
    // with a "damaged" EArchiveError instead.
    try {
        reader.ExtractToMemory(0);
    } catch (const EArchiveError& e) {
        message = e.Message;
    } catch (const std::bad_alloc&) {
        QFAIL("out of memory escaped the archive layer");
    }
    QVERIFY2(message.contains("damaged"), qPrintable(message));
    QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
}

// Ends the process when a hostile archive keeps it busy past ASeconds: the
// limits must stop it long before.
class TWatchdog {
public:
    // Unlike the shared watchdog, this one ends the process with std::abort.
    explicit TWatchdog(int ASeconds)
        : thread_([this, ASeconds] {
              std::unique_lock<std::mutex> lock(mutex_);
              // With a predicate, wait_for returns false only when the bound passed and over_ is
              // still false; setting over_ under the mutex means a wakeup cannot be lost.
              if (!done_.wait_for(lock, std::chrono::seconds(ASeconds), [this] { return over_; })) {
                  std::fprintf(stderr, "watchdog: the extraction did not stop\n");
                  std::abort();
              }
          }) {}
    // When the guarded scope ends early, over_ is set before notifying and the thread is joined,
    // so it ends at once.
    ~TWatchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            over_ = true;
        }
        done_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool over_ = false;
    // thread_ is declared last so that mutex_, done_ and over_ exist before the thread starts
    // using them.
    std::thread thread_;
};

void TestArchive::extractLimits_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cause");
    // cause is a substring the row's message must contain; the last row's is the Korean
    // not-enough-disk-space text.
    QTest::newRow("entry holds more than it declares")
        << "overrun"
        << "holds more than the 10 bytes it declares; extraction stopped";
    QTest::newRow("entry declares 2^62 bytes") << "huge"
                                               << "decompression bomb";
    QTest::newRow("64 MB of zeros in a small archive") << "zeros"
                                                       << "decompression bomb";
    QTest::newRow("more than the free space") << "free"
                                              << "디스크 공간이 부족합니다: ";
}

void TestArchive::extractLimits() {
    QFETCH(QString, kind);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    TArchiveFormat format = TArchiveFormat::Zip;
    const QString path = dir.filePath("hostile");
    TExtractLimits limits;
    if (kind == "overrun") {
        // The entry declares 10 bytes but holds 8 MiB (8 << 20) of random data, stored
        // uncompressed.
        writeFile(path, zipDeclaring(10, "a.jpg", randomBytes(8 << 20, 5)));
    } else if (kind == "huge") {
        // A three-byte entry that declares 2^62 bytes.
        writeFile(path, zipDeclaring(quint64(1) << 62, "a.jpg", "abc"));
    } else if (kind == "zeros") {
        // 64 MiB of zeros at level 1 must compress to under 1 MiB. The source is removed so the
        // archive is the only file left.
        format = TArchiveFormat::SevenZip;
        const QString zeros = dir.filePath("zeros");
        writeFile(zeros, QByteArray(64 << 20, '\0'));
        TArchiveWriter w(format);
        w.AddFile(zeros, "img/a.jpg");
        w.SetLevel(1);
        w.SaveToFile(path);
        QFile::remove(zeros);
        QVERIFY(QFileInfo(path).size() < (1 << 20));
    } else {
        writeFile(path, zipDeclaring(3, "a.jpg", "abc"));
        // as if the disk had less room than the margin wants; well less, as
        // other programs may free space on this disk meanwhile
        struct statvfs fs {};
        QCOMPARE(::statvfs(QFile::encodeName(dir.path()).constData(), &fs), 0);
        // For example, 20 GiB free gives a margin of 24 GiB, which extraction can never leave
        // free.
        limits.FreeMargin = qint64(fs.f_bavail) * qint64(fs.f_frsize) + (qint64(4) << 30);
    }
    TArchiveReader reader(format);
    reader.Open(path);
    const QString target = dir.filePath("out");
    // Both extraction paths are checked. The watchdog's scope closes before the checks, so its
    // thread is joined before any QVERIFY can return.
    for (const bool fresh : {false, true}) {
        QString message;
        {
            TWatchdog watchdog(60);
            message = archiveError([&] { reader.ExtractAll(target, fresh, limits); });
        }
        QVERIFY2(message.contains(cause), qPrintable(message));
        // nothing under the entry's name, or at most what it declared
        QVERIFY(QFileInfo(target + "/a.jpg").size() <= 10);
        // QFileInfo gives 0 for a missing file, so this accepts either no file or an empty one;
        // the same holds for the bound above.
        QVERIFY(QFileInfo(target + "/img/a.jpg").size() == 0);
    }
}

// A backup's entries are found where they lie, so that a restore copies
// them inside the kernel; an archive of any other layout is left to the
// general reader.
void TestArchive::storedIndexLocatesEntries() {
    QTemporaryDir dir;
    // Includes an empty file and an odd size of 70001 bytes.
    const QMap<QString, QByteArray> files{{"Larkspur8.db", randomBytes(200000, 60)},
                                          {"img/addr/1.photo", randomBytes(5000, 61)},
                                          {"img/한글/빈 파일.thumb", QByteArray()},
                                          {"img/diary/2.photo", randomBytes(70001, 62)}};
    QStringList order;
    TArchiveWriter stored(TArchiveFormat::SevenZip), packed(TArchiveFormat::SevenZip);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        writeFile(dir.filePath("src/" + it.key()), it.value());
        for (TArchiveWriter* w : {&stored, &packed})
            w->AddFile(dir.filePath("src/" + it.key()), it.key());
        // order follows the map's sorted keys, the order both writers received, and the index must
        // list entries in that order.
        order << it.key();
    }
    stored.SetLevel(0);
    packed.SetLevel(5);
    const QString path = dir.filePath("stored.7z"), other = dir.filePath("packed.7z");
    stored.SaveToFile(path);
    packed.SaveToFile(other);

    const auto index = storedIndex(path);
    QVERIFY(index.has_value());
    QCOMPARE(index->size(), order.size());
    const QByteArray bytes = readFile(path);
    for (qsizetype i = 0; i < order.size(); ++i) {
        const ArcSupport::TStoredEntry& e = index->at(i);
        QCOMPARE(e.Name, order[i]);
        QVERIFY(!e.Folder);
        // Offset and Size are absolute positions in the file, so that span must equal the source.
        QCOMPARE(bytes.mid(qsizetype(e.Offset), qsizetype(e.Size)), files.value(order[i]));
        // Empty entries are not checked against a CRC.
        if (e.Size > 0) QCOMPARE(e.Crc, crcOf(files.value(order[i])));
    }
    // A compressed archive, one written directly by libarchive, and a file that is not an archive
    // all give no index.
    QVERIFY(!storedIndex(other).has_value());
    const QString raw = dir.filePath("raw.7z");
    writeRaw(raw, TArchiveFormat::SevenZip, {{"a.txt"}, {"b.txt"}});
    QVERIFY(!storedIndex(raw).has_value());
    QVERIFY(!storedIndex(dir.filePath("src/Larkspur8.db")).has_value());
}

// The bytes copied inside the kernel are checked against the index's CRC.
void TestArchive::storedCopyChecksCrc() {
    QTemporaryDir dir;
    const QByteArray a = randomBytes(300000, 70), b = randomBytes(300000, 71);
    writeFile(dir.filePath("src/a.jpg"), a);
    writeFile(dir.filePath("src/b.jpg"), b);
    TArchiveWriter w(TArchiveFormat::SevenZip);
    w.AddFile(dir.filePath("src/a.jpg"), "a.jpg");
    w.AddFile(dir.filePath("src/b.jpg"), "b.jpg");
    w.SetLevel(0);
    const QString path = dir.filePath("backup.7z");
    w.SaveToFile(path);
    const auto index = storedIndex(path);
    QVERIFY(index.has_value());
    QByteArray bytes = readFile(path);
    // Flips bit 0x20 at 1000 bytes into the second entry's data.
    const qsizetype at = qsizetype(index->at(1).Offset + 1000);
    bytes[at] = char(bytes[at] ^ 0x20);
    writeFile(path, bytes);

    TArchiveReader reader(TArchiveFormat::SevenZip);
    reader.Open(path); // the index is whole; the damage is in the data
    const QString message = archiveError([&] { reader.ExtractAll(dir.filePath("out"), true); });
    // The message must name the entry whose CRC did not match.
    QVERIFY2(message.contains("'b.jpg'") && message.contains("CRC"), qPrintable(message));
}

// An archive on another kind of file system (memory, here) cannot be copied
// inside the kernel: the copy goes through a buffer, with the same checks.
void TestArchive::storedCopyAcrossFileSystems() {
    // The XXXXXX in the template becomes a unique suffix; where /dev/shm cannot take the folder,
    // it is invalid and the test is skipped.
    QTemporaryDir memory(QStringLiteral("/dev/shm/lark-test-XXXXXX")), disk;
    if (!memory.isValid()) QSKIP("no memory file system here");
    // a.jpg is 3 MiB (3 << 20) and sits in a subfolder, so the buffered copy must also create
    // folders.
    const QByteArray a = randomBytes(3 << 20, 75), b = randomBytes(1000, 76);
    writeFile(disk.filePath("src/a.jpg"), a);
    writeFile(disk.filePath("src/b.jpg"), b);
    TArchiveWriter w(TArchiveFormat::SevenZip);
    w.AddFile(disk.filePath("src/a.jpg"), "img/a.jpg");
    w.AddFile(disk.filePath("src/b.jpg"), "b.jpg");
    w.SetLevel(0);
    const QString path = memory.filePath("backup.7z");
    w.SaveToFile(path);
    TArchiveReader reader(TArchiveFormat::SevenZip);
    reader.Open(path);
    reader.ExtractAll(disk.filePath("out"), true);
    QCOMPARE(readTree(disk.filePath("out")),
             (QMap<QString, QByteArray>{{"img/a.jpg", a}, {"b.jpg", b}}));
    // a damaged byte is found on this way too
    QByteArray bytes = readFile(path);
    // Byte 132 is just past the 32-byte header, inside img/a.jpg, the first entry written.
    bytes[32 + 100] = char(bytes[32 + 100] ^ 1);
    writeFile(path, bytes);
    // Reopened so the reader reads the changed file.
    reader.Open(path);
    const QString message = archiveError([&] { reader.ExtractAll(disk.filePath("again"), true); });
    QVERIFY2(message.contains("'img/a.jpg'") && message.contains("CRC"), qPrintable(message));
}

void TestArchive::storedIndexHostile_data() {
    QTest::addColumn<QString>("kind");
    // Each kind yields one or more altered indexes, and withIndex gives every one valid header
    // CRCs.
    for (const char* kind :
         {"file count 2^62", "stream count 2^62", "sub-streams 2^62", "data past the index",
          "sizes overflow", "truncated index", "names short of the count", "random bytes"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

// Crafted indexes with valid CRCs: read in bounded time, and never an entry
// whose bytes lie outside the file.
void TestArchive::storedIndexHostile() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QList<QByteArray> sources;
    TArchiveWriter w(TArchiveFormat::SevenZip);
    for (int i = 0; i < 3; ++i) {
        sources << randomBytes(1000 + i, quint32(80 + i));
        writeFile(dir.filePath(QStringLiteral("src/%1").arg(i)), sources.last());
        w.AddFile(dir.filePath(QStringLiteral("src/%1").arg(i)), QStringLiteral("%1.jpg").arg(i));
    }
    w.SetLevel(0);
    const QString good = dir.filePath("good.7z");
    w.SaveToFile(good);
    const QByteArray archive = readFile(good);
    const QByteArray index = indexOf(archive);
    QVERIFY(index.startsWith("\x01\x04\x06")); // header, main streams, pack info

    // the index's own pieces, from the writer's layout
    auto number = [](quint64 AValue) {
        // A lead byte 0xFF followed by the full value in eight little-endian bytes, so any 64-bit
        // value fits.
        QByteArray out(1, char(0xFF));
        putLe(out, AValue, 8);
        return out;
    };
    QList<QByteArray> variants;
    const qsizetype files = index.indexOf(QByteArray("\x05\x03", 2)); // files info, 3 files
    if (kind == "file count 2^62") {
        // Replaces the one-byte count after the files marker with 2^62 in the nine-byte form.
        variants << index.left(files + 1) + number(quint64(1) << 62) + index.mid(files + 2);
    } else if (kind == "stream count 2^62") {
        // pack position 0, then the count of pack streams
        variants << index.left(4) + number(quint64(1) << 62) + index.mid(5);
    } else if (kind == "sub-streams 2^62") {
        // Inserts a 0x0D byte, then 2^62 and two zeros, right after the first 0x08 byte.
        const qsizetype sub = index.indexOf('\x08');
        variants << index.left(sub + 1) + QByteArray(1, '\x0D') + number(quint64(1) << 62) +
                        number(0) + number(0) + index.mid(sub + 1);
    } else if (kind == "data past the index") {
        // Byte 3, the pack position, becomes 2^40 in one variant and 0x7F in the other, pointing
        // past where the data lies.
        variants << QByteArray(index).replace(3, 1, number(quint64(1) << 40));
        variants << QByteArray(index).replace(3, 1, QByteArray(1, char(0x7F)));
    } else if (kind == "sizes overflow") {
        // the first pack size, then the first unpacked size, made 2^64 - 1
        QByteArray v = index;
        // Searches from offset 4 for the first 0x09 byte and replaces the two bytes after it with
        // 2^64 - 1 in the nine-byte form.
        const qsizetype sizes = v.indexOf('\x09', 4);
        v.replace(sizes + 1, 2, number(~quint64(0)));
        variants << v;
    } else if (kind == "truncated index") {
        // Every proper prefix from empty to one byte short, index.size() variants in all.
        for (qsizetype n = 0; n < index.size(); ++n)
            variants << index.left(n);
    } else if (kind == "names short of the count") {
        const qsizetype names = index.indexOf('\x11');
        QByteArray v = index;
        v[files + 1] = '\x04'; // four files, three names
        variants << v;
        // Makes sure the names come after the changed count, as the variant assumes.
        QVERIFY(names > files);
    } else {
        // A fixed seed gives the same 2000 variants on every run, each with one to four random
        // bytes overwritten.
        QRandomGenerator gen(90);
        for (int i = 0; i < 2000; ++i) {
            QByteArray v = index;
            for (int k = 0; k < 1 + int(gen.bounded(4)); ++k)
                v[qsizetype(gen.bounded(quint32(v.size())))] = char(gen.bounded(256));
            variants << v;
        }
    }
    const QString path = dir.filePath("hostile.7z");
    // One bound covers the whole loop: all variants together must finish within 120 seconds.
    TWatchdog watchdog(120);
    for (const QByteArray& v : std::as_const(variants)) {
        const QByteArray bytes = withIndex(archive, v);
        writeFile(path, bytes);
        const auto found = storedIndex(path);
        // An index refused outright passes; an accepted one may only list spans inside the file.
        if (!found) continue;
        for (const ArcSupport::TStoredEntry& e : *found) {
            QVERIFY(e.Offset >= 32 && e.Size >= 0);
            // bytes.size() - v.size() is where the index begins, so no entry may start inside the
            // 32-byte header or reach into the index.
            QVERIFY(e.Offset + e.Size <= bytes.size() - v.size());
        }
    }
    // For the other kinds, the last variant written, still at path, must be refused as a whole.
    if (kind != "random bytes" && kind != "truncated index") {
        QVERIFY(!storedIndex(path).has_value());
        // and the restore's reading refuses the file as a whole or writes what it holds
        TArchiveReader reader(TArchiveFormat::SevenZip);
        // The outcome is not checked: Open or ExtractAll may throw or succeed, but every file
        // written must equal one of the sources.
        archiveError([&] {
            reader.Open(path);
            reader.ExtractAll(dir.filePath("out"), true);
        });
        const QMap<QString, QByteArray> out = readTree(dir.filePath("out"));
        for (auto it = out.cbegin(); it != out.cend(); ++it)
            QVERIFY(sources.contains(it.value()));
    }
}

// QTEST_GUILESS_MAIN makes a QCoreApplication, since no widgets are used here.
QTEST_GUILESS_MAIN(TestArchive)
#include "test_archive.moc"
