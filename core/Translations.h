#pragma once

// Loads Qt's own Korean texts (buttons of the message boxes, file dialogs,
// the editors' context menus) into the running application, with the few
// that Qt's translation lacks, and makes Korean the locale of numbers, dates
// and file types in Qt's dialogs.
bool UF_InstallKoreanTranslations();

// Qt's dialogs write dates in the system locale, which Qt reads from the
// environment once, when the application object is created: called before
// that, this makes it Korean unless the environment already says Korean or
// fixes every category (LC_ALL) on purpose. Returns AArgc, so it can run in
// the application object's initialiser.
int& UF_PrepareKoreanLocale(int& AArgc);
