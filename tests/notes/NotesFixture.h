#pragma once
// A notes installation with its data module for each test, entries written
// straight into the database, and the notes window shown over them.
#include "core/db/Query.h"
#include "core/lib/Clock.h"
#include "notes/NoteBody.h"
#include "notes/NoteDM.h"
#include "notes/NoteList.h"
#include "notes/NoteTreeView.h"
#include "notes/VudiZivaCmd.h"
#include "notes/VudiZivaEditor.h"
#include "notes/VudiZivaFind.h"
#include "notes/VudiZivaFrm.h"
#include "notes/VudiZivaTree.h"
#include "tests/common/TestEnv.h"

#include <QTest>
#include <QTextDocument>
#include <memory>

class TNotesFixture {
protected:
    std::unique_ptr<TTestInstall> inst;
    std::unique_ptr<notes::TdmMain> dm;

    void UP_OpenNotes() {
        inst = std::make_unique<TTestInstall>();
        dm = std::make_unique<notes::TdmMain>();
    }
    // The data module first, then the installation; the clock back to the real one.
    void UP_CloseNotes() {
        dm.reset();
        inst.reset();
        UP_SetNow(QDateTime());
    }
    void sql(const QString& s) { dm->dbMain.ExecSQL(s); }
    QString scalar(const QString& s) { return UF_Scalar(dm->dbMain, s); }
    void entry(int seq, int up, const QString& ttl, const QString& text = QString(),
               bool folder = false, bool wrap = false) {
        TQuery q(&dm->dbMain);
        q.SQL = {"INSERT INTO info_cont (seq, up_seq, ttl, cont, ww, gbn_yn) "
                 "VALUES (:s, :u, :t, :c, :w, :g)"};
        q.SetParam("s", seq);
        q.SetParam("u", up);
        q.SetParam("t", ttl);
        QTextDocument d;
        d.setPlainText(text);
        q.SetParam("c", notes::UF_BodyValue(&d));
        q.SetParam("w", wrap ? "1" : "0");
        q.SetParam("g", folder ? "1" : "0");
        q.ExecSQL();
    }
    // The stored body of an entry as plain text; "<none>" without the entry.
    QString stored(int seq) {
        TQuery q(&dm->dbMain);
        q.SQL = {"SELECT cont FROM info_cont WHERE seq = :s"};
        q.SetParam("s", seq);
        q.Open();
        if (q.IsEmpty()) return "<none>";
        QTextDocument d;
        notes::UP_LoadBody(q.Fields(0).Value(), &d);
        return d.toPlainText();
    }
    std::unique_ptr<notes::TfrmVudiZiva> window() {
        auto f = std::make_unique<notes::TfrmVudiZiva>(dm.get());
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->show();
        f->activateWindow();
        if (!QTest::qWaitForWindowActive(f.get())) qWarning("the window did not become active");
        return f;
    }
    static void select(notes::TfrmVudiZiva& f, int seq) {
        f.u_Tree->tvInfo->setCurrentItem(f.u_Tree->UF_ItemOf(seq));
        QCOMPARE(f.u_List->UF_CurrentSeq(), seq);
    }
};
