#pragma once
// Plain file writes that keep the system's cause of a failure, so that a
// full disk is named as such and not as an unknown error.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QFileDevice;

// The cause of a failed file operation as the user reads it: a full disk
// (or quota) is "디스크 공간이 부족합니다", followed by the path; any other
// cause is the system's text after the path.
QString UF_IoErrorText(int AErrno, const QString& APath);

// Writes all ASize bytes to AFd; false with AErrno set when the system
// refused (a short write is retried until it fails).
bool UF_WriteAll(int AFd, const char* AData, qint64 ASize, int& AErrno);

// The same through an open, unbuffered Qt file; AWhy gets UF_IoErrorText.
bool UF_WriteAll(QFileDevice& AFile, const char* AData, qint64 ASize, QString& AWhy);

// Writes ABytes as the whole file AFile through a temporary file beside it,
// renamed into place only once complete, so that an old file stays whole on
// any failure. False with AWhy set (UF_IoErrorText where the system said why).
bool UF_WriteFileWhole(const QString& AFile, const QByteArray& ABytes, QString& AWhy);

// Creates AFolder and its missing parents with mode 0700; false with AErrno.
bool UF_MakePrivatePath(const QString& AFolder, int& AErrno);
