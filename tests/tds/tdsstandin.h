#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// A TDS 7.4 server for the tests: listens on 127.0.0.1 (a free port), serves one embedded
// server folder, and runs each SQL batch it receives on an embedded session of its own, one
// per client connection. Clients reach it as "127.0.0.1,<port>".
class TdsStandIn {
public:
    explicit TdsStandIn(const QString& serverFolder);
    ~TdsStandIn();
    TdsStandIn(const TdsStandIn&) = delete;
    TdsStandIn& operator=(const TdsStandIn&) = delete;

    // Accept every connection and never answer: a server that hangs.
    void setSilent(bool silent);

    bool start();
    void stop();
    quint16 port() const;
    QString dataSource() const;

    // Faults. The nth statement from now, on the connection that sends the next batch, is
    // refused by the embedded server.
    void refuseStatementFromNow(int n);
    // The first statement of the next batch holding the text is refused by the embedded server.
    void refuseBatchContaining(const QString& text);
    // The next batch holding the text runs, and its results are followed by an error, as when
    // a later statement of a batch fails at run time.
    void failAfterResultsOfBatchContaining(const QString& text);
    // The next batch holding the text is never answered: its connection is closed instead.
    void closeConnectionOnBatchContaining(const QString& text);
    // Closes every client connection and waits until their sessions have ended.
    void closeAllConnections();

    // What the clients did.
    int loginsAccepted() const;
    int loginsRefused() const;
    int refusedRpcCount() const;
    int connectionsAccepted() const;
    int transactionsBegun() const;
    int transactionsCommitted() const;
    int transactionsRolledBack() const;
    QStringList batches() const;

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};
