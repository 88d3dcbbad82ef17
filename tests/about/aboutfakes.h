#pragma once

#include "fileexistence.h"
#include "programstarter.h"
#include "registryapi.h"
#include "userinterface.h"

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <cstring>

// Records every box it is asked to show and answers OK at once.
class FakeMessageBox final : public MessageBoxInterface {
public:
    struct Shown {
        QString text;
        QString title;
        Buttons buttons;
        Icon icon;
    };
    QList<Shown> shown;

    Answer show(const QString& text, const QString& title, Buttons buttons, Icon icon) override
    {
        shown.append({text, title, buttons, icon});
        return Answer::Ok;
    }
};

// Keys and values under HKEY_LOCAL_MACHINE, with a log of the keys opened.
class FakeRegistry final : public registry::RegistryApi {
public:
    struct Value {
        std::uint32_t type;
        QByteArray data;
    };
    QMap<QString, QMap<QString, Value>> keys; // key path -> value name -> value
    QStringList keysOpened;
    int openHandles = 0;

    void set(const QString& key, const QString& name, std::uint32_t type, const QByteArray& data)
    {
        keys[key][name] = Value{type, data};
    }

    long openKey(registry::RootKey root, const std::string& path,
                 registry::KeyHandle& handle) override
    {
        const QString key = QString::fromStdString(path);
        keysOpened << key;
        if (root != registry::RootKey::LocalMachine || !keys.contains(key))
            return registry::kFileNotFound;
        handles_.append(key);
        handle = static_cast<registry::KeyHandle>(handles_.size());
        ++openHandles;
        return registry::kSuccess;
    }

    long queryValue(registry::KeyHandle handle, const std::string& valueName,
                    std::uint32_t& type, unsigned char* data, std::uint32_t& size) override
    {
        const auto& values = keys[handles_.at(static_cast<qsizetype>(handle) - 1)];
        const QString name = QString::fromStdString(valueName);
        if (!values.contains(name))
            return registry::kFileNotFound;
        const Value& value = values[name];
        type = value.type;
        const auto needed = static_cast<std::uint32_t>(value.data.size());
        if (needed > size) {
            size = needed;
            return registry::kMoreData;
        }
        std::memcpy(data, value.data.constData(), needed);
        size = needed;
        return registry::kSuccess;
    }

    void closeKey(registry::KeyHandle) override { --openHandles; }

private:
    QStringList handles_;
};

// Ordinary files are those listed; a listed unexaminable path throws.
class FakeFileTest final : public FileExistenceTest {
public:
    QSet<QString> ordinaryFiles;
    QSet<QString> unexaminable;
    QStringList examined;

    bool isOrdinaryFile(const QString& path) override
    {
        examined << path;
        if (unexaminable.contains(path))
            throw PathExamineError("drive not ready");
        return ordinaryFiles.contains(path);
    }
};

// Starts only the programs listed; anything else fails as a missing program would.
class FakeStarter final : public ProgramStarter {
public:
    QSet<QString> startable;
    QStringList attempted;
    QStringList started;

    void start(const QString& commandLine) override
    {
        attempted << commandLine;
        if (!startable.contains(commandLine))
            throw ProgramStartError("file not found");
        started << commandLine;
    }
};
