// The floor of Larknote8's start: opens the notes database as the program
// does, reads the top level of the tree (seq, up_seq, title, kind and
// whether it has children), shows a QTreeWidget of those rows beside a
// QTextEdit, and quits after its first paint. Qt Widgets and SQLCipher only.
// Started by bench_notes.
#include "bench/FloorDb.h"
#include "core/lib/PaintedStamp.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTextEdit>
#include <QTreeWidget>

namespace {
class TTree : public QTreeWidget {
protected:
    void paintEvent(QPaintEvent* AEvent) override {
        QTreeWidget::paintEvent(AEvent);
        if (done_) return;
        done_ = true;
        UP_QuitAfterFirstPaint();
    }

private:
    bool done_ = false;
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QByteArray home = qgetenv("LARKSPUR_HOME");
    sqlite3* db = UF_FloorOpen(home + "/data/Larknote8.db");
    QWidget w;
    auto* tree = new TTree;
    tree->setHeaderHidden(true);
    tree->setUniformRowHeights(true);
    auto* edit = new QTextEdit;
    auto* box = new QHBoxLayout(&w);
    box->addWidget(tree, 1);
    box->addWidget(edit, 3);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT seq, up_seq, ttl, gbn_yn, EXISTS (SELECT 1 FROM info_cont k "
                       "WHERE k.up_seq = t.seq) FROM info_cont t WHERE up_seq = 0 ORDER BY ttl",
                       -1, &st, nullptr);
    QList<QTreeWidgetItem*> top;
    while (sqlite3_step(st) == SQLITE_ROW) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, UF_FloorText(st, 2));
        item->setData(0, Qt::UserRole, sqlite3_column_int(st, 0));
        item->setData(0, Qt::UserRole + 1, sqlite3_column_int(st, 1));
        item->setData(0, Qt::UserRole + 2, UF_FloorText(st, 3));
        item->setChildIndicatorPolicy(sqlite3_column_int(st, 4)
                                          ? QTreeWidgetItem::ShowIndicator
                                          : QTreeWidgetItem::DontShowIndicatorWhenChildless);
        top << item;
    }
    sqlite3_finalize(st);
    tree->addTopLevelItems(top);
    w.resize(1280, 720);
    w.show();
    const int rc = app.exec();
    sqlite3_close(db);
    return rc;
}
