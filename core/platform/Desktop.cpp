/*
 * Sets the desktop wallpaper to a picture file. On Windows a system call does it; elsewhere
 * UF_WallpaperPlan reads the session's desktop names from the environment and, through a program
 * finder passed in, chooses the external commands for Plasma, XFCE, the GNOME family, MATE,
 * Cinnamon or a bare X session. The plan depends only on its arguments, so it can be checked
 * without running anything. UF_SetWallpaper builds the plan from the real environment and a PATH
 * search, first runs XFCE's listing and turns its output into commands with UF_XfceCommands, then
 * runs each command through runCommand, which returns an empty string on success or an error
 * message.
 */
#include "core/platform/Desktop.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
// Starting a command and finishing it may each take up to 15 seconds.
constexpr int kTimeoutMs = 15000;
const QString kXfceChannel = QStringLiteral("xfce4-desktop");

// The desktop names of the session, upper case.
QStringList desktopNames(const QProcessEnvironment& AEnv) {
    // Example: XDG_CURRENT_DESKTOP "ubuntu:GNOME" gives "UBUNTU" and "GNOME".
    QStringList names =
        AEnv.value(QStringLiteral("XDG_CURRENT_DESKTOP")).toUpper().split(u':', Qt::SkipEmptyParts);
    const QString session = AEnv.value(QStringLiteral("DESKTOP_SESSION")).toUpper();
    // Only the part after the last '/' is taken, so a session given as a path adds its last name.
    if (!session.isEmpty()) names << session.section(u'/', -1);
    if (AEnv.value(QStringLiteral("KDE_FULL_SESSION")) == QLatin1String("true"))
        names << QStringLiteral("KDE");
    if (!AEnv.value(QStringLiteral("GNOME_DESKTOP_SESSION_ID")).isEmpty())
        names << QStringLiteral("GNOME");
    return names;
}

// A substring test: "X-CINNAMON" matches "CINNAMON".
bool named(const QStringList& ANames, std::initializer_list<const char*> AAny) {
    for (const QString& n : ANames)
        for (const char* a : AAny)
            if (n.contains(QLatin1String(a))) return true;
    return false;
}

// Plasma's own script: every desktop shows the picture as a plain image. The
// path is set empty first, so the same file name is read again.
QString plasmaScript(const QString& AFile) {
    QString path = QUrl::fromLocalFile(AFile).toString();
    // Backslashes and double quotes are escaped because the URL is placed inside a double-quoted
    // script string.
    path.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return QStringLiteral("var all = desktops();"
                          "for (var i = 0; i < all.length; i++) {"
                          " var d = all[i];"
                          " d.wallpaperPlugin = \"org.kde.image\";"
                          " d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];"
                          " d.writeConfig(\"Image\", \"\");"
                          " d.writeConfig(\"Image\", \"%1\");"
                          "}")
        .arg(path);
}

TWallpaperPlan gsettingsPlan(TDesktopKind AKind, const QString& AGsettings, const QString& AFile) {
    TWallpaperPlan p;
    p.Kind = AKind;
    // Cinnamon and GNOME take this file URL; MATE is given the plain path.
    const QString uri = QUrl::fromLocalFile(AFile).toString();
    // optional marks a command whose failure does not fail the whole change.
    auto set = [&](const char* schema, const char* key, const QString& value, bool optional) {
        p.Commands << TDesktopCommand{
            AGsettings,
            {QStringLiteral("set"), QLatin1String(schema), QLatin1String(key), value},
            optional};
    };
    switch (AKind) {
    case TDesktopKind::Mate:
        set("org.mate.background", "picture-filename", QString(), false);
        set("org.mate.background", "picture-filename", AFile, false);
        break;
    case TDesktopKind::Cinnamon:
        set("org.cinnamon.desktop.background", "picture-uri", QString(), false);
        set("org.cinnamon.desktop.background", "picture-uri", uri, false);
        break;
    default:
        // cleared first: the same address set again would not be read anew
        set("org.gnome.desktop.background", "picture-uri", QString(), false);
        set("org.gnome.desktop.background", "picture-uri", uri, false);
        // the dark style's picture, unknown to older versions
        set("org.gnome.desktop.background", "picture-uri-dark", uri, true);
        break;
    }
    return p;
}

