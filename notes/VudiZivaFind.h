#pragma once
#include <QDateTime>
#include <QObject>
#include <QString>

class QWidget;

namespace notes {

class TNoteList;
class TVudiZivaEditor;
class TVudiZivaTree;

// Title search over the tree, search and replace in the body, and the date
// insertion of the notes window. The search texts and options live as long
// as the window.
class TVudiZivaFind : public QObject {
    Q_OBJECT
public:
    TVudiZivaFind(TNoteList* AList, TVudiZivaTree* ATree, TVudiZivaEditor* AEditor,
                  QWidget* AOwner);

    QString u_FindText, u_ReplaceText;
    int u_SearchTypes = 0; // whole word 1, match case 2
    QString u_FindTitle;   // lower-cased

    void UP_AskFindTitle();
    // Selects the first entry in tree order after entry AAfter (0: from the
    // first entry) whose title holds u_FindTitle.
    void UP_FindTitle(int AAfter);
    void UP_FindTitleNext();
    void UP_ShowFindDlg(bool AReplace);
    // Finds u_FindText after the selection; false when not found (said).
    bool UP_FindTextNext();
    // One (or all) u_FindText by u_ReplaceText; AHND owns the messages.
    void UP_ReplaceText(QWidget* AHND, bool AAll);
    // The date and time for "날짜 넣기".
    static QString UF_DateText(const QDateTime& ANow);
    void UP_InsertDate();

signals:
    void Changed(); // the body changed

private:
    TNoteList* u_List;
    TVudiZivaTree* u_Tree;
    TVudiZivaEditor* u_Editor;
    QWidget* owner_;
};

} // namespace notes
