#pragma once
#include <QString>
#include <functional>

class QWidget;

// The registry of module windows and dialogs the main window opens by form
// name ("frmDiary", "dlgEnv", ...). The program's own windows are there from
// the start; tests may add their own.
using TFormFactory = std::function<QWidget*(QWidget* AOwner)>;
void UP_RegisterForm(const QString& AName, TFormFactory AFactory);
bool UF_FormRegistered(const QString& AName);
// A new form of that name, or null when none is registered.
QWidget* UF_CreateForm(const QString& AName, QWidget* AOwner);
