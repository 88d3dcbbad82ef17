#include "getkeyvalue.h"
#include "regexportlocation.h"
#include "regexportregistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using registry::GetKeyValue;
using registry::RegExportRegistry;
using registry::RootKey;

namespace {

const char* const kKey = "SOFTWARE\\Ferrowyn\\Test";

std::string bytes(const QByteArray& data)
{
    return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

// What GetKeyValue gives for one value, starting from "before".
struct Reading {
    bool ok;
    QByteArray value;
};

Reading read(RegExportRegistry& reg, const char* key, const char* name,
             const QByteArray& before = QByteArray("before"))
{
    std::string value = bytes(before);
    const bool ok = GetKeyValue(reg, RootKey::LocalMachine, key, name, value);
    return Reading{ok, QByteArray(value.data(), static_cast<qsizetype>(value.size()))};
}

QByteArray utf16leWithBom(const QString& text)
{
    QByteArray out("\xFF\xFE", 2);
    for (QChar c : text) {
        out += static_cast<char>(c.unicode() & 0xFF);
        out += static_cast<char>(c.unicode() >> 8);
    }
    return out;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + '\n';
    return text;
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class TestRegExport : public QObject {
    Q_OBJECT

private slots:
    void getKeyValue_data();
    void getKeyValue();
    void version4KeepsStringBytesAndReadsItsSyntax();
    void version5InUtf16ConvertsStrings();
    void laterFilesOverrideAndDelete();
    void passesOverWhatItCannotRead();
    void location();
};

// Every case of the value reader against one version 5 file.
void TestRegExport::getKeyValue_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("expectedOk");
    QTest::addColumn<QByteArray>("expectedValue");

    const QByteArray key(kKey);
    QTest::newRow("string") << key << QByteArray("Plain") << true
                            << QByteArray("C:\\Program Files\\x");
    QTest::newRow("string with its NUL") << key << QByteArray("WithNul") << true << QByteArray("AB");
    QTest::newRow("string without its NUL") << key << QByteArray("WithoutNul") << true
                                            << QByteArray("AB");
    QTest::newRow("inner NUL kept, final one dropped")
        << key << QByteArray("Inner") << true << QByteArray("a\0b", 3);
    QTest::newRow("zero bytes") << key << QByteArray("Empty") << true << QByteArray();
    QTest::newRow("dword in decimal") << key << QByteArray("Number") << true << QByteArray("42");
    QTest::newRow("dword, all bits") << key << QByteArray("Big") << true
                                     << QByteArray("4294967295");
    QTest::newRow("expandable string leaves the text as passed")
        << key << QByteArray("Expand") << true << QByteArray("before");
    QTest::newRow("binary leaves the text as passed")
        << key << QByteArray("Binary") << true << QByteArray("before");
    QTest::newRow("1024 bytes fit") << key << QByteArray("Fits") << true
                                    << QByteArray(1023, 'f');
    QTest::newRow("1025 bytes do not") << key << QByteArray("TooLarge") << false << QByteArray();
    QTest::newRow("value names match in any case") << key << QByteArray("plain") << true
                                                   << QByteArray("C:\\Program Files\\x");
    QTest::newRow("default value") << key << QByteArray("") << true << QByteArray("default");
    QTest::newRow("missing value") << key << QByteArray("None") << false << QByteArray();
    QTest::newRow("missing key") << QByteArray("SOFTWARE\\Ferrowyn\\None") << QByteArray("Plain")
                                 << false << QByteArray();
}

void TestRegExport::getKeyValue()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, name);
    QFETCH(bool, expectedOk);
    QFETCH(QByteArray, expectedValue);

