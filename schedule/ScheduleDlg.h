#pragma once
#include "core/PopupDlg.h"

#include <QDate>
#include <functional>

class QGroupBox;
class QMenu;
class QPlainTextEdit;
class TdmMain;

// One day's schedule text and colour with the day's solar and lunar
// anniversary texts. Modeless, at most one; pointing it at another day
// saves the day shown until then.
class TdlgSchedule : public TdlgPopup {
    Q_OBJECT
public:
    // ADM: the data module it works on (the program's one when null).
    explicit TdlgSchedule(QWidget* AParent = nullptr, TdmMain* ADM = nullptr);

    QGroupBox *gxSch, *gxSolar, *gxLunar;
    QPlainTextEdit *memSch, *memSolar, *memLunar;
    QMenu* pmMain;
    QDate u_Date;
    int u_Lunar = 0;

    // False when the day shown until now could not be saved: the dialog
    // stays on it with the text intact.
    bool UM_View(const QDate& ADate, int ALunarDate, const QString& ASchedule,
                 const QString& ASolar, const QString& ALunar, const QColor& AColor);
    // False when saving failed (the texts stay for another try).
    bool UP_SaveData(bool AShowMsg);
    void SetMemoFont(const QFont& AFont);
    QColor SchColor() const { return u_Color; }
    void SetSchColor(const QColor& AColor);
    void itmChgBGClick();
    // Writes the saved day into the calendar of the main window.
    std::function<void(const QDate&, const QString&, const QString&, const QString&, const QColor&)>
        OnRefresh;

    // The caption of a day, e.g. "2013년 5월 1일 (음력: 2013년 3월 22일)".
    static QString UF_Caption(const QDate& ADate, int ALunarDate);

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool UF_SaveOnLeave() override;
    void FormClose() override;
    void resizeEvent(QResizeEvent* AEvent) override;
    bool FormKeyDown(QKeyEvent* AEvent) override;

private:
    void buildMenu();
    TdmMain* dm_;
    QColor u_Color;
    bool u_Shown = false;
};
