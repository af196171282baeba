#pragma once
// Header only, for the start-up floors: opens an encrypted database the way
// the programs do (the same key, the same cipher settings) with the sqlite3
// C API alone. The key comes from the benchmark that starts the floor
// (LARKSPUR_FLOOR_KEY), so the floor links nothing of ours.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

inline sqlite3* UF_FloorOpen(const QByteArray& AFile) {
    const QByteArray key = qgetenv("LARKSPUR_FLOOR_KEY");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(AFile.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", AFile.constData());
        std::exit(1);
    }
    sqlite3_busy_timeout(db, 2000);
    sqlite3_key(db, key.constData(), int(key.size()));
    for (const char* pragma :
         {"PRAGMA cipher = 'aes-128-cbc';", "PRAGMA kdf_iter = 256;", "PRAGMA fast_kdf_iter = 2;",
          "PRAGMA cipher_page_size = 1024;", "PRAGMA cipher_use_hmac = ON;",
          "PRAGMA cipher_hmac_pgno = le;", "PRAGMA cipher_hmac_salt_mask = \"x'3a'\";",
          "SELECT count(*) FROM sqlite_master;"})
        if (sqlite3_exec(db, pragma, nullptr, nullptr, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", pragma, sqlite3_errmsg(db));
            std::exit(1);
        }
    return db;
}

inline QString UF_FloorText(sqlite3_stmt* AStmt, int ACol) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(AStmt, ACol));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(AStmt, ACol)) : QString();
}
