#pragma once

#include "dbbackend.h"

#include <memory>

namespace embedded {
class Session;
}

// The embedded server: data source "file:FOLDER".
class EmbeddedBackend : public DbBackend {
public:
    EmbeddedBackend();
    ~EmbeddedBackend() override;

    void open(const ConnectionSettings& settings) override;
    bool isOpen() const override;
    QList<ResultTable> execute(const QString& text) override;
    void beginTransaction() override;
    void commitTransaction() override;
    void rollbackTransaction() override;
    void refuseStatementFromNow(int n) override;

private:
    std::unique_ptr<embedded::Session> m_session;
};
