#pragma once
#include "core/PopupDlg.h"

#include <QSet>

class QPushButton;
class QTreeWidget;
class TDatabase;

namespace notes {

// "부모 노드 찾기": the folders of the notes tree; the chosen one is the new
// parent of an entry. The entry itself and its own subtree are not offered.
class TdlgGetPerent : public TdlgPopup {
    Q_OBJECT
public:
    // AMoved: the entry to be moved (0 = none).
    TdlgGetPerent(TDatabase* ADb, int AMoved, QWidget* AParent = nullptr);

    QTreeWidget* tvFolder;
    QPushButton *btnOK, *btnCancel;
    int r_Seq = 0;

    void btnOKClick();

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void fill();
    TDatabase* db_;
    int moved_;
    bool filled_ = false;
};

} // namespace notes
