#pragma once
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

// Setting the desktop wallpaper. On Linux the setter of the running desktop
// is chosen from the session's environment and the programs that are
// installed, and run as separate programs; on Windows the system call does it.

enum class TDesktopKind { Windows, Gnome, Cinnamon, Mate, Kde, Xfce, Feh, Xwallpaper, None };

struct TDesktopCommand {
    QString Program;
    QStringList Args;
    bool Optional = false; // a failure is ignored (a key older desktops lack)
};

struct TWallpaperPlan {
    TDesktopKind Kind = TDesktopKind::None;
    QList<TDesktopCommand> Commands;
    // Xfce keeps one wallpaper per monitor and workspace: its properties are
    // listed first (the one command) and every one found is then set.
    bool ListXfceFirst = false;
};

// Full path of an installed program, empty when there is none.
using TFindProgram = std::function<QString(const QString&)>;

// What would set AFile as the wallpaper in the session described by AEnv.
TWallpaperPlan UF_WallpaperPlan(const QProcessEnvironment& AEnv, const TFindProgram& AFind,
                                const QString& AFile);
// The commands that set AFile for every Xfce property in AListing (the
// output of "xfconf-query -c xfce4-desktop -l"); the first monitor's
// property is created when none exists yet.
QList<TDesktopCommand> UF_XfceCommands(const QString& AXfconf, const QString& AListing,
                                       const QString& AFile);

struct TWallpaperResult {
    TDesktopKind Kind = TDesktopKind::None;
    bool Ok = false;
    QString Error; // why the setter failed
};

// Sets AFile (an existing picture) as the wallpaper of the running desktop.
// Kind None: no setter was found and nothing was tried.
TWallpaperResult UF_SetWallpaper(const QString& AFile);