QString runCommand(const TDesktopCommand& ACmd, QByteArray* AOutput = nullptr) {
    QProcess proc;
    proc.start(ACmd.Program, ACmd.Args);
    // A program that cannot start returns QProcess's error text.
    if (!proc.waitForStarted(kTimeoutMs)) return proc.errorString();
    // On timeout the process is killed and given one more second to end; the message names the
    // program.
    if (!proc.waitForFinished(kTimeoutMs)) {
        proc.kill();
        proc.waitForFinished(1000);
        return QStringLiteral("%1: 응답이 없습니다.").arg(QFileInfo(ACmd.Program).fileName());
    }
    // Output is read before the exit check, so AOutput is filled even for a failed command.
    const QByteArray out = proc.readAllStandardOutput();
    if (AOutput) *AOutput = out;
    if (proc.exitStatus() != QProcess::NormalExit || proc.exitCode() != 0) {
        // The message prefers standard error, falls back to standard output, and gives the
        // program's file name and exit code.
        QString err = QString::fromLocal8Bit(proc.readAllStandardError()).trimmed();
        if (err.isEmpty()) err = QString::fromLocal8Bit(out).trimmed();
        return QStringLiteral("%1 (%2): %3")
            .arg(QFileInfo(ACmd.Program).fileName())
            .arg(proc.exitCode())
            .arg(err);
    }
    // An empty string means success.
    return {};
}
} // namespace

TWallpaperPlan UF_WallpaperPlan(const QProcessEnvironment& AEnv, const TFindProgram& AFind,
                                const QString& AFile) {
    TWallpaperPlan p;
#ifdef Q_OS_WIN
    Q_UNUSED(AEnv)
    Q_UNUSED(AFind)
    Q_UNUSED(AFile)
    p.Kind = TDesktopKind::Windows;
    return p;
#else
    // Checked in order: KDE or Plasma, then XFCE, then the gsettings desktops; a named desktop
    // whose tool is not found falls through to the bare X session case.
    const QStringList names = desktopNames(AEnv);
    if (named(names, {"KDE", "PLASMA"})) {
        // The first qdbus variant found wins; dbus-send is tried only when none is found.
        for (const char* qdbus : {"qdbus6", "qdbus", "qdbus-qt5"}) {
            const QString prog = AFind(QLatin1String(qdbus));
            if (prog.isEmpty()) continue;
            p.Kind = TDesktopKind::Kde;
            p.Commands << TDesktopCommand{
                prog,
                {QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
                 QStringLiteral("org.kde.PlasmaShell.evaluateScript"), plasmaScript(AFile)}};
            return p;
        }
        const QString send = AFind(QStringLiteral("dbus-send"));
        if (!send.isEmpty()) {
            p.Kind = TDesktopKind::Kde;
            p.Commands << TDesktopCommand{
                send,
                {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                 QStringLiteral("--dest=org.kde.plasmashell"), QStringLiteral("--type=method_call"),
                 QStringLiteral("/PlasmaShell"),
                 QStringLiteral("org.kde.PlasmaShell.evaluateScript"),
                 QStringLiteral("string:") + plasmaScript(AFile)}};
            return p;
        }
    } else if (named(names, {"XFCE"})) {
        const QString xfconf = AFind(QStringLiteral("xfconf-query"));
        if (!xfconf.isEmpty()) {
            p.Kind = TDesktopKind::Xfce;
            // XFCE's properties differ per screen and monitor, so the plan holds only the listing
            // of the channel, and UF_SetWallpaper builds the setting commands from its output.
            p.ListXfceFirst = true;
            p.Commands << TDesktopCommand{
                xfconf, {QStringLiteral("-c"), kXfceChannel, QStringLiteral("-l")}};
            return p;
        }
    } else {
        const QString gsettings = AFind(QStringLiteral("gsettings"));
        if (!gsettings.isEmpty()) {
            // Cinnamon and MATE are tested before the GNOME group, so a session that names both
            // gets its own schema.
            if (named(names, {"CINNAMON"}))
                return gsettingsPlan(TDesktopKind::Cinnamon, gsettings, AFile);
            if (named(names, {"MATE"})) return gsettingsPlan(TDesktopKind::Mate, gsettings, AFile);
            if (named(names, {"GNOME", "UNITY", "BUDGIE", "PANTHEON", "UBUNTU", "POP", "DEEPIN"}))
                return gsettingsPlan(TDesktopKind::Gnome, gsettings, AFile);
        }
    }
    // a bare X session: the root window's picture
    const bool x11 = !AEnv.value(QStringLiteral("DISPLAY")).isEmpty() &&
                     AEnv.value(QStringLiteral("XDG_SESSION_TYPE")) != QLatin1String("wayland");
    // X11 needs DISPLAY set and a session type other than wayland; feh is tried before xwallpaper.
    if (x11) {
        if (const QString feh = AFind(QStringLiteral("feh")); !feh.isEmpty()) {
            p.Kind = TDesktopKind::Feh;
            p.Commands << TDesktopCommand{
                feh, {QStringLiteral("--no-fehbg"), QStringLiteral("--bg-center"), AFile}};
            return p;
        }
        if (const QString xw = AFind(QStringLiteral("xwallpaper")); !xw.isEmpty()) {
            p.Kind = TDesktopKind::Xwallpaper;
            p.Commands << TDesktopCommand{xw, {QStringLiteral("--center"), AFile}};
            return p;
        }
    }
    // Nothing usable was found: the plan is returned with no commands and its kind as constructed.
    return p;
#endif
}

