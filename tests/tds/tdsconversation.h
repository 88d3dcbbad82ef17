#pragma once

#include "tdsstandin.h"
#include "tdswire.h"

#include <memory>

class QTcpSocket;

namespace embedded {
class Session;
}

// One client's conversation with the stand-in, from PRELOGIN to the end of the connection, on
// the thread that serves that client.
class TdsConversation {
public:
    TdsConversation(QTcpSocket& socket, TdsStandIn::Shared& shared);
    ~TdsConversation();

    // Returns when the client has gone, the stand-in stops, or the connection is to be closed.
    void run();

private:
    // False: close the connection.
    bool answer(const tds::Message& message);
    bool answerLogin(const QByteArray& payload);
    bool answerBatch(const QByteArray& payload);
    void answerTransaction(const QByteArray& payload);
    void answerRpc(const QByteArray& payload);
    void send(const tds::TokenWriter& tokens);
    void sendRaw(const QByteArray& payload);
    QByteArray nextTransactionDescriptor();

    QTcpSocket& m_socket;
    TdsStandIn::Shared& m_shared;
    std::unique_ptr<embedded::Session> m_session;
    int m_packetSize = 4096;
    QByteArray m_transactionDescriptor;
    quint64 m_lastDescriptor = 0;
};
