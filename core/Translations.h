#pragma once

// Loads Qt's own Korean texts (buttons of the message boxes, file dialogs,
// the editors' context menus) into the running application.
bool UF_InstallKoreanTranslations();
