#pragma once

// The layout of a server folder: one SQLite file per database, the sa login's hashed
// password, and the lock files the sessions of that folder share.

#include <QString>

namespace embedded::folder {

QString loginFile(const QString& folder);     // FOLDER/server.login
QString serverLockFile(const QString& folder); // FOLDER/server.lock
QString appLockFile(const QString& folder, const QString& resource);

bool isServerFolder(const QString& folder);

// A database name the server accepts: letters, digits and '_' (so no name leaves the folder).
bool isValidDatabaseName(const QString& database);

// The file of a database, found without regard to case; empty when there is none.
QString findDatabaseFile(const QString& folder, const QString& database);

// Where a new database's file goes (the name in lower case).
QString newDatabaseFile(const QString& folder, const QString& database);

// The sa password, salted and hashed with SHA-512, as one line for the login file.
QByteArray hashPassword(const QString& password);
// Compares in constant time, so that the time taken tells nothing about the stored hash.
bool passwordMatches(const QByteArray& storedLine, const QString& password);

} // namespace embedded::folder