    const QByteArray text =
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Ferrowyn\\Test]\r\n"
        "@=\"default\"\r\n"
        "\"Plain\"=\"C:\\\\Program Files\\\\x\"\r\n"
        "\"WithNul\"=hex(1):41,00,42,00,00,00\r\n"
        "\"WithoutNul\"=hex(1):41,00,42,00\r\n"
        "\"Inner\"=hex(1):61,00,00,00,62,00,00,00\r\n"
        "\"Empty\"=hex(1):\r\n"
        "\"Number\"=dword:0000002a\r\n"
        "\"Big\"=dword:ffffffff\r\n"
        "\"Expand\"=hex(2):25,00,78,00,25,00,00,00\r\n"
        "\"Binary\"=hex:01,02,03\r\n"
        "\"Fits\"=\"" + QByteArray(1023, 'f') + "\"\r\n"
        "\"TooLarge\"=\"" + QByteArray(1024, 't') + "\"\r\n";
    RegExportRegistry reg;
    reg.loadText(bytes(text), "test.reg");
    QVERIFY2(reg.warnings().empty(), joined(reg.warnings()).c_str());

    std::string value = "before";
    const bool ok = GetKeyValue(reg, RootKey::LocalMachine, key.toStdString(), name.toStdString(), value);
    QCOMPARE(ok, expectedOk);
    QCOMPARE(QByteArray(value.data(), static_cast<qsizetype>(value.size())), expectedValue);
    QCOMPARE(reg.openHandleCount(), std::size_t(0));
}

void TestRegExport::version4KeepsStringBytesAndReadsItsSyntax()
{
    const QByteArray text =
        "REGEDIT4\n"
        "; a comment line\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Ferrowyn\\Test]\n"
        "\"Quoted\"=\"say \\\"hi\\\" \\\\ bye\"\n"
        "\"Expand\"=hex(2):25,78,25,00\n"
        "\"Long\"=hex:01,02,\\\n"
        "  03,04\n"
        "[HKLM\\SOFTWARE\\Short]\n"
        "\"Root\"=\"abbreviated\"\n";
    RegExportRegistry reg;
    reg.loadText(bytes(text), "v4.reg");
    QVERIFY2(reg.warnings().empty(), joined(reg.warnings()).c_str());

    QCOMPARE(read(reg, kKey, "Quoted").value, QByteArray("say \"hi\" \\ bye"));
    QCOMPARE(read(reg, "SOFTWARE\\Short", "Root").value, QByteArray("abbreviated"));

    // Importing a key makes its parents; names match in any case.
    registry::KeyHandle handle = 0;
    QCOMPARE(reg.openKey(RootKey::LocalMachine, "software\\FERROWYN", handle), registry::kSuccess);
    reg.closeKey(handle);

    // The bytes a query returns, before any conversion by type.
    QCOMPARE(reg.openKey(RootKey::LocalMachine, kKey, handle), registry::kSuccess);
    unsigned char data[16] = {};
    std::uint32_t type = 0;
    std::uint32_t size = sizeof data;
    QCOMPARE(reg.queryValue(handle, "Expand", type, data, size), registry::kSuccess);
    QCOMPARE(type, std::uint32_t(registry::TypeExpandString));
    QCOMPARE(QByteArray(reinterpret_cast<char*>(data), size), QByteArray("%x%\0", 4));
    size = sizeof data;
    QCOMPARE(reg.queryValue(handle, "Long", type, data, size), registry::kSuccess);
    QCOMPARE(QByteArray(reinterpret_cast<char*>(data), size), QByteArray("\x01\x02\x03\x04"));
    size = 2;
    QCOMPARE(reg.queryValue(handle, "Long", type, data, size), registry::kMoreData);
    QCOMPARE(size, std::uint32_t(4));
    reg.closeKey(handle);
}

void TestRegExport::version5InUtf16ConvertsStrings()
{
    const QString text = QStringLiteral(
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Ferrowyn\\Test]\r\n"
        "\"Chinese\"=\"系统信息\"\r\n"
        "\"Hex\"=hex(1):fb,7c,df,7e,00,00\r\n"); // 系统 in UTF-16LE
    RegExportRegistry reg;
    reg.loadText(bytes(utf16leWithBom(text)), "v5.reg");
    QVERIFY2(reg.warnings().empty(), joined(reg.warnings()).c_str());

    QCOMPARE(read(reg, kKey, "Chinese").value, QStringLiteral("系统信息").toUtf8());
    QCOMPARE(read(reg, kKey, "Hex").value, QStringLiteral("系统").toUtf8());
}

