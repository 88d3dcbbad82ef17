#pragma once

#include "tdsstandin.h"

#include <QMutex>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// What the listener, the client threads and the test share.
struct TdsStandIn::Shared {
    QString folder;
    std::atomic<bool> silent{false};
    std::atomic<bool> stopping{false};
    std::atomic<int> closeGeneration{0};
    std::atomic<int> refuseArmed{0};
    std::atomic<int> transactionsBegun{0};
    std::atomic<int> transactionsCommitted{0};
    std::atomic<int> transactionsRolledBack{0};
    std::atomic<int> loginsAccepted{0};
    std::atomic<int> loginsRefused{0};
    std::atomic<int> refusedRpcs{0};
    std::atomic<int> connections{0};
    bool trace = false;

    mutable QMutex batchesMutex; // guards the four below
    QStringList batches;
    QString refuseBatchNeedle;
    QString failAfterResultsNeedle;
    QString closeBatchNeedle;

    std::mutex clientsMutex;
    std::condition_variable clientsChanged;
    int activeClients = 0;
    std::vector<std::thread> clientThreads;

    std::thread listener;
    quint16 port = 0;
};
