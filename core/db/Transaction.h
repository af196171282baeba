#pragma once

class TDatabase;

// One unit of work on the connection. It begins a transaction, or joins the
// caller's open one through a savepoint: a caller's open transaction is the
// caller's to commit or roll back, so Commit commits only a transaction this
// object began, and leaving without Commit (an exception) undoes only the work
// done since this object was made.
class TTransaction {
public:
    explicit TTransaction(TDatabase& ADb); // throws EDbError when it cannot begin
    ~TTransaction();                       // rolls back unless committed
    TTransaction(const TTransaction&) = delete;
    TTransaction& operator=(const TTransaction&) = delete;

    // Commits a transaction of its own, or keeps its work in the caller's.
    // Throws EDbError and stays uncommitted when the file refuses.
    void Commit();
    // True when it joined a transaction the caller opened.
    bool Joined() const { return joined_; }

private:
    TDatabase& db_;
    bool joined_;
    bool done_ = false;
};
