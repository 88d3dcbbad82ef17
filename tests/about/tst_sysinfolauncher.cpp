#include "aboutfakes.h"
#include "sysinfolauncher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kProgramKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString kFolderKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
const QString kUnavailable = QStringLiteral("此时系统信息不可用");

// A registry value as a case gives it: absent (no key), key without the value, or typed data.
struct Source {
    enum Kind { NoKey, NoValue, Present } kind = NoKey;
    std::uint32_t type = registry::TypeString;
    QByteArray data;
};

Source noKey() { return Source{}; }
Source noValue() { return Source{Source::NoValue, 0, {}}; }
Source text(const char* value) { return Source{Source::Present, registry::TypeString, QByteArray(value) + '\0'}; }
Source typed(std::uint32_t type, const QByteArray& data) { return Source{Source::Present, type, data}; }

void install(FakeRegistry& fake, const QString& key, const QString& name, const Source& source)
{
    if (source.kind == Source::NoKey)
        return;
    fake.keys[key];
    if (source.kind == Source::Present)
        fake.set(key, name, source.type, source.data);
}

QStringList set(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

} // namespace

Q_DECLARE_METATYPE(Source)

class TestSysInfoLauncher : public QObject {
    Q_OBJECT

private slots:
    void launcher_data();
    void launcher();
    void platformLauncherStartsProgramNamedInExportFile_data();
    void platformLauncherStartsProgramNamedInExportFile();
    void platformLauncherReportsMissingProgram();
    void platformFileTest_data();
    void platformFileTest();
    void platformFileTestRaisesOnUnexaminablePath_data();
    void platformFileTestRaisesOnUnexaminablePath();
};

void TestSysInfoLauncher::launcher_data()
{
    QTest::addColumn<Source>("first");
    QTest::addColumn<Source>("second");
    QTest::addColumn<QStringList>("ordinaryFiles");
    QTest::addColumn<QStringList>("unexaminable");
    QTest::addColumn<QStringList>("startable");
    QTest::addColumn<QString>("expectedStart");   // "" when nothing starts
    QTest::addColumn<QStringList>("expectedKeysRead");
    QTest::addColumn<QStringList>("expectedExamined");

    const QString program = QStringLiteral("C:\\Windows\\System32\\msinfo32.exe");
    const QString folder = QStringLiteral("C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo");
    const QString joined = folder + QStringLiteral("\\MSINFO32.EXE");
    const QStringList firstOnly{kProgramKey};
    const QStringList both{kProgramKey, kFolderKey};
    const Source secondGood = text("C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo");

    QTest::newRow("first names a program: started, second not read")
        << text("C:\\Windows\\System32\\msinfo32.exe") << secondGood << QStringList{joined}
        << QStringList() << QStringList{program, joined} << program << firstOnly << QStringList();
    QTest::newRow("first stored without its NUL reads the same")
        << typed(registry::TypeString, "C:\\Windows\\System32\\msinfo32.exe") << noKey()
        << QStringList() << QStringList() << QStringList{program} << program << firstOnly
        << QStringList();
    QTest::newRow("first empty: message, second not read")
        << text("") << secondGood << QStringList{joined} << QStringList()
        << QStringList{joined} << QString() << firstOnly << QStringList();
    QTest::newRow("first names a missing file: message, second not read")
        << text("C:\\Gone\\msinfo32.exe") << secondGood << QStringList{joined} << QStringList()
        << QStringList{joined} << QString() << firstOnly << QStringList();
    QTest::newRow("first of another type: empty path, message, second not read")
        << typed(registry::TypeExpandString, "%SystemRoot%\\msinfo32.exe" + QByteArray(1, '\0'))
        << secondGood << QStringList{joined} << QStringList()
        << QStringList{QStringLiteral("%SystemRoot%\\msinfo32.exe"), joined} << QString()
        << firstOnly << QStringList();
    QTest::newRow("no first key, second folder holds the program")
        << noKey() << secondGood << QStringList{joined} << QStringList() << QStringList{joined}
        << joined << both << QStringList{joined};
    QTest::newRow("first key without the value, second folder holds the program")
        << noValue() << secondGood << QStringList{joined} << QStringList()
        << QStringList{joined} << joined << both << QStringList{joined};
    QTest::newRow("first too large for the buffer counts as absent")
        << typed(registry::TypeString, QByteArray(1025, 'x') + '\0') << secondGood
        << QStringList{joined} << QStringList() << QStringList{joined} << joined << both
        << QStringList{joined};
    QTest::newRow("second folder without the program: message")
        << noKey() << secondGood << QStringList() << QStringList() << QStringList{joined}
        << QString() << both << QStringList{joined};
    // The fake's notion of a hidden or system file: there, but not an ordinary file.
    QTest::newRow("second folder holds it only hidden or as a system file: message")
        << noKey() << secondGood << QStringList() << QStringList() << QStringList{joined}
        << QString() << both << QStringList{joined};
    QTest::newRow("second folder ending in a backslash: two backslashes, used unchanged")
        << noKey() << text("C:\\MSInfo\\") << set({"C:\\MSInfo\\\\MSINFO32.EXE"})
        << QStringList() << set({"C:\\MSInfo\\\\MSINFO32.EXE"})
        << QStringLiteral("C:\\MSInfo\\\\MSINFO32.EXE") << both
        << set({"C:\\MSInfo\\\\MSINFO32.EXE"});
    QTest::newRow("second folder cannot be examined: message")
        << noKey() << text("Q:\\NotReady") << QStringList() << set({"Q:\\NotReady\\MSINFO32.EXE"})
        << set({"Q:\\NotReady\\MSINFO32.EXE"}) << QString() << both
        << set({"Q:\\NotReady\\MSINFO32.EXE"});
    QTest::newRow("program in the second folder fails to start: message")
        << noKey() << secondGood << QStringList{joined} << QStringList() << QStringList()
        << QString() << both << QStringList{joined};
    QTest::newRow("neither source: message")
        << noKey() << noKey() << QStringList() << QStringList() << QStringList() << QString()
        << both << QStringList();
    QTest::newRow("second of another type: empty folder, no such file: message")
        << noKey() << typed(registry::TypeBinary, "C:\\x") << set({"C:\\x\\MSINFO32.EXE"})
        << QStringList() << set({"C:\\x\\MSINFO32.EXE", "\\MSINFO32.EXE"}) << QString()
        << both << set({"\\MSINFO32.EXE"});
}

