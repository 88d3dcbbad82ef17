// The template copy tool: the main window and everything it opens. One option:
//   template_copy --set-login-password    reads the new login password from standard input.

#include "frmmdi.h"
#include "loginpasswordstore.h"
#include "messagebox.h"
#include "module1.h"
#include "toolappearance.h"
#include "userinterface.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSettings>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include <sodium.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace {

void nameTheApplication()
{
    QCoreApplication::setOrganizationName(applicationTitle());
    QCoreApplication::setApplicationName(QStringLiteral("template_copy"));
}

// Typing at a terminal is not echoed; a pipe is read as it comes.
class EchoOff {
public:
    EchoOff()
    {
#ifdef _WIN32
        m_input = GetStdHandle(STD_INPUT_HANDLE);
        m_active = GetConsoleMode(m_input, &m_mode) != 0;
        if (m_active)
            SetConsoleMode(m_input, m_mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
#else
        m_active = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &m_saved) == 0;
        if (m_active) {
            termios quiet = m_saved;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
#endif
    }
    ~EchoOff()
    {
#ifdef _WIN32
        if (m_active)
            SetConsoleMode(m_input, m_mode);
#else
        if (m_active)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
#endif
    }
    bool active() const { return m_active; }

private:
    bool m_active = false;
#ifdef _WIN32
    HANDLE m_input = nullptr;
    DWORD m_mode = 0;
#else
    termios m_saved{};
#endif
};

// Reads one line from standard input (without its line end) and stores its hash.
int setLoginPassword(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    nameTheApplication();
    QTextStream err(stderr);

    std::string line;
    {
        EchoOff quiet;
        if (quiet.active())
            err << "新登录口令: " << Qt::flush;
        std::getline(std::cin, line);
        if (quiet.active())
            err << '\n';
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    const QString password = QString::fromStdString(line);
    sodium_memzero(line.data(), line.size());

    QSettings settings;
    LoginPasswordStore store(settings);
    if (!store.set(password)) {
        err << "登录口令未能保存: " << settings.fileName() << '\n';
        return 1;
    }
    err << "登录口令已保存: " << settings.fileName() << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--set-login-password") == 0)
            return setLoginPassword(argc, argv);
    }

    QApplication app(argc, argv);
    nameTheApplication();
    QApplication::setWindowIcon(toolWindowIcon());
    installFontSubstitutes();

    Module1 m;
    MessageBox messages;
    QSettings settings;
    LoginPasswordStore loginPassword(settings);

    frmmdi mainWindow(m, messages, loginPassword);
    mainWindow.showMaximized();
    return app.exec();
}
