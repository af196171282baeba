/*
 * Checks how UF_WallpaperPlan chooses a way to set the desktop picture from an environment and a
 * list of installed programs, and which commands it builds. Environments are built from
 * "NAME=value" strings and program lookup is a lambda, so the test's own environment and PATH are
 * never consulted. lines() turns each planned command into one comparable string. A data-driven
 * test covers desktop kinds, fallbacks and the cases that give no plan, and two more tests look at
 * the Plasma script and at Xfce commands built from a property listing.
 */
#include "core/platform/Desktop.h"

#include <QSet>
#include <QTest>

// Needed so TDesktopKind can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(TDesktopKind)

namespace {
const QString kFile = QStringLiteral("/opt/lark/wallpaper.bmp");
const QString kUri = QStringLiteral("file:///opt/lark/wallpaper.bmp");

// Starts from an empty environment so only the given variables exist; section(u'=', 1) keeps
// everything after the first '=', so a value containing '=' stays whole, and an entry without '='
// gets an empty value.
QProcessEnvironment env(const QStringList& AVars) {
    QProcessEnvironment e;
    for (const QString& kv : AVars)
        e.insert(kv.section(u'=', 0, 0), kv.section(u'=', 1));
    return e;
}

// Only the programs named are installed, under /usr/bin.
TFindProgram installed(const QStringList& APrograms) {
    // The list is captured by value so the lambda outlives the argument; any name not listed
    // yields an empty QString, e.g. installed({"feh"}) maps "feh" to "/usr/bin/feh" and
    // "gsettings" to "".
    return [APrograms](const QString& AName) {
        return APrograms.contains(AName) ? QStringLiteral("/usr/bin/") + AName : QString();
    };
}

// Commands as "program arg arg ...", optional ones marked with "?".
QStringList lines(const QList<TDesktopCommand>& ACommands) {
    QStringList out;
    // Only the last path segment of Program is kept, so "/usr/bin/feh" compares as "feh"; an empty
    // argument still adds its separating space, which is why the first GNOME command ends in a
    // space.
    for (const TDesktopCommand& c : ACommands)
        out << (c.Optional ? QStringLiteral("?") : QString()) + c.Program.section(u'/', -1) + u' ' +
                   c.Args.join(u' ');
    return out;
}
} // namespace

class TestDesktop : public QObject {
    Q_OBJECT
private slots:
    // The setter follows the running desktop and the programs installed.
    void choice_data() {
        QTest::addColumn<QStringList>("vars");
        QTest::addColumn<QStringList>("programs");
        QTest::addColumn<TDesktopKind>("kind");
        QTest::addColumn<QStringList>("commands"); // empty: not compared
        // Every program any row names, so rows using it are decided by the environment alone.
        const QStringList all{"gsettings",    "qdbus", "dbus-send",
                              "xfconf-query", "feh",   "xwallpaper"};
        const QString gs = QStringLiteral("gsettings set org.gnome.desktop.background ");
        // "ubuntu:GNOME" is a colon-separated list and still gives Gnome; picture-uri is first set
        // to an empty value and then to the URI, and only the picture-uri-dark command is
        // optional.
        QTest::newRow("GNOME") << QStringList{"XDG_CURRENT_DESKTOP=ubuntu:GNOME", "DISPLAY=:0"}
                               << all << TDesktopKind::Gnome
                               << QStringList{gs + "picture-uri ", gs + "picture-uri " + kUri,
                                              "?" + gs + "picture-uri-dark " + kUri};
        // Without gsettings a GNOME session falls back to feh because DISPLAY is set, and feh gets
        // the plain path rather than the file URI.
        QTest::newRow("GNOME without gsettings, feh on X")
            << QStringList{"XDG_CURRENT_DESKTOP=GNOME", "DISPLAY=:0"} << QStringList{"feh"}
            << TDesktopKind::Feh << QStringList{"feh --no-fehbg --bg-center " + kFile};
        // Empty commands: only the kind and the non-empty plan are checked for this row and the
        // next three.
        QTest::newRow("Cinnamon") << QStringList{"XDG_CURRENT_DESKTOP=X-Cinnamon"} << all
                                  << TDesktopKind::Cinnamon << QStringList{};
        QTest::newRow("MATE") << QStringList{"XDG_CURRENT_DESKTOP=MATE"} << all
                              << TDesktopKind::Mate << QStringList{};
        QTest::newRow("KDE through qdbus")
            << QStringList{"XDG_CURRENT_DESKTOP=KDE"} << all << TDesktopKind::Kde << QStringList{};
        // KDE_FULL_SESSION alone marks KDE, and dbus-send alone is enough to reach it.
        QTest::newRow("KDE through dbus-send")
            << QStringList{"KDE_FULL_SESSION=true"} << QStringList{"dbus-send"} << TDesktopKind::Kde
            << QStringList{};
        // The Xfce plan's one command only lists the xfce4-desktop properties; the setting
        // commands come later from that listing.
        QTest::newRow("Xfce") << QStringList{"XDG_CURRENT_DESKTOP=XFCE", "DISPLAY=:0"} << all
                              << TDesktopKind::Xfce
                              << QStringList{"xfconf-query -c xfce4-desktop -l"};
        // With no desktop variable, gsettings is passed over and xwallpaper on the display is
        // used.
        QTest::newRow("bare X with xwallpaper")
            << QStringList{"DISPLAY=:1"} << QStringList{"gsettings", "xwallpaper"}
            << TDesktopKind::Xwallpaper << QStringList{"xwallpaper --center " + kFile};
        QTest::newRow("no desktop") << QStringList{} << all << TDesktopKind::None << QStringList{};
        // An unknown desktop on Wayland gives no plan even though DISPLAY is set and feh is
        // installed.
        QTest::newRow("Wayland without a known desktop")
            << QStringList{"DISPLAY=:0", "XDG_SESSION_TYPE=wayland", "XDG_CURRENT_DESKTOP=sway"}
            << all << TDesktopKind::None << QStringList{};
        // KDE without qdbus or dbus-send gives no plan rather than falling back to gsettings.
        QTest::newRow("KDE without any D-Bus program")
            << QStringList{"XDG_CURRENT_DESKTOP=KDE"} << QStringList{"gsettings"}
            << TDesktopKind::None << QStringList{};
    }
    void choice() {
        QFETCH(QStringList, vars);
        QFETCH(QStringList, programs);
        QFETCH(TDesktopKind, kind);
        QFETCH(QStringList, commands);
        const TWallpaperPlan p = UF_WallpaperPlan(env(vars), installed(programs), kFile);
        QCOMPARE(p.Kind, kind);
        // A plan has commands exactly when its kind is not None.
        QCOMPARE(p.Commands.isEmpty(), kind == TDesktopKind::None);
        if (!commands.isEmpty()) QCOMPARE(lines(p.Commands), commands);
        QCOMPARE(p.ListXfceFirst, kind == TDesktopKind::Xfce);
    }

