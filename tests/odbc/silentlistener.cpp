#include "silentlistener.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

SilentListener::SilentListener()
{
    std::future<quint16> port = m_portPromise.get_future();
    start();
    m_port = port.get();
}

SilentListener::~SilentListener()
{
    quit();
    wait();
}

void SilentListener::run()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        m_portPromise.set_value(0);
        return;
    }
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            ++m_accepted;
            // Read what the client says, so that its writes never block; answer nothing.
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, socket] { m_bytes += socket->readAll().size(); });
        }
    });
    m_portPromise.set_value(server.serverPort());
    exec();
}
