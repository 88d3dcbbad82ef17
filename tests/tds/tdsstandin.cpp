#include "tdsstandin.h"

#include "tdsconversation.h"
#include "tdsstandin_p.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <chrono>
#include <future>

namespace {

void serveClient(TdsStandIn::Shared& shared, qintptr descriptor)
{
    {
        QTcpSocket socket;
        if (socket.setSocketDescriptor(descriptor)) {
            TdsConversation conversation(socket, shared);
            conversation.run();
        }
        socket.abort();
    }
    std::lock_guard<std::mutex> lock(shared.clientsMutex);
    --shared.activeClients;
    shared.clientsChanged.notify_all();
}

// Hands each accepted connection to a thread of its own, which owns the socket from then on.
class Acceptor : public QTcpServer {
public:
    explicit Acceptor(TdsStandIn::Shared& shared) : m_shared(shared) {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        ++m_shared.connections;
        std::lock_guard<std::mutex> lock(m_shared.clientsMutex);
        ++m_shared.activeClients;
        TdsStandIn::Shared* shared = &m_shared;
        m_shared.clientThreads.emplace_back([shared, descriptor] { serveClient(*shared, descriptor); });
    }

private:
    TdsStandIn::Shared& m_shared;
};

} // namespace

TdsStandIn::TdsStandIn(const QString& serverFolder) : m_shared(std::make_shared<Shared>())
{
    m_shared->folder = serverFolder;
    m_shared->trace = qEnvironmentVariableIsSet("TDS_STANDIN_TRACE");
}

TdsStandIn::~TdsStandIn()
{
    stop();
}

void TdsStandIn::setSilent(bool silent)
{
    m_shared->silent = silent;
}

bool TdsStandIn::start()
{
    if (m_shared->listener.joinable())
        return true;
    m_shared->stopping = false;
    std::promise<quint16> portPromise;
    std::future<quint16> portFuture = portPromise.get_future();
    Shared* shared = m_shared.get();
    m_shared->listener = std::thread([shared, &portPromise] {
        Acceptor acceptor(*shared);
        if (!acceptor.listen(QHostAddress::LocalHost, 0)) {
            portPromise.set_value(0);
            return;
        }
        portPromise.set_value(acceptor.serverPort());
        while (!shared->stopping)
            acceptor.waitForNewConnection(50);
    });
    m_shared->port = portFuture.get();
    if (m_shared->port == 0) {
        m_shared->listener.join();
        return false;
    }
    return true;
}

void TdsStandIn::stop()
{
    m_shared->stopping = true;
    if (m_shared->listener.joinable())
        m_shared->listener.join();
    std::vector<std::thread> clients;
    {
        std::lock_guard<std::mutex> lock(m_shared->clientsMutex);
        clients.swap(m_shared->clientThreads);
    }
    for (std::thread& client : clients)
        client.join();
}

quint16 TdsStandIn::port() const
{
    return m_shared->port;
}

QString TdsStandIn::dataSource() const
{
    return QStringLiteral("127.0.0.1,%1").arg(m_shared->port);
}

void TdsStandIn::refuseStatementFromNow(int n)
{
    m_shared->refuseArmed = n;
}

void TdsStandIn::refuseBatchContaining(const QString& text)
{
    QMutexLocker lock(&m_shared->batchesMutex);
    m_shared->refuseBatchNeedle = text;
}

void TdsStandIn::failAfterResultsOfBatchContaining(const QString& text)
{
    QMutexLocker lock(&m_shared->batchesMutex);
    m_shared->failAfterResultsNeedle = text;
}

void TdsStandIn::closeConnectionOnBatchContaining(const QString& text)
{
    QMutexLocker lock(&m_shared->batchesMutex);
    m_shared->closeBatchNeedle = text;
}

void TdsStandIn::closeAllConnections()
{
    ++m_shared->closeGeneration;
    std::unique_lock<std::mutex> lock(m_shared->clientsMutex);
    m_shared->clientsChanged.wait_for(lock, std::chrono::seconds(10),
                                      [this] { return m_shared->activeClients == 0; });
}

int TdsStandIn::loginsAccepted() const
{
    return m_shared->loginsAccepted;
}

int TdsStandIn::loginsRefused() const
{
    return m_shared->loginsRefused;
}

int TdsStandIn::refusedRpcCount() const
{
    return m_shared->refusedRpcs;
}

int TdsStandIn::connectionsAccepted() const
{
    return m_shared->connections;
}

int TdsStandIn::transactionsBegun() const
{
    return m_shared->transactionsBegun;
}

int TdsStandIn::transactionsCommitted() const
{
    return m_shared->transactionsCommitted;
}

int TdsStandIn::transactionsRolledBack() const
{
    return m_shared->transactionsRolledBack;
}

QStringList TdsStandIn::batches() const
{
    QMutexLocker lock(&m_shared->batchesMutex);
    return m_shared->batches;
}
