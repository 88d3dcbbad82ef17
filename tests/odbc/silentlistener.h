#pragma once

#include <QThread>
#include <atomic>
#include <future>

// A peer on 127.0.0.1 that accepts every connection and never says a word, on a thread of its
// own so that a client blocked on it in the test's thread still gets accepted.
class SilentListener : public QThread {
public:
    SilentListener();
    ~SilentListener() override;

    quint16 port() const { return m_port; }
    int acceptedCount() const { return m_accepted.load(); }
    qint64 bytesReceived() const { return m_bytes.load(); }

protected:
    void run() override;

private:
    std::promise<quint16> m_portPromise;
    quint16 m_port = 0;
    std::atomic<int> m_accepted{0};
    std::atomic<qint64> m_bytes{0};
};
