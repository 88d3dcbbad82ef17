// Start-up probe: builds the main window as the application does and reports, once the window
// system has exposed and painted it, the time since PROBE_T0 (nanoseconds since the epoch,
// taken by the caller just before starting this process). Built twice: with the tool's main
// window, and as a minimal Qt Widgets program (MINIMAL_PROBE) to compare against.
//
//   windowprobe                       prints the start-up time and quits
//   windowprobe --screenshot FILE     also grabs the screen into FILE
//   windowprobe --copy-dialog FOLDER FILE
//                                     connects to the server folder, opens the copy dialog from
//                                     the tree's custom display node and grabs the screen
//   windowprobe --connection-dialog FILE
//                                     opens the connection dialog and grabs the screen

#include <QApplication>
#include <QDateTime>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

#ifndef MINIMAL_PROBE
#include "frmmdi.h"
#include "frmtree.h"
#include "loginpasswordstore.h"
#include "messagebox.h"
#include "module1.h"
#include "toolappearance.h"
#include <QAction>
#include <QSettings>
#include <QTreeWidget>
#endif

#include <ctime>

namespace {

qint64 nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Calls back once the window has been exposed and its first frame flushed.
class FirstFrame : public QObject {
public:
    FirstFrame(QWindow* window, std::function<void()> done) : m_done(std::move(done))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()
            && m_done) {
            auto done = std::move(m_done);
            m_done = nullptr;
            QTimer::singleShot(0, this, done); // after the expose has been painted
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_done;
};

bool grabScreen(const QString& file)
{
    return QGuiApplication::primaryScreen()->grabWindow(0).save(file);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 t0 = qEnvironmentVariable("PROBE_T0").toLongLong();
    QTextStream out(stdout);

#ifdef MINIMAL_PROBE
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("minimal"));
#else
    QCoreApplication::setOrganizationName(QStringLiteral("Ferrowyn"));
    QCoreApplication::setApplicationName(QStringLiteral("template_copy"));
    QApplication::setWindowIcon(toolWindowIcon());
    installFontSubstitutes();
    Module1 m;
    MessageBox messages;
    messages.setTestMode(args.contains(QStringLiteral("--copy-dialog")));
    QSettings settings;
    LoginPasswordStore loginPassword(settings);
    frmmdi window(m, messages, loginPassword);
#endif
    window.showMaximized();

    FirstFrame firstFrame(window.windowHandle(), [&] {
        out << "shown_ms " << double(nowNs() - t0) / 1e6 << Qt::endl;
        if (args.size() >= 3 && args.at(1) == QLatin1String("--screenshot")) {
            QTimer::singleShot(300, [&] { app.exit(grabScreen(args.at(2)) ? 0 : 1); });
            return;
        }
#ifndef MINIMAL_PROBE
        if (args.size() >= 4 && args.at(1) == QLatin1String("--copy-dialog")) {
            m.strServer = QStringLiteral("file:") + args.at(2);
            m.strSaPassword = qEnvironmentVariable("PROBE_SA_PASSWORD");
            const QString file = args.at(3);
            QTimer::singleShot(200, [&, file] {
                int result = 1;
                QTimer::singleShot(400, [&, file] {
                    if (QWidget* dialog = QApplication::activeModalWidget()) {
                        result = grabScreen(file) ? 0 : 1;
                        dialog->close();
                    }
                });
                window.treeWindow()->NodeClick(QStringLiteral("xsmb"));
                app.exit(result);
            });
            return;
        }
        if (args.size() >= 3 && args.at(1) == QLatin1String("--connection-dialog")) {
            const QString file = args.at(2);
            QTimer::singleShot(200, [&, file] {
                int result = 1;
                QTimer::singleShot(400, [&, file] {
                    if (QWidget* dialog = QApplication::activeModalWidget()) {
                        result = grabScreen(file) ? 0 : 1;
                        dialog->close();
                    }
                });
                window.findChild<QAction*>(QStringLiteral("mnuljsz"))->trigger();
                app.exit(result);
            });
            return;
        }
#endif
        app.exit(0); // quit() would ask the exit question first
    });
    return app.exec();
}
