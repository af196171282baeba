/*
 * Builds the find-and-replace dialog over a shared TVudiZivaFind. It loads that object's last
 * texts and options, and writes them back before each action. Every button first runs takeOptions,
 * which refuses an empty find text. Only then is "find next" or a replace called on the find
 * object, and the dialog stays open. UP_SearchOnly can be called after construction to turn the
 * replacement part off.
 */
#include "notes/FindTextDlg.h"

#include "notes/NoteSearch.h"
#include "notes/VudiZivaFind.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace notes {

TdlgFindText::TdlgFindText(TVudiZivaFind* AFind, QWidget* AOwner)
    : TdlgPopup(AOwner), find_(AFind) {
    setObjectName(QStringLiteral("dlgFindText"));
    setWindowTitle(QStringLiteral("내용 찾기 및 바꾸기"));
    auto* grid = new QGridLayout(this);
    edFind = new QLineEdit(this);
    edReplace = new QLineEdit(this);
    edFind->setObjectName(QStringLiteral("edFind"));
    edReplace->setObjectName(QStringLiteral("edReplace"));
    auto* l1 = new QLabel(QStringLiteral("찾을 문자열:"), this);
    auto* l2 = new QLabel(QStringLiteral("바꿀 문자열:"), this);
    l1->setBuddy(edFind);
    l2->setBuddy(edReplace);
    ckxWord = new QCheckBox(QStringLiteral("단어단위로(&W)"), this);
    ckxCase = new QCheckBox(QStringLiteral("대/소문자 및 전자반자 구분(&C)"), this);
    btnFind = new QPushButton(QStringLiteral("다음찾기(&F)"), this);
    btnReplace = new QPushButton(QStringLiteral("바꾸기(&R)"), this);
    btnReplaceAll = new QPushButton(QStringLiteral("모두바꾸기(&A)"), this);
    btnCancel = new QPushButton(QStringLiteral("취소(&X)"), this);
    btnFind->setDefault(true);
    grid->addWidget(l1, 0, 0);
    grid->addWidget(edFind, 0, 1);
    grid->addWidget(l2, 1, 0);
    grid->addWidget(edReplace, 1, 1);
    grid->addWidget(ckxWord, 2, 0, 1, 2);
    grid->addWidget(ckxCase, 3, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {btnFind, btnReplace, btnReplaceAll, btnCancel})
        buttons->addWidget(b);
    buttons->addStretch();
    // The button column spans rows 0 to 4 of column 2. Row 4 takes the extra height, so the fields
    // stay at the top.
    grid->addLayout(buttons, 0, 2, 5, 1);
    grid->setRowStretch(4, 1);
    resize(448, 164);

    // These restore the previous texts and options, so reopening the dialog shows what was last
    // searched.
    edFind->setText(find_->u_FindText);
    edReplace->setText(find_->u_ReplaceText);
    ckxWord->setChecked(find_->u_SearchTypes & C_SearchWholeWord);
    ckxCase->setChecked(find_->u_SearchTypes & C_SearchMatchCase);

    connect(btnFind, &QPushButton::clicked, this, [this] {
        // Without a find text nothing happens, and the stored options are left unchanged too.
        if (takeOptions()) find_->UP_FindTextNext();
    });
    connect(btnReplace, &QPushButton::clicked, this, [this] {
        if (!takeOptions()) return;
        // The replacement text is stored only by the replace buttons; "find next" leaves the
        // previous replacement as it was.
        find_->u_ReplaceText = edReplace->text();
        // The second argument selects replace-all (true) or a single replacement (false).
        find_->UP_ReplaceText(this, false);
    });
    connect(btnReplaceAll, &QPushButton::clicked, this, [this] {
        if (!takeOptions()) return;
        find_->u_ReplaceText = edReplace->text();
        find_->UP_ReplaceText(this, true);
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TdlgFindText::UP_SearchOnly() {
    setWindowTitle(QStringLiteral("내용 찾기"));
    btnReplace->setEnabled(false);
    btnReplaceAll->setEnabled(false);
    edReplace->setEnabled(false);
    QPalette p = edReplace->palette();
    // Besides disabling the field, its base takes the button colour, so it looks greyed out.
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    edReplace->setPalette(p);
}

bool TdlgFindText::takeOptions() {
    if (edFind->text().isEmpty()) return false;
    // Only the two flags this dialog shows are cleared and reset. Any other bits already in
    // u_SearchTypes are kept as they were.
    int types = find_->u_SearchTypes & ~(C_SearchWholeWord | C_SearchMatchCase);
    if (ckxWord->isChecked()) types |= C_SearchWholeWord;
    if (ckxCase->isChecked()) types |= C_SearchMatchCase;
    find_->u_SearchTypes = types;
    find_->u_FindText = edFind->text();
    return true;
}

} // namespace notes
