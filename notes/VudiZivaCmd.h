#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

class QListWidget;

namespace notes {

class TdlgSymbol;
class TfrmVudiZiva;
class TNoteList;
class TVudiZivaEditor;
class TVudiZivaTree;

// The commands of the notes window around the current entry: imports and
// exports of bodies, the entry's pictures, backup and restore, the symbol
// picker, password, help and about.
class TVudiZivaCmd : public QObject {
    Q_OBJECT
public:
    explicit TVudiZivaCmd(TfrmVudiZiva* AWindow);

    QListWidget* lstPhoto; // the picture column beside the body
    int u_PicCount = 0;    // highest picture number of the entry
    QPointer<TdlgSymbol> u_Symbol;

    void UP_Backup();
    void UP_Restore();
    void UP_About();
    void UP_ChangePassword();
    void UP_OpenHelp(bool AHome);
    void UP_OpenLink(const QString& AUrl);

    // Loads a file into the body of the current entry (APaste: after the old
    // body is pasted back before it) and posts; false when it failed (shown).
    bool UF_ImportFile(const QString& AFile, bool APaste);
    void UP_ImportFile(bool APaste);
    void UP_ImportChildren();
    // Writes the body as RTF to AFile, asking before overwriting; true when written.
    bool UF_SaveToFile(const QString& AFile);
    void UP_ExportEntry();
    void UP_ExportChildren();

    void UP_LoadThumbs();
    void UP_ViewPicture();
    void UP_AddPictures();
    void UP_DeletePicture();

    // "특수문자 넣기": opens the symbol picker or brings it to the front.
    void UP_ShowSymbols();
    // A symbol from the picker replaces the body's selection (editable body only).
    void UP_InsertSymbol(const QString& ASymbol);

signals:
    void Changed(); // the current entry or its body changed

private:
    TfrmVudiZiva* w_;
    TNoteList* u_List;
    TVudiZivaTree* u_Tree;
    TVudiZivaEditor* u_Editor;
};

} // namespace notes