void TestRegExport::laterFilesOverrideAndDelete()
{
    RegExportRegistry reg;
    reg.loadText("REGEDIT4\n"
                 "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Ferrowyn\\Test]\n"
                 "\"Kept\"=\"first\"\n\"Replaced\"=\"first\"\n\"Dropped\"=\"first\"\n"
                 "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Ferrowyn\\Gone\\Child]\n\"A\"=\"a\"\n",
                 "a.reg");
    reg.loadText("REGEDIT4\n"
                 "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Ferrowyn\\Test]\n"
                 "\"Replaced\"=\"second\"\n\"Dropped\"=-\n"
                 "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Ferrowyn\\Gone]\n",
                 "b.reg");
    QVERIFY(reg.warnings().empty());

    QCOMPARE(read(reg, kKey, "Kept").value, QByteArray("first"));
    QCOMPARE(read(reg, kKey, "Replaced").value, QByteArray("second"));
    QCOMPARE(read(reg, kKey, "Dropped").ok, false);
    QCOMPARE(read(reg, "SOFTWARE\\Ferrowyn\\Gone\\Child", "A").ok, false);
}

void TestRegExport::passesOverWhatItCannotRead()
{
    RegExportRegistry reg;
    reg.loadText("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Ferrowyn\\Test]\n\"A\"=\"a\"\n", "noheader.reg");
    QCOMPARE(reg.warnings().size(), std::size_t(1));
    QCOMPARE(read(reg, kKey, "A").ok, false);

    reg.loadText("REGEDIT4\n"
                 "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Ferrowyn\\Test]\n"
                 "\"Bad\"=dword:123456789\n"
                 "\"Good\"=\"g\"\n"
                 "[HKEY_NOWHERE\\Key]\n"
                 "\"Lost\"=\"l\"\n",
                 "mixed.reg");
    const std::vector<std::string> expected{
        "noheader.reg:1: not a registry export file (no REGEDIT4 or version 5.00 header)",
        "mixed.reg:3: dword value that is not 1 to 8 hex digits",
        "mixed.reg:5: unknown root key in [HKEY_NOWHERE\\Key]",
        "mixed.reg:6: value outside a key"};
    QCOMPARE(reg.warnings(), expected);
    QCOMPARE(read(reg, kKey, "Good").value, QByteArray("g"));
    QCOMPARE(read(reg, kKey, "Bad").ok, false);
}

void TestRegExport::location()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray savedVariable = qgetenv(registry::kRegistryLocationVariable);
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");

    qunsetenv(registry::kRegistryLocationVariable);
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    QCOMPARE(QString::fromStdString(registry::registryExportLocation()),
             dir.filePath(QStringLiteral("Ferrowyn/registry")));
    QVERIFY(registry::registryExportFiles(registry::registryExportLocation()).empty());

    // A named folder gives its .reg files in order of name, and nothing else.
    const QString folder = dir.filePath(QStringLiteral("exports"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub.reg")));
    writeFile(folder + QStringLiteral("/b.reg"), "REGEDIT4\n");
    writeFile(folder + QStringLiteral("/a.REG"), "REGEDIT4\n");
    writeFile(folder + QStringLiteral("/notes.txt"), "REGEDIT4\n");
    qputenv(registry::kRegistryLocationVariable, folder.toUtf8());
    const std::vector<std::string> expected{(folder + QStringLiteral("/a.REG")).toStdString(),
                                            (folder + QStringLiteral("/b.reg")).toStdString()};
    QCOMPARE(registry::registryExportFiles(registry::registryExportLocation()), expected);

    // A named file is the one file, whatever its name.
    qputenv(registry::kRegistryLocationVariable, (folder + QStringLiteral("/notes.txt")).toUtf8());
    QCOMPARE(registry::registryExportFiles(registry::registryExportLocation()),
             std::vector<std::string>{(folder + QStringLiteral("/notes.txt")).toStdString()});

    if (savedVariable.isNull())
        qunsetenv(registry::kRegistryLocationVariable);
    else
        qputenv(registry::kRegistryLocationVariable, savedVariable);
    if (savedConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedConfig);
}

QTEST_GUILESS_MAIN(TestRegExport)
#include "tst_regexport.moc"