void TestSysInfoLauncher::launcher()
{
    QFETCH(Source, first);
    QFETCH(Source, second);
    QFETCH(QStringList, ordinaryFiles);
    QFETCH(QStringList, unexaminable);
    QFETCH(QStringList, startable);
    QFETCH(QString, expectedStart);
    QFETCH(QStringList, expectedKeysRead);
    QFETCH(QStringList, expectedExamined);

    FakeRegistry fakeRegistry;
    install(fakeRegistry, kProgramKey, QStringLiteral("PATH"), first);
    install(fakeRegistry, kFolderKey, QStringLiteral("MSINFO"), second);
    FakeFileTest files;
    files.ordinaryFiles = QSet<QString>(ordinaryFiles.begin(), ordinaryFiles.end());
    files.unexaminable = QSet<QString>(unexaminable.begin(), unexaminable.end());
    FakeStarter starter;
    starter.startable = QSet<QString>(startable.begin(), startable.end());
    FakeMessageBox messages;
    SysInfoEnvironment environment{fakeRegistry, files, starter};

    startSystemInformation(environment, messages);

    QCOMPARE(fakeRegistry.keysOpened, expectedKeysRead);
    QCOMPARE(fakeRegistry.openHandles, 0);
    QCOMPARE(files.examined, expectedExamined);
    QVERIFY(starter.attempted.size() <= 1);
    if (expectedStart.isEmpty()) {
        QVERIFY2(starter.started.isEmpty(), qPrintable(starter.started.join(u',')));
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown[0].text, kUnavailable);
        QVERIFY(messages.shown[0].title.isEmpty()); // the box bears the application title
        QCOMPARE(messages.shown[0].buttons, MessageBoxInterface::Buttons::Ok);
        QCOMPARE(messages.shown[0].icon, MessageBoxInterface::Icon::None);
    } else {
        QCOMPARE(starter.started, QStringList{expectedStart});
        QVERIFY(messages.shown.isEmpty());
    }
}

