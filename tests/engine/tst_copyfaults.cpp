// A copy refused at any statement it sends leaves the destination as it was, leaves no
// scratch table behind, and the next copy on the same connection goes through.

#include "copydriver.h"
#include "module1.h"
#include "recordingmessagebox.h"
#include "serverfixture.h"
#include "templatekind.h"

#include <QTest>

namespace {

const QString kSource = QStringLiteral("zkdata_001_2024");
const QString kDest = QStringLiteral("zkdata_001_2025");
const QString kName = QStringLiteral("故障模版");
const QString kSuccess = QStringLiteral("复制成功，请登陆软件进行检查。");

} // namespace

class TestCopyFaults : public QObject {
    Q_OBJECT

private slots:
    void refusedAtEveryStatement_data()
    {
        QTest::addColumn<bool>("print");
        QTest::newRow("display") << false;
        QTest::newRow("print") << true;
    }

    void refusedAtEveryStatement()
    {
        QFETCH(bool, print);
        // Walk the statements one by one until a copy runs to its end without meeting the
        // refusal: by then every statement it sends has been refused once.
        int refused = 0;
        for (int n = 1; n < 100; ++n) {
            ServerFixture server;
            server.createAccountYear(kSource);
            server.createAccountYear(kDest);
            server.addTemplate(kSource, templateWith(30, kName, print, {17, 18, 25}, 5));
            server.addTemplate(kDest, templateWith(12, kName, print, {5, 6}, 3));
            server.addTemplate(kDest, templateWith(13, kName, !print, {7}, 2));
            const auto before = otherTemplatesRows(server, kDest, print, QStringLiteral("-1"));

            Module1 m;
            server.connect(m);
            m.strSourceDb = kSource;
            m.strDestDb = kDest;
            m.strTemplateName = kName;
            m.strTemplateGroup = print ? printKindLabel() : displayKindLabel();
            RecordingMessageBox box;
            m.cnSystem->refuseStatementFromNow(n);
            CopyTemplate(m, box);
            if (box.texts() == QStringList{kSuccess})
                break;
            ++refused;

            QCOMPARE(box.shown().size(), 1);
            QVERIFY2(box.texts().first().contains(QStringLiteral("fault switch")), qPrintable(box.texts().first()));
            QVERIFY2(otherTemplatesRows(server, kDest, print, QStringLiteral("-1")) == before,
                     qPrintable(QStringLiteral("destination changed when statement %1 was refused").arg(n)));
            QCOMPARE(scratchTables(server), QStringList());

            box.clear();
            CopyTemplate(m, box);
            QVERIFY2(box.texts() == QStringList{kSuccess},
                     qPrintable(QStringLiteral("after refusing %1: %2").arg(n).arg(box.texts().join(QLatin1Char('|')))));
            verifyCopied(templateRows(server, kSource, print, QStringLiteral("30")),
                         templateRows(server, kDest, print, QStringLiteral("12")), QStringLiteral("12"), 7 - 17 + 1);
        }
        // The look-ups, the lock and the 24 statements of the batch (one of them three).
        QVERIFY2(refused >= 5 + 1 + 24, qPrintable(QString::number(refused)));
    }
};

QTEST_GUILESS_MAIN(TestCopyFaults)
#include "tst_copyfaults.moc"
