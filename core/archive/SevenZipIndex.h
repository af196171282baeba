#pragma once
// The index of a 7z archive whose every folder is stored ("Copy" coder), as
// the backup writes it: where each entry's bytes lie in the file, so that a
// restore can copy them inside the kernel. Internal to the archive layer.
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace ArcSupport {

struct TStoredEntry {
    QString Name;
    bool Folder = false;
    qint64 Offset = 0; // in the archive file
    qint64 Size = 0;
    bool HasCrc = false;
    quint32 Crc = 0;
};

// Reads the index from the open archive AFd of AFileSize bytes. Empty for
// anything else than a plain index of stored folders (compressed or
// encrypted entries, an encoded index, anti-items, a damaged or hostile
// header): the caller then takes the general reader, which refuses what is
// wrong. The work is linear in the index's size, which is capped, and every
// entry's bytes are checked to lie inside the file.
std::optional<QList<TStoredEntry>> UF_ReadStored7zIndex(int AFd, qint64 AFileSize);

} // namespace ArcSupport
