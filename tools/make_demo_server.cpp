// Builds a demo server folder: make_demo_server FOLDER SA_PASSWORD

#include "serverbuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <exception>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 3) {
        err << "usage: make_demo_server FOLDER SA_PASSWORD\n";
        return 2;
    }
    const QString folder = QDir(args.at(1)).absolutePath();
    if (QDir(folder).exists() && !QDir(folder).isEmpty()) {
        err << "folder is not empty: " << folder << '\n';
        return 1;
    }
    try {
        serverbuilder::buildDemoServer(folder, args.at(2));
    } catch (const std::exception& e) {
        err << "could not build the demo server: " << e.what() << '\n';
        return 1;
    }
    QTextStream(stdout) << folder << '\n';
    return 0;
}
