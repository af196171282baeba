#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The sectioned settings file "user.ini": code page 949, CR LF, keys
// matched without regard to case. Every write goes to disk at once, so a
// crash loses nothing written before it, unless it falls between
// BeginUpdate and EndUpdate. A write that leaves the file as it is on disk
// does not touch it. A missing or unreadable file reads as empty; lines that
// are neither a section nor key=value are ignored.
class TIniFile {
public:
    explicit TIniFile(const QString& AFileName);
    ~TIniFile(); // writes what an unfinished batch holds
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    QString ReadString(const QString& ASection, const QString& AKey, const QString& ADefault) const;
    int ReadInteger(const QString& ASection, const QString& AKey, int ADefault) const;
    bool ReadBool(const QString& ASection, const QString& AKey, bool ADefault) const;
    bool ValueExists(const QString& ASection, const QString& AKey) const;
    bool SectionExists(const QString& ASection) const;
    QStringList ReadSection(const QString& ASection) const; // key names

    // Return false when the file could not be written.
    bool WriteString(const QString& ASection, const QString& AKey, const QString& AValue);
    bool WriteInteger(const QString& ASection, const QString& AKey, int AValue);
    bool WriteBool(const QString& ASection, const QString& AKey, bool AValue);
    bool EraseSection(const QString& ASection);
    bool DeleteKey(const QString& ASection, const QString& AKey);

    // Writes between the two go to disk once, at EndUpdate, which returns
    // false when the file could not be written.
    void BeginUpdate();
    bool EndUpdate();

    const QString& FileName() const { return fileName_; }

private:
    struct Section {
        QString name;
        QList<QPair<QString, QString>> values;
    };
    void load();
    bool changed(); // held back inside a batch; false when the file could not be written
    bool save();
    bool unchangedOnDisk(const QByteArray& ABytes) const;
    const Section* find(const QString& name) const;
    Section& findOrAdd(const QString& name);

    QString fileName_;
    QList<Section> sections_;
    bool inBatch_ = false;
    bool dirty_ = false;
    // the file as last read or written, and its size and time then
    QByteArray diskBytes_;
    qint64 diskSize_ = -1;
    QDateTime diskTime_;
};

// user.ini of the running installation.
QString UF_UserIniPath();
