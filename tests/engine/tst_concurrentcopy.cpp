// Two processes copying into one server folder at the same time, round after round: each
// destination template ends correct, with no row of the other copy in it.

#include "copydriver.h"
#include "module1.h"
#include "recordingmessagebox.h"
#include "serverfixture.h"
#include "systemconnection.h"
#include "templatekind.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

namespace {

const QString kSource = QStringLiteral("zkdata_001_2024");
const QString kDest = QStringLiteral("zkdata_001_2025");
constexpr int kRounds = 25;

struct Job {
    QString name;
    int sourceId;
    int destId;
    int items;
};

const QList<Job>& jobs()
{
    static const QList<Job> all{{QStringLiteral("甲模版"), 30, 12, 60},
                                {QStringLiteral("乙模版"), 31, 14, 45}};
    return all;
}

// A template's rows without what a copy changes on purpose (identifier, GUID, identity value),
// so that a copy and its source compare equal.
QList<QList<QVariantList>> comparable(const TemplateRows& rows)
{
    QList<QList<QVariantList>> all;
    for (const ResultTable* table : {&rows.header, &rows.headerLang, &rows.items, &rows.itemLang, &rows.labels}) {
        QList<QVariantList> kept;
        for (QVariantList row : table->rows) {
            for (int c = table->columns.size() - 1; c >= 0; --c) {
                const QString column = table->columns.at(c).toLower();
                if (column == QLatin1String("vt_id") || column == QLatin1String("guid") || column == QLatin1String("autoid"))
                    row.removeAt(c);
            }
            kept.append(row);
        }
        all.append(kept);
    }
    return all;
}

int runChild(const QString& folder, int jobIndex)
{
    const Job& job = jobs().at(jobIndex);
    const ServerFixture server(ServerFixture::ExistingFolder{folder});
    Module1 m;
    m.strServer = QStringLiteral("file:") + folder;
    m.strSaPassword = ServerFixture::saPassword();
    OpenSystemConnection(m);
    if (!m.isConnected())
        return 10;
    m.strSourceDb = kSource;
    m.strDestDb = kDest;
    m.strTemplateName = job.name;
    m.strTemplateGroup = displayKindLabel();
    const auto expected = comparable(templateRows(server, kSource, false, QString::number(job.sourceId)));
    for (int round = 0; round < kRounds; ++round) {
        RecordingMessageBox box;
        CopyTemplate(m, box);
        if (box.texts() != QStringList{QStringLiteral("复制成功，请登陆软件进行检查。")}) {
            fprintf(stderr, "round %d: %s\n", round, qPrintable(box.texts().join(QLatin1Char('|'))));
            return 11;
        }
        if (comparable(templateRows(server, kDest, false, QString::number(job.destId))) != expected) {
            fprintf(stderr, "round %d: destination differs from the source\n", round);
            return 12;
        }
    }
    return 0;
}

} // namespace

class TestConcurrentCopy : public QObject {
    Q_OBJECT

private slots:
    void twoProcesses()
    {
        ServerFixture server;
        server.createAccountYear(kSource);
        server.createAccountYear(kDest);
        qlonglong label = 1;
        for (const Job& job : jobs()) {
            serverbuilder::Template t;
            t.vtId = job.sourceId;
            t.name = job.name;
            t.itemCount = job.items;
            for (int i = 0; i < 10; ++i)
                t.labels.append({label++, job.name});
            server.addTemplate(kSource, t);
            t.vtId = job.destId;
            t.itemCount = 3;
            t.labels = {{label++, QStringLiteral("旧")}};
            server.addTemplate(kDest, t);
        }

        QList<QProcess*> children;
        for (int i = 0; i < jobs().size(); ++i) {
            auto* child = new QProcess(this);
            child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child->start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--copy-child"), server.folder(), QString::number(i)});
            children.append(child);
        }
        for (QProcess* child : children) {
            QVERIFY(child->waitForFinished(120000));
            QCOMPARE(child->exitStatus(), QProcess::NormalExit);
            QCOMPARE(child->exitCode(), 0);
        }
        for (const Job& job : jobs()) {
            const TemplateRows source = templateRows(server, kSource, false, QString::number(job.sourceId));
            const TemplateRows dest = templateRows(server, kDest, false, QString::number(job.destId));
            verifyCopied(source, dest, QString::number(job.destId),
                         dest.labels.rows.first().at(0).toLongLong() - source.labels.rows.first().at(0).toLongLong());
        }
        QCOMPARE(scratchTables(server), QStringList());
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--copy-child"))
        return runChild(args.at(2), args.at(3).toInt());
    TestConcurrentCopy test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_concurrentcopy.moc"