// Elsewhere than on Windows, the registry is read from export files and the program is
// started for real: a small script that leaves a mark when it runs.
void TestSysInfoLauncher::platformLauncherStartsProgramNamedInExportFile_data()
{
    QTest::addColumn<bool>("throughFolder");
    QTest::newRow("program path") << false;
    QTest::newRow("folder holding MSINFO32.EXE") << true;
}

void TestSysInfoLauncher::platformLauncherStartsProgramNamedInExportFile()
{
#ifdef _WIN32
    QSKIP("the export-file registry stands in only where there is no registry");
#else
    QFETCH(bool, throughFolder);
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/sys info XXXXXX"));
    QVERIFY(dir.isValid());
    const QString program = dir.filePath(QStringLiteral("MSINFO32.EXE"));
    const QString mark = dir.filePath(QStringLiteral("ran"));
    {
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QByteArray exportText = throughFolder
        ? "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location]\n"
          "\"MSINFO\"=\"" + dir.path().toUtf8() + "\"\n"
        : "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n"
          "\"PATH\"=\"" + program.toUtf8() + "\"\n";
    const QString exportFile = dir.filePath(QStringLiteral("sysinfo.reg"));
    {
        QFile file(exportFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(exportText);
    }
    qputenv("FERROWYN_REGISTRY", exportFile.toUtf8());
    FakeMessageBox messages;
    startSystemInformation(messages);
    qunsetenv("FERROWYN_REGISTRY");

    QVERIFY(messages.shown.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mark), 5000);
#endif
}

void TestSysInfoLauncher::platformLauncherReportsMissingProgram()
{
#ifdef _WIN32
    QSKIP("the export-file registry stands in only where there is no registry");
#else
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString exportFile = dir.filePath(QStringLiteral("sysinfo.reg"));
    {
        QFile file(exportFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n"
                   "\"PATH\"=\"" + dir.filePath(QStringLiteral("none")).toUtf8() + "\"\n");
    }
    qputenv("FERROWYN_REGISTRY", exportFile.toUtf8());
    FakeMessageBox messages;
    startSystemInformation(messages);
    qunsetenv("FERROWYN_REGISTRY");

    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].text, kUnavailable);
#endif
}

void TestSysInfoLauncher::platformFileTest_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<bool>("expected");
    QTest::newRow("ordinary file") << QStringLiteral("MSINFO32.EXE") << true;
    QTest::newRow("separator written as a backslash") << QStringLiteral("sub\\inner.exe") << true;
    QTest::newRow("folder") << QStringLiteral("sub") << false;
    QTest::newRow("hidden file") << QStringLiteral(".hidden") << false;
    QTest::newRow("missing file") << QStringLiteral("none.exe") << false;
    QTest::newRow("below a missing folder") << QStringLiteral("gone/none.exe") << false;
    QTest::newRow("below a file") << QStringLiteral("MSINFO32.EXE/none.exe") << false;
}

void TestSysInfoLauncher::platformFileTest()
{
#ifdef _WIN32
    QSKIP("the Windows file test runs under the Windows registry test");
#else
    QFETCH(QString, relativePath);
    QFETCH(bool, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    for (const char* name : {"MSINFO32.EXE", "sub/inner.exe", ".hidden"}) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    PlatformFileExistenceTest files;
    QCOMPARE(files.isOrdinaryFile(dir.path() + QLatin1Char('/') + relativePath), expected);
#endif
}

void TestSysInfoLauncher::platformFileTestRaisesOnUnexaminablePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("name too long") << QStringLiteral("/tmp/") + QString(5000, u'x');
    QTest::newRow("NUL inside") << QStringLiteral("/tmp/a") + QChar(u'\0') + QStringLiteral("b");
}

void TestSysInfoLauncher::platformFileTestRaisesOnUnexaminablePath()
{
#ifdef _WIN32
    QSKIP("the Windows file test runs under the Windows registry test");
#else
    QFETCH(QString, path);
    PlatformFileExistenceTest files;
    QVERIFY_THROWS_EXCEPTION(PathExamineError, files.isOrdinaryFile(path));
#endif
}

QTEST_GUILESS_MAIN(TestSysInfoLauncher)
#include "tst_sysinfolauncher.moc"