QList<TDesktopCommand> UF_XfceCommands(const QString& AXfconf, const QString& AListing,
                                       const QString& AFile) {
    QList<TDesktopCommand> out;
    // Example: the line "/backdrop/screen0/monitorHDMI-1/workspace0/last-image" yields one command
    // that sets that property to the file.
    for (const QString& line : AListing.split(u'\n', Qt::SkipEmptyParts)) {
        const QString prop = line.trimmed();
        if (prop.startsWith(QLatin1String("/backdrop/")) &&
            prop.endsWith(QLatin1String("/last-image")))
            out << TDesktopCommand{AXfconf,
                                   {QStringLiteral("-c"), kXfceChannel, QStringLiteral("-p"), prop,
                                    QStringLiteral("-s"), AFile}};
    }
    // When no such property is listed, one is created (-n) as a string for the first screen,
    // monitor and workspace.
    if (out.isEmpty())
        out << TDesktopCommand{AXfconf,
                               {QStringLiteral("-c"), kXfceChannel, QStringLiteral("-p"),
                                QStringLiteral("/backdrop/screen0/monitor0/workspace0/last-image"),
                                QStringLiteral("-n"), QStringLiteral("-t"),
                                QStringLiteral("string"), QStringLiteral("-s"), AFile}};
    return out;
}

TWallpaperResult UF_SetWallpaper(const QString& AFile) {
    TWallpaperResult r;
    // Made absolute because the commands run in other processes and the URL form needs a full
    // path.
    const QString file = QFileInfo(AFile).absoluteFilePath();
    const TWallpaperPlan plan = UF_WallpaperPlan(
        QProcessEnvironment::systemEnvironment(),
        [](const QString& AName) { return QStandardPaths::findExecutable(AName); }, file);
    r.Kind = plan.Kind;
#ifdef Q_OS_WIN
    // cleared first, so the system reads the same file name again
    const std::wstring path = QDir::toNativeSeparators(file).toStdWString();
    wchar_t empty[] = L"";
    // Cleared first and its result ignored; only the second call decides Ok.
    SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, empty, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
    r.Ok = SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, const_cast<wchar_t*>(path.c_str()),
                                 SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
    // The message carries GetLastError's number.
    if (!r.Ok) r.Error = QStringLiteral("SystemParametersInfo: %1").arg(GetLastError());
    return r;
#else
    // With no plan, Ok stays false and Error stays empty.
    if (plan.Kind == TDesktopKind::None) return r;
    QList<TDesktopCommand> commands = plan.Commands;
    if (plan.ListXfceFirst) {
        QByteArray listing;
        // The listing is the plan's only command; if it fails, the change ends with its message.
        r.Error = runCommand(commands.first(), &listing);
        if (!r.Error.isEmpty()) return r;
        // The listing's program, as found by the planner, runs the new commands.
        commands = UF_XfceCommands(commands.first().Program, QString::fromLocal8Bit(listing), file);
    }
    for (const TDesktopCommand& c : commands) {
        const QString err = runCommand(c);
        // Failures of optional commands are ignored; the first failure of any other command stops
        // the rest and is reported.
        if (!err.isEmpty() && !c.Optional) {
            r.Error = err;
            return r;
        }
    }
    // Ok once every required command has succeeded.
    r.Ok = true;
    return r;
#endif
}