    // Plasma gets one script that sets the picture on every desktop.
    void kdeScript() {
        // With only dbus-send the whole job is one call: Plasma shell's evaluateScript with a
        // "string:" script that loops over desktops() and writes the image URI into each.
        const TWallpaperPlan p =
            UF_WallpaperPlan(env({"XDG_CURRENT_DESKTOP=KDE"}), installed({"dbus-send"}), kFile);
        QCOMPARE(p.Commands.size(), 1);
        const QStringList args = p.Commands[0].Args;
        QVERIFY(args.contains(QStringLiteral("--dest=org.kde.plasmashell")));
        QVERIFY(args.contains(QStringLiteral("org.kde.PlasmaShell.evaluateScript")));
        QVERIFY(args.last().startsWith(QStringLiteral("string:var all = desktops();")));
        QVERIFY(args.last().contains(QStringLiteral("d.writeConfig(\"Image\", \"") + kUri + u'"'));
    }

    // Every monitor and workspace of Xfce gets the picture; a fresh
    // installation without any gets the first monitor's.
    void xfceProperties() {
        // Mimics an xfconf-query listing: only the last-image properties get a set command, in
        // listing order; image-style and desktop-icons lines are ignored.
        const QString listing = QStringLiteral(
            "/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n"
            "/backdrop/screen0/monitorHDMI-1/workspace0/image-style\n"
            "/backdrop/screen0/monitoreDP-1/workspace1/last-image\n/desktop-icons/style\n");
        QCOMPARE(lines(UF_XfceCommands(QStringLiteral("/usr/bin/xfconf-query"), listing, kFile)),
                 (QStringList{"xfconf-query -c xfce4-desktop -p "
                              "/backdrop/screen0/monitorHDMI-1/workspace0/last-image -s " +
                                  kFile,
                              "xfconf-query -c xfce4-desktop -p "
                              "/backdrop/screen0/monitoreDP-1/workspace1/last-image -s " +
                                  kFile}));
        // An empty listing yields one command that creates the first monitor's property as a
        // string (-n -t string) instead of setting an existing one.
        QCOMPARE(lines(UF_XfceCommands(QStringLiteral("xfconf-query"), QString(), kFile)),
                 QStringList{"xfconf-query -c xfce4-desktop -p "
                             "/backdrop/screen0/monitor0/workspace0/last-image -n -t string -s " +
                             kFile});
    }
};

QTEST_GUILESS_MAIN(TestDesktop)
#include "test_desktop.moc"
