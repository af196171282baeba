/*
 * Keeps a whole settings file in memory as ordered sections of ordered key/value pairs, loaded
 * once on construction. Reads search these lists without regard to case. Each write edits them and
 * calls changed, which saves at once unless a batch is open; then dirty_ waits for EndUpdate or
 * the destructor. save renders the whole file, encodes it to code page 949 and writes it through
 * QSaveFile, but skips the write when the bytes and the file's size and time still match the last
 * read or write.
 */
#include "core/lib/IniFile.h"

#include "core/lib/Cp949.h"
#include "core/lib/LarkLib.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

TIniFile::TIniFile(const QString& AFileName) : fileName_(AFileName) {
    load();
}

TIniFile::~TIniFile() {
    // The destructor flushes an open batch; whether that write succeeded is not reported.
    if (inBatch_) EndUpdate();
}

void TIniFile::load() {
    QFile f(fileName_);
    // When the file cannot be opened diskSize_ stays -1, so the first save always writes.
    if (!f.open(QIODevice::ReadOnly)) return;
    diskBytes_ = f.readAll();
    const QFileInfo info(f);
    diskSize_ = info.size();
    diskTime_ = info.lastModified();
    const QString text = Cp949::decode(diskBytes_);
    Section* cur = nullptr;
    // trimmed also drops the CR that CR LF line ends leave after splitting on LF.
    for (QString line : text.split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // A section header seen twice merges into the first section of that name.
            cur = &findOrAdd(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Lines before any section, lines with no '=' (eq is -1) and lines starting with '=' (eq
        // is 0) are dropped. Only the key is trimmed, so "Name = x" stores the value " x".
        if (!cur || eq <= 0) continue;
        cur->values.append({line.left(eq).trimmed(), line.mid(eq + 1)});
    }
}

void TIniFile::BeginUpdate() {
    inBatch_ = true;
}

bool TIniFile::EndUpdate() {
    inBatch_ = false;
    // With nothing written since BeginUpdate this returns true without saving.
    return !dirty_ || save();
}

bool TIniFile::changed() {
    dirty_ = true;
    // Inside a batch this returns true without writing anything.
    return inBatch_ || save();
}

bool TIniFile::unchangedOnDisk(const QByteArray& ABytes) const {
    // A negative diskSize_ means the file was never read or written, so it must be written.
    if (diskSize_ < 0 || ABytes != diskBytes_) return false;
    // someone else may have written it since
    const QFileInfo info(fileName_);
    // A differing size or time means the file changed on disk since, so it is rewritten even when
    // the bytes match.
    return info.exists() && info.size() == diskSize_ && info.lastModified() == diskTime_;
}

bool TIniFile::save() {
    QString text;
    for (const Section& s : sections_) {
        text += u'[' + s.name + QStringLiteral("]\r\n");
        for (const auto& kv : s.values)
            text += kv.first + u'=' + kv.second + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n");
    }
    // Characters without a code page 949 form are written as '?', so they do not read back as
    // written.
    const QByteArray bytes = Cp949::encode(text);
    // each write is synced to disk: skip the ones that change nothing
    if (!unchangedOnDisk(bytes)) {
        QSaveFile f(fileName_);
        // QSaveFile replaces the file only on commit, so a failed write keeps the old file; dirty_
        // then stays set.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            return false;
        const QFileInfo info(fileName_);
        diskBytes_ = bytes;
        diskSize_ = info.size();
        diskTime_ = info.lastModified();
    }
    dirty_ = false;
    return true;
}

const TIniFile::Section* TIniFile::find(const QString& name) const {
    for (const Section& s : sections_)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

TIniFile::Section& TIniFile::findOrAdd(const QString& name) {
    for (Section& s : sections_)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) return s;
    sections_.append({name, {}});
    return sections_.last();
}

QString TIniFile::ReadString(const QString& ASection, const QString& AKey,
                             const QString& ADefault) const {
    if (const Section* s = find(ASection))
        for (const auto& kv : s->values)
            if (kv.first.compare(AKey, Qt::CaseInsensitive) == 0) return kv.second;
    return ADefault;
}

int TIniFile::ReadInteger(const QString& ASection, const QString& AKey, int ADefault) const {
    QString v = ReadString(ASection, AKey, QString()).trimmed();
    bool ok = false;
    // "$1F" and "0x1F" both read as 31 in hex, "12" reads as decimal, and an empty or unparsable
    // value gives the default.
    int n = v.startsWith(QStringLiteral("$"))                         ? v.mid(1).toInt(&ok, 16)
            : v.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive) ? v.mid(2).toInt(&ok, 16)
                                                                      : v.toInt(&ok);
    return ok ? n : ADefault;
}

bool TIniFile::ReadBool(const QString& ASection, const QString& AKey, bool ADefault) const {
    // Any nonzero number reads as true; text such as "true" is not a number and gives the default.
    return ReadInteger(ASection, AKey, ADefault ? 1 : 0) != 0;
}

bool TIniFile::ValueExists(const QString& ASection, const QString& AKey) const {
    if (const Section* s = find(ASection))
        for (const auto& kv : s->values)
            if (kv.first.compare(AKey, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool TIniFile::SectionExists(const QString& ASection) const {
    return find(ASection) != nullptr;
}

QStringList TIniFile::ReadSection(const QString& ASection) const {
    QStringList keys;
    if (const Section* s = find(ASection))
        for (const auto& kv : s->values)
            keys << kv.first;
    return keys;
}

bool TIniFile::WriteString(const QString& ASection, const QString& AKey, const QString& AValue) {
    Section& s = findOrAdd(ASection);
    QString value = AValue;
    // Line breaks become spaces so a value cannot split into lines that would read back as other
    // keys.
    value.replace(u'\r', u' ').replace(u'\n', u' ');
    bool found = false;
    for (auto& kv : s.values)
        if (kv.first.compare(AKey, Qt::CaseInsensitive) == 0) {
            kv.second = value;
            found = true;
            break;
        }
    // A new key goes to the end of its section.
    if (!found) s.values.append({AKey, value});
    return changed();
}

bool TIniFile::WriteInteger(const QString& ASection, const QString& AKey, int AValue) {
    return WriteString(ASection, AKey, QString::number(AValue));
}

bool TIniFile::WriteBool(const QString& ASection, const QString& AKey, bool AValue) {
    return WriteString(ASection, AKey, AValue ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::EraseSection(const QString& ASection) {
    for (qsizetype i = 0; i < sections_.size(); ++i)
        if (sections_[i].name.compare(ASection, Qt::CaseInsensitive) == 0) {
            sections_.removeAt(i);
            return changed();
        }
    // A missing section is nothing to erase, so this returns true without writing.
    return true;
}

bool TIniFile::DeleteKey(const QString& ASection, const QString& AKey) {
    for (Section& s : sections_)
        if (s.name.compare(ASection, Qt::CaseInsensitive) == 0)
            for (qsizetype i = 0; i < s.values.size(); ++i)
                if (s.values[i].first.compare(AKey, Qt::CaseInsensitive) == 0) {
                    s.values.removeAt(i);
                    return changed();
                }
    return true;
}

QString UF_UserIniPath() {
    // The name is appended to G_AppPath with no separator added between them.
    return G_AppPath + QStringLiteral("user.ini");
}
