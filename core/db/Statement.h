#pragma once
#include <QString>
#include <QVariant>
#include <functional>

struct sqlite3;
struct sqlite3_stmt;
class TDatabase;

// One prepared statement; parameters are bound by name through a lookup
// (names given without the leading ':', '@' or '$'). A text with more than
// one statement is refused.
class TStatement {
public:
    TStatement(TDatabase* ADatabase, const QString& ASQL);
    ~TStatement();
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    void Bind(const std::function<QVariant(const QString& AName)>& ALookup);
    bool Step(); // true while a row is available
    // Back to before the first Step, bindings kept, to run again.
    void Reset();
    int ColumnCount() const;
    QString ColumnName(int i) const;
    QString ColumnDeclType(int i) const;
    QVariant Column(int i) const;
    qint64 ColumnInt(int i) const; // 0 for NULL
    int Changes() const;

private:
    bool onlyCommentsFollow(const char* ATail, const char* AEnd) const;
    TDatabase* db_;
    sqlite3_stmt* st_ = nullptr;
};
