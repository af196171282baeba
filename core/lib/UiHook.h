#pragma once
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QMessageBox;
class QWidget;

// Every modal interaction of the programs (message boxes, common dialogs,
// input boxes and our own modal dialogs) passes through here, so that tests
// can answer it and read what was shown.
struct TUiRequest {
    enum Kind { Info, Error, YesNo, OpenFile, SaveFile, Folder, Color, Font, Input, Modal };
    TUiRequest(Kind AKind = Info, const QString& ACaption = {}, const QString& AText = {},
               const QString& ADetail = {})
        : kind(AKind), caption(ACaption), text(AText), detail(ADetail) {}
    Kind kind = Info;
    QString caption;
    QString text;   // message text, input prompt
    QString detail; // error detail; initial text of an input box
    bool withCancel = false;
    QString fileName; // proposed file or folder
    QString filter;
    QString defaultExt;
    bool multiple = false; // OpenFile: several files, answered one a line
    QColor color;
    QFont font;
    QDialog* dialog = nullptr; // Modal: the dialog to be shown
};

struct TUiAnswer {
    int code = 0; // message answers (6 yes, 7 no, 2 cancel, 1 ok), dialog results
    bool accepted = false;
    QString text; // chosen file, folder or typed text
    QColor color;
    QFont font;
};

using TUiHandler = std::function<TUiAnswer(const TUiRequest&)>;

// Installs a handler (an empty one restores the real dialogs); returns the old one.
TUiHandler UF_SetUiHandler(TUiHandler handler);
bool UF_HasUiHandler();
// Routes a request to the handler, or to the real Qt dialog when none is set.
TUiAnswer UF_AskUi(const TUiRequest& request, QWidget* owner = nullptr);

// Shows one of our own dialogs modally; a test handler drives it instead.
int UF_ExecModal(QDialog* dialog);

// Makes a message box at least as wide as its title needs (it is shown
// with this), so the title is not cut short.
void UP_FitTitle(QMessageBox* ABox);

// Common dialogs.
QString UF_OpenFileDialog(QWidget* owner, const QString& caption, const QString& fileName,
                          const QString& filter);
// Several files; the answer holds them one a line.
QStringList UF_OpenFilesDialog(QWidget* owner, const QString& caption, const QString& fileName,
                               const QString& filter);
QString UF_SaveFileDialog(QWidget* owner, const QString& caption, const QString& fileName,
                          const QString& filter, const QString& defaultExt);
QString UF_FolderDialog(QWidget* owner, const QString& caption, const QString& folder);
bool UF_ColorDialog(QWidget* owner, QColor& color);
bool UF_FontDialog(QWidget* owner, QFont& font);
